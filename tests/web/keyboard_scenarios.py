"""The keyboard in the browser: keys the browser would take for itself, and the page used
with the keyboard alone and a screen reader."""

import os
import time

from web_session import ALT, SHIFT, Failure
from window_session import QUIET
from web_steps import expect_one_tone, start


def scenario_browser_keys(session, refs):
    """Alt+R, Alt+P and Backspace reach the program and trigger no browser action."""
    start(session, refs)
    session.tools.evaluate("window.seenKeys = []; window.addEventListener('keydown', "
                           "(e) => seenKeys.push([e.key, e.altKey, e.defaultPrevented]))")
    url, focused = session.tools.evaluate("[location.href, document.activeElement.tagName]")
    recording = None
    for key, modifiers, code, vk, text in (("r", ALT, "KeyR", 82, ""), ("p", ALT, "KeyP", 80, ""),
                                           ("Backspace", 0, "Backspace", 8, "")):
        session.key(key, code=code, modifiers=modifiers, vk=vk, text=text)
        time.sleep(0.2)
        recording = recording or session.canvas()
    time.sleep(0.5)
    seen = session.tools.evaluate("seenKeys")
    print(f"  keydown events: {seen}")
    if len(seen) != 3 or not all(prevented for _, _, prevented in seen):
        raise Failure(f"each of the three keys should reach the page with its default action stopped: {seen}")
    if session.tools.evaluate("[location.href, document.activeElement.tagName]") != [url, focused]:
        raise Failure("the keys moved the focus or the page")
    # Alt+R's recording lights its label: the program got the keys.
    if recording.rgb == refs["start"].rgb:
        raise Failure("Alt+R should have started a recording")


def scenario_keyboard_reader(session, refs):
    """The keyboard alone and a screen reader: the canvas and every control are named and
    focusable, the canvas has the focus at start, Tab goes canvas, Open, Download, Link;
    keys reach the program only from the canvas; Enter and Space press a focused control."""
    start(session, refs)
    session.tools.call("Accessibility.enable")
    nodes = session.tools.call("Accessibility.getFullAXTree")["nodes"]

    def described(node):
        props = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
        return (node.get("role", {}).get("value"), node.get("name", {}).get("value", ""),
                node.get("description", {}).get("value", ""), bool(props.get("focusable")))
    seen = [described(n) for n in nodes if not n.get("ignored")]
    focusable = [n for n in seen if n[3]]
    print(f"  focusable: {[(role, name) for role, name, _, _ in focusable]}")
    screen = [n for n in focusable if n[0] == "application"]
    if len(screen) != 1 or "Tonquill" not in screen[0][1] or not all(
            k in screen[0][2] for k in ("Alt+R", "Alt+P", "Alt+S", "Alt+C", "Escape", "Q, W, E")):
        raise Failure(f"the canvas should be one focusable application named Tonquill, described with its keys: "
                      f"{screen}")
    buttons = [name for role, name, _, _ in focusable if role == "button"]
    controls, ready = buttons[:3], buttons[3:]
    if controls != ["Open a tune", "Download the tune", "Copy a link to the tune"] or \
            not all(name.startswith("Open ") for name in ready) or not all(name for _, name, _, _ in focusable):
        raise Failure(f"the three controls, then the ready tunes, should be named, focusable buttons, and nothing "
                      f"focusable unnamed: "
                      f"{focusable}")
    if not [n for n in seen if n[0] == "status"]:
        raise Failure("the notice line should be a status region")

    def focus():
        return session.tools.evaluate("document.activeElement.id")
    order = [focus()]
    for _ in range(3):
        session.key("Tab", code="Tab", vk=9, text="")
        order.append(focus())
    print(f"  Tab order: {order}")
    if order != ["screen", "open", "download", "share"]:
        raise Failure(f"the focus should start on the canvas and Tab go to Open, Download and the link: {order}")

    # Keys on a control are the control's: no tone, nothing drawn.
    session.key("Tab", code="Tab", vk=9, text="", modifiers=SHIFT)
    before = session.canvas()
    mark = session.capture.mark()
    session.key("w")
    time.sleep(0.5)
    if max(map(abs, session.capture.samples(mark)), default=0) >= QUIET or session.canvas().rgb != before.rgb:
        raise Failure("W on a focused control should not reach the program")

    folder = os.path.join(session.dir, "downloads")
    os.makedirs(folder)
    session.tools.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=folder)
    session.key("Enter", code="Enter", text="\r", vk=13)
    deadline = time.monotonic() + 10
    while not [f for f in os.listdir(folder) if f.endswith(".zel")]:
        if time.monotonic() > deadline:
            raise Failure(f"Enter on the focused Download should download the tune; the folder holds "
                          f"{os.listdir(folder)}")
        time.sleep(0.05)
    session.tools.call("Page.setInterceptFileChooserDialog", enabled=True)
    session.key("Tab", code="Tab", vk=9, text="", modifiers=SHIFT)
    session.key(" ", code="Space", vk=32)
    deadline = time.monotonic() + 5
    while not [e for e in session.tools.events if e.get("method") == "Page.fileChooserOpened"]:
        if time.monotonic() > deadline:
            raise Failure("Space on the focused Open should open the file chooser")
        session.tools.evaluate("1")  # takes in the events that came
        time.sleep(0.05)

    # Back on the canvas, the keys play again.
    session.key("Tab", code="Tab", vk=9, text="", modifiers=SHIFT)
    if focus() != "screen":
        raise Failure(f"Shift+Tab from Open should come back to the canvas, not {focus()!r}")
    mark = session.capture.mark()
    session.key("w")
    session.capture.wait_for_sound(mark, 5)
    time.sleep(0.3)
    expect_one_tone(session, mark, 112, "W on the canvas again")


SCENARIOS = {
    "browser_keys": scenario_browser_keys,
    "keyboard_reader": scenario_keyboard_reader,
}
