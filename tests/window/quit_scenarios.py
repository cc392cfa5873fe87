"""The ways out: Escape, the close box and the window closed, each at once, and Escape right
after a note, again and again, on both speakers."""

import os
import subprocess
import time

from capture_analysis import tones
from main_screen import CLOSE_BOX
from scenario_steps import start
from tune_file import write_tune
from window_session import Failure


def scenario_quit_escape_playing(session, refs):
    """Escape right after a note ends the program with exit code 0, again and again, on both speakers."""
    count = int(os.environ.get("TONQUILL_QUITS", "20"))
    for path in ("PC speaker", "sound card"):
        codes = {}
        for _ in range(count):
            device = os.path.join(session.dir, "speaker.events")
            open(device, "wb").close()
            session.start_program({"TONQUILL_SPEAKER_LOG": device} if path == "PC speaker" else {})
            # Keys soon after the window shows, with no screenshots between: the quit that
            # lost the race most often.
            session.find_window()
            time.sleep(0.3)
            session.focus()
            session.xdotool("key", "w", "sleep", "0.15", "key", "Escape")
            code = session.wait_exit(5)
            codes[code] = codes.get(code, 0) + 1
            if code != 0:
                print(f"  exit code {code}; the program wrote {session.program_output()!r}")
        print(f"  {path}: {count} quits, exit codes {codes}")
        if codes != {0: count}:
            raise Failure(f"on the {path}, {count} quits with Escape should all exit 0; the exit codes were {codes}")


def scenario_quit(how):
    def run(session, refs):
        start(session, refs["start"])
        began = time.monotonic()
        if how == "escape":
            session.xdotool("key", "Escape")
        else:
            session.xdotool("mousemove", "--window", session.window, *CLOSE_BOX, "click", "1")
        expect_end(session, began, how.replace("_", " "))
    run.__doc__ = f"Ending the program by {how.replace('_', ' ')}."
    return run


def scenario_quit_window_close(session, refs):
    """Closing the window in the middle of playback ends the program at once."""
    # Two records, so that loading draws nothing: a rest, then 220 Hz for 3 s.
    write_tune(os.path.join(session.dir, "long.zel"), [(0, 0), (300, 220)])
    session.args = ["long.zel"]
    start(session, refs["start"])
    mark = session.capture.mark()
    session.xdotool("key", "alt+p")
    deadline = time.monotonic() + 5
    while not any(b - a > 0.3 for a, b, _ in tones(session.capture.samples(mark))[0]):
        if time.monotonic() > deadline:
            raise Failure("Alt+P on the loaded tune did not start its 3-second note")
        time.sleep(0.05)
    began = time.monotonic()
    subprocess.run([refs["send_close"], session.window], env=session.env, check=True, timeout=10)
    expect_end(session, began, "closing the window during playback")


def expect_end(session, began, what):
    code = session.wait_exit(5)
    if code is None:
        raise Failure(f"the program was still running 5 s after {what}")
    print(f"  ended {time.monotonic() - began:.2f} s after {what}, exit code {code}")
    if code != 0:
        raise Failure(f"{what} should end the program with exit code 0; got {code}")
    if time.monotonic() - began > 2:
        raise Failure(f"{what} should end the program at once; it took {time.monotonic() - began:.1f} s")


SCENARIOS = {
    "quit_escape": scenario_quit("escape"),
    "quit_close_box": scenario_quit("close_box"),
    "quit_window_close": scenario_quit_window_close,
    "quit_escape_playing": scenario_quit_escape_playing,
}
