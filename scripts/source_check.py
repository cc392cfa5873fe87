"""What the lint's own checks share: the files of a source tree as git lists them (tracked,
and new ones not ignored), and a check's run from the command line over a tree."""
import argparse
import pathlib
import subprocess
import sys


def listed_files(root, *patterns):
    names = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", *patterns],
                           cwd=root, capture_output=True, text=True, check=True).stdout.split()
    return [name for name in names if (root / name).is_file()]


def run_check(problems):
    """Prints what `problems(root)` finds in the tree (--root, default this checkout); exits
    1 when it finds anything."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    args = parser.parse_args()
    found = list(problems(args.root.resolve()))
    for line in found:
        print(line)
    sys.exit(1 if found else 0)
