"""The lint's own checks catch what they are for: a copy of the sources passes them, and
the same copy with one fault planted fails with a line that names it. Each fault is
planted in a fresh copy."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

root = pathlib.Path(__file__).resolve().parents[2]
CHECKS = {"includes": root / "scripts/check_includes.py", "facts": root / "scripts/check_facts.py"}

# (what is planted, the file, the line added at its end, the check that must fail, what its
# report must say)
PLANTS = [
    ("an include circle between files", "screen/primitives.h", '#include "screen/main_screen.h"', "includes",
     "files include each other in a circle"),
    # Each include alone is allowed (a part of the layer may use another); together they loop.
    ("an include circle between folders", "platform/input/keyboard.cpp", '#include "platform/sound/speaker_queue.h"',
     "includes", "folders include each other in a circle: platform/input -> platform/sound"),
    ("an upward include", "platform/graphics/graph.cpp", '#include "shell/program.h"', "includes",
     "may not include \"shell/program.h\""),
    ("the program reaching the machine", "tunefile/tune_file.cpp", "#include <unistd.h>", "includes",
     "may not include <unistd.h>"),
    ("a second definition of 48000", "platform/sdl/audio.cpp", "constexpr int Rate = 48000;", "facts",
     "the speaker's sample rate is written again here"),
    ("a second tune signature in the page", "platform/web/page.js", "const Signature = 'Zel_v2';", "facts",
     "the tune file's signature is written again here"),
]


def tracked():
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"], cwd=root,
                            capture_output=True, text=True, check=True).stdout.split()
    return [name for name in listed if (root / name).is_file() and not name.startswith(("tunes/", "tests/golden/"))]


def copy_of_sources(into):
    for name in tracked():
        target = into / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(root / name, target)
    subprocess.run(["git", "init", "-q", str(into)], check=True)


def run(check, tree):
    r = subprocess.run([sys.executable, str(CHECKS[check]), "--root", str(tree)], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


failures = []
with tempfile.TemporaryDirectory(prefix="tonquill-lint-") as scratch:
    clean = pathlib.Path(scratch) / "clean"
    copy_of_sources(clean)
    for check in CHECKS:
        code, said = run(check, clean)
        if code != 0:
            failures.append(f"the unplanted sources fail the {check} check:\n{said}")
    for what, name, line, check, expected in PLANTS:
        tree = pathlib.Path(scratch) / "planted"
        shutil.rmtree(tree, ignore_errors=True)
        shutil.copytree(clean, tree, symlinks=True)
        with open(tree / name, "a") as planted:
            planted.write("\n" + line + "\n")
        code, said = run(check, tree)
        if code == 0 or expected not in said or name not in said and "circle" not in expected:
            failures.append(f"{what} in {name} was not caught (exit {code}):\n{said}")
        else:
            print(f"caught {what}: " + next(line for line in said.splitlines() if expected in line))

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
