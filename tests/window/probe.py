#!/usr/bin/env python3
"""Measures the built program in a private X server against its targets: the time from
start to the first frame of the main screen, the time from a key press to its tone
against a minimal SDL program, and (cpu_probe.py) CPU in five scenarios at window scales
1 and 3 with both renderers.

    probe.py --program build/tonquill --reference-tool build/tests/window/window_reference \
             --latency-reference build/tests/window/latency_reference [--only cpu]
             [--cpu-scenario NAME]... [--cpu-scale N]... [--cpu-renderer NAME]...

The --cpu-* options pick cells of the CPU table, to measure one again. Exit code 0 when
every figure meets its target, 1 otherwise.
"""

import argparse
import os
import random
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from window_session import QUIET, RATE, Failure, Session, differences, missing_tools, read_ppm
import cpu_probe

START_RUNS = 5
FIRST_FRAME_TARGET = 0.200
MEASURED_WITH = cpu_probe.SOFTWARE
RENDERERS = cpu_probe.RENDERERS
PRESSES = 60
LATENCY_RATIO_TARGET = 1.1
# Both programs start a tone at the next 512-frame block, so both spreads are about half
# a block (5.3 ms) wide. With 60 presses each is known to about 0.8 ms, and their
# difference to about 1 ms, so a spread counts as wider only beyond twice that.
SPREAD_RESOLUTION = 0.002


def first_frame(program, start_screen):
    """Seconds from starting the program to a screenshot that shows the whole main screen."""
    with Session(program) as session:
        session.start_program(MEASURED_WITH)
        session.find_window(interval=0.001)
        while True:
            shot = session.screenshot()
            seen = time.monotonic()
            if not differences(shot, start_screen, session.cursor_mask(shot)):
                return seen - session.started
            if seen - session.started > 10:
                raise Failure("the main screen did not show within 10 s")


def key_to_tone(program, renderer_env, title, pause=(0.25, 0.45), presses=PRESSES):
    """Seconds from an XTEST press of W to the tone's onset in the captured sound, for
    PRESSES presses at random moments, each followed by space to end the tone."""
    with Session(program) as session:
        session.start_program(renderer_env)
        session.find_window(title=title)
        time.sleep(1.5)
        session.focus()
        keys = session.keyboard()
        latencies = []
        try:
            for _ in range(presses):
                time.sleep(random.uniform(*pause))
                pressed = keys.press("w")
                at = session.capture.position_at(pressed)
                time.sleep(0.15)
                samples = session.capture.samples(at)
                onset = next((i for i, v in enumerate(samples) if abs(v) >= QUIET), None)
                if onset is None:
                    raise Failure(f"{title}: no tone within 150 ms of pressing W")
                latencies.append(onset / RATE)
                keys.press("space")
                session.capture.wait_for_silence(session.capture.mark(), 0.05, 5)
        finally:
            keys.close()
        return latencies


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], statistics.median(values), q[2]


def verdict(ok):
    return "ok" if ok else "OVER TARGET"


def other_figures(opts, start_screen):
    """Start-up time with the software renderer, and key-to-tone latency with both
    renderers; True when all met their targets."""
    try:
        latency = {}
        for name, env in RENDERERS.items():
            latency[name] = (key_to_tone(opts.program, env, "Tonquill"),
                             key_to_tone(opts.latency_reference, env, "Latency reference"))
        starts = [first_frame(opts.program, start_screen) for _ in range(START_RUNS)]
    except Failure as failure:
        print(f"real-window probe failed: {failure}")
        return False
    # Judged on the median, as the benchmarks are; the worst run is shown beside it.
    ok = [statistics.median(starts) <= FIRST_FRAME_TARGET]
    print(f"start to first frame: median {1000 * statistics.median(starts):.0f} ms, worst "
          f"{1000 * max(starts):.0f} ms of {START_RUNS} runs (target <= {1000 * FIRST_FRAME_TARGET:.0f} ms)"
          f"  {verdict(ok[0])}")
    for name, (ours, reference) in latency.items():
        (p25, median, p75), (r25, rmedian, r75) = quartiles(ours), quartiles(reference)
        ratio = median / rmedian
        fine = ratio <= LATENCY_RATIO_TARGET and p75 - p25 <= r75 - r25 + SPREAD_RESOLUTION
        ok.append(fine)
        print(f"key to tone, {name} renderer, {PRESSES} presses: median {1000 * median:.1f} ms "
              f"(p25..p75 {1000 * p25:.1f}..{1000 * p75:.1f}); minimal SDL program {1000 * rmedian:.1f} ms "
              f"({1000 * r25:.1f}..{1000 * r75:.1f}); ratio {ratio:.2f} (target <= {LATENCY_RATIO_TARGET}, "
              f"spread no wider within {1000 * SPREAD_RESOLUTION:.0f} ms)  {verdict(fine)}")
    return all(ok)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--reference-tool", required=True)
    parser.add_argument("--latency-reference", required=True,
                        help="a minimal SDL program: the reference for key-to-tone latency and for CPU")
    parser.add_argument("--only", choices=["cpu"], help="only the CPU table of cpu_probe.py")
    parser.add_argument("--cpu-scenario", action="append", choices=list(cpu_probe.SCENARIOS))
    parser.add_argument("--cpu-scale", action="append", type=int, choices=list(cpu_probe.SCREENS))
    parser.add_argument("--cpu-renderer", action="append", choices=list(cpu_probe.RENDERERS))
    opts = parser.parse_args()
    # A timeout's SIGTERM unwinds through the session, which ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    missing = missing_tools()
    if missing:
        print(f"real-window probe skipped: {', '.join(missing)} not installed")
        return 0
    with tempfile.TemporaryDirectory() as refs:
        subprocess.run([opts.reference_tool, refs], check=True)
        start_screen = read_ppm(os.path.join(refs, "start.ppm"))
    ok = True
    if opts.only != "cpu":
        ok = other_figures(opts, start_screen)
    ok = cpu_probe.run(opts.program, opts.latency_reference, start_screen, opts.cpu_scenario,
                       opts.cpu_scale, opts.cpu_renderer) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
