"""What a capture of the sound card holds: the program's tones and breaks, told apart
from the sound server's dropouts.

A capture is s16 mono samples at RATE. Under load the sound server now and then runs
out of samples and plays exact zeros until more come; nothing is lost, the program's
sound just comes later. Such a dropout starts and ends abruptly, wherever the wave
happens to be. The program never stops a tone that way: its synthesiser fades every
tone out and in over a millisecond, and the filter's tail dies away before the output
is exactly zero. So a run of exact zeros with a loud sample beside it on both sides is
the server's, and is taken out before tones and breaks are looked for; a run that
fades on either side is silence the program made, and stays.

Standard library only; used by the scenarios (window_test.py) and the probes.
"""

import array

RATE = 48000  # the pipe sink's samples per second
QUIET = 300  # a sample below this (of 32767) is silence
GAP = RATE // 200  # 5 ms of silence separates two tones
# How many samples beside a run of zeros show whether the sound faded into it. A fade's
# last samples before its zeros are the filter's tail (a few units) and its first ones
# after them rise by about 170 a sample from zero, so they stay below QUIET for 3
# samples; a steady tone is never below QUIET for more than one sample at a crossing.
EDGE = 3


def _loud(samples, start, end):
    return any(abs(v) >= QUIET for v in samples[max(start, 0):end])


def dropouts(samples):
    """The runs of exact zeros the sound server put in, as (first sample, length): at
    least two zeros, with a loud sample among the EDGE samples on each side."""
    found = []
    raw = samples.tobytes() if isinstance(samples, array.array) else array.array("h", samples).tobytes()
    at = raw.find(b"\0\0\0\0")
    while at >= 0:
        if at % 2:  # the zeros straddle two samples
            at = raw.find(b"\0\0\0\0", at + 1)
            continue
        first = end = at // 2
        while end < len(samples) and samples[end] == 0:
            end += 1
        if first > 0 and end < len(samples) and _loud(samples, first - EDGE, first) \
                and _loud(samples, end, end + EDGE):
            found.append((first, end - first))
        at = raw.find(b"\0\0\0\0", 2 * end)
    return found


def program_sound(samples):
    """The samples as the program made them, with the dropouts taken out, and the
    dropouts as (time, seconds), timed in the capture."""
    lost = dropouts(samples)
    if not lost:
        return array.array("h", samples), []
    kept = array.array("h")
    prev = 0
    for first, length in lost:
        kept.extend(samples[prev:first])
        prev = first + length
    kept.extend(samples[prev:])
    return kept, [(first / RATE, length / RATE) for first, length in lost]


def program_time(capture_seconds, lost):
    """A moment of the capture (seconds from its start) on the program's own timeline,
    where `tones` and `breaks` give their times: the dropouts before it taken out, as
    program_sound gives them. A moment inside a dropout falls where the sound resumed."""
    return capture_seconds - sum(min(length, max(capture_seconds - at, 0)) for at, length in lost)


def tones(samples):
    """The tones the program made in captured samples, and the dropouts left out.

    Tones are a list of (start, end, hz), times in seconds of the program's sound (the
    capture with the dropouts taken out): a tone is a stretch without 5 ms of silence,
    split again where the pitch changes, since one pitch follows another with no gap.
    Pitch is counted by rising zero crossings, placed between samples by linear
    interpolation. Dropouts are as program_sound gives them."""
    samples, lost = program_sound(samples)
    stretches = []
    for i, v in enumerate(samples):
        if abs(v) >= QUIET:
            if stretches and i - stretches[-1][1] <= GAP:
                stretches[-1][1] = i
            else:
                stretches.append([i, i])
    found = []
    for first, last in stretches:
        crossings = []
        p, pv = first, samples[first]  # the last sample that is not zero
        for j in range(first + 1, last + 1):
            b = samples[j]
            if b == 0:
                continue
            if pv < 0 < b:
                crossings.append(p + (j - p) * pv / (pv - b))
            p, pv = j, b
        groups = []  # runs of crossings whose periods agree within 3 %
        for c in crossings:
            if groups and len(groups[-1]) >= 2:
                g = groups[-1]
                period = (g[-1] - g[0]) / (len(g) - 1)
                if abs((c - g[-1]) - period) > 0.03 * period:
                    groups.append([g[-1], c])
                    continue
            if not groups:
                groups.append([])
            groups[-1].append(c)
        groups = [g for g in groups if len(g) >= 3]
        for k, g in enumerate(groups):
            hz = RATE * (len(g) - 1) / (g[-1] - g[0])
            start = first if k == 0 else g[0]
            end = last if k == len(groups) - 1 else groups[k + 1][0]
            found.append((start / RATE, end / RATE, hz))
    return found, lost


def breaks(samples, shortest=0.001):
    """Stretches of silence of at least `shortest` seconds between the first and the last
    sound the program made, as (start, end) in seconds of its sound: the breaks between
    notes, however short, which `tones` joins into one tone. Dropouts are no breaks."""
    samples, _ = program_sound(samples)
    loud = [i for i, v in enumerate(samples) if abs(v) >= QUIET]
    found = []
    for a, b in zip(loud, loud[1:]):
        if b - a - 1 >= shortest * RATE:
            found.append(((a + 1) / RATE, b / RATE))
    return found


def describe_tones(found):
    return ", ".join(f"{hz:.1f} Hz at {a:.3f}..{b:.3f} s ({b - a:.3f} s)" for a, b, hz in found) or "silence"


def describe_dropouts(lost):
    return ", ".join(f"{1000 * length:.1f} ms at {at:.3f} s" for at, length in lost)
