"""What keys and playback sound like on the sound card: pitch, a note's restarts, slots
of Delay 0, and a take played back as it was recorded."""

import os
import time

from capture_analysis import breaks, describe_tones, program_sound
from main_screen import BLUE, LIGHT_GREY
from scenario_steps import (RECORDED_TOLERANCE, STEADY_FRAMES, TIMING_TOLERANCE, expect_pitch, listen, note_dropouts,
                            quit_with_escape, save_as, start)
from tune_file import write_tune
from window_session import Failure


def scenario_keys_pitch(session, refs):
    """W, 1 and space: 112 Hz, then 130 Hz with no gap, then silence."""
    start(session, refs["start"], STEADY_FRAMES)
    mark = session.capture.mark()
    session.xdotool("key", "w", "sleep", "0.6", "key", "1", "sleep", "0.6", "key", "space")
    session.capture.wait_for_silence(mark, 0.5, 5)
    found = listen(session, mark, "heard")
    if len(found) != 2:
        raise Failure(f"expected 112 Hz (W), then 130 Hz (1), then silence; heard {describe_tones(found)}")
    (a0, a1, w_hz), (b0, b1, one_hz) = found
    expect_pitch(w_hz, 112, "W")
    expect_pitch(one_hz, 130, "1")
    for key, length in (("W", a1 - a0), ("1", b1 - b0)):
        if not 0.5 <= length <= 0.7:
            raise Failure(f"{key} was held 0.6 s until the next key; its tone lasted {length:.3f} s")
    if b0 - a1 > 0.005:
        raise Failure(f"the pitch should change without a gap; there were {1000 * (b0 - a1):.1f} ms of silence")
    quit_with_escape(session)


def scenario_repeats(session, refs):
    """W pressed 20 times, 0.15 s apart: every restart of the note is heard as a break."""
    start(session, refs["start"], STEADY_FRAMES)
    mark = session.capture.mark()
    presses = ["key", "--delay", "0", "w"]
    for _ in range(19):
        presses += ["sleep", "0.15", "key", "--delay", "0", "w"]
    session.xdotool(*presses, "sleep", "0.3", "key", "space")
    session.capture.wait_for_silence(mark, 0.3, 10)
    sound, lost = program_sound(session.capture.samples(mark))
    note_dropouts(lost)
    found = breaks(sound)
    print(f"  {len(found)} breaks: " + ", ".join(f"{1000 * (b - a):.1f} ms" for a, b in found))
    if len(found) != 19:
        raise Failure(f"20 presses of W should give 19 breaks in the note; heard {len(found)}")
    for a, b in found:
        if b - a < 0.0015:
            raise Failure(f"a break of {1000 * (b - a):.1f} ms at {a:.3f} s: a restart keeps 3 ms off")
    quit_with_escape(session)


def scenario_delay_zero(session, refs):
    """Slots of Delay 0 play shorter than slots of Delay 1."""
    # 440 Hz for half a second, ten slots of Delay 0, 550 Hz for half a second, ten slots
    # of Delay 1, then 660 Hz: each section between the long notes is ten slots and a
    # break, so their lengths compare the slots.
    section = 10
    records = [(0, 0), (50, 440)] + [(0, 220)] * section + [(50, 550)] + [(1, 220)] * section + [(50, 660)]
    write_tune(os.path.join(session.dir, "delays.zel"), records)
    session.args = ["delays.zel"]
    # The loaded tune's extent shows in the fill bar, so no reference screen is waited for.
    session.start_program()
    session.find_window()
    time.sleep(1.0)
    session.focus()
    mark = session.capture.mark()
    session.xdotool("key", "alt+p")
    session.capture.wait_for_sound(mark, 5)
    session.capture.wait_for_silence(mark, 0.3, 10)
    found = listen(session, mark, "playback")
    long_notes = {}
    for a, b, hz in found:
        for want in (440, 550, 660):
            if abs(hz - want) < 0.01 * want and b - a > 0.3:
                long_notes[want] = (a, b)
    if len(long_notes) != 3:
        raise Failure(f"the long notes 440, 550 and 660 Hz should all be heard; heard {describe_tones(found)}")
    zero = long_notes[550][0] - long_notes[440][1]
    one = long_notes[660][0] - long_notes[550][1]
    print(f"  ten Delay-0 slots and a break: {1000 * zero:.1f} ms; ten Delay-1 slots and a break: "
          f"{1000 * one:.1f} ms")
    # A slot of Delay 1 is a slot of Delay 0 and one hundredth more.
    if one - zero < 0.5 * section * 0.01:
        raise Failure(f"ten Delay-0 slots should play shorter than ten Delay-1 slots by about "
                      f"{section * 10} ms; they took {1000 * zero:.1f} ms against {1000 * one:.1f} ms")
    quit_with_escape(session)


def scenario_record_play(session, refs):
    """A take of four notes at known gaps, played back: each tone lasts the gap recorded for it."""
    start(session, refs["start"])
    gaps = (0.5, 0.4, 0.6, 0.3)  # before W, E, 1 and 2: what each note lasts in playback
    # One xdotool call keeps the gaps to a few ms; --delay 0 drops its 12 ms per key.
    take = ["key", "--delay", "0", "alt+r"]
    for gap, key in zip(gaps, "we12"):
        take += ["sleep", gap, "key", "--delay", "0", key]
    session.xdotool(*take, "sleep", "0.5", "key", "alt+s")
    session.capture.wait_for_silence(0, 0.2, 5)
    mark = session.capture.mark()
    session.xdotool("key", "alt+p")
    session.capture.wait_for_sound(mark, 5)
    # The notes are 3 hundredths apart; after the last one, the stop flashes for 20.
    session.capture.wait_for_silence(mark, 0.15, 10)
    shot = session.wait_for_screen(refs["played"], 5, "the screen after playback")
    found = listen(session, mark, "playback")
    # Five events (a rest, then four notes): the extent repaint covers x 401..402.
    for x in range(400, 405):
        for y in range(443, 451):
            want = BLUE if 401 <= x <= 402 and 444 <= y <= 449 else LIGHT_GREY
            if shot.pixel(x, y) != want:
                raise Failure(f"fill bar at ({x}, {y}): expected {want}, seen {shot.pixel(x, y)}")
    # What the take recorded: on a busy machine a key may come a few hundredths late.
    records = save_as(session, "take.zel")
    print(f"  recorded (Delay, Hz): {records}")
    notes = [(d / 100, hz) for d, hz in records if hz]
    want_hz = [112, 122, 130, 147]
    if [hz for _, hz in notes] != want_hz:
        raise Failure(f"the take should hold W, E, 1 and 2 ({want_hz} Hz); it holds {records}")
    for (recorded, hz), gap in zip(notes, gaps):
        if abs(recorded - gap) > RECORDED_TOLERANCE:
            raise Failure(f"the {hz} Hz note came {gap:.2f} s after the key before it; the take "
                          f"recorded {recorded:.2f} s")
    if len(found) != len(notes):
        raise Failure(f"playback should sound {want_hz} Hz for {[d for d, _ in notes]} s; "
                      f"heard {describe_tones(found)}")
    for (t0, t1, hz), (recorded, want) in zip(found, notes):
        expect_pitch(hz, want, f"note {want} Hz in playback")
        if abs((t1 - t0) - recorded) > TIMING_TOLERANCE:
            raise Failure(f"the {want} Hz note was recorded for {recorded:.2f} s, so it should play "
                          f"for {recorded:.2f} s within {TIMING_TOLERANCE:.3f} s; it played {t1 - t0:.3f} s")
    quit_with_escape(session)


SCENARIOS = {
    "keys_pitch": scenario_keys_pitch,
    "repeats": scenario_repeats,
    "delay_zero": scenario_delay_zero,
    "record_play": scenario_record_play,
}
