"""Tunes in the browser's folder: SAVE AS kept across a reload, the download of a saved
tune, a save the storage has no room for, and two tabs on one folder."""

import os
import time

from web_session import Failure
from main_screen import LIGHT_GREY, OPEN_BUTTON, SAVE_AS_BUTTON
from web_steps import (expect_played_take, notice, record_short_take, record_take, save_as, start, stored,
                       tune_in_memory, type_name)


def scenario_save_reload_open(session, refs):
    """SAVE AS, a reload, then OPEN of the same name: the playback is the same tune."""
    start(session, refs)
    sent = record_take(session)
    before = tune_in_memory(session)
    save_as(session, "kept.zel")
    if stored(session, "kept.zel") != before:
        raise Failure("SAVE AS should store the tune in the browser's folder")
    session.reload()
    session.wait_for_screen(refs["start"], 10, "the main screen after the reload")
    if tune_in_memory(session) == before:
        raise Failure("after a reload the tune in memory should be empty until OPEN")
    type_name(session, OPEN_BUTTON, "kept.zel")
    if tune_in_memory(session) != before:
        raise Failure("OPEN after the reload should load the tune saved before it")
    expect_played_take(session, sent, before)


def scenario_download(session, refs):
    """The download control gives the bytes SAVE wrote."""
    start(session, refs)
    record_take(session)
    save_as(session, "down.zel")
    saved = bytes(session.tools.evaluate("Array.from(FS.readFile('/tunes/down.zel'))"))
    folder = os.path.join(session.dir, "downloads")
    os.makedirs(folder)
    session.tools.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=folder)
    session.tools.evaluate("document.getElementById('download').click()")
    deadline = time.monotonic() + 10
    while not [f for f in os.listdir(folder) if f.endswith(".zel")]:
        if time.monotonic() > deadline:
            raise Failure(f"no .zel file downloaded within 10 s; the folder holds {os.listdir(folder)}")
        time.sleep(0.05)
    time.sleep(0.2)
    name = [f for f in os.listdir(folder) if f.endswith(".zel")][0]
    with open(os.path.join(folder, name), "rb") as f:
        got = f.read()
    print(f"  downloaded {name}: {len(got)} bytes; SAVE wrote {len(saved)}")
    if got != saved:
        raise Failure(f"the download should be byte for byte what SAVE wrote: {got.hex(' ')} vs {saved.hex(' ')}")


def scenario_full_quota(session, refs):
    """A save the browser's storage has no room for: File NOT Saved !, and the old file stays."""
    start(session, refs)
    record_take(session)
    save_as(session, "full.zel")
    old = stored(session, "full.zel")
    # Chromium's quota override (Storage.overrideQuotaForOrigin) reaches only storage that
    # is opened after it; the page's refusal is what it answers for a full quota.
    session.reload()
    session.tools.evaluate("IDBObjectStore.prototype.put = function() {"
                           " throw new DOMException('The quota is full.', 'QuotaExceededError'); }")
    type_name(session, OPEN_BUTTON, "full.zel")
    changed = record_short_take(session, "qwe")
    session.click(*SAVE_AS_BUTTON)
    time.sleep(0.3)
    session.type("full.zel")
    session.key("Enter", code="Enter", text="\r", vk=13)
    time.sleep(0.3)
    picture = session.canvas()
    time.sleep(1.5)
    after = session.canvas()
    said_after = notice(session)
    print(f"  after the refused save: {said_after!r}")
    session.reload()
    now = stored(session, "full.zel")
    if changed == old:
        raise Failure("the second take should have changed the tune")
    if now != old:
        raise Failure(f"a save refused by the browser should keep the old file whole: {old!r} became {now!r}")
    if bytes(session.tools.evaluate("Array.from(FS.readFile('/tunes/full.zel'))")) != old:
        raise Failure("a save refused by the browser should keep the old file in the folder too")
    if not message_shown(picture) or message_shown(after):
        session.keep(picture, "seen")
        raise Failure("a save refused by the browser should show the message box for a while")
    if "storage for this page is full" not in said_after:
        raise Failure(f"a full storage should be named in the line under the screen: {said_after!r}")


def scenario_two_tabs(session, refs):
    """Two tabs on one folder: a save in one reaches the other whole, a save of the same name
    in the other wins whole, and neither tab's saves take away the other's files."""
    start(session, refs)
    first = session.tools
    second = session.new_tab(session.site.url)
    session.use_tab(second)
    session.wait_for_screen(refs["start"], 10, "the main screen in the second tab")
    session.use_tab(first)
    record_take(session)
    save_as(session, "both.zel")
    first_take = tune_in_memory(session)
    session.use_tab(second)
    session.wait_for("FS.analyzePath('/tunes/both.zel').exists", 5, "the first tab's save in the second tab")
    if bytes(session.tools.evaluate("Array.from(FS.readFile('/tunes/both.zel'))")) != first_take:
        raise Failure("the second tab should see the first tab's save whole")
    second_take = record_short_take(session, "qe")
    save_as(session, "both.zel")
    save_as(session, "other.zel")
    session.use_tab(first)
    session.wait_for("FS.analyzePath('/tunes/other.zel').exists", 5, "the second tab's save in the first tab")
    if stored(session, "both.zel") != second_take or second_take == first_take:
        raise Failure("the last save of both.zel should be stored whole")
    if bytes(session.tools.evaluate("Array.from(FS.readFile('/tunes/both.zel'))")) != second_take:
        raise Failure("the first tab should see the second tab's later save of both.zel whole")
    save_as(session, "mine.zel")
    if stored(session, "other.zel") != second_take:
        raise Failure("a save in one tab should leave the other tab's files as they are")
    second.close()


def message_shown(picture):
    """Whether the message box covers the piano's middle (it is drawn over the keys)."""
    return sum(picture.pixel(x, 230) != LIGHT_GREY for x in range(250, 390)) > 100


SCENARIOS = {
    "save_reload_open": scenario_save_reload_open,
    "download": scenario_download,
    "full_quota": scenario_full_quota,
    "two_tabs": scenario_two_tabs,
}
