#!/usr/bin/python3
"""Runs the page in a headless Chromium (or, with --browser firefox, a Firefox ESR) with a
private sound server, one scenario per call:

    web_test.py SCENARIO --site build/web/site --reference DIR [--export TOOL] [--browser B] [--keep DIR]

--export names tonquill-export, whose sound the playback_exact scenario holds the page to.

Exit code 0 when the scenario saw what it expected, 1 with the reason otherwise. The
reference pictures come from window_reference, which renders the screens on the headless
machine. The scenarios stand by topic in the *_scenarios.py modules beside this one, their
shared steps in web_steps.py.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True
# web_session first: it puts tests/window, whose modules the scenarios use, on the path.
from web_session import Failure, WebSession  # noqa: E402
from firefox_session import FirefoxSession  # noqa: E402
from window_session import read_ppm  # noqa: E402
import failure_scenarios  # noqa: E402
import folder_scenarios  # noqa: E402
import keyboard_scenarios  # noqa: E402
import layout_scenarios  # noqa: E402
import link_scenarios  # noqa: E402
import list_scenarios  # noqa: E402
import open_file_scenarios  # noqa: E402
import phone_scenarios  # noqa: E402
import start_scenarios  # noqa: E402
import tone_scenarios  # noqa: E402

BROWSERS = {"chromium": WebSession, "firefox": FirefoxSession}
SCENARIOS = {**start_scenarios.SCENARIOS, **tone_scenarios.SCENARIOS, **keyboard_scenarios.SCENARIOS,
             **folder_scenarios.SCENARIOS, **list_scenarios.SCENARIOS, **open_file_scenarios.SCENARIOS,
             **link_scenarios.SCENARIOS, **phone_scenarios.SCENARIOS, **layout_scenarios.SCENARIOS,
             **failure_scenarios.SCENARIOS}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--site", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--keep")
    parser.add_argument("--browser", choices=("chromium", "firefox"), default="chromium")
    parser.add_argument("--export", help="tonquill-export, for the scenarios that compare with its sound")
    args = parser.parse_args()
    refs = {"start": read_ppm(os.path.join(args.reference, "start.ppm")), "export": args.export}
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
