"""The PC speaker device chosen instead of the sound card: its tones and their breaks,
every way out switching the tone off, and names that are no tone device refused."""

import os
import signal
import struct
import subprocess
import time

from capture_analysis import describe_tones
from main_screen import QUIT_BUTTON
from scenario_steps import PITCH_TOLERANCE, STEADY_FRAMES, listen, quit_with_escape
from window_session import Failure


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
            session.xdotool("mousemove", "--window", session.window, *QUIT_BUTTON, "click", "1")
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


SCENARIOS = {
    "pc_speaker": scenario_pc_speaker,
    "pc_speaker_ways_out": scenario_pc_speaker_ways_out,
    "pc_speaker_repeats": scenario_pc_speaker_repeats,
    "pc_speaker_refused": scenario_pc_speaker_refused,
}
