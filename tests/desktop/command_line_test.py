"""The command line as GNU programs take it: --help and --version print on stdout with
exit code 0 and need no display; any other word that starts with a dash is refused with
exit code 2; after --, and with ./ in front, such a word is a tune file name."""
import argparse
import os
import subprocess
import sys

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--export", required=True)
parser.add_argument("--import", dest="importer", required=True)
parser.add_argument("--version", required=True)
args = parser.parse_args()

# No desktop to open a window on: a program that tries to, says so and exits 1.
env = {k: v for k, v in os.environ.items()
       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}

failures = []


def run(command, expect_code, expect_out, expect_err):
    r = subprocess.run(command, env=env, capture_output=True, text=True, timeout=30)
    shown = " ".join(command[1:])
    if r.returncode != expect_code:
        failures.append(f"{shown}: exit code {r.returncode}, wanted {expect_code}; stderr {r.stderr!r}")
    if not expect_out(r.stdout):
        failures.append(f"{shown}: stdout {r.stdout!r}")
    if not expect_err(r.stderr):
        failures.append(f"{shown}: stderr {r.stderr!r}")


empty = lambda text: text == ""
usage = lambda text: text.startswith("Usage: tonquill [TUNE-FILE]\n") and "Alt+R" in text and "man tonquill" in text
no_display = lambda text: "tonquill: no display could be opened" in text

run([args.program, "--help"], 0, usage, empty)
run([args.program, "song.zel", "--help"], 0, usage, empty)
run([args.program, "--version"], 0, lambda t: t == f"tonquill {args.version}\n", empty)
run([args.export, "--version"], 0, lambda t: t == f"tonquill-export {args.version}\n", empty)
run([args.importer, "--version"], 0, lambda t: t == f"tonquill-import {args.version}\n", empty)
run([args.importer, "--help"], 0, lambda t: t.startswith("tonquill-import: ") and "Exit codes" in t, empty)

for option in ["-h", "--fullscreen", "--Help", "--help=1", "--versions", "-x", "---", "-help", "--help "]:
    refused = f"tonquill: unrecognized option '{option}'\nTry 'tonquill --help' for more information.\n"
    run([args.program, option], 2, empty, lambda text, refused=refused: text == refused)
run([args.program, "song.zel", "--fullscreen"], 2, empty, lambda text: "'--fullscreen'" in text)

# Tune file names: start-up goes on to the window, which cannot open here.
for names in [["./--help"], ["-"], [" --help"], ["--", "-x"], ["--", "--help"], ["--"]]:
    run([args.program, *names], 1, empty, no_display)

# What cannot be written is said, not lost.
for option in ["--help", "--version"]:
    with open("/dev/full", "w") as full:
        r = subprocess.run([args.program, option], env=env, stdout=full, stderr=subprocess.PIPE, text=True, timeout=30)
    if r.returncode != 1 or r.stderr != "tonquill: write error: No space left on device\n":
        failures.append(f"{option} >/dev/full: exit code {r.returncode}, stderr {r.stderr!r}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
