#!/usr/bin/env python3
"""Runs the built program in a private X server and sound server, one scenario per call:

    window_test.py SCENARIO --program build/tonquill --reference DIR --send-close PATH

Exit code 0 when the scenario saw what it expected, 1 with the reason otherwise, and 77
(skipped) when the X or sound tools are not installed. The reference pictures come from
window_reference, which renders the same screens on the headless machine. The scenarios
stand by topic in the *_scenarios.py modules beside this one.
"""

import argparse
import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import display_server_scenarios
import file_scenarios
import mouse_scenarios
import quit_scenarios
import screen_scenarios
import sound_scenarios
import sound_server_scenarios
import speaker_device_scenarios
import timing_scenarios
import window_size_scenarios
from window_session import Failure, Session, missing_tools, read_ppm

SCENARIOS = {**screen_scenarios.SCENARIOS, **sound_scenarios.SCENARIOS, **speaker_device_scenarios.SCENARIOS,
             **sound_server_scenarios.SCENARIOS, **display_server_scenarios.SCENARIOS, **mouse_scenarios.SCENARIOS,
             **window_size_scenarios.SCENARIOS, **file_scenarios.SCENARIOS, **quit_scenarios.SCENARIOS,
             **timing_scenarios.SCENARIOS}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--program", required=True)
    parser.add_argument("--reference", required=True, help="directory of window_reference's pictures")
    parser.add_argument("--send-close", required=True)
    parser.add_argument("--send-drop", help="the XDND drop helper (send_drop)")
    parser.add_argument("--icon-tile", help="the program's icon in palette indices (app_icon_tile.inc)")
    parser.add_argument("--keep", help="directory for screenshots of a failure")
    parser.add_argument("--audio", choices=["pulse", "sdl"], help="the sound card output (TONQUILL_AUDIO)")
    opts = parser.parse_args()
    # A timeout's SIGTERM unwinds through the session, which ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    missing = missing_tools()
    if missing:
        print(f"SKIPPED: {', '.join(missing)} not installed (scripts/install-deps.sh installs them)")
        return 77
    refs = {name: read_ppm(os.path.join(opts.reference, name + ".ppm")) for name in ("start", "message", "played")}
    refs["send_close"] = opts.send_close
    refs["send_drop"] = opts.send_drop
    refs["icon_tile"] = opts.icon_tile
    scenario = SCENARIOS[opts.scenario]
    print(f"{opts.scenario}: {scenario.__doc__}")
    keep = os.path.join(opts.keep, opts.scenario + (f".{opts.audio}" if opts.audio else "")) if opts.keep else None
    began = time.monotonic()
    session = Session(opts.program, keep_dir=keep, audio=opts.audio)
    try:
        with session:
            scenario(session, refs)
    except Failure as failure:
        print(f"FAIL {opts.scenario}: {failure}")
        session.keep_capture()
        if session.app is not None:
            print(f"  the program wrote: {session.program_output()!r}")
        return 1
    print(f"PASS {opts.scenario} in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
