#!/usr/bin/env python3
"""Measures the built program in a private X server against its targets: the time from
start to the first frame of the main screen and the peak memory, against a minimal SDL
program showing the same picture; on both sound card outputs (the sound server's own API,
the default, and SDL's audio, the fallback) the time from a key press to its tone against
a minimal SDL program at 256 frames (and 512), the first note after a pause against a
steady one, and CPU while a tone sounds against the minimal program sounding one;
dropouts of a held tone with 15 busy processes against the minimal program at 256 frames,
the median of alternated runs; and (cpu_probe.py) CPU in five scenarios at window scales
1 and 3 with both renderers.

    probe.py --program build/tonquill --reference-tool build/tests/window/window_reference \
             --latency-reference build/tests/window/latency_reference \
             --startup-reference build/tests/window/startup_reference [--only cpu|start|latency]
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
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from capture_analysis import tones
from window_session import TITLE, Failure, Session, differences, missing_tools, read_ppm
from latency import press_to_tone
import cpu_probe

START_RUNS = 5
FIRST_FRAME_RATIO_TARGET, PEAK_RSS_RATIO_TARGET = 1.1, 1.2
# Peak memory is read once the audio device is open, which both programs do after their
# first frame.
RSS_SETTLE_SECONDS = 1.5
MEASURED_WITH = cpu_probe.SOFTWARE
RENDERERS = cpu_probe.RENDERERS
PRESSES = 60
# The sound card's outputs, each at its default, and what its key-to-tone latency may be
# against the minimal program at 256 frames (the shortest SDL allows here) and at 512, the
# buffer SDL programs commonly take: the server's own API is to beat any SDL program,
# SDL's audio to match one.
OUTPUTS = {"the sound server's API": {}, "SDL's audio": {"TONQUILL_AUDIO": "sdl"}}
LATENCY_TARGETS = {"the sound server's API": {256: 0.75}, "SDL's audio": {512: 0.5, 256: 1.1}}
# The first note after 3 s of quiet against a steady note's delay, medians of 10 each.
PAUSE_TOLERANCE = 0.001
PAUSE_PRESSES = 10
# A tone starts at the next block, so a spread is about half a block wide. With 60 presses
# each is known to about 0.8 ms, and their difference to about 1 ms, so a spread counts as
# wider only beyond twice that.
SPREAD_RESOLUTION = 0.002
TONE_CPU_SECONDS = 10
# The program and the sound server while a tone sounds, against the minimal program
# sounding one at 256 frames and its server: no more on the server's API, about the same
# on SDL's audio, which is what the minimal program uses.
TONE_CPU_TARGETS = {"the sound server's API": 1.0, "SDL's audio": 1.1}
# The recorder's own default; named, since on a loaded machine it would step up to 512.
DEFAULT_FRAMES = {"TONQUILL_AUDIO_FRAMES": cpu_probe.REFERENCE_FRAMES}
BUSY_PROCESSES = 15
HELD_SECONDS = 40
# One 40 s take of dropouts is noise; the medians of this many, the program's alternated
# with the reference's, are judged.
DROPOUT_RUNS = 5
def peak_rss(pid):
    """The process's peak resident memory so far, in bytes."""
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmHWM:"))


def first_frame(program, start_screen, args=(), title=TITLE):
    """Seconds from starting the program to a screenshot that shows the whole main screen,
    and its peak resident memory once settled."""
    with Session(program) as session:
        session.args = list(args)
        session.start_program(MEASURED_WITH)
        session.find_window(interval=0.001, title=title)
        while True:
            shot = session.screenshot()
            seen = time.monotonic()
            if not differences(shot, start_screen, session.cursor_mask(shot)):
                break
            if seen - session.started > 10:
                raise Failure(f"{title}: the main screen did not show within 10 s")
        time.sleep(RSS_SETTLE_SECONDS)
        return seen - session.started, peak_rss(session.app.pid)


def start_up(opts, start_screen, start_ppm):
    """The program's and the minimal window's first frames and peak memory, runs taken in
    turn; True when both ratios met their targets."""
    ours, reference = [], []
    for _ in range(START_RUNS):
        ours.append(first_frame(opts.program, start_screen))
        reference.append(first_frame(opts.startup_reference, start_screen, [start_ppm], "Start reference"))
    ok = True
    for what, index, scale, unit, target in (("start to first frame", 0, 1000, "ms", FIRST_FRAME_RATIO_TARGET),
                                             ("peak RSS", 1, 1 / 1e6, "MB", PEAK_RSS_RATIO_TARGET)):
        mine = statistics.median(run[index] for run in ours)
        theirs = statistics.median(run[index] for run in reference)
        ratio = mine / theirs
        ok = ok and ratio <= target
        print(f"{what}: median {scale * mine:.1f} {unit} (worst {scale * max(r[index] for r in ours):.1f}) of "
              f"{START_RUNS} runs; a minimal SDL window showing the same picture {scale * theirs:.1f} {unit}; "
              f"ratio {ratio:.2f} (target <= {target})  {verdict(ratio <= target)}")
    return ok


def key_to_tone(program, renderer_env, title, args=(), presses=PRESSES):
    """Seconds from an XTEST press of W to the tone's onset in the captured sound, for
    `presses` presses at random moments, each followed by space to end the tone."""
    with Session(program) as session:
        session.args = list(args)
        session.start_program(renderer_env)
        session.find_window(title=title)
        time.sleep(1.5)
        session.focus()
        keys = session.keyboard()
        try:
            return [press_to_tone(session, keys, random.uniform(0.25, 0.45)) for _ in range(presses)]
        finally:
            keys.close()


def held_tone(program, title, env=None, args=(), seconds=TONE_CPU_SECONDS, measure_cpu=True):
    """W held for `seconds`: the program's and the sound server's shares of a core
    meanwhile (when `measure_cpu`), and the dropouts in the captured tone."""
    with Session(program) as session:
        session.args = list(args)
        session.start_program(dict(MEASURED_WITH, **(env or {})))
        session.find_window(title=title)
        time.sleep(1.5)
        session.focus()
        keys = session.keyboard()
        try:
            mark = session.capture.mark()
            keys.press("w")
            time.sleep(1.0)
            shares = {}
            if measure_cpu:
                server = threading.Thread(
                    target=lambda: shares.update(server=cpu_probe.cpu_share(session.pulse.pid, seconds - 1)))
                server.start()
                shares["program"] = cpu_probe.cpu_share(session.app.pid, seconds - 1)
                server.join()
            else:
                time.sleep(seconds - 1)
            keys.press("space")
            session.capture.wait_for_silence(session.capture.mark(), 0.2, 5)
        finally:
            keys.close()
        found, dropouts = tones(session.capture.samples(mark))
        if not found:
            raise Failure(f"{title}: no tone heard while W was held")
        return shares, dropouts


class BusyProcesses:
    """Processes that each keep a core busy, for as long as the block runs."""

    def __enter__(self):
        self.procs = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(BUSY_PROCESSES)]
        return self

    def __exit__(self, *exc):
        for proc in self.procs:
            proc.kill()
            proc.wait()


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], statistics.median(values), q[2]


def verdict(ok):
    return "ok" if ok else "OVER TARGET"


def spread(values):
    p25, _, p75 = quartiles(values)
    return p75 - p25


def pause_figures(program, env):
    """Key to tone after 3 s of quiet and in steady state: the medians, in seconds."""
    with Session(program) as session:
        session.start_program(env)
        session.find_window(title="Tonquill")
        time.sleep(1.5)
        session.focus()
        keys = session.keyboard()
        try:
            steady, after_pause = [], []
            for _ in range(PAUSE_PRESSES):
                after_pause.append(press_to_tone(session, keys, 3.0))
                steady.append(press_to_tone(session, keys, 0.3))
                steady.append(press_to_tone(session, keys, 0.3))
        finally:
            keys.close()
    return statistics.median(steady), statistics.median(after_pause)


def latency_figures(opts):
    """Key to tone on each output against the minimal program, with both renderers; the
    first note after a pause on each output; CPU while a tone sounds on each output against
    the minimal program sounding one; dropouts under load. True when all met their
    targets."""
    ok = []
    for name, env in RENDERERS.items():
        references = {frames: key_to_tone(opts.latency_reference, env, "Latency reference", [str(frames)])
                      for frames in (256, 512)}
        for frames, reference in references.items():
            print(f"key to tone, {name} renderer, minimal SDL program at {frames} frames: median "
                  f"{1000 * statistics.median(reference):.1f} ms (p25..p75 spread {1000 * spread(reference):.1f} ms)")
        for output, output_env in OUTPUTS.items():
            ours = key_to_tone(opts.program, dict(env, **DEFAULT_FRAMES, **output_env), "Tonquill")
            print(f"  {output}, {PRESSES} presses: median {1000 * statistics.median(ours):.1f} ms "
                  f"(spread {1000 * spread(ours):.1f} ms)")
            for frames, target in LATENCY_TARGETS[output].items():
                reference = references[frames]
                ratio = statistics.median(ours) / statistics.median(reference)
                fine = ratio <= target and spread(ours) <= spread(reference) + SPREAD_RESOLUTION
                ok.append(fine)
                print(f"    against {frames} frames: ratio {ratio:.2f} (target <= {target}, spread no wider within "
                      f"{1000 * SPREAD_RESOLUTION:.0f} ms)  {verdict(fine)}")

    for output, output_env in OUTPUTS.items():
        steady, after_pause = pause_figures(opts.program, dict(MEASURED_WITH, **DEFAULT_FRAMES, **output_env))
        fine = abs(after_pause - steady) <= PAUSE_TOLERANCE
        ok.append(fine)
        print(f"the first note after 3 s of quiet, {output}: {1000 * after_pause:.1f} ms against "
              f"{1000 * steady:.1f} ms steady, {1000 * (after_pause - steady):+.1f} ms (target within "
              f"{1000 * PAUSE_TOLERANCE:.0f} ms)  {verdict(fine)}")

    minimal, _ = held_tone(opts.latency_reference, "Latency reference", args=[cpu_probe.REFERENCE_FRAMES])
    reference = sum(minimal.values())
    print(f"CPU while a tone sounds, program and sound server: minimal SDL program at "
          f"{cpu_probe.REFERENCE_FRAMES} frames {reference:.2f} % "
          f"({minimal['program']:.2f} + {minimal['server']:.2f})")
    for output, output_env in OUTPUTS.items():
        shares, _ = held_tone(opts.program, "Tonquill", dict(DEFAULT_FRAMES, **output_env))
        ours = sum(shares.values())
        fine = ours <= TONE_CPU_TARGETS[output] * reference
        ok.append(fine)
        print(f"  {output}: {ours:.2f} % ({shares['program']:.2f} + {shares['server']:.2f}); ratio "
              f"{ours / max(reference, 1e-9):.2f} (target <= {TONE_CPU_TARGETS[output]})  {verdict(fine)}")

    ours, reference = [], []
    with BusyProcesses():
        for _ in range(DROPOUT_RUNS):
            ours.append(len(held_tone(opts.program, "Tonquill", seconds=HELD_SECONDS, measure_cpu=False)[1]))
            reference.append(len(held_tone(opts.latency_reference, "Latency reference",
                                           args=[cpu_probe.REFERENCE_FRAMES], seconds=HELD_SECONDS,
                                           measure_cpu=False)[1]))
    fine = statistics.median(ours) <= statistics.median(reference)
    ok.append(fine)
    print(f"dropouts in a {HELD_SECONDS} s tone with {BUSY_PROCESSES} busy processes, {DROPOUT_RUNS} alternated runs: "
          f"{ours} at the default (median {statistics.median(ours):g}); minimal SDL program at "
          f"{cpu_probe.REFERENCE_FRAMES} frames {reference} (median {statistics.median(reference):g})  {verdict(fine)}")
    return all(ok)


def other_figures(opts, start_screen, start_ppm):
    """Start-up time and peak memory with the software renderer, and the latency figures;
    True when all met their targets."""
    try:
        ok = latency_figures(opts)
        return start_up(opts, start_screen, start_ppm) and ok
    except Failure as failure:
        print(f"real-window probe failed: {failure}")
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--reference-tool", required=True)
    parser.add_argument("--latency-reference", required=True,
                        help="a minimal SDL program: the reference for key-to-tone latency and for CPU")
    parser.add_argument("--startup-reference", required=True,
                        help="a minimal SDL window showing the start screen: the reference for start-up")
    parser.add_argument("--only", choices=["cpu", "start", "latency"],
                        help="only the CPU table of cpu_probe.py, only start-up and memory, or only latency")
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
        start_ppm = os.path.join(refs, "start.ppm")
        start_screen = read_ppm(start_ppm)
        if opts.only in ("start", "latency"):
            try:
                only = start_up(opts, start_screen, start_ppm) if opts.only == "start" else latency_figures(opts)
                return 0 if only else 1
            except Failure as failure:
                print(f"real-window probe failed: {failure}")
                return 1
        ok = True
        if opts.only != "cpu":
            ok = other_figures(opts, start_screen, start_ppm)
        ok = cpu_probe.run(opts.program, opts.latency_reference, start_screen, opts.cpu_scenario,
                           opts.cpu_scale, opts.cpu_renderer) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
