"""The display server: the X server lost under the program on either speaker, and the
program under weston (SDL_VIDEODRIVER=wayland), seen whole and driven, and the compositor
lost under it."""

import os
import shutil
import signal
import subprocess
import time

from capture_analysis import describe_tones
from main_screen import HEIGHT, PIANO_KEY_5, WIDTH
from scenario_steps import STEADY_FRAMES, expect_pitch, listen, quit_with_escape, start
from speaker_device_scenarios import speaker_events
from window_session import Failure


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
    key_x, key_y = PIANO_KEY_5
    session.xdotool("mousemove", "--window", session.window, x + key_x, y + key_y, "sleep", "0.3", "click", "1",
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
    if full != ((WESTON_OUTPUT[0] - WIDTH) // 2, (WESTON_OUTPUT[1] - HEIGHT) // 2):
        raise Failure(f"in full screen the main screen should lie in the middle of the output; it is at {full}")
    session.xdotool("key", "F11")
    back = wait_for_picture_in(session, refs["start"], 10, "the window again", elsewhere_than=full)
    print(f"  full screen at {full}, then the window again at {back}")
    quit_with_escape(session)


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


SCENARIOS = {
    "x_server_lost_sound_card": scenario_x_server_lost("sound_card"),
    "x_server_lost_pc_speaker": scenario_x_server_lost("pc_speaker"),
    "wayland": scenario_wayland,
    "wayland_lost": scenario_wayland_lost,
}
