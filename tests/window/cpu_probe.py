"""CPU use of the program in the real window, in the states a user leaves it in: idle,
recording, a fast playback, text entry and the mouse moving. Each is measured at window
scales 1 and 3 (the X screen's size decides the scale), with SDL's software renderer and
with the renderer SDL picks for itself, and beside them a minimal SDL program that waits
for events while the mouse moves. Before and after every measurement the probe checks
that the program really is in the state measured.

Each figure is judged against a minimal SDL program measured in the same run with the
same renderer: a playback against that program sounding a tone on an open audio stream
of the recorder's own size, every other state against it waiting for events while the
mouse moves; at most REFERENCE_RATIO times its share (MOUSE_RATIO with the mouse
moving). The fixed shares of the design (0.3 % idle, 3 % busy) are shown beside, not
judged, since on a shared machine noise alone decides them. Wake-ups are the main
thread's context switches per second: how often it left a wait.

Used by probe.py; `run` prints the tables and tells whether every figure met its target.
"""

import ctypes
import math
import os
import random
import signal
import subprocess
import threading
import time

from capture_analysis import QUIET, breaks
from main_screen import HEIGHT, LIGHT_GREEN, SAVE_AS_BUTTON, WIDTH, caption_lit
from tune_file import write_tune
from window_session import TITLE, Failure, Image, Session, XTest, describe, differences

# The program takes the largest whole scale of 640x480 that fits the screen.
SCREENS = {1: "1024x768", 3: "2048x1536"}
SOFTWARE = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}
RENDERERS = {"software": SOFTWARE, "SDL's default": {}}

SETTLE_SECONDS = 1.0
# Idle means nothing has happened for a while: the speaker rests two seconds after the
# last sound, and the first frame opens it.
IDLE_SETTLE_SECONDS = 3.0
WINDOW_SECONDS = 5.0
IDLE_TARGET, BUSY_TARGET = 0.3, 3.0
REFERENCE_RATIO = 1.3
MOUSE_RATIO = 1.2
# The minimal program's share is itself noisy on a shared machine: the median of a few runs.
REFERENCE_RUNS = 3

MOTION_HZ = 100
# The pointer circles below the piano, where no button lies: only the arrow changes.
MOTION_CENTRE, MOTION_RADII, MOTION_TURN_SECONDS = (320, 360), (200, 50), 2.0

RECORD_ICON = (265, 440, 269, 443)  # x1, y1, x2, y2 inclusive, in screen pixels
RECORDING_LABEL = (280, 433, 340, 447)
ENTRY_CURSOR = (165, 76, 172, 83)   # the cell where the file-name entry blinks its cursor
PLAYBACK_SLOTS = 601
# A slot is a break of 3 hundredths and a tone of 1; counted with room for a slow clock.
SLOTS_PER_SECOND = 20
REFERENCE_TITLE = "Latency reference"
# The minimal program's audio buffer when it sounds a tone: the recorder's own default
# size, so that both pay the same audio stack's wake-ups (it would take 512 by itself).
REFERENCE_FRAMES = "256"


# Measuring ---------------------------------------------------------------------------

def thread_times(pid):
    """Nanoseconds on a CPU so far for each of the process's threads."""
    times = {}
    tasks = f"/proc/{pid}/task"
    for tid in os.listdir(tasks):
        try:
            with open(f"{tasks}/{tid}/schedstat") as f:
                times[tid] = int(f.read().split()[0])
        except FileNotFoundError:  # the thread ended meanwhile
            pass
    return times


def stat_seconds(pid):
    """User and system time of all the process's threads, ended ones too."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds):
    """Per cent of one core used by process `pid`, all threads, over the next `seconds`.

    The threads' run times count in nanoseconds, where /proc/PID/stat counts in clock
    ticks: over 5 s a tick is 0.2 %, coarser than the idle target. Should a thread end
    within the window, its time leaves the threads' list, and the process's total from
    /proc/PID/stat is taken instead."""
    threads, ticks, began = thread_times(pid), stat_seconds(pid), time.monotonic()
    time.sleep(seconds)
    later, ticks_later, elapsed = thread_times(pid), stat_seconds(pid), time.monotonic() - began
    if set(threads) - set(later):
        return 100.0 * (ticks_later - ticks) / elapsed
    return 100.0 * sum(t - threads.get(tid, 0) for tid, t in later.items()) / 1e9 / elapsed


def context_switches(pid):
    """How often the process's main thread has left a wait so far."""
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches:"))


def measure(session):
    """The program's and the X server's shares of a core over one measurement window, and
    the program's main-thread wake-ups per second."""
    shares = {}

    def server():
        shares["xvfb"] = cpu_share(session.xvfb.pid, WINDOW_SECONDS)
    watcher = threading.Thread(target=server)
    switches, began = context_switches(session.app.pid), time.monotonic()
    watcher.start()
    shares["program"] = cpu_share(session.app.pid, WINDOW_SECONDS)
    wakeups = (context_switches(session.app.pid) - switches) / (time.monotonic() - began)
    watcher.join()
    if session.app.poll() is not None:
        raise Failure(f"the program ended during the measurement (exit code {session.app.returncode})")
    return shares["program"], shares["xvfb"], wakeups


# The window's picture ----------------------------------------------------------------

def downscaled(shot, scale):
    """The 640x480 screen in a screenshot of the window at a whole `scale`."""
    if (shot.width, shot.height) != (WIDTH * scale, HEIGHT * scale):
        raise Failure(f"the window is {shot.width}x{shot.height}; scale {scale} makes it "
                      f"{WIDTH * scale}x{HEIGHT * scale}")
    if scale == 1:
        return shot
    out = bytearray(3 * WIDTH * HEIGHT)
    stride = 3 * shot.width
    for y in range(HEIGHT):
        row = shot.rgb[stride * scale * y:stride * (scale * y + 1)]
        for k in range(3):
            out[3 * WIDTH * y + k:3 * WIDTH * (y + 1):3] = row[k::3 * scale]
    return Image(WIDTH, HEIGHT, out, shot.origin)


def screen_now(session, scale):
    """The screen as shown, the box the arrow may cover, and whether the pointer is over
    the window. With the pointer outside, the box is where it left: the arrow may stay
    there, at the mouse position clamped to the screen."""
    shot = session.screenshot()
    screen = downscaled(shot, scale)
    px, py = session.pointer(shot)
    inside = 0 <= px < shot.width and 0 <= py < shot.height
    x, y = (min(max(v // scale, 0), limit - 1) for v, limit in ((px, WIDTH), (py, HEIGHT)))
    return screen, (x - 1, y - 1, x + 15, y + 21), inside


def region(screen, box):
    x1, y1, x2, y2 = box
    return b"".join(screen.rgb[3 * (y * screen.width + x1):3 * (y * screen.width + x2 + 1)]
                    for y in range(y1, y2 + 1))


def wait_for_main_screen(session, scale, expected, what, timeout=10.0):
    deadline = time.monotonic() + timeout
    while True:
        screen, arrow, _ = screen_now(session, scale)
        diff = differences(screen, expected, arrow)
        if not diff:
            return screen
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not the main screen; {describe(diff, screen, expected)}")
        time.sleep(0.05)


def expect_changing(session, scale, box, what, seconds):
    """Screenshots until the pixels in `box` have been seen in two different states."""
    seen = set()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        seen.add(region(screen_now(session, scale)[0], box))
        if len(seen) > 1:
            return
        time.sleep(random.uniform(0.01, 0.05))
    raise Failure(f"{what} stayed the same for {seconds:.0f} s")


def recording_lit(screen):
    x1, y1, x2, y2 = RECORDING_LABEL
    return any(screen.pixel(x, y) == LIGHT_GREEN for y in range(y1, y2 + 1) for x in range(x1, x2 + 1))


def expect_recording(session, scale, what):
    deadline = time.monotonic() + 2
    while not recording_lit(screen_now(session, scale)[0]):
        if time.monotonic() > deadline:
            raise Failure(f"{what}: the Recording caption is not lit")
        time.sleep(0.02)
    # The icon changes on every pass of the loop, but what a present shows is the phase
    # at that moment, which can stay the same for seconds.
    expect_changing(session, scale, RECORD_ICON, f"{what}: the record icon", 10)


# Driving the program -----------------------------------------------------------------

class Pointer(XTest):
    """Moves the pointer through XTEST on a connection of its own."""

    def __init__(self, display):
        super().__init__(display)
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.x11.XFlush(self.dpy)


class Circling:
    """The pointer moving over the window at MOTION_HZ for as long as the block runs."""

    def __init__(self, session, origin, scale):
        self.pointer = Pointer(session.display)
        self.origin, self.scale = origin, scale
        self.moves = 0
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        began = time.monotonic()
        step = 0
        while self.running:
            angle = 2 * math.pi * step / (MOTION_HZ * MOTION_TURN_SECONDS)
            x = MOTION_CENTRE[0] + MOTION_RADII[0] * math.cos(angle)
            y = MOTION_CENTRE[1] + MOTION_RADII[1] * math.sin(angle)
            self.pointer.move(self.origin[0] + int(x * self.scale), self.origin[1] + int(y * self.scale))
            self.moves += 1
            step += 1
            time.sleep(max(0.0, began + step / MOTION_HZ - time.monotonic()))

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.running = False
        self.thread.join()
        self.pointer.close()
        return False


def end_program(session):
    app = session.app
    if app is not None and app.poll() is None:
        os.killpg(app.pid, signal.SIGTERM)
        try:
            app.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(app.pid, signal.SIGKILL)
            app.wait()


def launch(session, scale, env, args=(), title=TITLE):
    """Starts the program afresh with the pointer outside its window; the window's origin."""
    end_program(session)
    session.xdotool("mousemove", 0, 0)
    session.args = list(args)
    session.start_program(env)
    session.find_window(title=title)
    deadline = time.monotonic() + 5
    while True:
        shot = session.screenshot()
        if (shot.width, shot.height) == (WIDTH * scale, HEIGHT * scale) or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    downscaled(shot, scale)
    x, y = shot.origin
    if x <= 0 and y <= 0:  # the window covers the corner: park the pointer in the other one
        w, h = (int(v) for v in session.screen.split("x"))
        session.xdotool("mousemove", w - 1, h - 1)
    return shot.origin


def focus_and_key(session, key):
    session.focus()
    session.xdotool("key", key)


# Scenarios: each leaves the program in its state, measures, and checks the state held.

def idle(session, scale, env, start_screen):
    launch(session, scale, env)
    wait_for_main_screen(session, scale, start_screen, "at start")
    time.sleep(IDLE_SETTLE_SECONDS)
    shares = measure(session)
    wait_for_main_screen(session, scale, start_screen, "after the measurement", timeout=1)
    return shares


def recording(session, scale, env, start_screen):
    launch(session, scale, env)
    wait_for_main_screen(session, scale, start_screen, "at start")
    focus_and_key(session, "alt+r")
    expect_recording(session, scale, "after Alt+R")
    time.sleep(SETTLE_SECONDS)
    shares = measure(session)
    expect_recording(session, scale, "after the measurement")
    return shares


def playback(session, scale, env, start_screen):
    path = os.path.join(session.dir, "slots.zel")
    write_tune(path, [(1, 880 + 20 * (k % 24)) for k in range(PLAYBACK_SLOTS)])
    launch(session, scale, env, [path])
    time.sleep(0.5)  # the loaded tune's extent shows in the fill bar: no screen to wait for
    mark = session.capture.mark()
    focus_and_key(session, "alt+p")
    session.capture.wait_for_sound(mark, 5)
    time.sleep(SETTLE_SECONDS)
    began = session.capture.mark()
    shares = measure(session)
    ended = session.capture.mark()
    samples = session.capture.samples(began)[:ended - began]
    slots = len(breaks(samples, 0.005)) + 1 if any(abs(v) >= QUIET for v in samples) else 0
    wanted = int(SLOTS_PER_SECOND * WINDOW_SECONDS)
    if slots < wanted:
        raise Failure(f"{slots} tones sounded during the measurement; a playback of one-hundredth "
                      f"slots sounds at least {wanted} in {WINDOW_SECONDS:.0f} s")
    print(f"    playback: {slots} tones in the {WINDOW_SECONDS:.0f} s measured", flush=True)
    tail = samples[-len(samples) // 10:]
    if max(map(abs, tail), default=0) < QUIET:
        raise Failure("the playback fell silent before the measurement ended")
    return shares


def text_entry(session, scale, env, start_screen):
    # SAVE AS asks for a name only when there is a tune; one of two records draws nothing.
    path = os.path.join(session.dir, "one.zel")
    write_tune(path, [(0, 0), (50, 220)])
    launch(session, scale, env, [path])
    wait_for_main_screen(session, scale, start_screen, "at start")
    x, y = (v * scale + scale // 2 for v in SAVE_AS_BUTTON)
    session.focus()
    session.xdotool("mousemove", "--window", session.window, x, y, "sleep", "0.1", "click", "1")
    deadline = time.monotonic() + 5
    while not caption_lit(screen_now(session, scale)[0]):
        if time.monotonic() > deadline:
            raise Failure("after a click on SAVE AS its caption did not turn yellow within 5 s")
        time.sleep(0.02)
    session.xdotool("mousemove", 0, 0)
    expect_changing(session, scale, ENTRY_CURSOR, "in the name entry, its cursor", 2)
    time.sleep(SETTLE_SECONDS)
    shares = measure(session)
    if not caption_lit(screen_now(session, scale)[0]):
        raise Failure("after the measurement the SAVE AS caption is no longer yellow")
    expect_changing(session, scale, ENTRY_CURSOR, "after the measurement, the name entry's cursor", 2)
    return shares


def circled(session, origin, scale):
    """Measures while the pointer circles; checks that it moved all the time."""
    with Circling(session, origin, scale) as circling:
        time.sleep(SETTLE_SECONDS)
        before = circling.moves
        shares = measure(session)
        moves = circling.moves - before
    if moves < 0.8 * MOTION_HZ * WINDOW_SECONDS:
        raise Failure(f"the pointer moved only {moves} times during the measurement; "
                      f"{MOTION_HZ * WINDOW_SECONDS:.0f} were meant")
    return shares


def mouse_moving(session, scale, env, start_screen):
    origin = launch(session, scale, env)
    wait_for_main_screen(session, scale, start_screen, "at start")
    shares = circled(session, origin, scale)
    time.sleep(0.2)
    screen, arrow, inside = screen_now(session, scale)
    if not inside:
        raise Failure("after circling, the pointer is not over the window")
    diff = differences(screen, start_screen, arrow)
    if diff:
        raise Failure(f"after circling, the screen away from the arrow changed: {describe(diff, screen, start_screen)}")
    if region(screen, arrow) == region(start_screen, arrow):
        raise Failure(f"after circling, no arrow is drawn at the pointer ({arrow[0] + 1}, {arrow[1] + 1})")
    return shares


SCENARIOS = {
    "idle": idle,
    "recording": recording,
    "playback": playback,
    "text entry": text_entry,
    "mouse moving": mouse_moving,
}


def reference_mouse_moving(reference, env):
    with Session(reference, screen=SCREENS[1]) as session:
        origin = launch(session, 1, env, title=REFERENCE_TITLE)
        return circled(session, origin, 1)


def reference_tone(reference, env):
    """The minimal program with W held: its audio stream sounding a tone at the recorder's
    buffer size."""
    with Session(reference, screen=SCREENS[1]) as session:
        launch(session, 1, env, [REFERENCE_FRAMES], title=REFERENCE_TITLE)
        mark = session.capture.mark()
        session.focus()
        keys = session.keyboard()
        try:
            keys.press("w")
            session.capture.wait_for_sound(mark, 5)
            time.sleep(SETTLE_SECONDS)
            return measure(session)
        finally:
            keys.press("space")
            keys.close()


# What each state is judged against: the reference's measurement and the ratio allowed.
REFERENCES = {"playback": (reference_tone, REFERENCE_RATIO), "mouse moving": (reference_mouse_moving, MOUSE_RATIO)}
WAITING = (reference_mouse_moving, REFERENCE_RATIO)


# The tables --------------------------------------------------------------------------

def design_target(scenario):
    return IDLE_TARGET if scenario == "idle" else BUSY_TARGET


def print_table(title, columns, rows, cells, limits=None, digits=2):
    """One figure per scenario and column; with `limits` ((scenario, column) -> most
    allowed), each judged against its own limit."""
    width = max(len(c) for c in columns) + 2
    if title:
        print(title)
    print(f"  {'scenario':<14}" + "".join(f"{c:>{width}}" for c in columns))
    for row in rows:
        line = f"  {row:<14}"
        for column in columns:
            figure = cells.get((row, column))
            if figure is None:
                text = "-"
            elif isinstance(figure, str):
                text = "FAILED"
            else:
                text = f"{figure:.{digits}f}"
                if limits is not None:
                    limit = limits.get((row, column))
                    text += " ?" if limit is None else (" OVER" if figure > limit else " ok")
            line += f"{text:>{width}}"
        print(line)


def run(program, reference, start_screen, scenarios=None, scales=None, renderers=None):
    """Measures every chosen cell and prints the tables; True when all met their targets."""
    scenarios = [s for s in SCENARIOS if not scenarios or s in scenarios]
    scales = [s for s in SCREENS if not scales or s in scales]
    renderers = [r for r in RENDERERS if not renderers or r in renderers]
    program_cells, server_cells, wakeup_cells, failures = {}, {}, {}, []
    columns = [f"scale {s}, {r}" for s in scales for r in renderers]
    renderer_of = {f"scale {s}, {r}": r for s in scales for r in renderers}
    for scale in scales:
        try:
            with Session(program, screen=SCREENS[scale]) as session:
                for renderer in renderers:
                    for scenario in scenarios:
                        cell = (scenario, f"scale {scale}, {renderer}")
                        try:
                            program_cells[cell], server_cells[cell], wakeup_cells[cell] = \
                                SCENARIOS[scenario](session, scale, RENDERERS[renderer], start_screen)
                            print(f"  {cell[1]}, {scenario}: {program_cells[cell]:.2f} % "
                                  f"(the X server {server_cells[cell]:.2f} %), "
                                  f"{wakeup_cells[cell]:.0f} wake-ups/s", flush=True)
                        except Failure as failure:
                            program_cells[cell] = server_cells[cell] = wakeup_cells[cell] = str(failure)
                            failures.append(f"{scenario}, {cell[1]}: {failure}")
                            print(f"  {cell[1]}, {scenario}: FAILED {failure}", flush=True)
                end_program(session)
        except Failure as failure:  # the X or sound server itself did not start
            failures.append(f"scale {scale}: {failure}")
    reference_figures = {}  # (what it measured, renderer) -> (program, X server, wake-ups)
    for measured in sorted({REFERENCES.get(s, WAITING)[0] for s in scenarios}, key=lambda f: f.__name__):
        for renderer in renderers:
            try:
                runs = sorted((measured(reference, RENDERERS[renderer]) for _ in range(REFERENCE_RUNS)),
                              key=lambda figures: figures[0])
                reference_figures[(measured, renderer)] = runs[len(runs) // 2]
            except Failure as failure:
                failures.append(f"minimal SDL program ({measured.__name__}), {renderer}: {failure}")

    def reference_share(cell):
        figures = reference_figures.get((REFERENCES.get(cell[0], WAITING)[0], renderer_of[cell[1]]))
        return figures[0] if figures else None

    limits = {cell: REFERENCES.get(cell[0], WAITING)[1] * reference_share(cell)
              for cell in program_cells if reference_share(cell) is not None}
    print(f"CPU use of the program, all threads, in % of one core over {WINDOW_SECONDS:.0f} s "
          f"after {SETTLE_SECONDS:.0f} s of settling, {IDLE_SETTLE_SECONDS:.0f} s when idle ('software': "
          f"{' '.join(f'{k}={v}' for k, v in SOFTWARE.items())}), each judged against {REFERENCE_RATIO} times "
          f"({MOUSE_RATIO} with the mouse moving) the minimal SDL program below with the same renderer, "
          f"sounding a tone at {REFERENCE_FRAMES} frames for a playback and waiting with the mouse moving otherwise:")
    print_table("", columns, scenarios, program_cells, limits)
    ratios = {cell: figure / reference_share(cell) for cell, figure in program_cells.items()
              if not isinstance(figure, str) and reference_share(cell)}
    print_table(f"The same as ratios to the minimal SDL program (target <= {REFERENCE_RATIO}, {MOUSE_RATIO} with "
                f"the mouse moving):", columns, scenarios, ratios)
    beyond = [f"{cell[0]} ({cell[1]})" for cell, f in program_cells.items()
              if not isinstance(f, str) and f > design_target(cell[0])]
    print(f"Beyond the design's fixed shares ({IDLE_TARGET} % idle, {BUSY_TARGET} % busy; shown, not judged): "
          f"{', '.join(beyond) or 'none'}")
    print_table("Wake-ups of the program's main thread per second:", columns, scenarios, wakeup_cells, digits=0)
    print_table("The X server meanwhile (not judged):", columns, scenarios, server_cells)
    for (measured, renderer), (ours, server, wakeups) in reference_figures.items():
        doing = (f"sounding a tone at {REFERENCE_FRAMES} frames" if measured is reference_tone
                 else "waiting for events while the mouse moves")
        print(f"A minimal SDL program {doing}, {renderer} renderer, scale 1, the median of {REFERENCE_RUNS} runs: "
              f"{ours:.2f} % (the X server {server:.2f} %), {wakeups:.0f} wake-ups/s")
    for failure in failures:
        print(f"  FAILED {failure}")
    over = [cell for cell, figure in program_cells.items()
            if not isinstance(figure, str) and (cell not in limits or figure > limits[cell])]
    verdict = "ok" if not over and not failures else (
        f"{len(over)} figures OVER TARGET" + (f", {len(failures)} measurements failed" if failures else ""))
    print(f"CPU verdict: {verdict}")
    return not over and not failures
