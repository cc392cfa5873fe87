"""Fails on an include that breaks the layering, and on any include circle.

Layering: each rule names, for the files under a folder, the project folders (or single
headers) their quoted includes may come from, and the system headers they must not use.
The program reaches the platform only through the headers directly in platform/, and
knows no machine: no SDL, X11, emscripten or POSIX header. Those public headers include
only each other. The backend-independent parts reach no backend, and no backend another.

Circles: no two files of the project include each other, directly or round a longer
loop (a header and its .cpp count as one file), and no two folders do. The program's
subsystems call each other by design (the tune engine draws through the screen, whose
message box waits on the tune engine's clock; the tune file reads the shell's variables),
so the folder check leaves out the includes of the two headers every subsystem reads,
SHARED_HEADERS, which themselves may include nothing of the program.

Run from anywhere; it reads the files git tracks (and new ones not ignored).
    check_includes.py [--root DIR]"""
import collections
import re

from source_check import listed_files, run_check

PROGRAM = ["shell/", "tune/", "tunefile/", "screen/"]
# What the program may include of the platform: the headers directly in platform/.
PLATFORM = re.compile(r"^platform/[^/]+$")
# The backend-independent parts of the platform layer, for itself, its backends and the
# companions.
LAYER = ["platform/graphics/", "platform/sound/", "platform/input/", "platform/machine/"]
# The files service on POSIX calls, which the desktop and the headless machine share.
POSIX = "platform/posix/"
BACKEND_SYSTEM_HEADERS = re.compile(r"^(SDL|X11/|emscripten)")
# The program knows no machine: its files go through platform/files.h.
MACHINE_HEADERS = re.compile(r"^(SDL|X11/|emscripten|unistd\.h|fcntl\.h|signal\.h|dirent\.h|pthread\.h|sys/)")
# Program-wide variables and the clock, read by every subsystem.
SHARED_HEADERS = ["shell/shell_state.h", "tune/clock.h"]

EVERYTHING_BUT_POSIX = re.compile(r"^(?!platform/posix/)")

# (folder pattern, allowed quoted includes, system headers it must not use); the first
# rule whose pattern matches a file's path decides.
RULES = [
    (re.compile(r"^platform/[^/]+$"), [PLATFORM], BACKEND_SYSTEM_HEADERS),
    (re.compile(r"^platform/sdl/"), ["platform/sdl/", PLATFORM, POSIX] + LAYER, re.compile(r"^emscripten")),
    (re.compile(r"^platform/headless/"), ["platform/headless/", PLATFORM, POSIX] + LAYER, BACKEND_SYSTEM_HEADERS),
    (re.compile(r"^platform/web/"), ["platform/web/", PLATFORM, "platform/posix/replacement_steps.h"] + LAYER,
     re.compile(r"^(SDL|X11/)")),
    (re.compile(r"^platform/posix/"), [POSIX, PLATFORM], BACKEND_SYSTEM_HEADERS),
    (re.compile(r"^platform/"), [PLATFORM] + LAYER, BACKEND_SYSTEM_HEADERS),
    (re.compile(r"^shell/"), PROGRAM + [PLATFORM], MACHINE_HEADERS),
    (re.compile(r"^tune/"), ["tune/", "screen/", "shell/shell_state.h", PLATFORM], MACHINE_HEADERS),
    (re.compile(r"^tunefile/"), ["tunefile/", "tune/", "screen/", "shell/shell_state.h", PLATFORM], MACHINE_HEADERS),
    (re.compile(r"^screen/"), ["screen/", "tune/clock.h", PLATFORM], MACHINE_HEADERS),
    # The companions run the program on the headless machine.
    (re.compile(r"^tools/"), PROGRAM + ["tools/", PLATFORM, "platform/headless/"] + LAYER, BACKEND_SYSTEM_HEADERS),
    (re.compile(r"^desktop/"), PROGRAM + ["desktop/", PLATFORM, "platform/headless/"] + LAYER,
     BACKEND_SYSTEM_HEADERS),
    # The program's side of the page takes the tune in and out, as a save and a load do,
    # brings other melodies in through the import's readers, which hold no file or
    # terminal, and offers a tune as a backend does; the page's scripts reach it through
    # the program's exports, so it needs nothing of a backend or the browser.
    (re.compile(r"^page/"), PROGRAM + ["page/", PLATFORM, "tools/import/", "platform/input/tune_request.h"],
     BACKEND_SYSTEM_HEADERS),
    # The tests, benchmarks and fuzz targets reach files through the files service too.
    (re.compile(r"^tests/"), [EVERYTHING_BUT_POSIX], re.compile(r"^emscripten")),
    (re.compile(r"^bench/"), ["bench/", "tests/support/", PLATFORM, "platform/headless/", "platform/sdl/", "tools/"]
     + PROGRAM + LAYER, re.compile(r"^emscripten")),
    (re.compile(r"^fuzz/"), ["fuzz/", PLATFORM, "platform/headless/", "tools/"] + PROGRAM + LAYER,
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


def includes(root, paths):
    """(path, line number, '<' or '"', header) of every include."""
    for path in paths:
        for number, line in enumerate((root / path).read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if match:
                yield path, number, match.group(1), match.group(2)


def layering(found):
    for path, number, kind, header in found:
        rule = next((r for r in RULES if r[0].match(path)), None)
        if rule is None:
            continue
        _, quoted, forbidden_system = rule
        folder = path.rsplit("/", 1)[0] + "/"
        if kind == '"' and "/" in header and not allowed(header, quoted):
            yield f"{path}:{number}: {folder} may not include \"{header}\""
        if kind == "<" and forbidden_system.match(header):
            yield f"{path}:{number}: {folder} may not include <{header}>"


def module(path):
    return path.rsplit(".", 1)[0]


def folder(path):
    return path.rsplit("/", 1)[0] if "/" in path else "."


def circles(graph):
    """Every strongly connected part of more than one node, each sorted (Tarjan)."""
    index, low, stack, on_stack, parts = {}, {}, [], set(), []
    counter = [0]

    def visit(start):
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter[0]
                    counter[0] += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph.get(successor, ())))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                part = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.append(member)
                    if member == node:
                        break
                if len(part) > 1:
                    parts.append(sorted(part))

    for node in sorted(set(graph) | {n for targets in graph.values() for n in targets}):
        if node not in index:
            visit(node)
    return sorted(parts)


def include_graphs(root, found):
    """The include graph between files (modules) and between folders of the project."""
    files = collections.defaultdict(set)
    folders = collections.defaultdict(set)
    for path, _, kind, header in found:
        if kind != '"' or not (root / header).is_file() or module(path) == module(header):
            continue
        files[module(path)].add(module(header))
        if header not in SHARED_HEADERS and folder(path) != folder(header):
            folders[folder(path)].add(folder(header))
    return files, folders


def shared_headers_stay_leaves(found):
    for path, number, kind, header in found:
        if path in SHARED_HEADERS and kind == '"' and allowed(header, PROGRAM):
            yield f"{path}:{number}: a header every subsystem reads may not include \"{header}\""


def problems(root):
    found = list(includes(root, listed_files(root, "*.cpp", "*.h")))
    yield from layering(found)
    yield from shared_headers_stay_leaves(found)
    files, folders = include_graphs(root, found)
    for part in circles(files):
        yield "files include each other in a circle: " + " -> ".join(part)
    for part in circles(folders):
        yield "folders include each other in a circle: " + " -> ".join(part)


if __name__ == "__main__":
    run_check(problems)
