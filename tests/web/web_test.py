#!/usr/bin/python3
"""Runs the page in a headless Chromium (or, with --browser firefox, a Firefox ESR) with a
private sound server, one scenario per call:

    web_test.py SCENARIO --site build/web/site --reference DIR [--export TOOL] [--browser B] [--keep DIR]

--export names tonquill-export, whose sound the playback_exact scenario holds the page to.

Exit code 0 when the scenario saw what it expected, 1 with the reason otherwise. The
reference pictures come from window_reference, which renders the screens on the headless
machine.
"""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import time
import zlib

sys.dont_write_bytecode = True
from web_session import ALT, SHIFT, W, H, Failure, Site, WebSession  # noqa: E402
from firefox_session import FirefoxSession  # noqa: E402
from capture_analysis import RATE, describe_tones  # noqa: E402
from playback_timing import TUNE as EXACT_TUNE, exported_tones, timing_errors  # noqa: E402
from tune_file import tune_bytes, tune_records  # noqa: E402
from window_session import QUIET, Image, read_ppm  # noqa: E402
from scenario_steps import expect_pitch, listen  # noqa: E402

# A recorded delay is whole hundredths, and each key takes a few milliseconds to arrive.
RECORD_TOLERANCE = 0.02
PLAY_GAP = 0.03  # the break before each slot in playback
EXACT_TOLERANCE = 0.003  # of a playback's onsets and lengths from the export's
OPEN_X, SAVE_AS_X, TOOLBAR_Y = 75, 170, 40
TAKE = (("w", 0.5), ("e", 0.4), ("1", 0.6), ("2", 0.3))  # each key, then how long until the next
TAKE_HZ = (112, 122, 130, 147)
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
EXPORT_TOOL = None  # tonquill-export, from --export


def start(session, refs, fragment=""):
    session.open(fragment)
    return session.wait_for_screen(refs["start"], 10, "the main screen")


def tune_in_memory(session):
    return bytes(session.tools.evaluate("Array.from(Module.page.tuneInMemory())"))


def expect_one_tone(session, mark, hz, what):
    """Space ends what sounds: since sample `mark`, one tone of `hz` was heard."""
    session.key(" ", code="Space", vk=32)
    session.capture.wait_for_silence(mark, 0.3, 5)
    found = listen(session, mark, "heard")
    if len(found) != 1:
        raise Failure(f"{what} should sound one {hz} Hz tone; heard {describe_tones(found)}")
    expect_pitch(found[0][2], hz, what)


def record_take(session):
    """Alt+R, the take's keys at their gaps, Alt+S: the moments the keys were sent."""
    session.key("r", modifiers=ALT)
    time.sleep(0.3)
    sent = []
    for key, gap in TAKE:
        sent.append(session.key(key))
        time.sleep(gap)
    session.key("s", modifiers=ALT)
    session.capture.wait_for_silence(0, 0.2, 5)
    return sent


def record_short_take(session, keys):
    """Alt+R, `keys` a tenth of a second apart, Alt+S: the tune in memory afterwards."""
    session.key("r", modifiers=ALT)
    time.sleep(0.2)
    for key in keys:
        session.key(key)
        time.sleep(0.1)
    session.key("s", modifiers=ALT)
    time.sleep(0.5)
    return tune_in_memory(session)


def play_back(session):
    """Alt+P, and the tones heard until the playback ends."""
    session.capture.wait_for_silence(0, 0.2, 5)
    mark = session.capture.mark()
    session.key("p", modifiers=ALT)
    session.capture.wait_for_sound(mark, 5)
    session.capture.wait_for_silence(mark, 0.3, 10)
    return listen(session, mark, "playback")


def expect_played_take(session, sent, tune):
    """Plays the take back and checks it. On a shared machine one playback can be held up by
    another's load, two in a row hardly: a miss is played and measured once more, and a
    tune really played off its schedule misses both."""
    try:
        expect_take(session, play_back(session), sent, tune)
    except Failure as failure:
        print(f"  missed: {failure}; playing back once more")
        expect_take(session, play_back(session), sent, tune)


def onset_tolerance(session):
    """The clock counts hundredths, and a change sounds at the start of the next block the
    browser renders: its AudioContext's base latency, one device buffer."""
    block = session.tools.evaluate("(() => { const c = new AudioContext({ latencyHint: 'interactive' });"
                                   " const b = c.baseLatency; c.close(); return b; })()")
    return 0.01 + max(block, 128 / RATE)


def expect_take(session, found, sent, tune):
    """The take's four notes, recorded with the gaps between the keys, and played back on the
    schedule the records give: before each slot a break of PLAY_GAP, then its tone for its delay."""
    if len(found) != len(TAKE):
        raise Failure(f"playback should sound {TAKE_HZ} Hz; heard {describe_tones(found)}")
    for (_, _, hz), want in zip(found, TAKE_HZ):
        expect_pitch(hz, want, f"the {want} Hz note in playback")
    slots = tune_records(tune)
    print(f"  records: {slots}")
    tolerance = onset_tolerance(session)
    sounding = [i for i, (_, hz) in enumerate(slots) if hz]
    if [slots[i][1] for i in sounding][:len(TAKE)] != list(TAKE_HZ):
        raise Failure(f"the take should be recorded as {TAKE_HZ} Hz; the records are {slots}")
    # A slot holds its key's tone and the time since the key before it; in playback a tone
    # lasts its own slot's delay.
    for k in range(1, len(TAKE)):
        pressed = sent[k] - sent[k - 1]
        recorded = slots[sounding[k]][0] / 100
        if abs(recorded - pressed) > RECORD_TOLERANCE:
            raise Failure(f"note {k + 1} was pressed {pressed:.3f} s after note {k}; its record says {recorded:.2f} s")
        due = sum(slots[i][0] / 100 + PLAY_GAP for i in range(sounding[k - 1], sounding[k]))
        played = found[k][0] - found[k - 1][0]
        if abs(played - due) > tolerance:
            raise Failure(f"note {k + 1} should start {due:.2f} s after note {k} in playback; it started "
                          f"{played:.3f} s after it, more than {tolerance:.3f} s off")


def type_name(session, x, name):
    """A click on the toolbar button at column x, then the name and Enter."""
    session.click(x, TOOLBAR_Y)
    time.sleep(0.3)
    session.type(name)
    session.key("Enter", code="Enter", text="\r", vk=13)
    time.sleep(0.5)


def save_as(session, name):
    type_name(session, SAVE_AS_X, name)
    session.wait_for(f"FS.analyzePath('/tunes/{name}').exists", 5, f"{name} in the folder")


def stored(session, name):
    """The bytes IndexedDB holds for `name`, or None."""
    value = session.tools.evaluate(f"""new Promise((resolve) => {{
        const r = indexedDB.open('tonquill');
        r.onsuccess = () => {{
            const get = r.result.transaction('tunes').objectStore('tunes').get({name!r});
            get.onsuccess = () => resolve(get.result ? Array.from(get.result) : null);
        }};
    }})""")
    return None if value is None else bytes(value)


def notice(session):
    return session.tools.evaluate("document.getElementById('notice').hidden ? '' : "
                                  "document.getElementById('notice').textContent")


# Scenarios ----------------------------------------------------------------------------

def logged_errors(session):
    """The errors the console has shown so far (with Log enabled, the failed loads too)."""
    session.tools.evaluate("1")  # takes in the events that came
    events = session.tools.events
    errors = [e["params"]["entry"].get("text") for e in events
              if e.get("method") == "Log.entryAdded" and e["params"]["entry"].get("level") == "error"]
    errors += [str(e["params"].get("args")) for e in events
               if e.get("method") == "Runtime.consoleAPICalled" and e["params"].get("type") == "error"]
    errors += [e["params"]["exceptionDetails"].get("exception", {}).get("description")
               or e["params"]["exceptionDetails"].get("text") for e in events
               if e.get("method") == "Runtime.exceptionThrown"]
    errors += [e["params"].get("text") for e in events
               if e.get("method") == "log.entryAdded" and e["params"].get("level") == "error"]
    return errors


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


def scenario_keys_pitch(session, refs):
    """W sounds 112 Hz until space."""
    start(session, refs)
    mark = session.capture.mark()
    session.key("w")
    time.sleep(0.6)
    expect_one_tone(session, mark, 112, "W then space")


# What the page cannot have, made so before it loads, and what the line under the screen
# then says: each a load of its own.
FAILURES = (
    ("opened as a file", None, "served over http or https", False),
    ("no WebAssembly", "delete window.WebAssembly;", "no WebAssembly", False),
    ("IndexedDB refused", "IDBFactory.prototype.open = function() { throw new DOMException('No.', 'SecurityError'); };",
     "kept for this visit only", True),
    ("IndexedDB silent", "IDBFactory.prototype.open = function() { return {}; };", "kept for this visit only", True),
    ("speaker.wasm missing", "const fetched = window.fetch; window.fetch = (url, ...rest) => String(url).endsWith("
     "'speaker.wasm') ? Promise.resolve(new Response('', { status: 404, statusText: 'Not Found' })) : "
     "fetched(url, ...rest);", "speaker.wasm could not be loaded", True),
)


def scenario_failures_said(session, refs):
    """Each thing the page cannot have gets its line, and no uncaught error: opened as a
    file, no WebAssembly, IndexedDB refused or silent (the program runs all the same),
    speaker.wasm missing (said at the first key)."""
    session.enable_log()
    for what, script, said, runs in FAILURES:
        added = script and session.tools.call("Page.addScriptToEvaluateOnNewDocument", source=script)["identifier"]
        session.tools.events.clear()
        url = ("file://" + os.path.abspath(session.site_dir) + "/index.html") if script is None else session.site.url
        session.tools.call("Page.navigate", url=url)
        session.wait_for("document.readyState === 'complete'", 10, f"the page {what}")
        if runs:
            session.wait_for_screen(refs["start"], 10, f"the main screen with {what}")
            session.key("w")
        line = session.wait_for(f"document.getElementById('notice').textContent.includes({said!r}) && "
                                "document.getElementById('notice').textContent", 5, f"the line for {what}")
        print(f"  {what}: {line!r}")
        if runs:
            session.key(" ", code="Space", vk=32)
        errors = [e for e in logged_errors(session) if "speaker.wasm" not in str(e) or not runs]
        if errors:
            raise Failure(f"{what}: the page should fail with no uncaught error; the console shows {errors}")
        if added:
            session.tools.call("Page.removeScriptToEvaluateOnNewDocument", identifier=added)


def scenario_speaker_rests(session, refs):
    """The audio thread runs only while the speaker is in use: it rests from the first click
    until a tone, and again after a quiet spell, and the next key sounds at once."""
    start(session, refs)
    if session.tools.evaluate("Module.page.audioState()") is not None:
        raise Failure("WebAudio should wait for the first key or click")
    session.click(300, 120)
    session.wait_for("Module.page.audioState() === 'suspended'", 5, "the speaker to rest before its first tone")
    for _ in range(2):
        mark = session.capture.mark()
        session.key("w")
        session.wait_for("Module.page.audioState() === 'running'", 2, "the speaker to run for a tone")
        time.sleep(0.3)
        expect_one_tone(session, mark, 112, "W then space")
        time.sleep(1.0)
        if session.tools.evaluate("Module.page.audioState()") != "running":
            raise Failure("a second after a tone the speaker should still run, ready for the next key")
        session.wait_for("Module.page.audioState() === 'suspended'", 3, "the speaker to rest after its quiet spell")


def scenario_fallback_pitch(session, refs):
    """Without AudioWorklet (a page on plain http) the synthesiser runs on the page's thread:
    W still sounds 112 Hz."""
    session.tools.call("Page.addScriptToEvaluateOnNewDocument", source=(
        "Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });"))
    scenario_keys_pitch(session, refs)
    if not session.tools.evaluate("typeof startSynth === 'function'"):
        raise Failure("the synthesiser should have been loaded onto the page's own thread")
    if "no AudioWorklet" not in notice(session):
        raise Failure(f"the page should say that its sound is made on its own thread: {notice(session)!r}")


def scenario_record_play(session, refs):
    """A take of four notes is played back with its timing."""
    start(session, refs)
    sent = record_take(session)
    expect_played_take(session, sent, tune_in_memory(session))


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
    type_name(session, OPEN_X, "kept.zel")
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


def scenario_share_link(session, refs):
    """The share link holds the tune as raw DEFLATE in base64url; opening it loads that tune."""
    start(session, refs)
    sent = record_take(session)
    tune = tune_in_memory(session)
    session.tools.evaluate("document.getElementById('share').click()")
    link = session.wait_for("location.hash.startsWith('#zel=') && location.href", 5, "the share link")
    payload = link.split("#zel=", 1)[1]
    print(f"  link of {len(link)} characters for {len(tune)} bytes")
    if set(payload) - set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"):
        raise Failure(f"the fragment should be base64url without padding: {payload}")
    packed = base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4))
    if zlib.decompress(packed, wbits=-15) != tune:
        raise Failure("the fragment should be the tune file in raw DEFLATE")
    session.open(url=link, fragment="")
    session.wait_for(f"Module.page.tuneInMemory().length === {len(tune)}", 10, "the linked tune")
    if tune_in_memory(session) != tune:
        raise Failure("the page opened from the link should hold the tune it was made from")
    expect_played_take(session, sent, tune)


def link_to(tune):
    """The fragment of a share link to `tune`: raw DEFLATE in base64url without padding."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return "#zel=" + base64.urlsafe_b64encode(packer.compress(tune) + packer.flush()).decode().rstrip("=")


def expect_exact_playback(session, exported, what):
    """Alt+P: every onset and length within EXACT_TOLERANCE of the export's."""
    found = play_back(session)
    errors = timing_errors(found, exported)
    if errors is None:
        raise Failure(f"{what} should sound the tune's {len(exported)} tones; heard {describe_tones(found)}")
    onsets, lengths = errors
    print(f"  {what}: onsets off by at most {1000 * max(map(abs, onsets)):.2f} ms, lengths by "
          f"{1000 * max(map(abs, lengths)):.2f} ms")
    for k, (onset, length) in enumerate(zip(onsets, lengths)):
        if abs(onset) > EXACT_TOLERANCE or abs(length) > EXACT_TOLERANCE:
            raise Failure(f"in {what}, tone {k + 1} starts {1000 * onset:+.2f} ms and lasts {1000 * length:+.2f} ms "
                          f"off the export's, more than {1000 * EXACT_TOLERANCE:.0f} ms")


def scenario_playback_exact(session, refs):
    """A shared tune played back in the page, steadily, after the speaker has rested, and
    after the tab was hidden, keeps the export's spacing: each onset and length within 3 ms
    of where the export puts it."""
    exported = exported_tones(EXPORT_TOOL)
    session.open(link_to(tune_bytes(EXACT_TUNE)))
    shared = tune_bytes(EXACT_TUNE)
    session.wait_for(f"(() => {{ const t = Module.page.tuneInMemory(); const s = {list(shared)};"
                     f" return s.every((b, i) => t[i] === b); }})()", 5, "the shared tune in memory")
    session.key(" ", code="Space", vk=32)  # the gesture that lets the page sound
    session.wait_for("Module.page.audioState() !== null", 5, "the page's audio to start")
    for n in range(3):
        expect_exact_playback(session, exported, f"playback {n + 1}")
        time.sleep(0.3)
    session.wait_for("Module.page.audioState() === 'suspended'", 5, "the speaker to rest")
    expect_exact_playback(session, exported, "the playback after the speaker rested")
    page = session.tools
    other = session.new_tab("about:blank")
    page.call("Target.activateTarget", targetId=other.target_id)
    time.sleep(3)
    if page.evaluate("document.visibilityState") != "hidden":
        raise Failure("the page should be hidden behind another tab")
    page.call("Target.closeTarget", targetId=other.target_id)
    session.wait_for("document.visibilityState === 'visible'", 5, "the page to show again")
    expect_exact_playback(session, exported, "the playback after the tab was hidden")


def scenario_share_link_pasted(session, refs):
    """A share link pasted into the address bar of a tab that already shows the page loads
    its tune, as a new tab would; a bad one keeps the tune loaded and says so."""
    start(session, refs)
    tune = tune_bytes([(0, 0), (30, 112), (20, 147), (0, 0)])
    session.tools.call("Page.navigate", url=session.site.url + link_to(tune))
    session.wait_for(f"Module.page.tuneInMemory().length === {len(tune)}", 5, "the pasted link's tune")
    if tune_in_memory(session) != tune:
        raise Failure("the pasted link should load the tune it holds")
    found = play_back(session)
    if [round(hz) for _, _, hz in found] != [112, 147]:
        raise Failure(f"the pasted link's tune plays 112 Hz then 147 Hz; heard {describe_tones(found)}")
    session.tools.call("Page.navigate", url=session.site.url + link_to(b"Zel_v1 and more"))
    said = session.wait_for("document.getElementById('notice').textContent", 5, "the line about the bad link")
    print(f"  a bad pasted link: {said!r}")
    if "no Tonquill tune" not in said or tune_in_memory(session) != tune:
        raise Failure(f"a bad pasted link should be named on the page and keep the tune: {said!r}")


def renderer_memory(session):
    """Bytes that Chromium's renderer processes hold together, the pages' own memory."""
    total = 0
    for pid in session.browser_pids():
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"--type=renderer" not in f.read():
                    continue
            with open(f"/proc/{pid}/statm") as f:
                total += int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
        except OSError:
            pass
    return total


def link_cost(session, fragment, expect):
    """A tab opened on the page with `fragment`: the most its pages' memory grew while it
    loaded, and the milliseconds from the start of its navigation until `expect` (an
    expression) first held, as the page counts them."""
    before = renderer_memory(session)
    tab = session.new_tab("about:blank")
    previous = session.use_tab(tab)
    session.tools.call("Page.enable")
    session.tools.call("Page.addScriptToEvaluateOnNewDocument", source=(
        "window.reachedAt = null; new MutationObserver(() => { if (window.reachedAt === null && (" + expect + "))"
        " reachedAt = performance.now(); }).observe(document, { childList: true, subtree: true,"
        " characterData: true });"))
    peak = before
    try:
        session.tools.call("Page.navigate", url=session.site.url + fragment)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            peak = max(peak, renderer_memory(session))
            time.sleep(0.02)
        return peak - before, session.tools.evaluate("reachedAt")
    finally:
        session.use_tab(previous)
        session.tools.call("Target.closeTarget", targetId=tab.target_id)
        tab.close()
        time.sleep(0.5)


def scenario_share_link_bomb(session, refs):
    """A link that inflates to a gigabyte, behind the tune file's own first bytes, is refused
    within a second, and its tab's memory stays within 1.2 times a normal link's."""
    tune = tune_bytes([(0, 0), (30, 112), (20, 147), (0, 0)])
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    zeros = bytes(1 << 20)
    packed = [packer.compress(b"Zel_v2")] + [packer.compress(zeros) for _ in range(1024)] + [packer.flush()]
    bomb = "#zel=" + base64.urlsafe_b64encode(b"".join(packed)).decode().rstrip("=")
    print(f"  a fragment of {len(bomb) / 1e6:.2f} MB for 1 GB")
    normal, _ = link_cost(session, link_to(tune), "document.getElementById('notice')")
    bombed, refused = link_cost(session, bomb, "document.getElementById('notice') && document.getElementById("
                                "'notice').textContent.includes('no Tonquill tune')")
    print(f"  refused {refused} ms after the navigation began; the tab's memory grew {bombed / 1e6:.0f} MB, "
          f"a normal link's {normal / 1e6:.0f} MB")
    if refused is None or refused > 1000:
        raise Failure(f"the bomb should be refused as a bad link within 1 s; it took {refused} ms")
    if bombed > 1.2 * normal:
        raise Failure(f"the bomb took its tab's memory up {bombed / 1e6:.0f} MB, more than 1.2 x a normal "
                      f"link's {normal / 1e6:.0f} MB")


def worker_cache(session):
    return session.tools.evaluate("caches.keys().then((k) => k.filter((n) => n.startsWith('tonquill-')))")


def scenario_offline_app(session, refs):
    """The page installs as an app and works offline after one visit, here under a sub-path:
    with the server gone a reload draws the screen pixel for pixel, W sounds 112 Hz and OPEN
    finds a kept tune. After the site's files change, the new build fills its own cache and
    the next load runs the new files."""
    root = os.path.join(session.dir, "host")
    site = os.path.join(root, "tunes", "tonquill")
    shutil.copytree(session.site_dir, site)
    host = Site(root)
    url = host.url + "tunes/tonquill/"
    try:
        session.open(url=url)
        session.wait_for("navigator.serviceWorker.controller !== null", 10, "the service worker to take the page")
        errors = session.tools.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
        print(f"  installability errors: {errors}; caches {worker_cache(session)}")
        if errors:
            raise Failure(f"the page should be installable: {errors}")
        session.wait_for_screen(refs["start"], 10, "the main screen")
        record_short_take(session, "qwe")
        save_as(session, "kept.zel")
        kept = tune_in_memory(session)
    finally:
        host.close()

    session.open(url=url)  # a plain load, as a user's: a reload that skips the caches skips the worker too
    session.wait_for_screen(refs["start"], 10, "the main screen offline")
    mark = session.capture.mark()
    session.key("w")
    session.capture.wait_for_sound(mark, 5)
    time.sleep(0.4)
    expect_one_tone(session, mark, 112, "W offline")
    type_name(session, OPEN_X, "kept.zel")
    if tune_in_memory(session) != kept:
        raise Failure("OPEN offline should find the tune kept before")

    # A new build: a changed page, and a worker with the new files' hash.
    with open(os.path.join(site, "index.html")) as f:
        page = f.read()
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write(page.replace("<title>Tonquill</title>", "<title>Tonquill, built anew</title>"))
    page_source = os.path.join(SOURCE, "platform", "web")
    subprocess.run(["cmake", f"-DSITE={site}", "-DTEMPLATE=" + os.path.join(page_source, "service_worker.js.in"),
                    "-P", os.path.join(page_source, "service_worker.cmake")], check=True)
    host = Site(root, host.port)
    try:
        old = worker_cache(session)
        session.open(url=url)

        session.wait_for(f"caches.keys().then((k) => k.filter((n) => n.startsWith('tonquill-')))"
                         f".then((k) => k.length === 1 && k[0] !== {old[0]!r})", 10, "the new build's cache alone")
        if session.tools.evaluate("document.title") != "Tonquill":
            raise Failure("the load that found the new build should still run the old one, whole")
        session.open(url=url)
        title = session.wait_for("document.title", 5, "the new build")
        print(f"  after the change: caches {worker_cache(session)}, the page titled {title!r}")
        if title != "Tonquill, built anew":
            raise Failure(f"the load after the new build was stored should run the new files; the page is {title!r}")
        session.wait_for_screen(refs["start"], 10, "the main screen of the new build")
    finally:
        host.close()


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
        raise Failure(f"Delete should ask, then take the tune from the browser: asked {session.tools.evaluate('asked')}")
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


def scenario_open_file(session, refs):
    """A tune chosen in open-file is copied into the folder and loaded; a non-tune is ignored."""
    start(session, refs)
    tune = tune_bytes([(0, 0), (30, 112), (20, 147), (0, 0)])
    paths = {}
    for name, data in (("picked.zel", tune), ("notes.txt", b"not a tune at all")):
        paths[name] = os.path.join(session.dir, name)
        with open(paths[name], "wb") as f:
            f.write(data)
    document = session.tools.call("DOM.getDocument")["root"]["nodeId"]
    node = session.tools.call("DOM.querySelector", nodeId=document, selector="#open-file")["nodeId"]
    session.tools.call("DOM.setFileInputFiles", nodeId=node, files=[paths["notes.txt"]])
    time.sleep(0.5)
    said = notice(session)
    print(f"  notes.txt: {said!r}")
    if not said.startswith("notes.txt: neither a MIDI file") or "--" in said:
        raise Failure(f"a file that is no tune should be named with why, and no command-line hint: {said!r}")
    if session.tools.evaluate("FS.readdir('/tunes').includes('notes.txt')"):
        raise Failure("a file that is no tune should be left out of the folder")
    session.wait_for_screen(refs["start"], 2, "the screen after a file that is no tune")
    session.tools.call("DOM.setFileInputFiles", nodeId=node, files=[paths["picked.zel"]])
    session.wait_for(f"Module.page.tuneInMemory().length === {len(tune)}", 5, "the chosen tune to load")
    if tune_in_memory(session) != tune:
        raise Failure("open-file should load the chosen tune")
    if stored(session, "picked.zel") != tune:
        raise Failure("open-file should copy the chosen tune into the browser's folder")
    found = play_back(session)
    if len(found) != 2:
        raise Failure(f"the chosen tune plays 112 Hz then 147 Hz; heard {describe_tones(found)}")
    for (_, _, hz), want in zip(found, (112, 147)):
        expect_pitch(hz, want, f"the chosen tune's {want} Hz note")


def scenario_open_file_import(session, refs):
    """A ringtone chosen in open-file comes in as tonquill-import brings it in: stored as a
    tune of its name with .zel, loaded, and played at its notes' pitches (C5 then E5)."""
    start(session, refs)
    path = os.path.join(session.dir, "ring.txt")
    with open(path, "wb") as f:
        f.write(b"ring:d=4,o=5,b=120:c,e")
    document = session.tools.call("DOM.getDocument")["root"]["nodeId"]
    node = session.tools.call("DOM.querySelector", nodeId=document, selector="#open-file")["nodeId"]
    session.tools.call("DOM.setFileInputFiles", nodeId=node, files=[path])
    session.wait_for("Module.page.tuneInMemory().length >= 14", 5, "the imported ringtone to load")
    tune = tune_in_memory(session)
    if stored(session, "ring.zel") is None:
        raise Failure("open-file should keep the imported ringtone in the folder as ring.zel")
    if [hz for _, hz in tune_records(tune)][:2] != [523, 659]:
        raise Failure(f"the ringtone's notes are C5 and E5 (523 and 659 Hz); the tune holds {tune_records(tune)}")
    found = play_back(session)
    for (_, _, hz), want in zip(found, (523, 659)):
        expect_pitch(hz, want, f"the ringtone's {want} Hz note")
    if len(found) < 2:
        raise Failure(f"the ringtone plays C5 then E5; heard {describe_tones(found)}")
    # A malformed ringtone is left alone, and the line under the screen says where it is wrong.
    path = os.path.join(session.dir, "bad.txt")
    with open(path, "wb") as f:
        f.write(b"bad:d=4:c,q")
    session.tools.call("DOM.setFileInputFiles", nodeId=node, files=[path])
    said = session.wait_for("document.getElementById('notice').hidden ? '' : "
                            "document.getElementById('notice').textContent", 5, "the line about the refused file")
    if not said.startswith("bad.txt: ") or "malformed note 2" not in said:
        raise Failure(f"a malformed ringtone should be named with what is wrong in it; the line says {said!r}")
    if stored(session, "bad.zel") is not None or tune_in_memory(session) != tune:
        raise Failure("a malformed ringtone should store nothing and leave the tune loaded as it was")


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
    session.click(226, 230, hold=0.3)
    session.capture.wait_for_sound(mark, 5)
    expect_one_tone(session, mark, 147, "a click on piano key 5 at twice the size")
    session.click(300, 300, hold=0.05, button="right")
    time.sleep(0.2)
    if session.tools.evaluate("menus") != [True]:
        raise Failure(f"a right click on the canvas should open no context menu: {session.tools.evaluate('menus')}")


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
    type_name(session, OPEN_X, "full.zel")
    changed = record_short_take(session, "qwe")
    session.click(SAVE_AS_X, TOOLBAR_Y)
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


# A phone held upright: CSS pixels and device pixels to one.
PHONE = (390, 844, 3)
PIANO_Y = 230
# The centres of piano keys 2 to 5 and their pitches; the transport bar's buttons.
TAP_KEYS = ((146, 112), (173, 122), (199, 130), (226, 147))
PLAY, STOP, RECORDING, TRANSPORT_Y = 57, 138, 297, 442
TAP_HOLD = 0.25
# A recorded delay is whole hundredths, and each touch takes a few milliseconds to
# arrive: one hundredth either way.
TAP_TOLERANCE = 0.01


def record_taps(session, keys):
    """A tap on Recording, a tap held TAP_HOLD on each piano key with TAP_HOLD between,
    and a tap on Stop 4 CSS pixels above its centre, where a finger may land."""
    session.tap(RECORDING, TRANSPORT_Y)
    time.sleep(0.3)
    for x, _ in keys:
        session.tap(x, PIANO_Y, hold=TAP_HOLD)
        time.sleep(TAP_HOLD)
    session.tap(STOP, TRANSPORT_Y, offset=(0, -4))
    time.sleep(0.3)


def scenario_phone_taps(session, refs):
    """On a phone, taps are the mouse: each piano key tapped is recorded with the time it
    was held and played back for as long; a tap 4 CSS pixels off a transport button's
    centre still presses it."""
    session.emulate(*PHONE, touch=True)
    start(session, refs)
    record_taps(session, TAP_KEYS)
    slots = tune_records(tune_in_memory(session))
    print(f"  records: {slots}")
    notes = [(delay, hz) for delay, hz in slots if hz]
    if [hz for _, hz in notes] != [hz for _, hz in TAP_KEYS]:
        raise Failure(f"the taps should record {[hz for _, hz in TAP_KEYS]} Hz; the records are {slots}")
    for delay, hz in notes:
        if abs(delay - round(TAP_HOLD * 100)) > round(TAP_TOLERANCE * 100):
            raise Failure(f"the {hz} Hz key was held {TAP_HOLD} s after its press's silence; its record says "
                          f"{delay / 100:.2f} s")
    # As with keys, one playback held up by the machine's load is played once more.
    try:
        expect_tapped_playback(session, notes)
    except Failure as failure:
        print(f"  missed: {failure}; playing back once more")
        expect_tapped_playback(session, notes)


def expect_tapped_playback(session, notes):
    """A tap on Play 4 CSS pixels below its centre plays each tapped key for as long as it
    was held: its record's delay, to the hundredth."""
    session.capture.wait_for_silence(0, 0.2, 5)
    mark = session.capture.mark()
    session.tap(PLAY, TRANSPORT_Y, offset=(0, 4))
    session.capture.wait_for_sound(mark, 5)
    session.capture.wait_for_silence(mark, 0.4, 10)
    found = listen(session, mark, "playback")
    if len(found) != len(notes):
        raise Failure(f"playback should sound the {len(notes)} tapped keys; heard {describe_tones(found)}")
    for (begin, end, hz), (delay, want) in zip(found, notes):
        expect_pitch(hz, want, f"the {want} Hz key in playback")
        if abs(end - begin - delay / 100) > TAP_TOLERANCE + 1e-9:
            raise Failure(f"the {want} Hz key should sound {delay / 100:.2f} s in playback, as long as it was held; "
                          f"it sounded {end - begin:.3f} s")


def focused_field(session):
    """The element with the focus, if one can be typed into."""
    return session.tools.evaluate("(() => { const e = document.activeElement;"
                                  " return e && (e.isContentEditable || e.matches('input, textarea')) ?"
                                  " [e.id, e.getAttribute('autocapitalize'), e.getAttribute('autocorrect'), e.spellcheck,"
                                  "  e.enterKeyHint] : null; })()")


def scenario_phone_name(session, refs):
    """On a phone a name is typed into a real text field, so the on-screen keyboard opens:
    SAVE AS, "phone.zel" as the keyboard inserts it, Enter saves it. Leaving the field
    ends the entry with nothing; Enter with a missing name tells "File NOT Found !" in the
    notice line while the screen shows it."""
    session.emulate(*PHONE, touch=True)
    start(session, refs)
    record_taps(session, TAP_KEYS[:1])
    session.tap(SAVE_AS_X, TOOLBAR_Y)
    session.wait_for("document.activeElement.matches('input')", 5, "a text field to get the focus")
    details = focused_field(session)
    print(f"  after SAVE AS the focus is on {details}")
    if details[1:] != ["off", "off", False, "done"]:
        raise Failure(f"the name field should have autocapitalize and autocorrect off, no spellcheck and an Enter "
                      f"key that says done: {details}")
    session.tools.call("Input.insertText", text="phone.zel")
    session.key("Enter", code="Enter", text="\r", vk=13)
    session.wait_for("FS.analyzePath('/tunes/phone.zel').exists", 5, "phone.zel in the folder")
    if stored(session, "phone.zel") != tune_in_memory(session):
        raise Failure("the name typed on the phone should save the tune as phone.zel")
    if session.tools.evaluate("document.activeElement.id") != "screen":
        raise Failure(f"the field should give the focus back when the entry ends; it went to "
                      f"{session.tools.evaluate('document.activeElement.id')!r}")

    session.tools.evaluate("window.noticeSeen = []; new MutationObserver(() => noticeSeen.push("
                           "document.getElementById('notice').textContent)).observe("
                           "document.getElementById('notice'), { childList: true, characterData: true, subtree: true })")
    for leave in (True, False):
        time.sleep(0.5)  # the captions come back after a click: a tap meanwhile is not seen
        session.tap(OPEN_X, TOOLBAR_Y)
        session.wait_for("document.activeElement.id === 'name-entry'", 5, "the name field after OPEN")
        session.tools.call("Input.insertText", text="gone.zel")
        if leave:
            session.tap(400, 350)  # the backdrop: no zone
        else:
            session.key("Enter", code="Enter", text="\r", vk=13)
        time.sleep(1.0)
        seen = session.tools.evaluate("noticeSeen.splice(0)")
        print(f"  {'leaving the field' if leave else 'Enter'}: the notice said {seen}")
        if leave and seen:
            raise Failure(f"leaving the field should end the entry with nothing opened and nothing said: {seen}")
        if not leave and seen != ["File NOT Found !", ""]:
            raise Failure(f"the notice line should tell File NOT Found ! while it shows, then be as before: {seen}")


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
            raise Failure(f"Enter on the focused Download should download the tune; the folder holds {os.listdir(folder)}")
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


def message_shown(picture):
    """Whether the message box covers the piano's middle (it is drawn over the keys)."""
    grey = (170, 170, 170)
    return sum(picture.pixel(x, 230) != grey for x in range(250, 390)) > 100


BROWSERS = {"chromium": WebSession, "firefox": FirefoxSession}
SCENARIOS = {name[len("scenario_"):]: fn for name, fn in globals().items() if name.startswith("scenario_")}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--site", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--keep")
    parser.add_argument("--browser", choices=("chromium", "firefox"), default="chromium")
    parser.add_argument("--export", help="tonquill-export, for the scenarios that compare with its sound")
    args = parser.parse_args()
    global EXPORT_TOOL
    EXPORT_TOOL = args.export
    refs = {"start": read_ppm(os.path.join(args.reference, "start.ppm"))}
    try:
        with BROWSERS[args.browser](args.site, args.keep) as session:
            SCENARIOS[args.scenario](session, refs)
    except Failure as failure:
        print(f"{args.scenario}: FAILED: {failure}")
        return 1
    print(f"{args.scenario}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
