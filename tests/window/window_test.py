#!/usr/bin/env python3
"""Runs the built program in a private X server and sound server, one scenario per call:

    window_test.py SCENARIO --program build/tonquill --reference DIR --send-close PATH

Exit code 0 when the scenario saw what it expected, 1 with the reason otherwise, and 77
(skipped) when the X or sound tools are not installed. The reference pictures come from
window_reference, which renders the same screens on the headless machine.
"""

import argparse
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from capture_analysis import breaks, describe_dropouts, describe_tones, program_sound, tones
from tune_file import tune_records, write_tune
from window_session import (Failure, Session, desktop_pointer_shown, differences, describe, missing_tools,
                            read_ppm)
import timing_scenarios

PITCH_TOLERANCE = 0.01
# A played note lasts its recorded Delay to a hundredth (the wait that plays it counts
# hundredths), and on a busy machine the step after the wait may start a hundredth late;
# a tone starts and stops only at the boundary of an audio buffer of 512 frames.
TIMING_TOLERANCE = 0.02 + 512 / 48000
# A recorded Delay is the time between two keys as the program saw them, in hundredths; on
# a busy machine a key can reach it a few hundredths late. This is half the 0.1 s that
# tells the scripted gaps apart, so a gap recorded for the wrong note is still caught.
RECORDED_TOLERANCE = 0.05
BLUE, RED, GREY, YELLOW = (0, 0, 170), (170, 0, 0), (170, 170, 170), (255, 255, 85)


def expect_pitch(seen_hz, hz, what):
    if abs(seen_hz - hz) > PITCH_TOLERANCE * hz:
        raise Failure(f"{what}: expected {hz} Hz within 1 %, heard {seen_hz:.2f} Hz")


def listen(session, since, what):
    """The tones captured since sample `since`, reported with any dropouts."""
    found, lost = tones(session.capture.samples(since))
    print(f"  {what}: {describe_tones(found)}")
    note_dropouts(lost)
    return found


def note_dropouts(lost):
    if lost:
        print(f"  note: the sound server ran dry {len(lost)} times, left out: {describe_dropouts(lost)}")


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


STEADY_FRAMES = timing_scenarios.STEADY_FRAMES


def start(session, screen, env=None):
    session.start_program(env)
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
    """Starts the program with an empty plain file in the PC speaker device's place (this
    machine has none): TONQUILL_SPEAKER_LOG, which receives the device's events; its path."""
    device = os.path.join(session.dir, "speaker.events")
    open(device, "wb").close()
    session.start_program({"TONQUILL_SPEAKER_LOG": device})
    session.find_window()
    session.wait_for_screen(refs["start"], 10, "the main screen")
    session.focus()
    return device


def scenario_pc_speaker(session, refs):
    """With the PC speaker device chosen, the tones go there and the sound card stays silent."""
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
    ways = ("quit", "window close", "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGABRT")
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


def scenario_pc_speaker_repeats(session, refs):
    """On the PC speaker too, every restart of a note keeps 3 ms off."""
    device = start_with_speaker_device(session, refs)
    presses = ["key", "--delay", "0", "w"]
    for _ in range(9):
        presses += ["sleep", "0.1", "key", "--delay", "0", "w"]
    session.xdotool(*presses, "sleep", "0.2", "key", "space", "sleep", "0.2", "key", "Escape")
    if session.wait_exit(5) != 0:
        raise Failure("Escape should end the program with exit code 0")
    events = speaker_events(device)
    # A break runs from the first off of a silence to the next on.
    found, off = [], None
    for t, hz in events:
        if hz == 0 and off is None:
            off = t
        elif hz != 0 and off is not None:
            found.append(t - off)
            off = None
    print(f"  {len(found)} breaks: " + ", ".join(f"{1000 * b:.2f} ms" for b in found))
    if len(found) != 9:
        raise Failure(f"10 presses of W should give 9 breaks in the note; the device got {[v for _, v in events]}")
    short = [b for b in found if b < 0.003]
    if short:
        raise Failure(f"{len(short)} of the breaks were under 3 ms, the shortest {1000 * min(short):.2f} ms")


def scenario_pc_speaker_refused(session, refs):
    """A name that is no tone device is refused with one line, and the sound card plays; nothing hangs."""
    fifo = os.path.join(session.dir, "device.fifo")
    os.mkfifo(fifo)
    plain = os.path.join(session.dir, "notes.txt")
    with open(plain, "w") as f:
        f.write("notes\n")
    for what, name in (("a plain file", plain), ("/dev/null", "/dev/null"), ("a FIFO nobody reads", fifo),
                       ("a FIFO with a reader", fifo), ("a directory", session.dir)):
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK) if what == "a FIFO with a reader" else None
        session.start_program({"TONQUILL_SPEAKER": name, **STEADY_FRAMES})
        session.find_window()
        session.wait_for_screen(refs["start"], 10, f"the main screen with {what} named")
        session.focus()
        if reader is not None:
            os.close(reader)  # a write to it now would raise SIGPIPE
        mark = session.capture.mark()
        session.xdotool("key", "w", "sleep", "0.3", "key", "space")
        session.capture.wait_for_silence(mark, 0.2, 5)
        found = listen(session, mark, f"with {what} named")
        if len(found) != 1 or abs(found[0][2] - 112) > PITCH_TOLERANCE * 112:
            raise Failure(f"with {what} named, W should sound 112 Hz on the sound card; heard {describe_tones(found)}")
        quit_with_escape(session)
        said = session.program_output()
        print(f"  {what}: {said.strip()}")
        if said.count("\n") != 1 or name not in said or "sound card" not in said:
            raise Failure(f"with {what} named, one line on stderr should name it; the program wrote {said!r}")
    with open(plain) as f:
        if f.read() != "notes\n":
            raise Failure("a plain file named as the speaker should be left as it was")


# How soon a tone sounds once the sound server is back: the program tries for a device
# once a second.
SOUND_BACK_WITHIN = 2.0


def expect_tone_within(session, mark, seconds, what):
    """A tone is heard after sample `mark` within `seconds`."""
    try:
        session.capture.wait_for_sound(mark, seconds)
    except Failure:
        raise Failure(f"{what}: no tone within {seconds:.0f} s") from None


def expect_lines(session, count, words):
    """Quit, and the program's console holds `count` lines, each saying `words`."""
    quit_with_escape(session)
    lines = session.program_output().splitlines()
    print(f"  the program wrote: {lines}")
    if len(lines) != count or not all(words in line for line in lines):
        raise Failure(f"the program should write {count} line(s) saying {words!r}; it wrote {lines}")


def scenario_sound_server_restart(session, refs):
    """The sound server is killed while W sounds (as by a crash, then as by a restart) and
    started again: each time the next key sounds within 2 s, and one line says that the
    sound device was lost."""
    start(session, refs["start"], STEADY_FRAMES)
    for how, key, hz in ((signal.SIGKILL, "e", 122), (signal.SIGTERM, "1", 130)):
        mark = session.capture.mark()
        session.xdotool("key", "w")
        session.capture.wait_for_sound(mark, 5)
        session.stop_sound_server(how)
        time.sleep(1.0)
        session.start_sound_server()
        session.xdotool("key", "space")
        time.sleep(0.1)
        mark = session.capture.mark()
        session.xdotool("key", key)
        expect_tone_within(session, mark, SOUND_BACK_WITHIN, f"{key.upper()} after the sound server came back")
        time.sleep(0.3)
        session.xdotool("key", "space")
        session.capture.wait_for_silence(mark, 0.3, 5)
        found = listen(session, mark, "heard")
        if [round(h) for _, _, h in found] != [hz]:
            raise Failure(f"{key.upper()} should sound {hz} Hz once; heard {describe_tones(found)}")
    expect_lines(session, 2, "the sound device was lost")


def scenario_sound_server_late(session, refs):
    """Started where no sound server answers, the program says so in one line and runs
    silent; a server started 2 s later brings the sound: W is heard. SDL picks its audio
    driver itself, trying ALSA too, whose own errors stay off the console."""
    session.stop_sound_server()
    start(session, refs["start"], {**STEADY_FRAMES, "SDL_AUDIODRIVER": ""})
    time.sleep(2.0)
    session.start_sound_server()
    mark = session.capture.mark()
    session.xdotool("key", "w")
    expect_tone_within(session, mark, SOUND_BACK_WITHIN, "W once the sound server had started")
    time.sleep(0.3)
    session.xdotool("key", "space")
    session.capture.wait_for_silence(mark, 0.3, 5)
    found = listen(session, mark, "heard")
    if [round(hz) for _, _, hz in found] != [112]:
        raise Failure(f"W should sound 112 Hz once; heard {describe_tones(found)}")
    expect_lines(session, 1, "no sound device opened")


def scenario_x_server_lost(path):
    def scenario(session, refs):
        """The X server dies while W sounds: the program ends with exit code 1 and one line,
        as it does for a signal, and with the tone off."""
        device = os.path.join(session.dir, "speaker.events")
        open(device, "wb").close()
        start(session, refs["start"], {"TONQUILL_SPEAKER_LOG": device} if path == "pc_speaker" else STEADY_FRAMES)
        mark = session.capture.mark()
        session.xdotool("key", "w")
        if path == "pc_speaker":
            deadline = time.monotonic() + 5
            while not speaker_events(device):
                if time.monotonic() > deadline:
                    raise Failure("W should reach the speaker device")
                time.sleep(0.02)
        else:
            session.capture.wait_for_sound(mark, 5)
        session.xvfb.kill()
        code = session.wait_exit(10)
        lines = session.program_output().splitlines()
        print(f"  exit code {code}; the program wrote {lines}")
        if code != 1:
            raise Failure(f"a lost X server should end the program with exit code 1; got "
                          f"{'no exit within 10 s' if code is None else code}")
        if len(lines) != 1 or "X server was lost" not in lines[0]:
            raise Failure(f"one line should say that the X server was lost; the program wrote {lines}")
        if path == "pc_speaker":
            tones = [hz for _, hz in speaker_events(device)]
            print(f"  the speaker device received {tones}")
            if not tones or tones[-1] != 0:
                raise Failure(f"the speaker device should end with the tone off; it received {tones}")
        else:
            session.capture.wait_for_silence(mark, 0.3, 5)
    return scenario


WESTON_SOCKET = "tonquill-wayland"
# Smaller than the X screen: weston takes the pointer when it enters its window from outside.
WESTON_OUTPUT = (800, 600)


def find_picture(shot, picture):
    """Where `picture` lies whole and exact in `shot`, as (x, y), or None."""
    row, first = 3 * shot.width, picture.rgb[:3 * picture.width]
    for y in range(shot.height - picture.height + 1):
        at = shot.rgb.find(first, row * y, row * y + row)
        while at >= 0:
            x = (at - row * y) // 3
            if (at - row * y) % 3 == 0 and x + picture.width <= shot.width and \
                    shot.crop(x, y, picture.width, picture.height).rgb == picture.rgb:
                return x, y
            at = shot.rgb.find(first, at + 1, row * y + row)
    return None


def wait_for_picture_in(session, picture, timeout, what, elsewhere_than=None):
    """The place of `picture` in the screenshot, once it shows there exactly (and, given
    `elsewhere_than`, somewhere else than there)."""
    deadline = time.monotonic() + timeout
    while True:
        shot = session.screenshot()
        place = find_picture(shot, picture)
        if place is not None and place != elsewhere_than:
            return place
        if time.monotonic() > deadline:
            session.keep(shot, "seen")
            raise Failure(f"waited {timeout} s for {what}")
        time.sleep(0.1)


def start_in_weston(session, refs):
    """Weston nested in the X server (whose backend gives it a seat), and the program in it
    with SDL_VIDEODRIVER=wayland: weston's process, and where the main screen shows whole
    in weston's output, which from here on is the session's window."""
    if not shutil.which("weston"):
        raise Failure("weston is not installed (scripts/install-deps.sh installs it)")
    socket = os.path.join(session.env["XDG_RUNTIME_DIR"], WESTON_SOCKET)
    with open(os.path.join(session.dir, "weston.log"), "wb") as log:
        weston = session._spawn(["weston", "--backend=x11-backend.so", f"--socket={WESTON_SOCKET}",
                                 f"--width={WESTON_OUTPUT[0]}", f"--height={WESTON_OUTPUT[1]}", "--use-pixman",
                                 "--idle-time=0", "--no-config"],
                                env=session.env, stdout=log, stderr=log)
    deadline = time.monotonic() + 20
    while not os.path.exists(socket):
        if time.monotonic() > deadline:
            raise Failure("weston did not start: " + session._tail("weston.log"))
        time.sleep(0.1)
    session.start_program({"SDL_VIDEODRIVER": "wayland", "WAYLAND_DISPLAY": WESTON_SOCKET, **STEADY_FRAMES})
    # What is seen and clicked is weston's output window (which xdotool's search does not find).
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=session.env, capture_output=True, text=True).stdout
    output = [line.split()[0] for line in tree.splitlines() if '"Weston Compositor' in line]
    if not output:
        raise Failure(f"weston shows no output window: {tree}")
    session.window = output[0]
    x, y = wait_for_picture_in(session, refs["start"], 15, "the main screen in weston's output")
    print(f"  the main screen shows whole at ({x}, {y}) of weston's output")
    return weston, (x, y)


def scenario_wayland(session, refs):
    """Under weston with SDL_VIDEODRIVER=wayland: the main screen pixel for pixel, a click on
    a piano key and a key sound their tones, full screen comes and goes, and Escape quits."""
    _, (x, y) = start_in_weston(session, refs)
    # Into weston's output from outside it, and a click on the backdrop, off every zone.
    session.xdotool("mousemove", "1000", "700", "sleep", "0.2", "mousemove", "--window", session.window, x + 400,
                    y + 350, "sleep", "0.2", "click", "1", "sleep", "0.2")
    mark = session.capture.mark()
    session.xdotool("mousemove", "--window", session.window, x + 226, y + 230, "sleep", "0.3", "click", "1",
                    "sleep", "0.3", "key", "space", "sleep", "0.2", "key", "w", "sleep", "0.3", "key", "space")
    session.capture.wait_for_silence(mark, 0.3, 5)
    found = listen(session, mark, "a click on piano key 5, then W")
    if len(found) != 2:
        raise Failure(f"a click on piano key 5 and W should sound 147 Hz and 112 Hz; heard {describe_tones(found)}")
    expect_pitch(found[0][2], 147, "piano key 5")
    expect_pitch(found[1][2], 112, "W")
    # The pointer leaves the program's window for weston's desktop, and takes the arrow the
    # program draws with it; the keys still go to the program.
    session.xdotool("mousemove", "--window", session.window, 10, WESTON_OUTPUT[1] - 10)
    session.xdotool("key", "F11")
    full = wait_for_picture_in(session, refs["start"], 10, "full screen", elsewhere_than=(x, y))
    if full != ((WESTON_OUTPUT[0] - 640) // 2, (WESTON_OUTPUT[1] - 480) // 2):
        raise Failure(f"in full screen the main screen should lie in the middle of the output; it is at {full}")
    session.xdotool("key", "F11")
    back = wait_for_picture_in(session, refs["start"], 10, "the window again", elsewhere_than=full)
    print(f"  full screen at {full}, then the window again at {back}")
    session.xdotool("key", "Escape")
    code = session.wait_exit(5)
    if code != 0:
        raise Failure(f"Escape should end the program with exit code 0; got {'no exit within 5 s' if code is None else code}")


def scenario_wayland_lost(session, refs):
    """The Wayland compositor dies under the program: it ends with exit code 1 and one line,
    as for a lost X server, not as for a closed window."""
    weston, _ = start_in_weston(session, refs)
    os.killpg(weston.pid, signal.SIGKILL)
    code = session.wait_exit(10)
    lines = session.program_output().splitlines()
    print(f"  exit code {code}; the program wrote {lines}")
    if code != 1 or len(lines) != 1 or "Wayland compositor was lost" not in lines[0]:
        raise Failure(f"a lost compositor should end the program with exit code 1 and one line saying so; got "
                      f"{'no exit within 10 s' if code is None else code} and {lines}")


def scenario_quit_escape_playing(session, refs):
    """Escape right after a note ends the program with exit code 0, again and again, on both speakers."""
    count = int(os.environ.get("TONQUILL_QUITS", "20"))
    for path in ("PC speaker", "sound card"):
        codes = {}
        for _ in range(count):
            device = os.path.join(session.dir, "speaker.events")
            open(device, "wb").close()
            session.start_program({"TONQUILL_SPEAKER_LOG": device} if path == "PC speaker" else {})
            # Keys soon after the window shows, with no screenshots between: the quit that
            # lost the race most often.
            session.find_window()
            time.sleep(0.3)
            session.focus()
            session.xdotool("key", "w", "sleep", "0.15", "key", "Escape")
            code = session.wait_exit(5)
            codes[code] = codes.get(code, 0) + 1
            if code != 0:
                print(f"  exit code {code}; the program wrote {session.program_output()!r}")
        print(f"  {path}: {count} quits, exit codes {codes}")
        if codes != {0: count}:
            raise Failure(f"on the {path}, {count} quits with Escape should all exit 0; the exit codes were {codes}")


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


def picture_in(shot, expected):
    """The screen's picture at scale 1 in the middle of a bigger window, and where it lies."""
    x, y = (shot.width - expected.width) // 2, (shot.height - expected.height) // 2
    return shot.crop(x, y, expected.width, expected.height), (x, y)


def wait_for_picture(session, expected, size, what, exact=False):
    """Polls screenshots until the window is `size` with `expected` in its middle and
    black bars around it (outside the cursor unless `exact`); the screenshot and the
    picture's place."""
    deadline = time.monotonic() + 5
    while True:
        shot = session.screenshot()
        problem = None
        if (shot.width, shot.height) != size:
            problem = f"the window is {shot.width}x{shot.height}, expected {size[0]}x{size[1]}"
        else:
            picture, (x, y) = picture_in(shot, expected)
            mask = None
            if not exact:
                mx1, my1, mx2, my2 = session.cursor_mask(shot)
                mask = (mx1 - x, my1 - y, mx2 - x, my2 - y)
            diff = differences(picture, expected, mask)
            bars = [(bx, by) for by in range(0, shot.height, 4) for bx in range(0, shot.width, 4)
                    if not (x <= bx < x + expected.width and y <= by < y + expected.height)
                    and shot.pixel(bx, by) != (0, 0, 0)]
            if diff:
                problem = f"the picture in the middle: {describe(diff, picture, expected)}"
            elif bars:
                problem = f"{len(bars)} sampled bar pixels are not black, first at {bars[0]}"
        if problem is None:
            return shot, (x, y)
        if time.monotonic() > deadline:
            session.keep(shot, "seen")
            raise Failure(f"{what}: {problem}")
        time.sleep(0.02)


def full_screen_runs(session, refs, by_window_manager):
    """F11 and Alt+Enter, each on and off, once as SDL presents by default and once where it
    backs the window's surface with a renderer (SDL_FRAMEBUFFER_ACCELERATION=1): full
    screen covers the display with the picture whole in its middle, a click lands on the
    piano, and the window comes back at its size."""
    display = tuple(int(v) for v in session.screen.split("x"))
    for accelerated in (False, True):
        print(f"  SDL_FRAMEBUFFER_ACCELERATION={'1' if accelerated else 'unset'}")
        session.start_program({"SDL_FRAMEBUFFER_ACCELERATION": "1"} if accelerated else None)
        session.find_window()
        session.wait_for_screen(refs["start"], 10, "the main screen")
        session.focus()
        for toggle in ("F11", "alt+Return"):
            session.xdotool("key", toggle)
            shot, (x, y) = wait_for_picture(session, refs["start"], display, f"full screen after {toggle}")
            print(f"  after {toggle} the window is {shot.width}x{shot.height} at {shot.origin}")
            if shot.origin != (0, 0):
                raise Failure(f"after {toggle} the window lies at {shot.origin}, not on the display's corner")
            state = session.window_property("_NET_WM_STATE")
            if ("_NET_WM_STATE_FULLSCREEN" in state) != by_window_manager:
                raise Failure(f"full screen should {'' if by_window_manager else 'not '}be the window "
                              f"manager's; the window's _NET_WM_STATE: {state!r}")
            mark = session.capture.mark()
            session.xdotool("mousemove", "--window", session.window, x + 226, y + 230, "click", "1",
                            "sleep", "0.3", "key", "space")
            session.capture.wait_for_silence(mark, 0.2, 5)
            found = listen(session, mark, f"a click on piano key 5 after {toggle}")
            if len(found) != 1:
                raise Failure(f"after {toggle} a click on piano key 5 should sound 147 Hz; "
                              f"heard {describe_tones(found)}")
            expect_pitch(found[0][2], 147, f"piano key 5 after {toggle}")
            session.xdotool("key", toggle)
            shot = session.wait_for_screen(refs["start"], 5, f"the window back from full screen after {toggle}")
            if (shot.width, shot.height) != (640, 480):
                raise Failure(f"back from full screen the window is {shot.width}x{shot.height}, not 640x480")
        quit_with_escape(session)


def scenario_full_screen(session, refs):
    """Full screen with no window manager: the window sizes itself to the display."""
    full_screen_runs(session, refs, by_window_manager=False)


def scenario_full_screen_wm(session, refs):
    """Full screen under a window manager (openbox): the window manager makes it so."""
    session.start_window_manager(["openbox", "--sm-disable"])
    full_screen_runs(session, refs, by_window_manager=True)


def scenario_pointer_bars(session, refs):
    """In a window bigger than the screen at a whole scale, the letterbox bars show the
    desktop's pointer and no arrow; over the screen the arrow shows and the desktop's
    pointer does not."""
    start(session, refs["start"])
    session.xdotool("windowmove", session.window, 0, 0, "windowsize", session.window, 1000, 700,
                    "mousemove", "--window", session.window, 500, 350)
    shot, (x, y) = wait_for_picture(session, refs["start"], (1000, 700), "the resized window")
    for bx, by, where in ((60, 350, "the left bar"), (500, 40, "the top bar"), (960, 690, "the bottom right")):
        session.xdotool("mousemove", "--window", session.window, bx, by)
        wait_for_picture(session, refs["start"], (1000, 700),
                         f"the pointer over {where}, at ({bx}, {by}): no arrow anywhere", exact=True)
        if not desktop_pointer_shown(session.display):
            raise Failure(f"over {where} the desktop's pointer is hidden")
    px, py = x + 300, y + 210
    session.xdotool("mousemove", "--window", session.window, px, py)
    deadline = time.monotonic() + 5
    while session.screenshot().pixel(px, py) == refs["start"].pixel(300, 210):
        if time.monotonic() > deadline:
            raise Failure("back over the screen, no arrow at the pointer")
        time.sleep(0.02)
    if desktop_pointer_shown(session.display):
        raise Failure("over the screen the desktop's pointer shows beside the arrow")
    quit_with_escape(session)


def scenario_drop_tune(session, refs):
    """A tune file dropped on the window loads: Alt+P then plays it."""
    path = os.path.join(session.dir, "dropped tune.zel")  # a space, escaped in the dropped URI
    write_tune(path, [(0, 0), (40, 220)])  # a rest, then 220 Hz for 0.4 s
    start(session, refs["start"])
    subprocess.run([refs["send_drop"], session.window, path], env=session.env, check=True, timeout=20)
    time.sleep(0.3)
    mark = session.capture.mark()
    session.xdotool("key", "alt+p")
    session.capture.wait_for_sound(mark, 5)
    session.capture.wait_for_silence(mark, 0.3, 5)
    found = listen(session, mark, "Alt+P after the drop")
    if len(found) != 1 or abs(found[0][1] - found[0][0] - 0.4) > TIMING_TOLERANCE:
        raise Failure(f"the dropped tune should play 220 Hz for 0.4 s; heard {describe_tones(found)}")
    expect_pitch(found[0][2], 220, "the dropped tune")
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
    # few hundredths apart see it change again and again. With one pass per display refresh
    # the phase alternates at every present, and screenshots at a steady two refreshes apart
    # would keep finding the same phase: they come at random moments.
    changes, last, shots = 0, None, 0
    deadline = time.monotonic() + 1.5
    while time.monotonic() < deadline:
        shot = session.screenshot()
        look = bytes(b for y in range(440, 456) for x in range(265, 281) for b in shot.pixel(x, y))
        changes += last is not None and look != last
        last, shots = look, shots + 1
        time.sleep(random.uniform(0.005, 0.03))
    print(f"  the record icon changed {changes} times in {shots} screenshots over 1.5 s")
    if changes < 5:
        raise Failure(f"while recording, the record icon changed only {changes} times in 1.5 s: "
                      "the main loop does not go on by itself")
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
            want = BLUE if 401 <= x <= 402 and 444 <= y <= 449 else GREY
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


def save_as(session, name):
    """Saves the tune with SAVE AS under `name`; its records as (Delay, Hz)."""
    session.xdotool("mousemove", "--window", session.window, 170, 40, "click", "1")
    wait_for_caption(session, range(150, 206), "SAVE AS")
    session.xdotool("type", "--delay", "40", name)
    session.xdotool("key", "Return")
    path = os.path.join(session.dir, name)
    deadline = time.monotonic() + 5
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            raise Failure(f"SAVE AS with the name {name} wrote no file within 5 s; the directory "
                          f"holds {os.listdir(session.dir)}")
        time.sleep(0.02)
    with open(path, "rb") as f:
        data = f.read()
    found = tune_records(data)
    if found is None:
        raise Failure(f"{name} is no tune file: {data[:32].hex(' ')}")
    return found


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

    records = save_as(session, "saved.zel")
    quit_with_escape(session)
    print(f"  saved (Delay, Hz): {records}")
    # Alt+R's rest, the press's rest, key 5 on release, then the free slot.
    if len(records) != 4:
        raise Failure(f"three events make NoteCount 3 and 4 records; the file has {len(records)}")
    if [f for _, f in records] != [0, 0, 147, 0]:
        raise Failure(f"frequencies should be 0, 0, 147, 0; they are {[f for _, f in records]}")
    delays = [d for d, _ in records]
    if delays[0] != 0 or delays[3] != 0 or any(abs(d - want) > 100 * RECORDED_TOLERANCE
                                               for d, want in zip(delays[1:3], (50, 40))):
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
    write_tune(os.path.join(session.dir, "long.zel"), [(0, 0), (300, 220)])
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


DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "desktop",
                             "example.tonquill.Tonquill.desktop")


def scenario_window_class(session, refs):
    """The window's class is the desktop entry's StartupWMClass, which is the entry's own
    name: a dock ties the window to the entry either way."""
    with open(DESKTOP_ENTRY) as f:
        keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    entry = os.path.basename(DESKTOP_ENTRY)[:-len(".desktop")]
    if keys.get("StartupWMClass") != entry:
        raise Failure(f"the desktop entry's StartupWMClass is {keys.get('StartupWMClass')!r}, not {entry!r}")
    start(session, refs["start"])
    seen = session.window_property("WM_CLASS")
    print(f"  WM_CLASS {seen}")
    expected = f'"{entry}", "{entry}"'
    if seen != expected:
        raise Failure(f"the window's class should name the desktop entry: {expected}; it is {seen!r}")
    quit_with_escape(session)


SCENARIOS = {
    "start": scenario_start,
    "keys_pitch": scenario_keys_pitch,
    "record_play": scenario_record_play,
    "repeats": scenario_repeats,
    "busy_click": scenario_busy_click,
    "pointer_outside": scenario_pointer_outside,
    "pointer_bars": scenario_pointer_bars,
    "full_screen": scenario_full_screen,
    "full_screen_wm": scenario_full_screen_wm,
    "drop_tune": scenario_drop_tune,
    "typed_name": scenario_typed_name,
    "record_blink": scenario_record_blink,
    "delay_zero": scenario_delay_zero,
    "pc_speaker": scenario_pc_speaker,
    "pc_speaker_ways_out": scenario_pc_speaker_ways_out,
    "pc_speaker_repeats": scenario_pc_speaker_repeats,
    "pc_speaker_refused": scenario_pc_speaker_refused,
    "quit_escape_playing": scenario_quit_escape_playing,
    "sound_server_restart": scenario_sound_server_restart,
    "sound_server_late": scenario_sound_server_late,
    "x_server_lost_sound_card": scenario_x_server_lost("sound_card"),
    "x_server_lost_pc_speaker": scenario_x_server_lost("pc_speaker"),
    "wayland": scenario_wayland,
    "wayland_lost": scenario_wayland_lost,
    "mouse_save": scenario_mouse_save,
    "missing_file": scenario_missing_file,
    "quit_escape": scenario_quit("escape"),
    "quit_close_box": scenario_quit("close_box"),
    "quit_window_close": scenario_quit_window_close,
    "window_icon": scenario_window_icon,
    "window_class": scenario_window_class,
    **timing_scenarios.SCENARIOS,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--program", required=True)
    parser.add_argument("--reference", required=True, help="directory of window_reference's pictures")
    parser.add_argument("--send-close", required=True)
    parser.add_argument("--send-drop", help="the XDND drop helper (send_drop)")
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
    refs["send_drop"] = opts.send_drop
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
        session.keep_capture()
        if session.app is not None:
            print(f"  the program wrote: {session.program_output()!r}")
        return 1
    print(f"PASS {opts.scenario} in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
