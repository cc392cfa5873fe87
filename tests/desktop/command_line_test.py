"""--help and --version: printed on stdout with exit code 0 and no display needed. Any
other first argument, however much it looks like an option, is a tune file name."""
import argparse
import os
import subprocess
import sys

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--export", required=True)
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
run([args.program, "--help", "song.zel"], 0, usage, empty)
run([args.program, "--version"], 0, lambda t: t == f"tonquill {args.version}\n", empty)
run([args.export, "--version"], 0, lambda t: t == f"tonquill-export {args.version}\n", empty)

# Tune file names: start-up goes on to the window, which cannot open here.
for name in ["./--help", "--help=1", "--Help", "-h", "--versions", "-", " --help", "--help "]:
    run([args.program, name], 1, empty, no_display)
# Only the first argument counts.
run([args.program, "song.zel", "--version"], 1, empty, no_display)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
