"""A window bigger than the screen's picture: full screen, with and without a window
manager, and a window resized past a whole scale, each with the picture whole in its
middle and black bars around it; over the bars the desktop's pointer, not the arrow."""

import time

from capture_analysis import describe_tones
from main_screen import BLACK, HEIGHT, PIANO_KEY_5, WIDTH
from scenario_steps import expect_pitch, listen, quit_with_escape, start
from window_session import Failure, describe, desktop_pointer_shown, differences


def picture_in(shot, expected):
    """The screen's picture at scale 1 in the middle of a bigger window, and where it lies."""
    x, y = (shot.width - expected.width) // 2, (shot.height - expected.height) // 2
    return shot.crop(x, y, expected.width, expected.height), (x, y)


def wait_for_picture(session, expected, size, what, exact=False):
    """Polls screenshots until the window is `size` with `expected` in its middle and
    black bars around it (outside the cursor unless `exact`); the screenshot and the
    picture's place."""
    deadline = time.monotonic() + 5
    while True:
        shot = session.screenshot()
        problem = None
        if (shot.width, shot.height) != size:
            problem = f"the window is {shot.width}x{shot.height}, expected {size[0]}x{size[1]}"
        else:
            picture, (x, y) = picture_in(shot, expected)
            mask = None
            if not exact:
                mx1, my1, mx2, my2 = session.cursor_mask(shot)
                mask = (mx1 - x, my1 - y, mx2 - x, my2 - y)
            diff = differences(picture, expected, mask)
            bars = [(bx, by) for by in range(0, shot.height, 4) for bx in range(0, shot.width, 4)
                    if not (x <= bx < x + expected.width and y <= by < y + expected.height)
                    and shot.pixel(bx, by) != BLACK]
            if diff:
                problem = f"the picture in the middle: {describe(diff, picture, expected)}"
            elif bars:
                problem = f"{len(bars)} sampled bar pixels are not black, first at {bars[0]}"
        if problem is None:
            return shot, (x, y)
        if time.monotonic() > deadline:
            session.keep(shot, "seen")
            raise Failure(f"{what}: {problem}")
        time.sleep(0.02)


def full_screen_runs(session, refs, by_window_manager):
    """F11 and Alt+Enter, each on and off, once as SDL presents by default and once where it
    backs the window's surface with a renderer (SDL_FRAMEBUFFER_ACCELERATION=1): full
    screen covers the display with the picture whole in its middle, a click lands on the
    piano, and the window comes back at its size."""
    display = tuple(int(v) for v in session.screen.split("x"))
    for accelerated in (False, True):
        print(f"  SDL_FRAMEBUFFER_ACCELERATION={'1' if accelerated else 'unset'}")
        session.start_program({"SDL_FRAMEBUFFER_ACCELERATION": "1"} if accelerated else None)
        session.find_window()
        session.wait_for_screen(refs["start"], 10, "the main screen")
        session.focus()
        for toggle in ("F11", "alt+Return"):
            session.xdotool("key", toggle)
            shot, (x, y) = wait_for_picture(session, refs["start"], display, f"full screen after {toggle}")
            print(f"  after {toggle} the window is {shot.width}x{shot.height} at {shot.origin}")
            if shot.origin != (0, 0):
                raise Failure(f"after {toggle} the window lies at {shot.origin}, not on the display's corner")
            state = session.window_property("_NET_WM_STATE")
            if ("_NET_WM_STATE_FULLSCREEN" in state) != by_window_manager:
                raise Failure(f"full screen should {'' if by_window_manager else 'not '}be the window "
                              f"manager's; the window's _NET_WM_STATE: {state!r}")
            mark = session.capture.mark()
            key_x, key_y = PIANO_KEY_5
            session.xdotool("mousemove", "--window", session.window, x + key_x, y + key_y, "click", "1",
                            "sleep", "0.3", "key", "space")
            session.capture.wait_for_silence(mark, 0.2, 5)
            found = listen(session, mark, f"a click on piano key 5 after {toggle}")
            if len(found) != 1:
                raise Failure(f"after {toggle} a click on piano key 5 should sound 147 Hz; "
                              f"heard {describe_tones(found)}")
            expect_pitch(found[0][2], 147, f"piano key 5 after {toggle}")
            session.xdotool("key", toggle)
            shot = session.wait_for_screen(refs["start"], 5, f"the window back from full screen after {toggle}")
            if (shot.width, shot.height) != (WIDTH, HEIGHT):
                raise Failure(f"back from full screen the window is {shot.width}x{shot.height}, not 640x480")
        quit_with_escape(session)


def scenario_full_screen(session, refs):
    """Full screen with no window manager: the window sizes itself to the display."""
    full_screen_runs(session, refs, by_window_manager=False)


def scenario_full_screen_wm(session, refs):
    """Full screen under a window manager (openbox): the window manager makes it so."""
    session.start_window_manager(["openbox", "--sm-disable"])
    full_screen_runs(session, refs, by_window_manager=True)


def scenario_pointer_bars(session, refs):
    """In a window bigger than the screen at a whole scale, the letterbox bars show the
    desktop's pointer and no arrow; over the screen the arrow shows and the desktop's
    pointer does not."""
    start(session, refs["start"])
    session.xdotool("windowmove", session.window, 0, 0, "windowsize", session.window, 1000, 700,
                    "mousemove", "--window", session.window, 500, 350)
    shot, (x, y) = wait_for_picture(session, refs["start"], (1000, 700), "the resized window")
    for bx, by, where in ((60, 350, "the left bar"), (500, 40, "the top bar"), (960, 690, "the bottom right")):
        session.xdotool("mousemove", "--window", session.window, bx, by)
        wait_for_picture(session, refs["start"], (1000, 700),
                         f"the pointer over {where}, at ({bx}, {by}): no arrow anywhere", exact=True)
        if not desktop_pointer_shown(session.display):
            raise Failure(f"over {where} the desktop's pointer is hidden")
    px, py = x + 300, y + 210
    session.xdotool("mousemove", "--window", session.window, px, py)
    deadline = time.monotonic() + 5
    while session.screenshot().pixel(px, py) == refs["start"].pixel(300, 210):
        if time.monotonic() > deadline:
            raise Failure("back over the screen, no arrow at the pointer")
        time.sleep(0.02)
    if desktop_pointer_shown(session.display):
        raise Failure("over the screen the desktop's pointer shows beside the arrow")
    quit_with_escape(session)


SCENARIOS = {
    "full_screen": scenario_full_screen,
    "full_screen_wm": scenario_full_screen_wm,
    "pointer_bars": scenario_pointer_bars,
}
