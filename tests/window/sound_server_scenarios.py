"""The sound server lost and back: killed or stopped while a note sounds and started again,
or not yet running when the program starts."""

import os
import signal
import time

from capture_analysis import describe_tones, tones
from scenario_steps import STEADY_FRAMES, listen, quit_with_escape, start
from tune_file import write_tune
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


def w_once_the_server_starts(session, refs, sdl_driver):
    """Starts the program with no sound server and SDL's audio driver `sdl_driver`, starts
    a server 2 s later, presses W: the tones heard once W sounds."""
    session.stop_sound_server()
    start(session, refs["start"], {**STEADY_FRAMES, "SDL_AUDIODRIVER": sdl_driver})
    time.sleep(2.0)
    session.start_sound_server()
    time.sleep(0.1)
    mark = session.capture.mark()
    session.xdotool("key", "w")
    expect_tone_within(session, mark, SOUND_BACK_WITHIN, "W once the sound server had started")
    time.sleep(0.3)
    session.xdotool("key", "space")
    session.capture.wait_for_silence(mark, 0.3, 5)
    return listen(session, mark, "heard")


def scenario_sound_server_late(session, refs):
    """Started where no sound server answers, the program says so in one line and runs
    silent; a server started 2 s later brings the sound: W is heard. SDL picks its audio
    driver itself, trying ALSA too, whose own errors stay off the console."""
    found = w_once_the_server_starts(session, refs, "")
    if [round(hz) for _, _, hz in found] != [112]:
        raise Failure(f"W should sound 112 Hz once; heard {describe_tones(found)}")
    expect_lines(session, 1, "no sound device opened")


def scenario_sound_server_late_fallback(session, refs):
    """Started where no sound server answers but SDL has a device of its own (its dummy
    driver here, standing in for a sound card reached without a server), the program plays
    on SDL's device and says nothing; a server started 2 s later takes over: W is heard
    through it."""
    found = w_once_the_server_starts(session, refs, "dummy")
    # The tone may start on SDL's device, and goes on through the server once it takes over.
    if [round(hz) for _, _, hz in found][-1:] != [112]:
        raise Failure(f"W should sound 112 Hz; heard {describe_tones(found)}")
    expect_lines(session, 0, "")


# Twelve notes of half a second, each of its own pitch, so that every note heard tells
# which of the tune's it is.
PLAYING_TUNE = [(0, 0)] + [(50, 300 + 40 * i) for i in range(12)]
PLAY_GAP_CENTIS = 3
# The notes heard whole once the sound is back keep the spacing of the schedule: a stream
# whose clock restarted with the new device would shift every one after the first.
RESUMED_SPACING_TOLERANCE = 0.003


def scenario_sound_server_restart_playing(session, refs):
    """The sound server is killed while a tune plays back and started again: the playback
    goes on, and the notes heard whole afterwards are the tune's next ones, each starting
    at its place in the schedule (spacing within 3 ms), up to the tune's last."""
    write_tune(os.path.join(session.dir, "playing.zel"), PLAYING_TUNE)
    session.args = ["playing.zel"]
    session.start_program(STEADY_FRAMES)
    session.find_window()
    time.sleep(1.5)
    session.focus()
    session.xdotool("key", "alt+p")
    time.sleep(1.2)
    session.stop_sound_server(signal.SIGKILL)
    time.sleep(0.5)
    session.start_sound_server()
    mark = session.capture.mark()
    time.sleep(sum(d + PLAY_GAP_CENTIS for d, _ in PLAYING_TUNE) / 100)
    session.capture.wait_for_silence(mark, 0.5, 10)
    found, _ = tones(session.capture.samples(mark))
    pitches = [hz for _, hz in PLAYING_TUNE]
    schedule, at = [], 0
    for delay, _ in PLAYING_TUNE:
        at += PLAY_GAP_CENTIS
        schedule.append(at / 100)
        at += delay
    # The note sounding when the device came back starts there, not at its place.
    whole = [(begin, min(range(len(pitches)), key=lambda i: abs(pitches[i] - hz)))
             for begin, end, hz in found if end - begin > 0.45]
    print(f"  after the restart: {describe_tones(found)}")
    slots = [slot for _, slot in whole]
    if len(whole) < 3 or slots != list(range(slots[0], len(pitches))):
        raise Failure(f"the playback should go on to its last note, every note whole; heard {describe_tones(found)}")
    errors = [(b[0] - a[0]) - (schedule[b[1]] - schedule[a[1]]) for a, b in zip(whole, whole[1:])]
    print("  spacing less the schedule's: " + ", ".join(f"{1000 * e:+.1f}" for e in errors) + " ms")
    worst = max(errors, key=abs)
    if abs(worst) > RESUMED_SPACING_TOLERANCE:
        raise Failure(f"after the sound came back a note's spacing is {1000 * worst:+.1f} ms off the schedule; "
                      f"at most {1000 * RESUMED_SPACING_TOLERANCE:.0f} ms")
    expect_lines(session, 1, "the sound device was lost")


SCENARIOS = {
    "sound_server_restart": scenario_sound_server_restart,
    "sound_server_restart_playing": scenario_sound_server_restart_playing,
    "sound_server_late": scenario_sound_server_late,
    "sound_server_late_fallback": scenario_sound_server_late_fallback,
}
