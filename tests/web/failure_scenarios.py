"""What the page does without what it needs: each thing it cannot have, said in its line,
and the page as an app that works offline and takes up a new build."""

import os
import shutil
import subprocess
import time

from web_session import Failure, Site
from main_screen import OPEN_BUTTON
from web_steps import expect_one_tone, logged_errors, record_short_take, save_as, tune_in_memory, type_name


SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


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
    type_name(session, OPEN_BUTTON, "kept.zel")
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


SCENARIOS = {
    "failures_said": scenario_failures_said,
    "offline_app": scenario_offline_app,
}
