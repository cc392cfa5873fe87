"""The lists beside the screen: the tunes kept in the browser, and the ready tunes."""

import json
import os
import time

from web_session import Failure
from tune_file import tune_records
from web_steps import notice, record_short_take, save_as, start, stored, tune_in_memory


def kept_list(session):
    """The list of kept tunes beside the screen: each one's name and what it says of it."""
    return session.tools.evaluate("[...document.querySelectorAll('#kept-list li')].map((li) =>"
                                  " [li.querySelector('button').textContent, li.querySelector('span').textContent])")


def press_control(session, label):
    selector = json.dumps(f'[aria-label="{label}"]')
    session.tools.evaluate(f"document.querySelector({selector}).click()")


def scenario_kept_tunes(session, refs):
    """The tunes kept in the browser are listed beside the screen with their sizes and the
    day saved, in every tab: each opens, downloads under its own name, and is deleted after
    a question; a chosen file that is a kept tune opens it rather than keeping a copy."""
    start(session, refs)
    takes = {}
    for name, keys in (("one.zel", "qwe"), ("two.zel", "12")):
        takes[name] = record_short_take(session, keys)
        save_as(session, name)
    session.wait_for("document.querySelectorAll('#kept-list li').length === 2", 5, "the two tunes in the list")
    listed = kept_list(session)
    print(f"  kept: {listed}")
    for (name, facts), (want, tune) in zip(listed, takes.items()):
        if name != want or not facts.startswith(f"{len(tune)} bytes, "):
            raise Failure(f"the list should show {want} with its {len(tune)} bytes and the day saved: {listed}")
    other = session.new_tab(session.site.url)
    first = session.use_tab(other)
    session.wait_for("document.querySelectorAll('#kept-list li').length === 2", 10, "the list in a second tab")
    session.use_tab(first)

    press_control(session, "Open one.zel")
    session.wait_for(f"Module.page.tuneInMemory().length === {len(takes['one.zel'])}", 5, "one.zel to open")
    if tune_in_memory(session) != takes["one.zel"]:
        raise Failure("Open in the list should load that tune")
    folder = os.path.join(session.dir, "downloads")
    os.makedirs(folder)
    session.tools.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=folder)
    press_control(session, "Download two.zel")
    path = os.path.join(folder, "two.zel")
    deadline = time.monotonic() + 10
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            raise Failure(f"Download in the list should give two.zel; the folder holds {os.listdir(folder)}")
        time.sleep(0.05)
    time.sleep(0.2)
    with open(path, "rb") as f:
        if f.read() != takes["two.zel"]:
            raise Failure("the list's download should be the kept tune's bytes")

    session.tools.evaluate("window.asked = []; window.confirm = (q) => { asked.push(q); return true; }")
    press_control(session, "Delete one.zel")
    session.wait_for("document.querySelectorAll('#kept-list li').length === 1", 5, "one.zel to go from the list")
    if session.tools.evaluate("asked") != ["Delete one.zel from this browser?"] or stored(session, "one.zel") \
            or session.tools.evaluate("FS.analyzePath('/tunes/one.zel').exists"):
        raise Failure(f"Delete should ask, then take the tune from the browser: asked "
                      f"{session.tools.evaluate('asked')}")
    session.use_tab(other)
    session.wait_for("document.querySelectorAll('#kept-list li').length === 1", 5, "the deletion in the second tab")
    session.use_tab(first)
    other.close()

    chosen = os.path.join(session.dir, "two.zel")
    with open(chosen, "wb") as f:
        f.write(takes["two.zel"])
    document = session.tools.call("DOM.getDocument")["root"]["nodeId"]
    node = session.tools.call("DOM.querySelector", nodeId=document, selector="#open-file")["nodeId"]
    session.tools.call("DOM.setFileInputFiles", nodeId=node, files=[chosen])
    session.wait_for(f"Module.page.tuneInMemory().length === {len(takes['two.zel'])}", 5, "the chosen tune to open")
    time.sleep(0.5)
    if [name for name, _ in kept_list(session)] != ["two.zel"] or tune_in_memory(session) != takes["two.zel"]:
        raise Failure(f"a chosen file that is a kept tune should open it, with no copy kept: {kept_list(session)}")


def scenario_ready_tunes(session, refs):
    """The ready tunes are listed beside the screen; one opens as a dropped ringtone does,
    imported without a word, and opened again it is the same tune, not a second copy."""
    start(session, refs)
    titles = session.wait_for("document.querySelectorAll('#ready-list button').length >= 12 &&"
                              " [...document.querySelectorAll('#ready-list button')].map((b) => b.textContent)",
                              10, "the ready tunes beside the screen")
    print(f"  {len(titles)} ready tunes: {', '.join(titles)}")
    if "Ode to Joy" not in titles:
        raise Failure(f"Ode to Joy should be among the ready tunes: {titles}")
    for _ in range(2):
        press_control(session, "Open Ode to Joy")
        session.wait_for("Module.page.tuneInMemory().length > 40", 5, "Ode to Joy to open")
    records = tune_records(tune_in_memory(session))
    opening = [hz for _, hz in records if hz][:4]
    if opening != [659, 659, 698, 784]:
        raise Failure(f"Ode to Joy should open with E5, E5, F5, G5 (659, 659, 698, 784 Hz); it opens with {opening}")
    if notice(session):
        raise Failure(f"a ready tune should import without a word; the page says {notice(session)!r}")
    kept = [name for name, _ in kept_list(session)]
    if kept != ["ode_to_joy.zel"]:
        raise Failure(f"the tune opened twice should be kept once, as ode_to_joy.zel; the list holds {kept}")


SCENARIOS = {
    "kept_tunes": scenario_kept_tunes,
    "ready_tunes": scenario_ready_tunes,
}
