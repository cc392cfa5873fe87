"""Fails on an include that breaks the layering: the program reaching past the headers
directly in platform/ (into the layer's parts, a backend, SDL or the browser); the
backend-independent platform reaching a backend; a backend reaching another. Run from anywhere; it reads the files git tracks (and new ones not ignored).
Each rule names, for the files under a folder, the project folders (or single headers)
their quoted includes may come from, and the system headers they must not use."""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent.parent

PROGRAM = ["shell/", "tune/", "tunefile/", "screen/"]
# What the program may include of the platform: the headers directly in platform/.
PLATFORM = re.compile(r"^platform/[^/]+$")
# The platform layer's own parts, for itself, its backends and the companions.
LAYER = ["platform/graphics/", "platform/sound/", "platform/input/", "platform/machine/"]
BACKEND_SYSTEM_HEADERS = re.compile(r"^(SDL|X11/|emscripten)")

# (folder, allowed quoted includes, system headers it must not use); the first folder
# that a file's path starts with decides.
RULES = [
    ("platform/sdl/", ["platform/sdl/", PLATFORM, "desktop/app_icon.h"] + LAYER, re.compile(r"^emscripten")),
    ("platform/headless/", ["platform/headless/", PLATFORM] + LAYER, BACKEND_SYSTEM_HEADERS),
    ("platform/web/", ["platform/web/", PLATFORM] + LAYER, re.compile(r"^(SDL|X11/)")),
    ("platform/", [PLATFORM] + LAYER, BACKEND_SYSTEM_HEADERS),
    ("shell/", PROGRAM + [PLATFORM], BACKEND_SYSTEM_HEADERS),
    ("tune/", ["tune/", "tunefile/", "screen/", "shell/shell_state.h", PLATFORM], BACKEND_SYSTEM_HEADERS),
    ("tunefile/", ["tunefile/", "tune/", "screen/", "shell/shell_state.h", PLATFORM], BACKEND_SYSTEM_HEADERS),
    ("screen/", ["screen/", "tune/clock.h", PLATFORM], BACKEND_SYSTEM_HEADERS),
    # The companions run the program on the headless machine.
    ("tools/", PROGRAM + ["tools/", PLATFORM, "platform/headless/"] + LAYER, BACKEND_SYSTEM_HEADERS),
    ("desktop/", PROGRAM + ["desktop/", PLATFORM, "platform/headless/"] + LAYER, BACKEND_SYSTEM_HEADERS),
    # The program's side of the page takes the tune in and out, as a save and a load do,
    # brings other melodies in through the import's readers, which hold no file or
    # terminal, and offers a tune as a backend does; the page's scripts reach it through
    # the program's exports, so it needs nothing of a backend or the browser.
    ("page/", PROGRAM + ["page/", PLATFORM, "tools/import/", "platform/input/tune_request.h"],
     BACKEND_SYSTEM_HEADERS),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def allowed(header, patterns):
    for pattern in patterns:
        if isinstance(pattern, str) and (header == pattern or (pattern.endswith("/") and header.startswith(pattern))):
            return True
        if not isinstance(pattern, str) and pattern.match(header):
            return True
    return False


def sources():
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", "*.cpp", "*.h"],
                            cwd=root, capture_output=True, text=True, check=True).stdout.split()
    return [name for name in listed if (root / name).is_file()]


def violations(paths):
    for path in paths:
        rule = next((r for r in RULES if path.startswith(r[0])), None)
        if rule is None:
            continue
        folder, quoted, forbidden_system = rule
        for number, line in enumerate((root / path).read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, header = match.groups()
            if kind == '"' and "/" in header and not allowed(header, quoted):
                yield f"{path}:{number}: {folder} may not include \"{header}\""
            if kind == "<" and forbidden_system.match(header):
                yield f"{path}:{number}: {folder} may not include <{header}>"


def main():
    found = list(violations(sources()))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
