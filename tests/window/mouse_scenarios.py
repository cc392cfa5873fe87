"""The mouse: clicks made while the program is busy, the arrow as the pointer leaves and
enters the window, and a piano key clicked while recording, saved."""

import time

from capture_analysis import describe_tones
from main_screen import OPEN_BUTTON, OPEN_CAPTION, PIANO_KEY_5, caption_lit
from scenario_steps import RECORDED_TOLERANCE, expect_pitch, listen, quit_with_escape, save_as, start, wait_for_caption
from window_session import Failure, describe, differences


def scenario_busy_click(session, refs):
    """Clicks made while the program is busy with a file-name entry are not acted on later."""
    start(session, refs["start"])
    wid = session.window
    session.xdotool("mousemove", "--window", wid, *OPEN_BUTTON, "click", "1")
    wait_for_caption(session, OPEN_CAPTION, "OPEN")
    mark = session.capture.mark()
    # A click on piano key 5 and a second click on OPEN, both during the entry.
    session.xdotool("mousemove", "--window", wid, *PIANO_KEY_5, "click", "1", "sleep", "0.2",
                    "mousemove", "--window", wid, *OPEN_BUTTON, "click", "1", "sleep", "0.2", "key", "Escape")
    time.sleep(1.0)
    found = listen(session, mark, "after the entry")
    if found:
        raise Failure(f"a click on piano key 5 during the entry sounded after it: {describe_tones(found)}")
    if caption_lit(session.screenshot(), OPEN_CAPTION):
        raise Failure("a second click on OPEN during the entry opened a second entry after it")
    quit_with_escape(session)


def scenario_pointer_outside(session, refs):
    """No arrow while the pointer is outside the window; it comes back where the pointer enters."""
    session.xdotool("mousemove", 5, 5)  # the window is centred on the 1024x768 screen
    session.start_program()
    session.find_window()
    wait_exact(session, refs["start"], "the main screen with the pointer outside, with no arrow on it")
    session.focus()
    session.xdotool("mousemove", "--window", session.window, 300, 210)
    deadline = time.monotonic() + 5
    while session.screenshot().pixel(300, 210) == refs["start"].pixel(300, 210):
        if time.monotonic() > deadline:
            raise Failure("the arrow did not appear where the pointer entered, at (300, 210)")
        time.sleep(0.02)
    session.xdotool("mousemove", 5, 5)
    wait_exact(session, refs["start"], "the main screen once the pointer left, with no arrow left behind")
    quit_with_escape(session)


def wait_exact(session, expected, what):
    deadline = time.monotonic() + 5
    while True:
        shot = session.screenshot()
        diff = differences(shot, expected)
        if not diff:
            return shot
        if time.monotonic() > deadline:
            session.keep(shot, "seen")
            raise Failure(f"{what}: {describe(diff, shot, expected)}")
        time.sleep(0.02)


def scenario_mouse_save(session, refs):
    """A click on piano key 5 while recording sounds 147 Hz; SAVE AS writes the tune file."""
    start(session, refs["start"])
    wid = session.window
    mark = session.capture.mark()
    session.xdotool("mousemove", "--window", wid, *PIANO_KEY_5, "key", "alt+r", "sleep", "0.5",
                    "mousedown", "1", "sleep", "0.4", "mouseup", "1", "sleep", "0.5", "key", "alt+s")
    session.capture.wait_for_silence(mark, 0.3, 5)
    found = listen(session, mark, "heard")
    if len(found) != 1:
        raise Failure(f"a click on piano key 5 should sound one 147 Hz tone from release to Alt+S's "
                      f"stop; heard {describe_tones(found)}")
    t0, t1, hz = found[0]
    expect_pitch(hz, 147, "piano key 5 clicked")
    # Released 0.5 s before Alt+S, whose stop button flashes 0.2 s before the speaker stops.
    if not 0.6 <= t1 - t0 <= 0.8:
        raise Failure(f"the clicked note should last 0.7 s, until Alt+S's stop; it lasted {t1 - t0:.3f} s")

    records = save_as(session, "saved.zel")
    quit_with_escape(session)
    print(f"  saved (Delay, Hz): {records}")
    # Alt+R's rest, the press's rest, key 5 on release, then the free slot.
    if len(records) != 4:
        raise Failure(f"three events make NoteCount 3 and 4 records; the file has {len(records)}")
    if [f for _, f in records] != [0, 0, 147, 0]:
        raise Failure(f"frequencies should be 0, 0, 147, 0; they are {[f for _, f in records]}")
    delays = [d for d, _ in records]
    if delays[0] != 0 or delays[3] != 0 or any(abs(d - want) > 100 * RECORDED_TOLERANCE
                                               for d, want in zip(delays[1:3], (50, 40))):
        raise Failure(f"delays should be 0, about 50 (Alt+R to press), about 40 (the press held), 0; "
                      f"they are {delays}")


SCENARIOS = {
    "busy_click": scenario_busy_click,
    "pointer_outside": scenario_pointer_outside,
    "mouse_save": scenario_mouse_save,
}
