"""The steps the window scenarios share: starting the program on its main screen,
listening to what it plays and judging the pitch, saving through SAVE AS, and quitting
with Escape; with the tolerances they judge by."""

import os
import time

from capture_analysis import describe_dropouts, describe_tones, tones
from main_screen import SAVE_AS_BUTTON, SAVE_AS_CAPTION, caption_lit
from tune_file import tune_records
from window_session import Failure

PITCH_TOLERANCE = 0.01
# A played note lasts its recorded Delay to a hundredth (the wait that plays it counts
# hundredths), and on a busy machine the step after the wait may start a hundredth late;
# a tone starts and stops only at the boundary of an audio buffer of 512 frames.
TIMING_TOLERANCE = 0.02 + 512 / 48000
# A recorded Delay is the time between two keys as the program saw them, in hundredths; on
# a busy machine a key can reach it a few hundredths late. This is half the 0.1 s that
# tells the scripted gaps apart, so a gap recorded for the wrong note is still caught.
RECORDED_TOLERANCE = 0.05

# The audio buffer's size where a scenario is about something other than the size: a
# loaded test machine drops out at the default 256 frames and steps up to 512 mid-run,
# with a line on stderr and a dropout heard as a break. The timing does not depend on the
# size; the probe measures the default.
STEADY_FRAMES = {"TONQUILL_AUDIO_FRAMES": "512"}


def expect_pitch(seen_hz, hz, what):
    if abs(seen_hz - hz) > PITCH_TOLERANCE * hz:
        raise Failure(f"{what}: expected {hz} Hz within 1 %, heard {seen_hz:.2f} Hz")


def listen(session, since, what):
    """The tones captured since sample `since`, reported with any dropouts."""
    found, lost = tones(session.capture.samples(since))
    print(f"  {what}: {describe_tones(found)}")
    note_dropouts(lost)
    return found


def note_dropouts(lost):
    if lost:
        print(f"  note: the sound server ran dry {len(lost)} times, left out: {describe_dropouts(lost)}")


def wait_for_caption(session, columns, what):
    deadline = time.monotonic() + 5
    while not caption_lit(session.screenshot(), columns):
        if time.monotonic() > deadline:
            raise Failure(f"after a click on {what} its caption did not turn yellow within 5 s")
        time.sleep(0.02)


def start(session, screen, env=None):
    session.start_program(env)
    session.find_window()
    shot = session.wait_for_screen(screen, 10, "the main screen")
    session.focus()
    return shot


def quit_with_escape(session):
    session.xdotool("key", "Escape")
    code = session.wait_exit(5)
    if code != 0:
        raise Failure(f"Escape should end the program with exit code 0; got "
                      f"{'no exit within 5 s' if code is None else code}")


def save_as(session, name):
    """Saves the tune with SAVE AS under `name`; its records as (Delay, Hz)."""
    session.xdotool("mousemove", "--window", session.window, *SAVE_AS_BUTTON, "click", "1")
    wait_for_caption(session, SAVE_AS_CAPTION, "SAVE AS")
    session.xdotool("type", "--delay", "40", name)
    session.xdotool("key", "Return")
    path = os.path.join(session.dir, name)
    deadline = time.monotonic() + 5
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            raise Failure(f"SAVE AS with the name {name} wrote no file within 5 s; the directory "
                          f"holds {os.listdir(session.dir)}")
        time.sleep(0.02)
    with open(path, "rb") as f:
        data = f.read()
    found = tune_records(data)
    if found is None:
        raise Failure(f"{name} is no tune file: {data[:32].hex(' ')}")
    return found
