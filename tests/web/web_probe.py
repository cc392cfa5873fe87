#!/usr/bin/python3
"""Measures the page in a headless Chromium against its targets, each beside a reference
measured in the same run:

- load to first frame, against a minimal emscripten page drawing one canvas frame;
- idle CPU of all Chromium processes, against a blank page;
- key-to-tone latency, against a minimal page that starts an oscillator on keydown;
- tap-to-tone latency on a phone, against a minimal page that starts one when a finger lands;
- how far a playback's onsets lie from the export's, against a page playing the same tune
  with setTimeout;
- the gzip size of everything the page loads.

    web_probe.py --site build/tests/web/build/site --export build/tools/tonquill-export

Exit code 0 when every figure meets its target, 1 otherwise.
"""

import argparse
import gzip
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
from web_session import Failure, WebSession  # noqa: E402
from web_steps import link_to, play_back  # noqa: E402
from playback_timing import TUNE, exported_tones, timing_errors  # noqa: E402
from tune_file import tune_bytes  # noqa: E402
from window_session import QUIET, RATE  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LOADS = 9
LOAD_RATIO_TARGET = 1.5
IDLE_SECONDS = 10
IDLE_ROUNDS = 3  # alternated; the median of each, as the browser may still be busy after the loads
IDLE_SETTLE = 4  # seconds after loading, and after the page's tone: its speaker rests after 2
IDLE_RATIO_TARGET = 1.5
PRESSES = 40
LATENCY_RATIO_TARGET = 1.2
STEADY_PAUSE = (0.25, 0.45)
REST_PAUSE = (2.6, 2.9)
REST_PRESSES = 12
PHONE = (390, 844, 3)
TAPS = 40
TAP_HOLD = 0.08
PIANO_KEY = (146, 230)  # its second key, 112 Hz as the oscillator pages sound
BACKDROP = (400, 350)  # no zone: the press silences, the lift sounds nothing
PLAYBACKS = 5
PLAYBACK_RATIO_TARGET = 0.5
SIZE_TARGET = 250 * 1024
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def build_references(folder):
    """The reference pages beside the site, in `folder`: the first-frame page compiled
    with emscripten, the two oscillator pages and a blank one."""
    shutil.copy(os.path.join(HERE, "reference", "first_frame.html"), folder)
    shutil.copy(os.path.join(HERE, "reference", "oscillator.html"), folder)
    shutil.copy(os.path.join(HERE, "reference", "tap_oscillator.html"), folder)
    shutil.copy(os.path.join(HERE, "reference", "timeout_player.html"), folder)
    with open(os.path.join(folder, "blank.html"), "w") as f:
        f.write("<!doctype html><title>Blank</title>\n")
    env = dict(os.environ, NODE_PATH=":".join(filter(None, [os.environ.get("NODE_PATH"), "/usr/share/nodejs"])))
    subprocess.run(["emcc", "-O2", "-sENVIRONMENT=web", os.path.join(HERE, "reference", "first_frame.c"),
                    "-o", os.path.join(folder, "first_frame.js")], check=True, env=env)


def load_time(session, url):
    """Milliseconds from the navigation's start to the page's first frame."""
    session.open(url=url, ready="performance.getEntriesByName('first-frame').length > 0")
    return session.tools.evaluate("performance.getEntriesByName('first-frame')[0].startTime")


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / CLOCK_TICKS


def idle_cpu(session, url, settle, prepare=None):
    """Percent of one core that all of Chromium's processes use while the page idles."""
    session.open(url=url, ready="document.readyState === 'complete'")
    if prepare:
        prepare()
    time.sleep(settle)
    pids = session.browser_pids()
    before, start = cpu_seconds(pids), time.monotonic()
    time.sleep(IDLE_SECONDS)
    return 100 * (cpu_seconds(pids) - before) / (time.monotonic() - start)


def to_tone(session, url, pauses, act, end, what):
    """Seconds from the moment `act` gives to its tone's onset in the captured sound, one
    act after each of `pauses` seconds, each tone ended by `end`; the first act starts the
    page's audio and is not counted."""
    session.open(url=url, ready="document.readyState === 'complete'")
    time.sleep(1.0)
    latencies = []
    for n, pause in enumerate(pauses):
        time.sleep(pause)
        at = session.capture.position_at(act())
        time.sleep(0.25)
        samples = session.capture.samples(at)
        onset = next((i for i, v in enumerate(samples) if abs(v) >= QUIET), None)
        if n > 0:
            if onset is None:
                raise Failure(f"{url}: no tone within 250 ms of {what}")
            latencies.append(onset / RATE)
        end()
        session.capture.wait_for_silence(session.capture.mark(), 0.05, 5)
    return latencies


def playback_errors(session, url, exported):
    """The worst onset error of each of PLAYBACKS playbacks (Alt+P) of the tune at `url`,
    against the export, in seconds."""
    session.open(url=url, ready="document.readyState === 'complete'")
    time.sleep(1.0)
    session.key(" ", code="Space", vk=32)  # the gesture that lets the page sound
    time.sleep(0.5)
    worst = []
    for _ in range(PLAYBACKS):
        errors = timing_errors(play_back(session), exported)
        if errors is None:
            raise Failure(f"{url}: a playback did not sound the tune's {len(exported)} tones")
        worst.append(max(map(abs, errors[0])))
        time.sleep(0.3)
    return worst


def random_pauses(pause, count):
    """One more than `count`, for the uncounted first: the same for the page and its reference."""
    return [random.uniform(*pause) for _ in range(count + 1)]


def report_latency(what, mine, theirs, reference, ok):
    ratio = statistics.median(mine) / statistics.median(theirs)
    ok.append(ratio <= LATENCY_RATIO_TARGET)
    print(f"{what}: {1000 * statistics.median(mine):.1f} ms; {reference} {1000 * statistics.median(theirs):.1f} ms; "
          f"{ratio:.2f}x (target <= {LATENCY_RATIO_TARGET}x): {verdict(ok[-1])}")


def site_size(site):
    """Bytes of every file the page loads, each compressed with gzip -9, as a server sends them."""
    return {name: len(gzip.compress(open(os.path.join(site, name), "rb").read(), 9)) for name in sorted(os.listdir(site))}


def verdict(ok):
    return "meets its target" if ok else "MISSES its target"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True)
    parser.add_argument("--export", required=True, help="tonquill-export, whose sound the playbacks are held to")
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="tq-web-probe-")
    ok = []
    try:
        os.symlink(os.path.abspath(args.site), os.path.join(root, "site"))
        build_references(root)
        with WebSession(root) as session:
            base = session.site.url
            page, reference = base + "site/index.html", base + "first_frame.html"
            ours, theirs = [], []
            for _ in range(LOADS):  # alternated, so that both see the same machine
                ours.append(load_time(session, page))
                theirs.append(load_time(session, reference))
            ratio = statistics.median(ours) / statistics.median(theirs)
            ok.append(ratio <= LOAD_RATIO_TARGET)
            print(f"load to first frame, median of {LOADS}: {statistics.median(ours):.0f} ms; minimal emscripten "
                  f"page {statistics.median(theirs):.0f} ms; {ratio:.2f}x (target <= {LOAD_RATIO_TARGET}x): "
                  f"{verdict(ok[-1])}")

            def press_w():
                return session.key("w")

            def space():
                session.key(" ", code="Space", vk=32)

            # The page idles after a tone, once its speaker has rested.
            def tone():
                press_w()
                time.sleep(0.3)
                space()
            blanks, idles = [], []
            for _ in range(IDLE_ROUNDS):  # alternated, as the loads are
                blanks.append(idle_cpu(session, base + "blank.html", IDLE_SETTLE))
                idles.append(idle_cpu(session, page, IDLE_SETTLE, tone))
            blank, idle = statistics.median(blanks), statistics.median(idles)
            ratio = idle / max(blank, 0.05)
            ok.append(ratio <= IDLE_RATIO_TARGET)
            print(f"idle CPU of all Chromium processes, median of {IDLE_ROUNDS} x {IDLE_SECONDS} s: {idle:.2f} % of "
                  f"a core; blank page "
                  f"{blank:.2f} %; {ratio:.2f}x (target <= {IDLE_RATIO_TARGET}x; a blank page counts as at least "
                  f"0.05 %): {verdict(ok[-1])}")

            # Steadily, and after the page's speaker has rested (2 s after a tone ends).
            for what, pause, presses in (("", STEADY_PAUSE, PRESSES), (" after a rest", REST_PAUSE, REST_PRESSES)):
                pauses = random_pauses(pause, presses)
                mine = to_tone(session, page, pauses, press_w, space, "pressing W")
                theirs = to_tone(session, base + "oscillator.html", pauses, press_w, space, "pressing W")
                report_latency(f"key to tone{what}, median of {presses} presses", mine, theirs, "oscillator page", ok)

            # A tune played back in the page, and by setTimeout in a page of its own, each
            # against the export of the same tune, which places every change at its sample.
            exported = exported_tones(args.export)
            mine = playback_errors(session, page + link_to(tune_bytes(TUNE)), exported)
            theirs = playback_errors(session, base + "timeout_player.html#" + json.dumps(TUNE), exported)
            ratio = max(mine) / max(max(theirs), 1 / RATE)
            ok.append(ratio <= PLAYBACK_RATIO_TARGET)
            print(f"playback onsets against the export, worst of {PLAYBACKS} playbacks of {len(TUNE)} notes: "
                  f"{1000 * max(mine):.2f} ms; setTimeout page {1000 * max(theirs):.2f} ms; {ratio:.2f}x "
                  f"(target <= {PLAYBACK_RATIO_TARGET}x): {verdict(ok[-1])}")

            # On a phone the page sounds a piano key when the finger lifts, and the reference
            # when it lands: each is timed from the touch event that sounds it.
            session.emulate(*PHONE, touch=True)
            pauses = random_pauses(STEADY_PAUSE, TAPS)
            mine = to_tone(session, page, pauses, lambda: session.tap(*PIANO_KEY, hold=TAP_HOLD)[1],
                           lambda: session.tap(*BACKDROP), "lifting a finger from a piano key")
            theirs = to_tone(session, base + "tap_oscillator.html", pauses,
                             lambda: session.tap(320, 240, hold=TAP_HOLD)[0], lambda: None, "a finger landing")
            report_latency(f"tap to tone on a phone, median of {TAPS} taps", mine, theirs, "tap oscillator page", ok)
        sizes = site_size(args.site)
        total = sum(sizes.values())
        ok.append(total <= SIZE_TARGET)
        print(f"gzip size of the page's files: {total / 1024:.1f} KB ("
              + ", ".join(f"{name} {size / 1024:.1f}" for name, size in sizes.items())
              + f"; target <= {SIZE_TARGET // 1024} KB): {verdict(ok[-1])}")
    except Failure as failure:
        print(f"web probe: FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0 if all(ok) else 1


if __name__ == "__main__":
    sys.exit(main())
