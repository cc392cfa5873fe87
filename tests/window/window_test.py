#!/usr/bin/env python3
"""Runs the built program in a private X server and sound server, one scenario per call:

    window_test.py SCENARIO --program build/tonquill --reference DIR --send-close PATH

Exit code 0 when the scenario saw what it expected, 1 with the reason otherwise, and 77
(skipped) when the X or sound tools are not installed. The reference pictures come from
window_reference, which renders the same screens on the headless machine.
"""

import argparse
import os
import signal
import struct
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from window_session import (RATE, Failure, Session, breaks, differences, describe, describe_tones,
                            missing_tools, read_ppm, tones)

PITCH_TOLERANCE = 0.01
# A played note lasts its recorded gap to the hundredth twice over (the gap is counted in
# hundredths, and so is the wait that plays it); a tone starts and stops only at the
# boundary of an audio buffer of 512 frames.
TIMING_TOLERANCE = 0.02 + 512 / 48000
BLUE, RED, GREY, YELLOW = (0, 0, 170), (170, 0, 0), (170, 170, 170), (255, 255, 85)


def expect_pitch(seen_hz, hz, what):
    if abs(seen_hz - hz) > PITCH_TOLERANCE * hz:
        raise Failure(f"{what}: expected {hz} Hz within 1 %, heard {seen_hz:.2f} Hz")


def listen(session, since, what):
    """The tones captured since sample `since`, reported with any dropouts."""
    found, dropouts = tones(session.capture.samples(since))
    print(f"  {what}: {describe_tones(found)}")
    if dropouts:
        print(f"  note: the sound server ran dry {len(dropouts)} times: "
              + ", ".join(f"{1000 * length:.1f} ms at {at:.3f} s" for at, length in dropouts))
    return found


def caption_lit(shot, columns=range(150, 206)):
    """Whether a toolbar caption (SAVE AS's by default) shows in yellow."""
    return any(shot.pixel(x, y) == YELLOW for y in range(40, 59) for x in columns)


OPEN_CAPTION = range(60, 100)


def wait_for_caption(session, columns, what):
    deadline = time.monotonic() + 5
    while not caption_lit(session.screenshot(), columns):
        if time.monotonic() > deadline:
            raise Failure(f"after a click on {what} its caption did not turn yellow within 5 s")
        time.sleep(0.02)


def start(session, screen):
    session.start_program()
    session.find_window()
    shot = session.wait_for_screen(screen, 10, "the main screen")
    session.focus()
    return shot


def quit_with_escape(session):
    session.xdotool("key", "Escape")
    code = session.wait_exit(5)
    if code != 0:
        raise Failure(f"Escape should end the program with exit code 0; got "
                      f"{'no exit within 5 s' if code is None else code}")


# Scenarios ----------------------------------------------------------------------------

def scenario_start(session, refs):
    """The window shows exactly the main screen at scale 1, with the arrow on the pointer."""
    shot = start(session, refs["start"])
    print(f"  window {shot.width}x{shot.height} at {shot.origin}, "
          f"main screen after {time.monotonic() - session.started:.2f} s")
    if (shot.width, shot.height) != (640, 480):
        raise Failure(f"a 1024x768 desktop fits scale 1: expected a 640x480 window, got {shot.width}x{shot.height}")
    # Over the grey faces of piano keys, where an arrow of any colour but grey stands out.
    for x, y in ((120, 190), (250, 210), (490, 230)):
        session.xdotool("mousemove", "--window", session.window, x, y)
        deadline = time.monotonic() + 5
        while True:
            shot = session.screenshot()
            px, py = session.pointer(shot)
            diff = differences(shot, refs["start"], session.cursor_mask(shot))
            tip_drawn = shot.pixel(x, y) != refs["start"].pixel(x, y)
            if (px, py) == (x, y) and not diff and tip_drawn:
                break
            if time.monotonic() > deadline:
                session.keep(shot, "seen")
                if (px, py) != (x, y):
                    raise Failure(f"the pointer did not move to ({x}, {y}); it is at ({px}, {py})")
                if diff:
                    raise Failure(f"with the pointer at ({x}, {y}), the screen away from the cursor "
                                  f"is not the main screen: {describe(diff, shot, refs['start'])}")
                raise Failure(f"no cursor tip at the pointer ({x}, {y}): the pixel there is "
                              f"{shot.pixel(x, y)}, the main screen's own colour")
            time.sleep(0.02)
    quit_with_escape(session)


def scenario_keys_pitch(session, refs):
    """W, 1 and space: 112 Hz, then 130 Hz with no gap, then silence."""
    start(session, refs["start"])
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
    start(session, refs["start"])
    mark = session.capture.mark()
    presses = ["key", "--delay", "0", "w"]
    for _ in range(19):
        presses += ["sleep", "0.15", "key", "--delay", "0", "w"]
    session.xdotool(*presses, "sleep", "0.3", "key", "space")
    session.capture.wait_for_silence(mark, 0.3, 10)
    samples = session.capture.samples(mark)
    found = breaks(samples)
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
    with open(os.path.join(session.dir, "delays.zel"), "wb") as f:
        f.write(b"Zel_v2" + b"".join(struct.pack("<HH", d, hz) for d, hz in records))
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


SND_TONE_EVENT = struct.Struct("=qqHHi")  # struct input_event on 64-bit Linux
EV_SND, SND_TONE = 0x12, 0x02


def speaker_events(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) % SND_TONE_EVENT.size:
        raise Failure(f"the speaker device received {len(data)} bytes, not whole events")
    events = [SND_TONE_EVENT.unpack_from(data, k) for k in range(0, len(data), SND_TONE_EVENT.size)]
    for sec, usec, kind, code, _ in events:
        if (kind, code) != (EV_SND, SND_TONE):
            raise Failure(f"the speaker device received an event of type {kind}, code {code}")
    return [(sec + usec / 1e6, value) for sec, usec, _, _, value in events]


def start_with_speaker_device(session, refs):
    """Starts the program with TONQUILL_SPEAKER naming an empty plain file; its path."""
    device = os.path.join(session.dir, "speaker.events")
    open(device, "wb").close()
    session.start_program({"TONQUILL_SPEAKER": device})
    session.find_window()
    session.wait_for_screen(refs["start"], 10, "the main screen")
    session.focus()
    return device


def scenario_pc_speaker(session, refs):
    """With TONQUILL_SPEAKER naming a device, the tones go there and the sound card stays silent."""
    device = start_with_speaker_device(session, refs)
    mark = session.capture.mark()
    session.xdotool("key", "w", "sleep", "0.3", "key", "space", "sleep", "0.3", "key", "Escape")
    code = session.wait_exit(5)
    if code != 0:
        raise Failure(f"Escape should end the program with exit code 0; got {code}")
    events = speaker_events(device)
    print(f"  the device received tones {[v for _, v in events]}")
    if [v for _, v in events] != [112, 0, 0]:
        raise Failure(f"W, space and Escape should send the tones 112, 0 and 0; sent {[v for _, v in events]}")
    times = [t for t, _ in events]
    if not all(a < b for a, b in zip(times, times[1:])):
        raise Failure(f"the events' timestamps should rise; they are {times}")
    loud = max(map(abs, session.capture.samples(mark)), default=0)
    if loud >= 300:
        raise Failure(f"the sound card should stay silent while the PC speaker plays; it reached {loud}")


def scenario_pc_speaker_ways_out(session, refs):
    """Every way out switches the PC speaker's tone off."""
    ways = ("quit", "window close", "SIGINT", "SIGTERM", "SIGHUP")
    for way in ways:
        device = start_with_speaker_device(session, refs)
        session.xdotool("key", "w")
        deadline = time.monotonic() + 5
        while not speaker_events(device):
            if time.monotonic() > deadline:
                raise Failure("W sent no tone to the speaker device")
            time.sleep(0.02)
        if way == "quit":
            session.xdotool("mousemove", "--window", session.window, 220, 40, "click", "1")
        elif way == "window close":
            subprocess.run([refs["send_close"], session.window], env=session.env, check=True, timeout=10)
        else:
            session.app.send_signal(getattr(signal, way))
        code = session.wait_exit(5)
        values = [v for _, v in speaker_events(device)]
        print(f"  {way}: exit code {code}, tones {values}")
        if code is None:
            raise Failure(f"the program did not end within 5 s of {way}")
        if values[:1] != [112] or values[-1] != 0:
            raise Failure(f"after W and {way} the device should hold 112 ... 0; it holds {values}")


def scenario_busy_click(session, refs):
    """Clicks made while the program is busy with a file-name entry are not acted on later."""
    start(session, refs["start"])
    wid = session.window
    session.xdotool("mousemove", "--window", wid, 75, 40, "click", "1")
    wait_for_caption(session, OPEN_CAPTION, "OPEN")
    mark = session.capture.mark()
    # A click on piano key 5 and a second click on OPEN, both during the entry.
    session.xdotool("mousemove", "--window", wid, 226, 230, "click", "1", "sleep", "0.2",
                    "mousemove", "--window", wid, 75, 40, "click", "1", "sleep", "0.2", "key", "Escape")
    time.sleep(1.0)
    found = listen(session, mark, "after the entry")
    if found:
        raise Failure(f"a click on piano key 5 during the entry sounded after it: {describe_tones(found)}")
    if caption_lit(session.screenshot(), OPEN_CAPTION):
        raise Failure("a second click on OPEN during the entry opened a second entry after it")
    quit_with_escape(session)


def scenario_pointer_outside(session, refs):
    """No arrow while the pointer is outside the window; it comes back where the pointer enters."""
    session.xdotool("mousemove", 5, 5)  # the window is centred on the 1024x768 screen
    session.start_program()
    session.find_window()
    wait_exact(session, refs["start"], "the main screen with the pointer outside, with no arrow on it")
    session.focus()
    session.xdotool("mousemove", "--window", session.window, 300, 210)
    deadline = time.monotonic() + 5
    while session.screenshot().pixel(300, 210) == refs["start"].pixel(300, 210):
        if time.monotonic() > deadline:
            raise Failure("the arrow did not appear where the pointer entered, at (300, 210)")
        time.sleep(0.02)
    session.xdotool("mousemove", 5, 5)
    wait_exact(session, refs["start"], "the main screen once the pointer left, with no arrow left behind")
    quit_with_escape(session)


def wait_exact(session, expected, what):
    deadline = time.monotonic() + 5
    while True:
        shot = session.screenshot()
        diff = differences(shot, expected)
        if not diff:
            return shot
        if time.monotonic() > deadline:
            session.keep(shot, "seen")
            raise Failure(f"{what}: {describe(diff, shot, expected)}")
        time.sleep(0.02)


def scenario_full_screen(session, refs):
    """Full screen with no window manager: the picture fits the window SDL really has, and clicks land."""
    start(session, refs["start"])
    for toggle in ("F11", "alt+Return"):
        session.xdotool("key", toggle)
        time.sleep(0.5)
        shot = session.wait_for_screen(refs["start"], 5, f"the main screen after {toggle}")
        print(f"  after {toggle} the window is {shot.width}x{shot.height}")
        mark = session.capture.mark()
        session.xdotool("mousemove", "--window", session.window, 226, 230, "click", "1", "sleep", "0.3",
                        "key", "space")
        session.capture.wait_for_silence(mark, 0.2, 5)
        found = listen(session, mark, f"a click on piano key 5 after {toggle}")
        if len(found) != 1:
            raise Failure(f"after {toggle} a click on piano key 5 should sound 147 Hz; heard {describe_tones(found)}")
        expect_pitch(found[0][2], 147, f"piano key 5 after {toggle}")
    quit_with_escape(session)


def scenario_typed_name(session, refs):
    """A name typed with an accent names the file in UTF-8, as a file manager shows it."""
    start(session, refs["start"])
    session.xdotool("key", "--delay", "50", "alt+r", "w", "alt+s")
    time.sleep(0.5)
    session.xdotool("mousemove", "--window", session.window, 170, 40, "click", "1")
    wait_for_caption(session, range(150, 206), "SAVE AS")
    session.xdotool("type", "--delay", "60", "café.zel")
    session.xdotool("key", "Return")
    quit_with_escape(session)
    names = os.listdir(os.fsencode(session.dir))
    print(f"  the folder holds {sorted(names)}")
    if "café.zel".encode() not in names:
        raise Failure(f"typing café.zel should save a file named café.zel in UTF-8; the folder holds {sorted(names)}")


def scenario_record_blink(session, refs):
    """While recording, the record icon blinks: the main loop goes on with no key or mouse."""
    start(session, refs["start"])
    session.xdotool("key", "alt+r")
    time.sleep(0.3)
    # It changes on every pass and shows whichever phase a present finds, so screenshots a
    # few hundredths apart see it change again and again.
    changes, last, shots = 0, None, 0
    deadline = time.monotonic() + 1.5
    while time.monotonic() < deadline:
        shot = session.screenshot()
        look = bytes(b for y in range(440, 456) for x in range(265, 281) for b in shot.pixel(x, y))
        changes += last is not None and look != last
        last, shots = look, shots + 1
        time.sleep(0.013)
    print(f"  the record icon changed {changes} times in {shots} screenshots over 1.5 s")
    if changes < 5:
        raise Failure(f"while recording, the record icon changed only {changes} times in 1.5 s: "
                      "the main loop does not go on by itself")
    quit_with_escape(session)


def scenario_record_play(session, refs):
    """A take of four notes at known gaps, played back: each tone lasts its gap."""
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
    expected = list(zip((112, 122, 130, 147), gaps))
    if len(found) != len(expected):
        raise Failure(f"playback should sound 112, 122, 130 and 147 Hz for {gaps} s; "
                      f"heard {describe_tones(found)}")
    for (t0, t1, hz), (want_hz, gap) in zip(found, expected):
        expect_pitch(hz, want_hz, f"note {want_hz} Hz in playback")
        if abs((t1 - t0) - gap) > TIMING_TOLERANCE:
            raise Failure(f"the {want_hz} Hz note was recorded {gap:.2f} s before the next key, so it "
                          f"should play for {gap:.2f} s within {TIMING_TOLERANCE:.3f} s; it played "
                          f"{t1 - t0:.3f} s")
    # Five events (a rest, then four notes): the extent repaint covers x 401..402.
    for x in range(400, 405):
        for y in range(443, 451):
            want = BLUE if 401 <= x <= 402 and 444 <= y <= 449 else GREY
            if shot.pixel(x, y) != want:
                raise Failure(f"fill bar at ({x}, {y}): expected {want}, seen {shot.pixel(x, y)}")
    quit_with_escape(session)


def scenario_mouse_save(session, refs):
    """A click on piano key 5 while recording sounds 147 Hz; SAVE AS writes the tune file."""
    start(session, refs["start"])
    wid = session.window
    mark = session.capture.mark()
    session.xdotool("mousemove", "--window", wid, 226, 230, "key", "alt+r", "sleep", "0.5",
                    "mousedown", "1", "sleep", "0.4", "mouseup", "1", "sleep", "0.5", "key", "alt+s")
    session.capture.wait_for_silence(mark, 0.3, 5)
    found = listen(session, mark, "heard")
    if len(found) != 1:
        raise Failure(f"a click on piano key 5 should sound one 147 Hz tone from release to Alt+S's "
                      f"stop; heard {describe_tones(found)}")
    t0, t1, hz = found[0]
    expect_pitch(hz, 147, "piano key 5 clicked")
    # Released 0.5 s before Alt+S, whose stop button flashes 0.2 s before the speaker stops.
    if not 0.6 <= t1 - t0 <= 0.8:
        raise Failure(f"the clicked note should last 0.7 s, until Alt+S's stop; it lasted {t1 - t0:.3f} s")

    session.xdotool("mousemove", "--window", wid, 170, 40, "click", "1")
    deadline = time.monotonic() + 5
    while not caption_lit(session.screenshot()):  # SAVE AS in yellow: the name entry is on
        if time.monotonic() > deadline:
            raise Failure("after a click on SAVE AS its caption did not turn yellow within 5 s")
        time.sleep(0.02)
    session.xdotool("type", "--delay", "40", "saved.zel")
    # Escape waits in the keyboard buffer until the save is done.
    session.xdotool("key", "Return")
    quit_with_escape(session)

    path = os.path.join(session.dir, "saved.zel")
    if not os.path.exists(path):
        raise Failure(f"SAVE AS with the name saved.zel wrote no file; the directory holds {os.listdir(session.dir)}")
    with open(path, "rb") as f:
        data = f.read()
    print(f"  saved {len(data)} bytes: {data.hex(' ')}")
    # Alt+R's rest, the press's rest, key 5 on release, then the free slot.
    if data[:6] != b"Zel_v2":
        raise Failure(f"the file should begin with Zel_v2; it begins with {data[:6]!r}")
    if len(data) != 6 + 4 * 4:
        raise Failure(f"three events make NoteCount 3 and 4 records, 22 bytes; the file has {len(data)}")
    records = [struct.unpack_from("<HH", data, 6 + 4 * k) for k in range(4)]
    if [f for _, f in records] != [0, 0, 147, 0]:
        raise Failure(f"frequencies should be 0, 0, 147, 0; they are {[f for _, f in records]}")
    delays = [d for d, _ in records]
    if delays[0] != 0 or delays[3] != 0 or abs(delays[1] - 50) > 3 or abs(delays[2] - 40) > 3:
        raise Failure(f"delays should be 0, about 50 (Alt+R to press), about 40 (the press held), 0; "
                      f"they are {delays}")


def scenario_missing_file(session, refs):
    """A missing file on the command line: the message box for half a second, then the piano."""
    session.args = ["no-such-tune.zel"]
    session.start_program()
    session.find_window(interval=0.005)
    mapped = time.monotonic()
    seen = last = None
    while True:
        shot = session.screenshot()
        now = time.monotonic()
        if not differences(shot, refs["message"], session.cursor_mask(shot)):
            seen = seen or now
            last = now
        elif seen is not None:
            break
        if seen is None and now - mapped > 1.0:
            session.keep(shot, "seen")
            session.keep(refs["message"], "expected")
            red = shot.pixel(300, 205) == RED
            diff = differences(shot, refs["message"], session.cursor_mask(shot))
            raise Failure(f"'File NOT Found !' not shown within 1 s of the window appearing "
                          f"({'a red box shows, but ' if red else 'no red box; '}"
                          f"{describe(diff, shot, refs['message'])})")
        if seen is not None and now - seen > 3.0:
            raise Failure("the message box was still there 3 s after it appeared; it should last 0.5 s")
        time.sleep(0.005)
    print(f"  message seen {seen - mapped:.3f} s after the window appeared, last seen "
          f"{last - seen:.3f} s later")
    session.wait_for_screen(refs["start"], 2, "the main screen after the message")
    quit_with_escape(session)


def scenario_quit(how):
    def run(session, refs):
        start(session, refs["start"])
        began = time.monotonic()
        if how == "escape":
            session.xdotool("key", "Escape")
        else:
            session.xdotool("mousemove", "--window", session.window, 629, 8, "click", "1")
        expect_end(session, began, how.replace("_", " "))
    run.__doc__ = f"Ending the program by {how.replace('_', ' ')}."
    return run


def scenario_quit_window_close(session, refs):
    """Closing the window in the middle of playback ends the program at once."""
    # Two records, so that loading draws nothing: a rest, then 220 Hz for 3 s.
    with open(os.path.join(session.dir, "long.zel"), "wb") as f:
        f.write(b"Zel_v2" + struct.pack("<HHHH", 0, 0, 300, 220))
    session.args = ["long.zel"]
    start(session, refs["start"])
    mark = session.capture.mark()
    session.xdotool("key", "alt+p")
    deadline = time.monotonic() + 5
    while not any(b - a > 0.3 for a, b, _ in tones(session.capture.samples(mark))[0]):
        if time.monotonic() > deadline:
            raise Failure("Alt+P on the loaded tune did not start its 3-second note")
        time.sleep(0.05)
    began = time.monotonic()
    subprocess.run([refs["send_close"], session.window], env=session.env, check=True, timeout=10)
    expect_end(session, began, "closing the window during playback")


def expect_end(session, began, what):
    code = session.wait_exit(5)
    if code is None:
        raise Failure(f"the program was still running 5 s after {what}")
    print(f"  ended {time.monotonic() - began:.2f} s after {what}, exit code {code}")
    if code != 0:
        raise Failure(f"{what} should end the program with exit code 0; got {code}")
    if time.monotonic() - began > 2:
        raise Failure(f"{what} should end the program at once; it took {time.monotonic() - began:.1f} s")


# The standard 16-colour palette, as the program's own icon tile names its colours.
PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
           (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
           (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def window_icon(session):
    """The window's _NET_WM_ICON as (width, height, ARGB values), or None when it has none."""
    for attempt in range(2):
        result = subprocess.run(["xprop", "-id", session.window, "-notype", "32c", "_NET_WM_ICON"],
                                env=session.env, capture_output=True, text=True, timeout=30)
        if result.returncode == 0:
            break
        if attempt == 0 and "BadWindow" in result.stderr and session.app.poll() is None:
            session.find_window(timeout=5)
    else:
        raise Failure(f"xprop could not read the window: {result.stderr.strip()}")
    if "=" not in result.stdout:
        return None  # "_NET_WM_ICON:  not found."
    values = [int(v) for v in result.stdout.split("=", 1)[1].split(",")]
    return values[0], values[1], values[2:]


def scenario_window_icon(session, refs):
    """The window carries the program's icon: the desktop icon's tile at 64 pixels."""
    start(session, refs["start"])
    icon = window_icon(session)
    if icon is None:
        raise Failure("the window has no _NET_WM_ICON")
    width, height, pixels = icon
    print(f"  _NET_WM_ICON {width}x{height}")
    with open(refs["icon_tile"]) as f:
        tile = [int(v) for line in f if not line.startswith("//") for v in line.split(",") if v.strip()]
    side = int(len(tile) ** 0.5)
    if (width, height) != (64, 64) or len(pixels) < width * height:
        raise Failure(f"the window's icon is {width}x{height} with {len(pixels)} pixels; expected 64x64")
    scale = width // side
    wrong = []
    for y in range(height):
        for x in range(width):
            r, g, b = PALETTE[tile[(y // scale) * side + x // scale]]
            if pixels[y * width + x] != 0xFF000000 | r << 16 | g << 8 | b:
                wrong.append((x, y))
    if wrong:
        x, y = wrong[0]
        raise Failure(f"{len(wrong)} pixels of the window's icon differ from the program's icon, "
                      f"first ({x}, {y}): {pixels[y * width + x]:08x}")
    quit_with_escape(session)


SCENARIOS = {
    "start": scenario_start,
    "keys_pitch": scenario_keys_pitch,
    "record_play": scenario_record_play,
    "repeats": scenario_repeats,
    "busy_click": scenario_busy_click,
    "pointer_outside": scenario_pointer_outside,
    "full_screen": scenario_full_screen,
    "typed_name": scenario_typed_name,
    "record_blink": scenario_record_blink,
    "delay_zero": scenario_delay_zero,
    "pc_speaker": scenario_pc_speaker,
    "pc_speaker_ways_out": scenario_pc_speaker_ways_out,
    "mouse_save": scenario_mouse_save,
    "missing_file": scenario_missing_file,
    "quit_escape": scenario_quit("escape"),
    "quit_close_box": scenario_quit("close_box"),
    "quit_window_close": scenario_quit_window_close,
    "window_icon": scenario_window_icon,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--program", required=True)
    parser.add_argument("--reference", required=True, help="directory of window_reference's pictures")
    parser.add_argument("--send-close", required=True)
    parser.add_argument("--icon-tile", help="the program's icon in palette indices (app_icon_tile.inc)")
    parser.add_argument("--keep", help="directory for screenshots of a failure")
    opts = parser.parse_args()
    # A timeout's SIGTERM unwinds through the session, which ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    missing = missing_tools()
    if missing:
        print(f"SKIPPED: {', '.join(missing)} not installed (scripts/install-deps.sh installs them)")
        return 77
    refs = {name: read_ppm(os.path.join(opts.reference, name + ".ppm")) for name in ("start", "message", "played")}
    refs["send_close"] = opts.send_close
    refs["icon_tile"] = opts.icon_tile
    scenario = SCENARIOS[opts.scenario]
    print(f"{opts.scenario}: {scenario.__doc__}")
    keep = os.path.join(opts.keep, opts.scenario) if opts.keep else None
    began = time.monotonic()
    session = Session(opts.program, keep_dir=keep)
    try:
        with session:
            scenario(session, refs)
    except Failure as failure:
        print(f"FAIL {opts.scenario}: {failure}")
        if session.app is not None:
            print(f"  the program wrote: {session.program_output()!r}")
        return 1
    print(f"PASS {opts.scenario} in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
