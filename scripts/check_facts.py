"""Fails when a fact the programs share is written down in a second place.

Each fact has the one file that holds it; the others read it from there (the page through
the exports of its program). The code of the programs and of the page is
searched, comments left out; the tests are not, since they state what they expect.
    check_facts.py [--root DIR]"""
import re

from source_check import listed_files, run_check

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


def problems(root):
    for path in (name for name in listed_files(root) if SEARCHED.match(name)):
        facts = [fact for fact in FACTS if fact[3].search(path) and fact[1] != path]
        if not facts:
            continue
        for number, line in enumerate((root / path).read_text(errors="replace").splitlines(), 1):
            code = COMMENT.sub("", line)
            for what, owner, pattern, _ in facts:
                if pattern.search(code):
                    yield f"{path}:{number}: {what} is written again here; {owner} holds it"


if __name__ == "__main__":
    run_check(problems)
