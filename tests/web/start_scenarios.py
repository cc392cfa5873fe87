"""The page as it starts and ends: the main screen and its first line, a link that holds
no tune, and Escape."""

import base64
import time
import zlib

from web_session import Failure
from web_steps import logged_errors, start, tune_in_memory


def scenario_start(session, refs):
    """The canvas shows exactly the headless machine's main screen; a line says what starts
    the sound; the load logs no error and fetches no missing file (the icon included)."""
    session.enable_log()
    start(session, refs)
    line = session.tools.evaluate("document.getElementById('sound-note').textContent")
    print(f"  beside the canvas: {line!r}")
    if line != "Sound starts with the first key, click or tap.":
        raise Failure(f"before any key the page should say that sound starts with the first key, click or tap; "
                      f"it says {line!r}")
    time.sleep(1.0)  # the browser asks for the icon once the page has loaded
    errors = logged_errors(session)
    if errors:
        raise Failure(f"a plain load should log no error: {errors}")
    icon = session.tools.evaluate("fetch(document.querySelector('link[rel=icon]').href).then((r) => r.ok && r.type)")
    if not icon:
        raise Failure("the page's icon should load")


def scenario_bad_fragment(session, refs):
    """A fragment that is no tune: one line says so, and the program starts empty."""
    empty = None
    for fragment in ("#zel=!!not-base64!!", "#zel=" + base64.urlsafe_b64encode(
            zlib.compress(b"Zel_v1 something else", wbits=-15)).decode().rstrip("=")):
        start(session, refs, fragment)
        line = session.wait_for("document.getElementById('notice').hidden ? '' : "
                                "document.getElementById('notice').textContent", 5, "the line about the link")
        print(f"  {fragment[:24]}...: {line!r}")
        if "no Tonquill tune" not in line:
            raise Failure(f"a bad link should be reported on the page; it says {line!r}")
        tune = tune_in_memory(session)
        if empty is not None and tune != empty:
            raise Failure("a bad link should leave the tune empty")
        empty = tune
    session.open()
    session.wait_for_screen(refs["start"], 10, "the main screen")
    if tune_in_memory(session) != empty:
        raise Failure("after a bad link the tune should be the empty one the plain page starts with")


def scenario_quit(session, refs):
    """Escape while a tone sounds: the tone stops and the page says Tonquill has ended."""
    start(session, refs)
    mark = session.capture.mark()
    session.key("w")
    session.capture.wait_for_sound(mark, 5)
    session.key("Escape", code="Escape", vk=27, text="")
    line = session.wait_for("document.body.classList.contains('ended') && "
                            "document.getElementById('notice').textContent", 5, "the end of the program")
    print(f"  {line!r}")
    if "ended" not in line or "Reload" not in line:
        raise Failure(f"the page should say that Tonquill has ended and a reload starts it; it says {line!r}")
    session.capture.wait_for_silence(mark, 0.3, 3)


SCENARIOS = {
    "start": scenario_start,
    "bad_fragment": scenario_bad_fragment,
    "quit": scenario_quit,
}
