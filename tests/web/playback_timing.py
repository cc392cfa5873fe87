"""A playback heard in the browser against the export of the same tune, which places every
change at its sample: the tune, the export's tones, and how far each heard onset and length
lies from the export's once the two are aligned on their median onset."""

import array
import os
import statistics
import subprocess
import tempfile
import wave

from capture_analysis import RATE, tones
from tune_file import write_tune

# Ten notes, each held for 7 to 60 hundredths, every one a new pitch.
TUNE = [(7, 262), (60, 294), (12, 330), (25, 349), (9, 392), (40, 440), (15, 494), (33, 523), (8, 587), (20, 659)]


def exported_tones(export_tool, records=TUNE):
    """The tones of `tonquill-export wav` for `records`, found as a capture's are."""
    with tempfile.TemporaryDirectory(prefix="tq-exact-") as folder:
        tune, sound = os.path.join(folder, "t.zel"), os.path.join(folder, "t.wav")
        write_tune(tune, records)
        subprocess.run([export_tool, "wav", tune, "-o", sound], check=True, stdout=subprocess.DEVNULL)
        with wave.open(sound) as w:
            if w.getframerate() != RATE or w.getsampwidth() != 2:
                raise ValueError(f"the export is {w.getframerate()} Hz, {8 * w.getsampwidth()} bits")
            samples = array.array("h", w.readframes(w.getnframes()))[::w.getnchannels()]
    found, _ = tones(samples)
    return found


def timing_errors(heard, exported):
    """Seconds by which each heard onset and length differs from the export's, the onsets
    aligned on their median; None when the tones are not the export's in number."""
    if len(heard) != len(exported):
        return None
    shift = statistics.median(h[0] - e[0] for h, e in zip(heard, exported))
    onsets = [h[0] - e[0] - shift for h, e in zip(heard, exported)]
    lengths = [(h[1] - h[0]) - (e[1] - e[0]) for h, e in zip(heard, exported)]
    return onsets, lengths
