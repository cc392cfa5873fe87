#!/usr/bin/python3
"""Screenshots of the page as people see it: a phone upright and on its side (touch, at
three device pixels to one) and a 1920x955 desktop window, after the first tap or key.

    page_views.py --site build/tests/web/build/site --out DIR

Writes DIR/phone-portrait.png, DIR/phone-landscape.png and DIR/desktop-1920x955.png.
"""

import argparse
import base64
import os
import sys
import time

sys.dont_write_bytecode = True
from web_session import WebSession  # noqa: E402

VIEWS = (("phone-portrait", 390, 844, 3, True), ("phone-landscape", 844, 390, 3, True),
         ("desktop-1920x955", 1920, 955, 1, False))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with WebSession(args.site) as session:
        for name, width, height, scale, touch in VIEWS:
            session.emulate(width, height, scale, touch=touch)
            session.open()
            time.sleep(0.5)
            # Key 5 sounds and shows pressed.
            if touch:
                session.tap(226, 230)
            else:
                session.key("2")
            time.sleep(0.5)
            shot = session.tools.call("Page.captureScreenshot", format="png")["data"]
            path = os.path.join(args.out, name + ".png")
            with open(path, "wb") as f:
                f.write(base64.b64decode(shot))
            print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
