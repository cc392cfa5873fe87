"""Tune files through the window: one dropped on it, a name typed with an accent, and a
missing one named on the command line."""

import os
import subprocess
import time

from capture_analysis import describe_tones
from main_screen import RED, SAVE_AS_BUTTON, SAVE_AS_CAPTION
from scenario_steps import TIMING_TOLERANCE, expect_pitch, listen, quit_with_escape, start, wait_for_caption
from tune_file import write_tune
from window_session import Failure, describe, differences


def scenario_drop_tune(session, refs):
    """A tune file dropped on the window loads: Alt+P then plays it."""
    path = os.path.join(session.dir, "dropped tune.zel")  # a space, escaped in the dropped URI
    write_tune(path, [(0, 0), (40, 220)])  # a rest, then 220 Hz for 0.4 s
    start(session, refs["start"])
    subprocess.run([refs["send_drop"], session.window, path], env=session.env, check=True, timeout=20)
    time.sleep(0.3)
    mark = session.capture.mark()
    session.xdotool("key", "alt+p")
    session.capture.wait_for_sound(mark, 5)
    session.capture.wait_for_silence(mark, 0.3, 5)
    found = listen(session, mark, "Alt+P after the drop")
    if len(found) != 1 or abs(found[0][1] - found[0][0] - 0.4) > TIMING_TOLERANCE:
        raise Failure(f"the dropped tune should play 220 Hz for 0.4 s; heard {describe_tones(found)}")
    expect_pitch(found[0][2], 220, "the dropped tune")
    quit_with_escape(session)


def scenario_typed_name(session, refs):
    """A name typed with an accent names the file in UTF-8, as a file manager shows it."""
    start(session, refs["start"])
    session.xdotool("key", "--delay", "50", "alt+r", "w", "alt+s")
    time.sleep(0.5)
    session.xdotool("mousemove", "--window", session.window, *SAVE_AS_BUTTON, "click", "1")
    wait_for_caption(session, SAVE_AS_CAPTION, "SAVE AS")
    session.xdotool("type", "--delay", "60", "café.zel")
    session.xdotool("key", "Return")
    quit_with_escape(session)
    names = os.listdir(os.fsencode(session.dir))
    print(f"  the folder holds {sorted(names)}")
    if "café.zel".encode() not in names:
        raise Failure(f"typing café.zel should save a file named café.zel in UTF-8; the folder holds {sorted(names)}")


def scenario_missing_file(session, refs):
    """A missing file on the command line: the message box for half a second, then the piano."""
    session.args = ["no-such-tune.zel"]
    session.start_program()
    session.find_window(interval=0.005)
    mapped = time.monotonic()
    seen = last = None
    while True:
        shot = session.screenshot()
        now = time.monotonic()
        if not differences(shot, refs["message"], session.cursor_mask(shot)):
            seen = seen or now
            last = now
        elif seen is not None:
            break
        if seen is None and now - mapped > 1.0:
            session.keep(shot, "seen")
            session.keep(refs["message"], "expected")
            red = shot.pixel(300, 205) == RED
            diff = differences(shot, refs["message"], session.cursor_mask(shot))
            raise Failure(f"'File NOT Found !' not shown within 1 s of the window appearing "
                          f"({'a red box shows, but ' if red else 'no red box; '}"
                          f"{describe(diff, shot, refs['message'])})")
        if seen is not None and now - seen > 3.0:
            raise Failure("the message box was still there 3 s after it appeared; it should last 0.5 s")
        time.sleep(0.005)
    print(f"  message seen {seen - mapped:.3f} s after the window appeared, last seen "
          f"{last - seen:.3f} s later")
    session.wait_for_screen(refs["start"], 2, "the main screen after the message")
    quit_with_escape(session)


SCENARIOS = {
    "drop_tune": scenario_drop_tune,
    "typed_name": scenario_typed_name,
    "missing_file": scenario_missing_file,
}
