#!/usr/bin/env python3
"""The capture analysis on the program's own synthesiser: a tune rendered by
tonquill-export, with dropouts put in as the sound server puts them in (exact zeros,
the sound resumed where it stopped) and with breaks taken out as a faulty program
would lose them.

    capture_analysis_test.py --export build/tools/tonquill-export
"""

import argparse
import array
import os
import subprocess
import sys
import tempfile
import unittest
import wave

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from capture_analysis import QUIET, RATE, breaks, dropouts, program_time, tones
from tune_file import write_tune

EXPORT = None
# A rest, four 440 Hz notes with a rest of Delay 0 after each, three more with a rest of
# Delay 1, then 660 Hz: eight tones and seven breaks.
RECORDS = [(0, 0)] + [(12, 440), (0, 0)] * 4 + [(12, 440), (1, 0)] * 3 + [(20, 660), (0, 0)]
PITCHES = [440] * 7 + [660]


def render():
    with tempfile.TemporaryDirectory() as scratch:
        tune, out = os.path.join(scratch, "breaks.zel"), os.path.join(scratch, "breaks.wav")
        write_tune(tune, RECORDS)
        subprocess.run([EXPORT, "wav", tune, "-o", out], check=True, timeout=60)
        with wave.open(out) as w:
            if (w.getframerate(), w.getnchannels(), w.getsampwidth()) != (RATE, 1, 2):
                raise AssertionError(f"the export is not {RATE} Hz 16-bit mono")
            return array.array("h", w.readframes(w.getnframes()))


def quiet_stretches(samples):
    """(first, end) of each stretch below QUIET between loud samples."""
    loud = [i for i, v in enumerate(samples) if abs(v) >= QUIET]
    return [(a + 1, b) for a, b in zip(loud, loud[1:]) if b - a > 1]


def with_dropout(samples, at, seconds):
    return samples[:at] + array.array("h", [0] * round(seconds * RATE)) + samples[at:]


class CaptureAnalysisTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.clean = render()
        cls.heard, _ = tones(cls.clean)
        cls.gaps = breaks(cls.clean)
        cls.quiet = [s for s in quiet_stretches(cls.clean) if s[1] - s[0] >= RATE // 1000]

    def test_the_clean_render_has_its_tones_and_breaks(self):
        self.assertEqual([round(hz) for _, _, hz in self.heard], PITCHES)
        self.assertEqual(len(self.gaps), len(PITCHES) - 1)
        self.assertEqual(dropouts(self.clean), [])

    def places(self):
        """Where a dropout may fall, as (what, sample, whether it falls in sound)."""
        s, (first_break, _), (_, second_end) = self.clean, self.quiet[0], self.quiet[1]
        tone_start = int(self.heard[0][0] * RATE)
        crest = max(range(tone_start + 2000, tone_start + 2200), key=lambda i: abs(s[i]))
        crossing = next(i for i in range(tone_start + 2000, tone_start + 3000) if s[i - 1] < 0 < s[i])
        fading_out = next(i for i in range(first_break, 0, -1) if abs(s[i]) >= 4000)
        fading_in = next(i for i in range(second_end, len(s)) if abs(s[i]) >= 4000)
        return [("at a crest", crest, True), ("at a zero crossing", crossing, True),
                ("half way through a fade-out", fading_out, True), ("half way through a fade-in", fading_in, True),
                ("in the long 660 Hz note", int((self.heard[-1][0] + 0.1) * RATE), True),
                ("as a fade-out ends", first_break, False),
                ("inside a break", (first_break + self.quiet[0][1]) // 2, False),
                ("as a fade-in starts", second_end - 1, False)]

    def test_dropouts_are_neither_breaks_nor_splits(self):
        for what, at, in_sound in self.places():
            for seconds in (0.0015, 0.006, 0.03):
                with self.subTest(what, ms=1000 * seconds):
                    captured = with_dropout(self.clean, at, seconds)
                    heard, lost = tones(captured)
                    self.assertEqual(len(heard), len(self.heard), "tones heard")
                    for (a0, a1, hz), (b0, b1, want) in zip(heard, self.heard):
                        self.assertAlmostEqual(hz, want, delta=0.001 * want)
                        self.assertAlmostEqual(a1 - a0, b1 - b0, delta=2 / RATE)
                    self.assertEqual(len(breaks(captured)), len(self.gaps), "breaks")
                    self.assertEqual(len(lost), in_sound, "dropouts found")

    def test_a_dropout_inside_a_tone_is_found_where_it_was(self):
        for what, at, in_sound in self.places():
            with self.subTest(what):
                found = dropouts(with_dropout(self.clean, at, 0.004))
                self.assertEqual(found, [(at, round(0.004 * RATE))] if in_sound else [])

    def test_a_moment_of_the_capture_keeps_its_place_on_the_programs_timeline(self):
        # The second tone starts where it started in the clean render, seen from the
        # capture: later by a dropout before it, unmoved by one after it.
        start = self.heard[1][0]
        for what, at, seconds in (("before", int(self.heard[0][0] * RATE) + 1000, 0.006),
                                  ("after", int(self.heard[2][0] * RATE) + 1000, 0.006)):
            with self.subTest(what):
                heard, lost = tones(with_dropout(self.clean, at, seconds))
                self.assertAlmostEqual(heard[1][0], start, delta=1 / RATE)
                in_capture = start + (seconds if at / RATE < start else 0)
                self.assertAlmostEqual(program_time(in_capture, lost), start, delta=1 / RATE)

    def test_a_lost_break_is_missed_even_beside_a_dropout(self):
        for k, (first, end) in enumerate(self.quiet):
            with self.subTest(break_number=k):
                merged = self.clean[:first] + self.clean[end:]
                self.assertEqual(len(breaks(merged)), len(self.gaps) - 1)
                near = int(self.heard[k][0] * RATE) + 1000  # a dropout in the tone before it
                self.assertEqual(len(breaks(with_dropout(merged, near, 0.006))), len(self.gaps) - 1)


def main():
    global EXPORT
    parser = argparse.ArgumentParser()
    parser.add_argument("--export", required=True, help="the built tonquill-export")
    opts, rest = parser.parse_known_args()
    EXPORT = opts.export
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
