"""The real program in a private X server with a private sound server, driven as a
person would drive it: keys and clicks through xdotool, screenshots through xwd, and
the sound as raw samples from a PulseAudio pipe sink that keeps real time.

Standard library only; shared by the scenarios (window_test.py) and the probe (probe.py).
"""

import array
import ctypes
import os
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time
import wave
import zlib

from capture_analysis import QUIET, RATE

TITLE = "Tonquill"
TOOLS = ("Xvfb", "xdotool", "xwd", "pulseaudio", "pactl")
PR_SET_PDEATHSIG = 1

# What the arrow cursor may cover around the pointer: it is drawn with its tip on the
# pointer, and no arrow is wider or taller than this.
CURSOR_BOX = (-1, -1, 15, 21)  # left, top, right, bottom, relative to the pointer


class Failure(Exception):
    """A scenario saw something other than what it expected."""


def missing_tools():
    return [t for t in TOOLS if shutil.which(t) is None]


# Pictures -----------------------------------------------------------------------------

class Image:
    """An RGB picture: `rgb` holds 3 bytes per pixel, row by row."""

    def __init__(self, width, height, rgb, origin=(0, 0)):
        self.width, self.height, self.rgb = width, height, bytes(rgb)
        self.origin = origin  # where its top-left pixel lies on the X screen

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, width, height):
        """The part of width x height whose top-left pixel is (x, y)."""
        row = 3 * self.width
        rgb = b"".join(self.rgb[row * (y + j) + 3 * x:row * (y + j) + 3 * (x + width)] for j in range(height))
        return Image(width, height, rgb, (self.origin[0] + x, self.origin[1] + y))

    def write_png(self, path):
        rows = b"".join(b"\0" + self.rgb[3 * self.width * y:3 * self.width * (y + 1)]
                        for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body)))
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n"
                      + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                      + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    if fields[0] != b"P6" or fields[3] != b"255":
        raise Failure(f"{path}: not a binary 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    return Image(width, height, fields[4][:3 * width * height])


def parse_xwd(data):
    """The pixels of an `xwd` dump of a 24/32-bit ZPixmap window."""
    header = struct.unpack(">25I", data[:100])
    (header_size, _, pixmap_format, _, width, height, _, byte_order, _, _, _,
     bits_per_pixel, bytes_per_line, visual_class, red_mask, green_mask, blue_mask,
     _, _, ncolors, _, _, window_x, window_y, _) = header
    window_x, window_y = [v - (1 << 32) if v >= 1 << 31 else v for v in (window_x, window_y)]
    # Xvfb at 24 bits gives 32-bit pixels; now and then, while a window changes size, xwd
    # hands back packed 24-bit ones.
    if pixmap_format != 2 or bits_per_pixel not in (24, 32) or byte_order != 0 or \
            (red_mask, green_mask, blue_mask) != (0xFF0000, 0xFF00, 0xFF):
        raise Failure(f"xwd gave an unexpected pixel layout (format {pixmap_format}, "
                      f"{bits_per_pixel} bpp, byte order {byte_order}); is Xvfb at 24 bits?")
    colormap = data[header_size:header_size + 12 * ncolors]
    pixels = data[header_size + 12 * ncolors:]
    size = bits_per_pixel // 8
    if bytes_per_line != size * width:
        pixels = b"".join(pixels[y * bytes_per_line:y * bytes_per_line + size * width] for y in range(height))
    if len(pixels) < size * width * height:
        raise Failure(f"xwd dump cut short: {len(pixels)} bytes of pixels for {width}x{height}")
    rgb = bytearray(3 * width * height)
    channels = [pixels[2::size], pixels[1::size], pixels[0::size]]
    if visual_class == 5 and ncolors == 256:  # DirectColor: each channel goes through the colormap
        entries = [struct.unpack(">IHHHBB", colormap[12 * i:12 * i + 12]) for i in range(256)]
        channels = [c.translate(bytes(e[1 + k] >> 8 for e in entries)) for k, c in enumerate(channels)]
    for k in range(3):
        rgb[k::3] = channels[k][:width * height]
    return Image(width, height, rgb, (window_x, window_y))


def differences(seen, expected, masked=None):
    """Pixels that differ, outside the rectangle `masked` (x1, y1, x2, y2 inclusive)."""
    if seen.width != expected.width or seen.height != expected.height:
        return [(-1, -1)]
    found = []
    row = 3 * seen.width
    for y in range(seen.height):
        a, b = seen.rgb[row * y:row * (y + 1)], expected.rgb[row * y:row * (y + 1)]
        if a == b:
            continue
        for x in range(seen.width):
            if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]:
                if masked and masked[0] <= x <= masked[2] and masked[1] <= y <= masked[3]:
                    continue
                found.append((x, y))
    return found


def describe(diff, seen, expected):
    if diff == [(-1, -1)]:
        return f"the window is {seen.width}x{seen.height}, expected {expected.width}x{expected.height}"
    xs, ys = [p[0] for p in diff], [p[1] for p in diff]
    x, y = diff[0]
    return (f"{len(diff)} pixels differ within x {min(xs)}..{max(xs)}, y {min(ys)}..{max(ys)}; "
            f"first at ({x}, {y}): seen {seen.pixel(x, y)}, expected {expected.pixel(x, y)}")


# Sound --------------------------------------------------------------------------------

class AudioCapture:
    """Reads the pipe sink's FIFO on a thread, keeping every sample."""

    def __init__(self, fifo):
        # Read-write, so the FIFO neither blocks on open nor reports end of file.
        self.fd = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
        self.data = bytearray()
        self.arrivals = []  # (monotonic time, samples captured by then), one per read
        self.lock = threading.Lock()
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while self.running:
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if not ready:
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except BlockingIOError:
                continue
            now = time.monotonic()
            with self.lock:
                self.data += chunk
                self.arrivals.append((now, len(self.data) // 2))

    def mark(self):
        """The number of samples captured so far."""
        with self.lock:
            return len(self.data) // 2

    def position_at(self, moment):
        """The sample the sink was playing at `moment` (time.monotonic()). The sink keeps
        the system clock, so each read gives the clock's offset from the sample count; the
        median of those over the last seconds smooths out when the reader woke."""
        with self.lock:
            recent = [n - RATE * t for t, n in self.arrivals[-400:]]
        if not recent:
            raise Failure("no sound captured yet to place a moment in")
        recent.sort()
        return int(RATE * moment + recent[len(recent) // 2])

    def samples(self, since=0):
        with self.lock:
            end = len(self.data) // 2 * 2
            return array.array("h", bytes(self.data[2 * since:end]))

    def wait_for_sound(self, since, timeout):
        """Waits until a sound is captured after sample `since`."""
        deadline = time.monotonic() + timeout
        while max(map(abs, self.samples(since)), default=0) < QUIET:
            if time.monotonic() > deadline:
                raise Failure(f"no sound within {timeout} s")
            time.sleep(0.02)

    def wait_for_silence(self, since, quiet_for, timeout):
        """Waits until the last `quiet_for` seconds captured after sample `since` are silent."""
        deadline = time.monotonic() + timeout
        while True:
            tail = self.samples(max(since, self.mark() - int(quiet_for * RATE)))
            if len(tail) >= int(quiet_for * RATE) and max(map(abs, tail)) < QUIET:
                return
            if time.monotonic() > deadline:
                raise Failure(f"the sound did not fall silent for {quiet_for} s within {timeout} s")
            time.sleep(0.05)

    def close(self):
        self.running = False
        self.thread.join()
        os.close(self.fd)


# Keys through XTEST ---------------------------------------------------------------------

class XTest:
    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise Failure(f"cannot connect to the X server {display}")

    def press(self, key):
        """Presses and releases `key` (an X keysym name); the moment the press was sent."""
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(key.encode()))
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.x11.XFlush(self.dpy)
        sent = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XSync(self.dpy, 0)
        return sent

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def desktop_pointer_shown(display):
    """Whether the pointer shows as anything at all: the X server's current cursor image
    (XFixes) has a pixel that is not fully transparent. A hidden pointer is a blank cursor."""
    class CursorImage(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                    ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise Failure(f"cannot connect to the X server {display}")
    try:
        major, minor = ctypes.c_int(2), ctypes.c_int(0)
        if not xfixes.XFixesQueryVersion(dpy, ctypes.byref(major), ctypes.byref(minor)):
            raise Failure("the X server has no XFIXES extension to read the cursor with")
        image = xfixes.XFixesGetCursorImage(dpy)
        if not image:
            raise Failure("XFixesGetCursorImage gave nothing")
        c = image.contents
        shown = any(c.pixels[i] >> 24 for i in range(c.width * c.height))
        x11.XFree(image)
        return shown
    finally:
        x11.XCloseDisplay(dpy)


# The session --------------------------------------------------------------------------

def _die_with_parent():
    """In a child before exec: killed too if the driver itself is killed."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _env_for_children(home, runtime, pulse_socket):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("SDL_", "PULSE_", "WAYLAND_", "XDG_")) and k not in ("DISPLAY", "HOME")}
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, PULSE_SERVER="unix:" + pulse_socket)
    return env


class Session:
    """A private X server, a private PulseAudio daemon with a pipe sink, and the program.

    Every process is started in its own process group and ended on exit, even after a
    failure."""

    def __init__(self, program, keep_dir=None, screen="1024x768", audio=None):
        self.program = os.path.abspath(program)
        self.screen = screen  # the X screen's width x height; its depth is always 24
        # The program's sound card output (TONQUILL_AUDIO): None for its default.
        self.audio = audio
        self.args = []  # the program's command line
        self.dir = tempfile.mkdtemp(prefix="tq-window-")
        self.keep_dir = keep_dir
        self.processes = []
        self.capture = None
        self.app = None
        self.window = None
        self.stderr_path = os.path.join(self.dir, "tonquill.stderr")
        self.output = ""

    # -- start-up ----------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start_x()
            self._start_pulse()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _spawn(self, argv, **kw):
        p = subprocess.Popen(argv, start_new_session=True, preexec_fn=_die_with_parent, **kw)
        self.processes.append(p)
        return p

    def _start_x(self):
        read_end, write_end = os.pipe()
        # -noreset: by default the server resets whenever its last client leaves, and a
        # client connecting meanwhile (the program right after SDL's probe, say) is refused.
        with open(os.path.join(self.dir, "xvfb.log"), "wb") as log:
            self.xvfb = self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.screen}x24",
                                     "-nolisten", "tcp", "-noreset"],
                                    pass_fds=(write_end,), stdout=log, stderr=log)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                raise Failure("Xvfb did not start: " + self._tail("xvfb.log"))
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = _env_for_children(os.path.join(self.dir, "home"), os.path.join(self.dir, "run"),
                                     os.path.join(self.dir, "pulse.sock"))
        self.env["DISPLAY"] = self.display

    def _start_pulse(self):
        for d in ("home", "run"):
            os.makedirs(os.path.join(self.dir, d), mode=0o700, exist_ok=True)
        fifo = os.path.join(self.dir, "speaker.fifo")
        os.mkfifo(fifo)
        self.capture = AudioCapture(fifo)
        self.start_sound_server()

    def start_sound_server(self):
        """The PulseAudio daemon, on the session's socket and pipe sink; the capture goes on."""
        fifo = os.path.join(self.dir, "speaker.fifo")
        socket = os.path.join(self.dir, "pulse.sock")
        with open(os.path.join(self.dir, "pulse.log"), "ab") as log:
            self.pulse = self._spawn(
                ["pulseaudio", "-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1",
                 "--use-pid-file=no", "--realtime=no", "--high-priority=no", "--log-target=stderr",
                 "-L", f"module-native-protocol-unix socket={socket} auth-anonymous=1",
                 "-L", f"module-pipe-sink file={fifo} sink_name=speaker format=s16le rate={RATE} "
                       "channels=1 use_system_clock_for_timing=yes"],
                env=self.env, stdout=log, stderr=log)
        deadline = time.monotonic() + 20
        while subprocess.run(["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if self.pulse.poll() is not None or time.monotonic() > deadline:
                raise Failure("the PulseAudio daemon did not start: " + self._tail("pulse.log"))
            time.sleep(0.05)

    def stop_sound_server(self, how=signal.SIGKILL):
        """Ends the PulseAudio daemon, as a crash (SIGKILL) or a restart (SIGTERM) does."""
        self.pulse.send_signal(how)
        self.pulse.wait(10)

    def start_program(self, extra_env=None):
        env = {**self.env, "SDL_VIDEODRIVER": "x11", "SDL_AUDIODRIVER": "pulseaudio",
               **({"TONQUILL_AUDIO": self.audio} if self.audio else {}), **(extra_env or {})}
        # A sanitizer build keeps its memory checks, but not the leak report at exit: what
        # it finds there belongs to the X, GL, D-Bus and PulseAudio libraries (some already
        # unloaded, so no suppression can name them). The headless suites check our leaks.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        self.started = time.monotonic()
        with open(self.stderr_path, "wb") as err:
            self.app = self._spawn([self.program] + self.args, cwd=self.dir, env=env,
                                   stdout=err, stderr=subprocess.STDOUT)
        return self.app

    def find_window(self, timeout=15.0, interval=0.01, title=TITLE):
        """The program's mapped window, polled for (xdotool's --sync polls only twice a second)."""
        deadline = time.monotonic() + timeout
        while True:
            out = self.xdotool("search", "--onlyvisible", "--name", f"^{title}$", check=False)
            if out.strip():
                self.window = out.split()[0]
                return self.window
            if self.app.poll() is not None:
                xvfb = "running" if self.xvfb.poll() is None else f"gone with exit code {self.xvfb.returncode}"
                raise Failure(f"the program ended with exit code {self.app.returncode} before its "
                              f"window appeared; it wrote: {self.program_output()!r} (X server "
                              f"{self.display}: {xvfb}; its log: {self._tail('xvfb.log')!r})")
            if time.monotonic() > deadline:
                raise Failure(f"no visible window named {title!r} within {timeout:.0f} s")
            time.sleep(interval)

    # -- talking to the X server -------------------------------------------------------

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, timeout=60)
        if check and result.returncode != 0:
            raise Failure(f"xdotool {' '.join(map(str, args))} failed: {result.stderr.decode().strip()}")
        return result.stdout.decode()

    def window_property(self, name):
        """A property of the program's window as xprop shows its value; empty when unset."""
        result = subprocess.run(["xprop", "-id", self.window, "-notype", name], env=self.env,
                                capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise Failure(f"xprop could not read the window: {result.stderr.strip()}")
        line = result.stdout.strip()
        return line.split(" = ", 1)[1] if " = " in line else ""

    def start_window_manager(self, argv):
        """A window manager on the private X server, once it has said on the root window
        that it runs."""
        if shutil.which(argv[0]) is None:
            raise Failure(f"{argv[0]} is not installed (scripts/install-deps.sh installs it)")
        self._spawn(argv, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while "window id" not in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                                capture_output=True, text=True, timeout=30).stdout:
            if time.monotonic() > deadline:
                raise Failure(f"{argv[0]} did not start within 20 s")
            time.sleep(0.05)

    def keyboard(self):
        """A direct XTEST connection: a key sent through it reaches the server at once,
        without the start of an xdotool process."""
        return XTest(self.display)

    def focus(self):
        self.xdotool("windowfocus", "--sync", self.window)

    def screenshot(self):
        for attempt in range(2):
            result = subprocess.run(["xwd", "-id", self.window, "-silent"], env=self.env,
                                    capture_output=True, timeout=30)
            if result.returncode == 0:
                return parse_xwd(result.stdout)
            # SDL replaces its first window when the renderer needs another visual, so the
            # window found first may be gone a moment later.
            if attempt == 0 and b"BadWindow" in result.stderr and self.app.poll() is None:
                self.find_window(timeout=5)
        raise Failure(f"xwd could not read the window: {result.stderr.decode().strip()}")

    def pointer(self, shot):
        """The pointer in the window's pixels, given a screenshot that says where the window is."""
        where = dict(line.split("=", 1) for line in
                     self.xdotool("getmouselocation", "--shell").split() if "=" in line)
        return int(where["X"]) - shot.origin[0], int(where["Y"]) - shot.origin[1]

    def cursor_mask(self, shot):
        px, py = self.pointer(shot)
        return (px + CURSOR_BOX[0], py + CURSOR_BOX[1], px + CURSOR_BOX[2], py + CURSOR_BOX[3])

    def wait_for_screen(self, expected, timeout, what):
        """Polls screenshots until one equals `expected` outside the cursor; the screenshot."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.screenshot()
            diff = differences(shot, expected, self.cursor_mask(shot))
            if not diff:
                return shot
            if time.monotonic() > deadline:
                self.keep(shot, "seen")
                self.keep(expected, "expected")
                raise Failure(f"{what}: not shown within {timeout:.0f} s; {describe(diff, shot, expected)}")
            time.sleep(0.02)

    # -- the program's end -------------------------------------------------------------

    def wait_exit(self, timeout):
        try:
            return self.app.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def program_output(self):
        """The last of what the program wrote on its console, also after the session."""
        if os.path.exists(self.stderr_path):
            with open(self.stderr_path, "rb") as f:
                self.output = f.read().decode(errors="replace")[-2000:]
        return self.output

    def keep(self, image, name):
        if self.keep_dir:
            os.makedirs(self.keep_dir, exist_ok=True)
            path = os.path.join(self.keep_dir, name + ".png")
            image.write_png(path)
            print(f"  kept {path}")

    def keep_capture(self, name="capture"):
        """Keeps all the sound captured, as a WAV file, for a look at a failure."""
        if self.keep_dir and self.capture:
            os.makedirs(self.keep_dir, exist_ok=True)
            path = os.path.join(self.keep_dir, name + ".wav")
            with wave.open(path, "wb") as out:
                out.setnchannels(1)
                out.setsampwidth(2)
                out.setframerate(RATE)
                out.writeframes(self.capture.samples().tobytes())
            print(f"  kept {path}")

    def _tail(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read().decode(errors="replace")[-1500:]

    def __exit__(self, *exc):
        for p in reversed(self.processes):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    p.wait(3)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
        if self.capture:
            self.capture.close()
        self.program_output()
        shutil.rmtree(self.dir, ignore_errors=True)
        return False
