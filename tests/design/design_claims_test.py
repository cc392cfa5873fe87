"""docs/design.md's claims that a machine can check, against the sources:

- the layers picture (docs/layers.dot) draws an arrow for every pair of its boxes where a
  file of one includes a header of the other, and no arrow where none does; each box is
  named by the first line of its label, a folder, a header or platform/*.h;
- each figure the text names is the code's: the phrase stands in the text, and the file
  holds the value."""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parents[2]
design = (root / "docs/design.md").read_text()

# (what the text says, the file that holds it, the code there that says it)
FIGURES = [
    ("4096 changes", "platform/sound/speaker_queue.h", r"Capacity = 4096"),
    ("blocks of 256 frames", "platform/sound/audio_buffer_size.h", r"DefaultBufferFrames = 256"),
    ("steps up to 512 frames", "platform/sound/audio_buffer_size.h", r"SteadyBufferFrames = 512"),
    ("48 kHz\n  mono", "platform/backend_rules.h", r"SampleRate = 48000"),
    ("a quarter of it per request", "platform/sdl/server_stream.cpp", r"size_\.frames / 4"),
    ("asks for 256 frames more", "platform/sdl/server_stream.cpp", r"GrowthFrames = 256"),
    ("up to 2,048 frames", "platform/sdl/server_stream.cpp", r"LongestTargetFrames = 2048"),
    ("3 hundredths of silence before each slot's tone", "platform/backend_rules.h", r"PlaybackGapCentis = 3"),
    ("until the off\n  has lasted 3 ms", "platform/sound/speaker_timeline.h", r"MinBreakSeconds = 0\.003"),
    ("a message shows for 50 hundredths", "screen/message_box.cpp", r"WaitCentis\(50\)"),
    ('"Zel_v2" and 4-byte records', "tunefile/tune_format.h", r'FileMagic\[\] = "Zel_v2";[\s\S]*TuneRecordSize = 4;'),
    ("the quick-click time (50 ms)", "platform/backend_rules.h", r"QuickClickMicros = 50'000"),
]

NODE = re.compile(r'^\s*(\w+)\s*\[label="([^"\\]+)')
ARROW = re.compile(r"(\w+)\s*->\s*(\w+)")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def boxes(dot):
    """Each box's name and the pattern of the files it stands for."""
    found = {}
    for line in dot.splitlines():
        match = NODE.match(line)
        if match:
            found[match.group(1)] = match.group(2)
    return found


def box_of(path, patterns):
    """The box a file belongs to: a box naming the file itself, else the deepest folder."""
    best, depth = None, -1
    for name, pattern in patterns.items():
        if pattern == path:
            return name
        if pattern.endswith("*.h"):
            folder = pattern[:-3]
            holds = path.startswith(folder) and "/" not in path[len(folder):]
        else:
            holds = pattern.endswith("/") and path.startswith(pattern)
        if holds and len(pattern) > depth:
            best, depth = name, len(pattern)
    return best


def include_arrows(patterns):
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", "*.cpp", "*.h"],
                            cwd=root, capture_output=True, text=True, check=True).stdout.split()
    arrows = {}
    for path in listed:
        source = root / path
        tail = box_of(path, patterns)
        if tail is None or not source.is_file():
            continue
        for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            head = box_of(match.group(1), patterns) if match else None
            if head and head != tail:
                arrows.setdefault((tail, head), f"{path}:{number}")
    return arrows


failures = []
dot = (root / "docs/layers.dot").read_text()
patterns = boxes(dot)
drawn = {pair for line in dot.splitlines() if "[label=" not in line for pair in ARROW.findall(line)}
included = include_arrows(patterns)
for (tail, head), where in sorted(included.items()):
    if (tail, head) not in drawn:
        failures.append(f"layers.dot draws no arrow {tail} -> {head}, but {where} includes across it")
for tail, head in sorted(drawn - set(included)):
    failures.append(f"layers.dot draws {tail} -> {head}, but no file of {patterns[tail]} includes one of "
                    f"{patterns[head]}")
print(f"layers.dot: {len(drawn)} arrows, {len(included)} pairs of boxes that include across")

for phrase, path, code in FIGURES:
    if phrase not in design:
        failures.append(f"design.md no longer says {phrase!r}")
    elif not re.search(code, (root / path).read_text()):
        failures.append(f"design.md says {phrase!r}, but {path} does not hold /{code}/")
print(f"design.md: {len(FIGURES)} figures looked up in the code")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
