"""Key-to-tone timing in the captured sound, shared by the timing scenarios
(timing_scenarios.py) and the probe (probe.py)."""

import time

from capture_analysis import QUIET, RATE
from window_session import Failure


def onset_after(session, pressed, window=0.15):
    """Seconds from the moment `pressed` (time.monotonic()) to the first sound captured
    after it, looked for within `window` seconds."""
    at = session.capture.position_at(pressed)
    time.sleep(window)
    samples = session.capture.samples(at)
    onset = next((i for i, v in enumerate(samples) if abs(v) >= QUIET), None)
    if onset is None:
        raise Failure(f"no tone within {1000 * window:.0f} ms of the press")
    return onset / RATE


def press_to_tone(session, keys, pause, key="w"):
    """Waits `pause` seconds, presses `key`, and ends its tone with space once heard:
    the seconds from the press to the tone."""
    time.sleep(pause)
    latency = onset_after(session, keys.press(key))
    keys.press("space")
    session.capture.wait_for_silence(session.capture.mark(), 0.05, 5)
    return latency


def sleep_until(moment):
    while True:
        left = moment - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, 0.002) if left < 0.004 else left - 0.002)
