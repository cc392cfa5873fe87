"""Keys and sound: a key's pitch, the speaker resting between tones, sound without
AudioWorklet, a take played back with its timing, and a playback held to the export's."""

import time

from web_session import Failure
from capture_analysis import describe_tones
from playback_timing import TUNE as EXACT_TUNE, exported_tones, timing_errors
from tune_file import tune_bytes
from web_steps import (expect_one_tone, expect_played_take, link_to, notice, play_back, record_take, start,
                       tune_in_memory)


EXACT_TOLERANCE = 0.003  # of a playback's onsets and lengths from the export's


def scenario_keys_pitch(session, refs):
    """W sounds 112 Hz until space."""
    start(session, refs)
    mark = session.capture.mark()
    session.key("w")
    time.sleep(0.6)
    expect_one_tone(session, mark, 112, "W then space")


def scenario_speaker_rests(session, refs):
    """The audio thread runs only while the speaker is in use: it rests from the first click
    until a tone, and again after a quiet spell, and the next key sounds at once."""
    start(session, refs)
    if session.tools.evaluate("Module.page.audioState()") is not None:
        raise Failure("WebAudio should wait for the first key or click")
    session.click(300, 120)
    session.wait_for("Module.page.audioState() === 'suspended'", 5, "the speaker to rest before its first tone")
    for _ in range(2):
        mark = session.capture.mark()
        session.key("w")
        session.wait_for("Module.page.audioState() === 'running'", 2, "the speaker to run for a tone")
        time.sleep(0.3)
        expect_one_tone(session, mark, 112, "W then space")
        time.sleep(1.0)
        if session.tools.evaluate("Module.page.audioState()") != "running":
            raise Failure("a second after a tone the speaker should still run, ready for the next key")
        session.wait_for("Module.page.audioState() === 'suspended'", 3, "the speaker to rest after its quiet spell")


def scenario_fallback_pitch(session, refs):
    """Without AudioWorklet (a page on plain http) the synthesiser runs on the page's thread:
    W still sounds 112 Hz."""
    session.tools.call("Page.addScriptToEvaluateOnNewDocument", source=(
        "Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });"))
    scenario_keys_pitch(session, refs)
    if not session.tools.evaluate("typeof startSynth === 'function'"):
        raise Failure("the synthesiser should have been loaded onto the page's own thread")
    if "no AudioWorklet" not in notice(session):
        raise Failure(f"the page should say that its sound is made on its own thread: {notice(session)!r}")


def scenario_record_play(session, refs):
    """A take of four notes is played back with its timing."""
    start(session, refs)
    sent = record_take(session)
    expect_played_take(session, sent, tune_in_memory(session))


def expect_exact_playback(session, exported, what):
    """Alt+P: every onset and length within EXACT_TOLERANCE of the export's."""
    found = play_back(session)
    errors = timing_errors(found, exported)
    if errors is None:
        raise Failure(f"{what} should sound the tune's {len(exported)} tones; heard {describe_tones(found)}")
    onsets, lengths = errors
    print(f"  {what}: onsets off by at most {1000 * max(map(abs, onsets)):.2f} ms, lengths by "
          f"{1000 * max(map(abs, lengths)):.2f} ms")
    for k, (onset, length) in enumerate(zip(onsets, lengths)):
        if abs(onset) > EXACT_TOLERANCE or abs(length) > EXACT_TOLERANCE:
            raise Failure(f"in {what}, tone {k + 1} starts {1000 * onset:+.2f} ms and lasts {1000 * length:+.2f} ms "
                          f"off the export's, more than {1000 * EXACT_TOLERANCE:.0f} ms")


def scenario_playback_exact(session, refs):
    """A shared tune played back in the page, steadily, after the speaker has rested, and
    after the tab was hidden, keeps the export's spacing: each onset and length within 3 ms
    of where the export puts it."""
    exported = exported_tones(refs["export"])
    session.open(link_to(tune_bytes(EXACT_TUNE)))
    shared = tune_bytes(EXACT_TUNE)
    session.wait_for(f"(() => {{ const t = Module.page.tuneInMemory(); const s = {list(shared)};"
                     f" return s.every((b, i) => t[i] === b); }})()", 5, "the shared tune in memory")
    session.key(" ", code="Space", vk=32)  # the gesture that lets the page sound
    session.wait_for("Module.page.audioState() !== null", 5, "the page's audio to start")
    for n in range(3):
        expect_exact_playback(session, exported, f"playback {n + 1}")
        time.sleep(0.3)
    session.wait_for("Module.page.audioState() === 'suspended'", 5, "the speaker to rest")
    expect_exact_playback(session, exported, "the playback after the speaker rested")
    page = session.tools
    other = session.new_tab("about:blank")
    page.call("Target.activateTarget", targetId=other.target_id)
    time.sleep(3)
    if page.evaluate("document.visibilityState") != "hidden":
        raise Failure("the page should be hidden behind another tab")
    page.call("Target.closeTarget", targetId=other.target_id)
    session.wait_for("document.visibilityState === 'visible'", 5, "the page to show again")
    expect_exact_playback(session, exported, "the playback after the tab was hidden")


SCENARIOS = {
    "keys_pitch": scenario_keys_pitch,
    "speaker_rests": scenario_speaker_rests,
    "fallback_pitch": scenario_fallback_pitch,
    "record_play": scenario_record_play,
    "playback_exact": scenario_playback_exact,
}
