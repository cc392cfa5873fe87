"""tonquill-import's MIDI reader against mido (Debian's python3-mido) reading the same
files: hand-built bytes with running status, SysEx and tempo changes in the middle of
a track, and files that mido writes itself with random tempo maps, pitch bends, rests
and format-1 tracks, a busier accompaniment of chords and drums. For each file the
import must read the channel that the documented rule, applied to mido's reading,
chooses (a name that says melody, else the highest single line), and the imported
tune's tones must start where mido times the notes (to the hundredth either way of
rounding) at the pitches it gives.

Usage: import_read_by_mido.py PATH-TO-tonquill-import
"""

import os
import random
import re
import struct
import subprocess
import sys
import tempfile

import mido

GAP = 3  # hundredths of silence before each played slot
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def quantity(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def hand_built():
    """Format 0, 96 ticks a quarter, running status throughout, a SysEx and a text
    event between notes, the tempo changed twice while notes play."""
    # A note-on of velocity 0 ends each note, in running status.
    events = b""
    events += quantity(0) + bytes([0xF0, 0x04, 0x7E, 0x7F, 0x09, 0xF7])
    events += quantity(0) + bytes([0xFF, 0x51, 0x03]) + (400000).to_bytes(3, "big")
    notes = [(60, 96), (62, 48), (64, 96), (65, 24), (67, 72), (69, 96), (71, 48), (72, 192)]
    status_written = False
    for i, (key, length) in enumerate(notes):
        on = bytes([key, 100])
        events += quantity(0) + (on if status_written else bytes([0x90]) + on)
        status_written = True
        if i == 3:
            # A tempo change in the middle of a note, and a text event: both cancel running status.
            events += quantity(length // 2) + bytes([0xFF, 0x51, 0x03]) + (750000).to_bytes(3, "big")
            events += quantity(0) + bytes([0xFF, 0x01, 0x02]) + b"hi"
            events += quantity(length - length // 2) + bytes([0x90, key, 0])
        else:
            events += quantity(length) + bytes([key, 0])
    events += quantity(0) + bytes([0xFF, 0x2F, 0x00])
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(events)) + events


MELODY_WORDS = {"melody", "solo", "lead", "vocal", "voice", "tune", "theme"}


def chosen_by_rule(path):
    """The channel the import's documented rule chooses, from mido's reading: the first,
    by its note count, whose track or instrument name says melody; else, of those with at
    least a quarter of the busiest one's notes, the highest mean pitch less 24 semitones
    times the share of notes struck while another of the channel's notes sounds, within a
    sixteenth of a beat of the last one struck. Never channel 10."""
    midi = mido.MidiFile(path)
    notes, chorded, pitch, named = {}, {}, {}, set()
    for track in midi.tracks:
        names = [m.name for m in track if m.type in ("track_name", "instrument_name")]
        sounding, used, struck, tick = {}, set(), {}, 0
        for msg in track:
            tick += msg.time
            if msg.type == "note_on" and msg.velocity > 0:
                held = sounding.setdefault(msg.channel, set())
                if msg.note not in held:
                    if held and tick - struck.get(msg.channel, 0) <= midi.ticks_per_beat // 16:
                        chorded[msg.channel] = chorded.get(msg.channel, 0) + 1
                    struck[msg.channel] = tick
                held.add(msg.note)
                notes[msg.channel] = notes.get(msg.channel, 0) + 1
                pitch[msg.channel] = pitch.get(msg.channel, 0) + msg.note
                used.add(msg.channel)
            elif msg.type in ("note_off", "note_on"):
                sounding.setdefault(msg.channel, set()).discard(msg.note)
        if any(MELODY_WORDS & set(re.findall("[a-z]+", n.lower())) for n in names):
            named |= used
    candidates = [c for c in notes if c != 9]
    by_name = [c for c in candidates if c in named]
    if by_name:
        return max(by_name, key=lambda c: (notes[c], -c))
    most = max(notes[c] for c in candidates)
    line = [c for c in candidates if 4 * notes[c] >= most]
    return max(line, key=lambda c: (pitch[c] / notes[c] - 24 * chorded.get(c, 0) / notes[c], -c))


def written_by_mido(path, seed):
    """Format 1: a tempo track with random tempo changes, a melody on a random channel
    with rests and pitch bends (default range), an accompaniment of chords with three times
    its notes, and a busier drum track. In odd seeds the melody lies below the chords, in a
    track named Solo."""
    rng = random.Random(seed)
    ppq = rng.choice([48, 96, 120, 384, 480])
    f = mido.MidiFile(type=1, ticks_per_beat=ppq)
    tempo = mido.MidiTrack()
    for _ in range(rng.randint(1, 5)):
        tempo.append(mido.MetaMessage("set_tempo", tempo=rng.randint(300000, 1200000), time=rng.randint(0, 4 * ppq)))
    melody = mido.MidiTrack()
    low = seed % 2 == 1
    if low:
        melody.append(mido.MetaMessage("track_name", name="Solo", time=0))
    channel = rng.choice([0, 1, 2, 5, 15])
    pending = 0
    for _ in range(40):
        if rng.random() < 0.2:
            pending += rng.randint(ppq // 4, ppq)
        key = rng.randint(30, 45) if low else rng.randint(60, 90)
        if rng.random() < 0.5:
            melody.append(mido.Message("pitchwheel", channel=channel, pitch=rng.randint(-8192, 8191), time=pending))
            pending = 0
        melody.append(mido.Message("note_on", channel=channel, note=key, velocity=80, time=pending))
        melody.append(mido.Message("note_off", channel=channel, note=key, velocity=0,
                                   time=rng.randint(ppq // 4, 2 * ppq)))
        pending = 0
    chords = mido.MidiTrack()
    accompaniment = (channel + 3) % 16 if (channel + 3) % 16 != 9 else 4
    for _ in range(40):
        root = rng.randint(48, 55)
        for k, key in enumerate((root, root + 4, root + 7)):
            chords.append(mido.Message("note_on", channel=accompaniment, note=key, velocity=60,
                                       time=0 if k else ppq // 2))
        for k, key in enumerate((root, root + 4, root + 7)):
            chords.append(mido.Message("note_off", channel=accompaniment, note=key, velocity=0,
                                       time=0 if k else ppq // 2))
    drums = mido.MidiTrack()
    for _ in range(60):
        drums.append(mido.Message("note_on", channel=9, note=42, velocity=80, time=ppq // 2))
        drums.append(mido.Message("note_off", channel=9, note=42, velocity=0, time=1))
    f.tracks += [tempo, melody, chords, drums]
    f.save(path)
    return channel


def mido_notes(path, channel):
    """(onset s, hz) of each note on the channel, as mido times and bends it."""
    notes, at, bend = [], 0.0, 0
    for msg in mido.MidiFile(path):
        at += msg.time
        if getattr(msg, "channel", None) != channel:
            continue
        if msg.type == "pitchwheel":
            bend = msg.pitch
        elif msg.type == "note_on" and msg.velocity > 0:
            notes.append((at, 440.0 * 2 ** ((msg.note + 2.0 * bend / 8192 - 69) / 12)))
    return notes


def imported(path, out, channel):
    r = subprocess.run([IMPORT, path, "-o", out], capture_output=True, text=True)
    check(r.returncode == 0, f"{path}: exit code {r.returncode}, {r.stderr!r}")
    read = re.search(r"read MIDI channel ([0-9]+)", r.stderr)
    check(read is not None and int(read.group(1)) == channel + 1,
          f"{path}: the import should say it read channel {channel + 1}: {r.stderr!r}")
    data = open(out, "rb").read()
    check(data[:6] == b"Zel_v2", f"{out}: no signature")
    records = [struct.unpack_from("<HH", data, 6 + 4 * k) for k in range((len(data) - 6) // 4)]
    tones, at = [], 0
    for delay, hz in records:
        at += GAP
        if hz:
            tones.append((at, hz))
        at += delay
    return tones


def compare(name, path, channel, work):
    rule = chosen_by_rule(path)
    check(rule == channel,
          f"{name}: by the rule, mido's reading gives channel {rule + 1}, not the melody's {channel + 1}")
    expected = mido_notes(path, channel)
    got = imported(path, os.path.join(work, "out.zel"), channel)
    check(len(got) == len(expected), f"{name}: {len(got)} tones imported, mido reads {len(expected)} notes")
    if not got or not expected:
        return
    worst = 0
    for k, ((at, hz), (seconds, want_hz)) in enumerate(zip(got, expected)):
        want = round(100 * (seconds - expected[0][0]))
        worst = max(worst, abs((at - got[0][0]) - want))
        check(abs((at - got[0][0]) - want) <= 1, f"{name}: tone {k} at {at - got[0][0]}, mido says {want} hundredths")
        check(abs(hz - want_hz) <= 1, f"{name}: tone {k} at {hz} Hz, mido says {want_hz:.2f}")
    print(f"{name}: {len(got)} tones, onsets within {worst} hundredth(s) of mido's")


IMPORT = sys.argv[1]
with tempfile.TemporaryDirectory() as work:
    path = os.path.join(work, "hand.mid")
    with open(path, "wb") as f:
        f.write(hand_built())
    compare("hand-built", path, 0, work)
    for seed in range(12):
        path = os.path.join(work, f"mido{seed}.mid")
        channel = written_by_mido(path, seed)
        compare(f"mido-written {seed}", path, channel, work)

sys.exit(1 if failures else 0)
