"""Fails when a fact the programs share is written down in a second place.

Each fact has the one file that holds it; the others read it from there (the page through
the exports of its program). The code of the programs, the page and the build is
searched, comments left out; the tests are not, since they state what they expect.
    check_facts.py [--root DIR]"""
import argparse
import pathlib
import re
import subprocess
import sys

# (what, where it is written, a pattern that writes it again, the files searched)
CPP = re.compile(r"\.(cpp|h)$")
CODE = re.compile(r"(\.(cpp|h|js|html)|\.js\.in)$")
FACTS = [
    ("the speaker's sample rate", "platform/backend_rules.h", re.compile(r"\b48'?000\b"), CODE),
    ("the quick-click time", "platform/backend_rules.h", re.compile(r"\bQuickClick\w*\s*=[^=]"), CODE),
    ("the tune file's signature", "tunefile/tune_format.h", re.compile(r"=\s*[\"']Zel_v2[\"']"), CODE),
    ("the Escape key's code", "platform/key_codes.h", re.compile(r"\bEscape\s*=\s*(27|0x1[bB])\b"), CPP),
    ("the answer time", "platform/backend_rules.h", re.compile(r"\bAnswerMicros\s*=\s*\d"), CPP),
]
SEARCHED = re.compile(r"^(shell|tune|tunefile|screen|platform|tools|desktop|web|bench|fuzz)/")
COMMENT = re.compile(r"//.*$|/\*.*?\*/|^\s*\*.*$")


def sources(root):
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                            cwd=root, capture_output=True, text=True, check=True).stdout.split()
    return [name for name in listed if SEARCHED.match(name) and (root / name).is_file()]


def problems(root):
    for path in sources(root):
        facts = [fact for fact in FACTS if fact[3].search(path) and fact[1] != path]
        if not facts:
            continue
        for number, line in enumerate((root / path).read_text(errors="replace").splitlines(), 1):
            code = COMMENT.sub("", line)
            for what, owner, pattern, _ in facts:
                if pattern.search(code):
                    yield f"{path}:{number}: {what} is written again here; {owner} holds it"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    args = parser.parse_args()
    found = list(problems(args.root.resolve()))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
