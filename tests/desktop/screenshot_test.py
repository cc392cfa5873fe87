"""The README's picture of the main screen is what the recorder draws today: made again
from docs/example.zel, it shows the same pixels as docs/main-screen.png. When it fails,
make the picture anew with the command in CONTRIBUTING.md."""
import argparse
import pathlib
import subprocess
import sys
import tempfile

from PIL import Image

parser = argparse.ArgumentParser()
parser.add_argument("--export", required=True)
parser.add_argument("--docs", required=True)
args = parser.parse_args()
docs = pathlib.Path(args.docs)

with tempfile.TemporaryDirectory(prefix="tonquill-screenshot-") as scratch:
    made = pathlib.Path(scratch) / "main-screen.png"
    r = subprocess.run([args.export, "png", str(docs / "example.zel"), "-o", str(made)],
                       capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        print(f"tonquill-export png: {r.returncode} {r.stderr}")
        sys.exit(1)
    with Image.open(made) as now, Image.open(docs / "main-screen.png") as kept:
        now, kept = now.convert("RGB"), kept.convert("RGB")
        if now.size != kept.size:
            print(f"docs/main-screen.png is {kept.size}, the screen {now.size}")
            sys.exit(1)
        differing = sum(a != b for a, b in zip(now.getdata(), kept.getdata()))
if differing:
    print(f"docs/main-screen.png differs from the screen drawn now in {differing} pixels")
    sys.exit(1)
