"""The sound's timing in the real window, as scenarios of window_test.py: the delay from a
key to its tone after a pause, a played-back tune across a long rest, and restarts in
quick succession."""

import os
import statistics
import time

from capture_analysis import RATE, breaks, describe_tones, program_sound, program_time, tones
from latency import press_to_tone, sleep_until
from scenario_steps import STEADY_FRAMES
from tune_file import write_tune
from window_session import Failure

# 2 ms fails the 13 ms early start that a wake from rest gave before it was placed at the
# steady state's delay, and mostly the 2 ms late one it gave while it took the queue's lead
# as far as it had crept by the rest (the sound server's clock is not the program's).
PAUSE_TOLERANCE = 0.002
# The aim, 3 ms, fails the first note after the rest sounding 6.6 to 7.6 ms early, as it
# did while a stream begun with the device's opening was taken to run only a few frames
# ahead. That note still comes 1 to 3.5 ms late of the others here: the stream before the
# rest shows how far the queue runs ahead once the server has started, not how long it
# takes to start again after a rest.
SCHEDULE_TOLERANCE = 0.003
# 1 ms fails the 7 ms errors of a restart that waited for the next block. The presses
# reach the program through the X server, so their delivery is part of what is measured.
SPACING_TOLERANCE = 0.001


def once_more_if_missed(measure):
    """Measures, and on a miss once more: on a shared machine one run can be held up by
    another's load, two in a row hardly. A delay that is really off misses both."""
    try:
        measure()
    except Failure as failure:
        print(f"  missed: {failure}; measuring once more")
        measure()


def open_program(session, args=(), frames=STEADY_FRAMES):
    session.args = list(args)
    session.start_program(frames)
    session.find_window()
    time.sleep(1.5)
    session.focus()


def scenario_pause(session, refs):
    """The first note after a 3 s pause starts as soon after its press as a note in steady
    state (medians of 10 each)."""
    # The default size: only onsets count here, and a dropout moves none.
    open_program(session, frames={"TONQUILL_AUDIO_FRAMES": "256"})
    once_more_if_missed(lambda: measure_pause(session))


def measure_pause(session):
    keys = session.keyboard()
    try:
        steady, after_pause = [], []
        for _ in range(10):
            after_pause.append(press_to_tone(session, keys, 3.0))
            steady.append(press_to_tone(session, keys, 0.3))
            steady.append(press_to_tone(session, keys, 0.3))
    finally:
        keys.close()
    steady_median, pause_median = statistics.median(steady), statistics.median(after_pause)
    print(f"  key to tone: steady state median {1000 * steady_median:.1f} ms "
          f"({1000 * min(steady):.1f}..{1000 * max(steady):.1f}), after 3 s of quiet "
          f"{1000 * pause_median:.1f} ms ({1000 * min(after_pause):.1f}..{1000 * max(after_pause):.1f})")
    if abs(pause_median - steady_median) > PAUSE_TOLERANCE:
        raise Failure(f"after a pause a note starts {1000 * (pause_median - steady_median):+.1f} ms from the "
                      f"steady state's delay; at most {1000 * PAUSE_TOLERANCE:.0f} ms either way")


# Six notes, a rest of 3 s, six more; each slot plays 3 hundredths after the one before
# ends. Pitches alternate so that each note is told from the next.
REST_TUNE = ([(0, 0)] + [(20, 440 + 110 * (i % 2)) for i in range(6)] + [(300, 0)]
             + [(20, 660 - 110 * (i % 2)) for i in range(6)])
PLAY_GAP_CENTIS = 3


def scenario_rest_playback(session, refs):
    """A tune with a 3 s rest: every note starts within 3 ms of its place in the schedule."""
    write_tune(os.path.join(session.dir, "rest.zel"), REST_TUNE)
    open_program(session, ["rest.zel"])
    once_more_if_missed(lambda: measure_rest_playback(session))


def measure_rest_playback(session):
    mark = session.capture.mark()
    session.xdotool("key", "alt+p")
    session.capture.wait_for_sound(mark, 5)
    time.sleep(sum(d + PLAY_GAP_CENTIS for d, _ in REST_TUNE) / 100)
    session.capture.wait_for_silence(mark, 0.5, 20)
    found, _ = tones(session.capture.samples(mark))
    schedule, at = [], 0
    for delay, hz in REST_TUNE:
        at += PLAY_GAP_CENTIS
        if hz:
            schedule.append(at / 100)
        at += delay
    if len(found) != len(schedule):
        raise Failure(f"{len(schedule)} notes should sound; heard {describe_tones(found)}")
    offsets = [start - planned for (start, _, _), planned in zip(found, schedule)]
    usual = statistics.median(offsets)
    off = [o - usual for o in offsets]
    print("  onsets from their schedule: " + ", ".join(f"{1000 * o:+.1f}" for o in off) + " ms")
    worst = max(range(len(off)), key=lambda i: abs(off[i]))
    if abs(off[worst]) > SCHEDULE_TOLERANCE:
        raise Failure(f"note {worst + 1} starts {1000 * off[worst]:+.1f} ms from its schedule; "
                      f"at most {1000 * SCHEDULE_TOLERANCE:.1f} ms")


def scenario_repeat_spacing(session, refs):
    """W held sounding and pressed again 20 times, 0.05 s apart: each restart's break
    keeps the spacing of its press to the one before within 1 ms."""
    open_program(session)
    once_more_if_missed(lambda: measure_repeat_spacing(session))


def measure_repeat_spacing(session):
    keys = session.keyboard()
    mark = session.capture.mark()
    try:
        first = keys.press("w")
        presses = []
        for i in range(1, 21):
            sleep_until(first + 0.3 + 0.05 * (i - 1))
            presses.append(keys.press("w"))
        time.sleep(0.3)
        keys.press("space")
    finally:
        keys.close()
    session.capture.wait_for_silence(mark, 0.3, 10)
    samples = session.capture.samples(mark)
    found = breaks(samples)
    _, lost = program_sound(samples)
    # A restart is the off at the press, then the on at the program's next hundredth: the
    # break's start follows the press. A dropout of a loaded machine is no restart, and the
    # breaks are timed without the dropouts, so the presses are too.
    heard = []
    for pressed in presses:
        at = program_time((session.capture.position_at(pressed) - mark) / RATE, lost)
        starts = [start for start, _ in found if at <= start <= at + 0.04]
        if len(starts) != 1:
            raise Failure(f"a restart should start one break within 40 ms of its press at {at:.3f} s; "
                          f"breaks start at {', '.join(f'{a:.3f}' for a, _ in found)} s")
        heard.append(starts[0])
    errors = [(b - a) - (q - p) for a, b, p, q in zip(heard, heard[1:], presses, presses[1:])]
    print("  restart spacing less the press spacing: " + ", ".join(f"{1000 * e:+.2f}" for e in errors) + " ms")
    worst = max(errors, key=abs)
    if abs(worst) > SPACING_TOLERANCE:
        raise Failure(f"a restart's spacing differs from its press's by {1000 * worst:+.2f} ms; "
                      f"at most {1000 * SPACING_TOLERANCE:.0f} ms")


SCENARIOS = {"timing_pause": scenario_pause, "timing_rest_playback": scenario_rest_playback,
             "timing_repeat_spacing": scenario_repeat_spacing}
