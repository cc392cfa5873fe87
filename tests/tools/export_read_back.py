"""tonquill-export's files read back by readers that are not ours: the MIDI file by
mido (Debian's python3-mido), the JSON by Python's json, the WAV header by Python's
wave. The expected values are worked out here from the tune's records alone.

Usage: export_read_back.py PATH-TO-tonquill-export
"""

import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

import mido

# A rest first, a tone held for no time, one tone far above MIDI's highest note and the
# free slot at the end, as a save leaves it (so the count is 7: slots 0..7 play).
RECORDS = [(0, 0), (50, 112), (80, 130), (30, 392), (0, 440), (20, 0), (40, 20000), (0, 0)]
GAP = 3  # hundredths of silence before each slot and after the last

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def run(*args):
    return subprocess.run([EXPORT, *args], capture_output=True, text=True)


def expected_notes():
    """(start tick, length, note, bend) per sounding tone; the total length."""
    notes, at = [], 0
    for delay, hz in RECORDS:
        at += GAP
        if hz and delay:
            semitones = 69 + 12 * math.log2(hz / 440)
            note = round(semitones)
            if 0 <= note <= 127:
                notes.append((at, delay, note, round((semitones - note) / 2 * 8192)))
        at += delay
    return notes, at + GAP


def check_midi(path):
    midi = mido.MidiFile(path)
    check(midi.type == 0 and len(midi.tracks) == 1, "format 0, one track")
    check(midi.ticks_per_beat == 50, "50 ticks to the quarter note")
    at, messages = 0, []
    for message in midi.tracks[0]:
        at += message.time
        messages.append((at, message))
    tempos = [m.tempo for _, m in messages if m.type == "set_tempo"]
    check(tempos == [500000], f"one tempo of 500000 us per quarter, got {tempos}")
    controls = [(m.control, m.value) for _, m in messages if m.type == "control_change"]
    check(controls[:4] == [(101, 0), (100, 0), (6, 2), (38, 0)], f"RPN 0 sets a bend range of 2 semitones: {controls}")
    check(all(t == 0 for t, m in messages if m.type == "control_change"), "the bend range is set at the start")

    notes, total = expected_notes()
    bend = None
    heard, starts = [], {}
    for tick, m in messages:
        if m.type == "pitchwheel":
            bend = m.pitch
        elif m.type == "note_on" and m.velocity > 0:
            starts[m.note] = (tick, bend)
        elif m.type == "note_off" or (m.type == "note_on" and m.velocity == 0):
            start, start_bend = starts.pop(m.note)
            heard.append((start, tick - start, m.note, start_bend))
    check(len(heard) == len(notes), f"{len(notes)} notes, got {len(heard)}")
    for got, want in zip(heard, notes):
        check(got[:3] == want[:3], f"note {want[2]} at tick {want[0]} for {want[1]}: got {got[:3]}")
        check(got[3] is not None and abs(got[3] - want[3]) <= 1, f"bend {want[3]} for note {want[2]}: got {got[3]}")
    ends = [t for t, m in messages if m.type == "end_of_track"]
    check(ends == [total], f"the track ends at tick {total}: {ends}")
    check(abs(midi.length - total / 100) < 1e-6, f"mido's length {midi.length} s is the playing time")


def main():
    with tempfile.TemporaryDirectory() as directory:
        tune = os.path.join(directory, "tune.zel")
        with open(tune, "wb") as f:
            f.write(b"Zel_v2" + b"".join(struct.pack("<HH", d, hz) for d, hz in RECORDS))
        _, total = expected_notes()

        result = run("midi", tune, "-o", os.path.join(directory, "tune.mid"))
        check(result.returncode == 0, f"midi exits 0: {result.returncode} {result.stderr}")
        check("outside the MIDI note range" in result.stderr, f"the 20000 Hz tone is reported: {result.stderr!r}")
        check_midi(os.path.join(directory, "tune.mid"))

        result = run("info", tune, "--json")
        check(result.returncode == 0, f"info --json exits 0: {result.stderr}")
        info = json.loads(result.stdout)
        check(info["events"] == 7 and info["records"] == 8, f"7 events from 8 records: {info}")
        check(info["playing_time_centis"] == total and abs(info["playing_time_s"] - total / 100) < 1e-9,
              f"playing time {total}: {info['playing_time_centis']}")
        slots = info["slots"]
        check([s["frequency_hz"] for s in slots] == [hz for _, hz in RECORDS], "one entry per played slot")
        check(slots[0]["note"] is None and slots[1]["note"] == "A2" and slots[3]["note"] == "G4",
              f"note names: {[s['note'] for s in slots]}")
        check(slots[1]["midi_note"] == 45 and abs(slots[1]["cents"] - 31.2) < 0.05, f"112 Hz: {slots[1]}")

        odd = os.path.join(os.fsencode(directory), "say \"hi\" \\ \t".encode() + b"\xff.zel")
        with open(odd, "wb") as f:
            f.write(b"Zel_v2")
        result = subprocess.run([EXPORT, "info", odd, "--json"], capture_output=True)
        odd_info = json.loads(result.stdout.decode("utf-8"))
        check(odd_info["file"].endswith('say "hi" \\ \t\ufffd.zel') and odd_info["slots"] == [],
              f"a file name that is no plain text, and a tune with nothing to play: {odd_info}")
        os.remove(odd)

        result = run("wav", tune, "-o", os.path.join(directory, "tune.wav"))
        check(result.returncode == 0, f"wav exits 0: {result.stderr}")
        with wave.open(os.path.join(directory, "tune.wav")) as w:
            check((w.getnchannels(), w.getframerate(), w.getsampwidth()) == (1, 48000, 2), "48 kHz mono 16-bit")
            check(w.getnframes() == total * 480, f"{total * 480} frames, got {w.getnframes()}")

        result = run("midi", os.path.join(directory, "missing.zel"), "-o", os.path.join(directory, "x.mid"))
        check(result.returncode == 3 and result.stderr.count("\n") == 1, f"a missing tune: {result}")
        check(sorted(os.listdir(directory)) == ["tune.mid", "tune.wav", "tune.zel"], "no stray files")

    print(f"{len(failures)} check(s) failed" if failures else "every check passed")
    return 1 if failures else 0


if __name__ == "__main__":
    EXPORT = sys.argv[1]
    sys.exit(main())
