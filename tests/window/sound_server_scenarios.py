"""The sound server lost and back: killed or stopped while a note sounds and started again,
or not yet running when the program starts."""

import signal
import time

from capture_analysis import describe_tones
from scenario_steps import STEADY_FRAMES, listen, quit_with_escape, start
from window_session import Failure


# How soon a tone sounds once the sound server is back: the program tries for a device
# once a second.
SOUND_BACK_WITHIN = 2.0


def expect_tone_within(session, mark, seconds, what):
    """A tone is heard after sample `mark` within `seconds`."""
    try:
        session.capture.wait_for_sound(mark, seconds)
    except Failure:
        raise Failure(f"{what}: no tone within {seconds:.0f} s") from None


def expect_lines(session, count, words):
    """Quit, and the program's console holds `count` lines, each saying `words`."""
    quit_with_escape(session)
    lines = session.program_output().splitlines()
    print(f"  the program wrote: {lines}")
    if len(lines) != count or not all(words in line for line in lines):
        raise Failure(f"the program should write {count} line(s) saying {words!r}; it wrote {lines}")


def scenario_sound_server_restart(session, refs):
    """The sound server is killed while W sounds (as by a crash, then as by a restart) and
    started again: each time the next key sounds within 2 s, and one line says that the
    sound device was lost."""
    start(session, refs["start"], STEADY_FRAMES)
    for how, key, hz in ((signal.SIGKILL, "e", 122), (signal.SIGTERM, "1", 130)):
        mark = session.capture.mark()
        session.xdotool("key", "w")
        session.capture.wait_for_sound(mark, 5)
        session.stop_sound_server(how)
        time.sleep(1.0)
        session.start_sound_server()
        session.xdotool("key", "space")
        time.sleep(0.1)
        mark = session.capture.mark()
        session.xdotool("key", key)
        expect_tone_within(session, mark, SOUND_BACK_WITHIN, f"{key.upper()} after the sound server came back")
        time.sleep(0.3)
        session.xdotool("key", "space")
        session.capture.wait_for_silence(mark, 0.3, 5)
        found = listen(session, mark, "heard")
        if [round(h) for _, _, h in found] != [hz]:
            raise Failure(f"{key.upper()} should sound {hz} Hz once; heard {describe_tones(found)}")
    expect_lines(session, 2, "the sound device was lost")


def scenario_sound_server_late(session, refs):
    """Started where no sound server answers, the program says so in one line and runs
    silent; a server started 2 s later brings the sound: W is heard. SDL picks its audio
    driver itself, trying ALSA too, whose own errors stay off the console."""
    session.stop_sound_server()
    start(session, refs["start"], {**STEADY_FRAMES, "SDL_AUDIODRIVER": ""})
    time.sleep(2.0)
    session.start_sound_server()
    mark = session.capture.mark()
    session.xdotool("key", "w")
    expect_tone_within(session, mark, SOUND_BACK_WITHIN, "W once the sound server had started")
    time.sleep(0.3)
    session.xdotool("key", "space")
    session.capture.wait_for_silence(mark, 0.3, 5)
    found = listen(session, mark, "heard")
    if [round(hz) for _, _, hz in found] != [112]:
        raise Failure(f"W should sound 112 Hz once; heard {describe_tones(found)}")
    expect_lines(session, 1, "no sound device opened")


SCENARIOS = {
    "sound_server_restart": scenario_sound_server_restart,
    "sound_server_late": scenario_sound_server_late,
}
