"""Share links: made and opened, pasted into a tab that shows the page, and one that
inflates to a gigabyte."""

import base64
import os
import time
import zlib

from web_session import Failure
from capture_analysis import describe_tones
from tune_file import tune_bytes
from web_steps import expect_played_take, link_to, play_back, record_take, start, tune_in_memory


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


SCENARIOS = {
    "share_link": scenario_share_link,
    "share_link_pasted": scenario_share_link_pasted,
    "share_link_bomb": scenario_share_link_bomb,
}
