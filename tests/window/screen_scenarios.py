"""What the window shows and what it is to the desktop: the main screen with the arrow on
the pointer, the record icon blinking by itself, the window's icon and its class."""

import os
import random
import subprocess
import time

from main_screen import HEIGHT, PALETTE, WIDTH
from scenario_steps import quit_with_escape, start
from window_session import Failure, differences, describe


def scenario_start(session, refs):
    """The window shows exactly the main screen at scale 1, with the arrow on the pointer."""
    shot = start(session, refs["start"])
    print(f"  window {shot.width}x{shot.height} at {shot.origin}, "
          f"main screen after {time.monotonic() - session.started:.2f} s")
    if (shot.width, shot.height) != (WIDTH, HEIGHT):
        raise Failure(f"a 1024x768 desktop fits scale 1: expected a 640x480 window, got {shot.width}x{shot.height}")
    # Over the grey faces of piano keys, where an arrow of any colour but grey stands out.
    for x, y in ((120, 190), (250, 210), (490, 230)):
        session.xdotool("mousemove", "--window", session.window, x, y)
        deadline = time.monotonic() + 5
        while True:
            shot = session.screenshot()
            px, py = session.pointer(shot)
            diff = differences(shot, refs["start"], session.cursor_mask(shot))
            tip_drawn = shot.pixel(x, y) != refs["start"].pixel(x, y)
            if (px, py) == (x, y) and not diff and tip_drawn:
                break
            if time.monotonic() > deadline:
                session.keep(shot, "seen")
                if (px, py) != (x, y):
                    raise Failure(f"the pointer did not move to ({x}, {y}); it is at ({px}, {py})")
                if diff:
                    raise Failure(f"with the pointer at ({x}, {y}), the screen away from the cursor "
                                  f"is not the main screen: {describe(diff, shot, refs['start'])}")
                raise Failure(f"no cursor tip at the pointer ({x}, {y}): the pixel there is "
                              f"{shot.pixel(x, y)}, the main screen's own colour")
            time.sleep(0.02)
    quit_with_escape(session)


def scenario_record_blink(session, refs):
    """While recording, the record icon blinks: the main loop goes on with no key or mouse."""
    start(session, refs["start"])
    session.xdotool("key", "alt+r")
    time.sleep(0.3)
    # It changes on every pass and shows whichever phase a present finds, so screenshots a
    # few hundredths apart see it change again and again. With one pass per display refresh
    # the phase alternates at every present, and screenshots at a steady two refreshes apart
    # would keep finding the same phase: they come at random moments.
    changes, last, shots = 0, None, 0
    deadline = time.monotonic() + 1.5
    while time.monotonic() < deadline:
        shot = session.screenshot()
        look = bytes(b for y in range(440, 456) for x in range(265, 281) for b in shot.pixel(x, y))
        changes += last is not None and look != last
        last, shots = look, shots + 1
        time.sleep(random.uniform(0.005, 0.03))
    print(f"  the record icon changed {changes} times in {shots} screenshots over 1.5 s")
    if changes < 5:
        raise Failure(f"while recording, the record icon changed only {changes} times in 1.5 s: "
                      "the main loop does not go on by itself")
    quit_with_escape(session)


def window_icon(session):
    """The window's _NET_WM_ICON as (width, height, ARGB values), or None when it has none."""
    for attempt in range(2):
        result = subprocess.run(["xprop", "-id", session.window, "-notype", "32c", "_NET_WM_ICON"],
                                env=session.env, capture_output=True, text=True, timeout=30)
        if result.returncode == 0:
            break
        if attempt == 0 and "BadWindow" in result.stderr and session.app.poll() is None:
            session.find_window(timeout=5)
    else:
        raise Failure(f"xprop could not read the window: {result.stderr.strip()}")
    if "=" not in result.stdout:
        return None  # "_NET_WM_ICON:  not found."
    values = [int(v) for v in result.stdout.split("=", 1)[1].split(",")]
    return values[0], values[1], values[2:]


def scenario_window_icon(session, refs):
    """The window carries the program's icon: the desktop icon's tile at 64 pixels."""
    start(session, refs["start"])
    icon = window_icon(session)
    if icon is None:
        raise Failure("the window has no _NET_WM_ICON")
    width, height, pixels = icon
    print(f"  _NET_WM_ICON {width}x{height}")
    with open(refs["icon_tile"]) as f:
        tile = [int(v) for line in f if not line.startswith("//") for v in line.split(",") if v.strip()]
    side = int(len(tile) ** 0.5)
    if (width, height) != (64, 64) or len(pixels) < width * height:
        raise Failure(f"the window's icon is {width}x{height} with {len(pixels)} pixels; expected 64x64")
    scale = width // side
    wrong = []
    for y in range(height):
        for x in range(width):
            r, g, b = PALETTE[tile[(y // scale) * side + x // scale]]
            if pixels[y * width + x] != 0xFF000000 | r << 16 | g << 8 | b:
                wrong.append((x, y))
    if wrong:
        x, y = wrong[0]
        raise Failure(f"{len(wrong)} pixels of the window's icon differ from the program's icon, "
                      f"first ({x}, {y}): {pixels[y * width + x]:08x}")
    quit_with_escape(session)


DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "desktop",
                             "example.tonquill.Tonquill.desktop")


def scenario_window_class(session, refs):
    """The window's class is the desktop entry's StartupWMClass, which is the entry's own
    name: a dock ties the window to the entry either way."""
    with open(DESKTOP_ENTRY) as f:
        keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    entry = os.path.basename(DESKTOP_ENTRY)[:-len(".desktop")]
    if keys.get("StartupWMClass") != entry:
        raise Failure(f"the desktop entry's StartupWMClass is {keys.get('StartupWMClass')!r}, not {entry!r}")
    start(session, refs["start"])
    seen = session.window_property("WM_CLASS")
    print(f"  WM_CLASS {seen}")
    expected = f'"{entry}", "{entry}"'
    if seen != expected:
        raise Failure(f"the window's class should name the desktop entry: {expected}; it is {seen!r}")
    quit_with_escape(session)


SCENARIOS = {
    "start": scenario_start,
    "record_blink": scenario_record_blink,
    "window_icon": scenario_window_icon,
    "window_class": scenario_window_class,
}
