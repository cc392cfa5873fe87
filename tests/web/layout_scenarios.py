"""Sizes and layout: a click at twice the size, and the screen drawn in whole blocks beside
or under the controls at every size."""

import base64
import time

from web_session import W, H, Failure
from main_screen import PIANO_KEY_5
from window_session import Image
from web_steps import expect_one_tone, start


def scenario_mouse_scaled(session, refs):
    """At twice the size a click lands on the pixel under the pointer: piano key 5 sounds
    147 Hz; the canvas is centred, and the context menu stays shut."""
    session.emulate(1600, 1000)
    start(session, refs)
    left, top, width, height, stage = session.tools.evaluate(
        "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height, document.getElementById('stage').clientWidth]; })()")
    print(f"  canvas {width:.0f}x{height:.0f} at ({left:.0f}, {top:.0f}) in a stage {stage} wide")
    if (width, height) != (1280, 960) or abs(left + width / 2 - stage / 2) > 1:
        raise Failure(f"a 1600x1000 page fits the screen at twice its size, centred; it is {width}x{height} at {left}")
    session.tools.evaluate("window.menus = []; document.addEventListener('contextmenu', (e) => {"
                           " menus.push(e.defaultPrevented); })")
    mark = session.capture.mark()
    session.click(*PIANO_KEY_5, hold=0.3)
    session.capture.wait_for_sound(mark, 5)
    expect_one_tone(session, mark, 147, "a click on piano key 5 at twice the size")
    session.click(300, 300, hold=0.05, button="right")
    time.sleep(0.2)
    if session.tools.evaluate("menus") != [True]:
        raise Failure(f"a right click on the canvas should open no context menu: {session.tools.evaluate('menus')}")


def canvas_rect(session):
    return session.tools.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                                  " return [r.left, r.top, r.width, r.height]; })()")


def block_fault(frame, shot):
    """Where `shot` (the canvas as the page shows it, in device pixels) is not `frame` drawn
    in whole blocks: a device pixel inside one screen pixel has its colour exactly; one
    across the edge of two blends them about as much as it covers each, so that no screen
    pixel takes a device pixel more than its neighbour (nearest-pixel scaling at an uneven
    factor would). None when there is no such pixel."""
    sx, sy = W / shot.width, H / shot.height

    def shares(start, step, limit):
        first, last = int(start), min(limit - 1, int(start + step - 1e-9))
        return [(c, (min(c + 1, start + step) - max(c, start)) / step) for c in range(first, last + 1)]
    for j in range(0, shot.height, 3):
        rows = shares(j * sy, sy, H)
        for i in range(shot.width):
            cells = [(c, r, wc * wr) for c, wc in shares(i * sx, sx, W) for r, wr in rows]
            seen = shot.pixel(i, j)
            for k in range(3):
                under = [frame.pixel(c, r)[k] for c, r, _ in cells]
                blend = sum(frame.pixel(c, r)[k] * w for c, r, w in cells)
                slack = 0.3 * (max(under) - min(under)) + 3
                if abs(seen[k] - blend) > slack:
                    return (f"device pixel ({i}, {j}) is {seen}; it covers screen pixels "
                            f"{[(c, r, round(w, 2), frame.pixel(c, r)) for c, r, w in cells]}")
    return None


def page_picture(session):
    """The page as the browser shows it, in device pixels."""
    from PIL import Image as Picture  # python3-pil
    import io
    shot = base64.b64decode(session.tools.call("Page.captureScreenshot", format="png")["data"])
    with Picture.open(io.BytesIO(shot)) as picture:
        rgb = picture.convert("RGB")
        return Image(rgb.width, rgb.height, rgb.tobytes())


def scenario_canvas_sizes(session, refs):
    """The screen takes the largest 4:3 area beside or under the controls: at a whole
    factor where that fills 85 % of it, otherwise the area itself with sharp scaling;
    either way every screen pixel shows as a whole block. Nothing moves when sound starts."""
    for width, height, scale, touch in ((1920, 955, 1, False), (1280, 800, 1, False), (844, 390, 3, True)):
        session.emulate(width, height, scale, touch=touch)
        start(session, refs)
        room = session.tools.evaluate("[document.getElementById('stage').clientWidth,"
                                      " document.getElementById('stage').clientHeight]")
        area = min(int(room[0] * scale), int(room[1] * scale) * 4 // 3) // 4 * 4
        whole = area // W
        crisp = whole >= 1 and (whole * W) ** 2 >= 0.85 * area ** 2
        left, top, shown_w, shown_h = canvas_rect(session)
        drawn = round(shown_w * scale), round(shown_h * scale)
        print(f"  {width}x{height} at {scale}x: the stage {room[0]}x{room[1]} CSS px, the screen drawn "
              f"{drawn[0]}x{drawn[1]} device px ({'whole factor' if crisp else 'sharp scaling'}), "
              f"{100 * drawn[0] * drawn[1] / (width * height * scale * scale):.0f} % of the page")
        want = (whole * W, whole * H) if crisp else (area, area * 3 // 4)
        if drawn != want:
            raise Failure(f"at {width}x{height} the screen should be drawn {want[0]}x{want[1]}; it is {drawn}")
        picture = page_picture(session)
        shot = picture.crop(round(left * scale), round(top * scale), drawn[0], drawn[1])
        fault = block_fault(session.canvas(), shot)
        if fault:
            session.keep(shot, f"canvas-{width}x{height}")
            raise Failure(f"at {width}x{height} the screen is not drawn in whole blocks: {fault}")
        controls = session.tools.evaluate("JSON.stringify([...document.querySelectorAll('#bar > *')]"
                                          ".map((e) => e.getBoundingClientRect()))")
        if touch:
            buttons = session.tools.evaluate("[...document.querySelectorAll('.control')].map((e) => {"
                                             " const r = e.getBoundingClientRect(); return [r.width, r.height]; })")
            if any(w < 44 or h < 44 for w, h in buttons):
                raise Failure(f"on a touch screen every control should be at least 44x44 CSS px: {buttons}")
        # The first key or tap starts the sound, and its line goes: nothing moves.
        if touch:
            session.tap(400, 350)
        else:
            session.key(" ", code="Space", vk=32)
        session.wait_for("document.getElementById('sound-note').textContent === ''", 5, "the sound to start")
        now = [canvas_rect(session), session.tools.evaluate(
            "JSON.stringify([...document.querySelectorAll('#bar > *')].map((e) => e.getBoundingClientRect()))")]
        if now != [[left, top, shown_w, shown_h], controls]:
            raise Failure(f"the screen and the controls should stay where they are when sound starts: they were at "
                          f"{[left, top, shown_w, shown_h]}, {controls}; now {now}")


SCENARIOS = {
    "mouse_scaled": scenario_mouse_scaled,
    "canvas_sizes": scenario_canvas_sizes,
}
