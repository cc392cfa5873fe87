"""The steps the page's scenarios share: opening the page on its main screen, recording a
take and playing it back on its schedule, SAVE AS and OPEN by name, the browser's folder
and the line under the screen, share links, and the errors the console shows; with the
take and the tolerances they judge by."""

import base64
import time
import zlib

from web_session import ALT, Failure
from capture_analysis import RATE, describe_tones
from main_screen import SAVE_AS_BUTTON
from scenario_steps import expect_pitch, listen
from tune_file import tune_records


# A recorded delay is whole hundredths, and each key takes a few milliseconds to arrive.
RECORD_TOLERANCE = 0.02
PLAY_GAP = 0.03  # the break before each slot in playback
TAKE = (("w", 0.5), ("e", 0.4), ("1", 0.6), ("2", 0.3))  # each key, then how long until the next
TAKE_HZ = (112, 122, 130, 147)


def start(session, refs, fragment=""):
    session.open(fragment)
    return session.wait_for_screen(refs["start"], 10, "the main screen")


def tune_in_memory(session):
    return bytes(session.tools.evaluate("Array.from(Module.page.tuneInMemory())"))


def expect_one_tone(session, mark, hz, what):
    """Space ends what sounds: since sample `mark`, one tone of `hz` was heard."""
    session.key(" ", code="Space", vk=32)
    session.capture.wait_for_silence(mark, 0.3, 5)
    found = listen(session, mark, "heard")
    if len(found) != 1:
        raise Failure(f"{what} should sound one {hz} Hz tone; heard {describe_tones(found)}")
    expect_pitch(found[0][2], hz, what)


def record_take(session):
    """Alt+R, the take's keys at their gaps, Alt+S: the moments the keys were sent."""
    session.key("r", modifiers=ALT)
    time.sleep(0.3)
    sent = []
    for key, gap in TAKE:
        sent.append(session.key(key))
        time.sleep(gap)
    session.key("s", modifiers=ALT)
    session.capture.wait_for_silence(0, 0.2, 5)
    return sent


def record_short_take(session, keys):
    """Alt+R, `keys` a tenth of a second apart, Alt+S: the tune in memory afterwards."""
    session.key("r", modifiers=ALT)
    time.sleep(0.2)
    for key in keys:
        session.key(key)
        time.sleep(0.1)
    session.key("s", modifiers=ALT)
    time.sleep(0.5)
    return tune_in_memory(session)


def play_back(session):
    """Alt+P, and the tones heard until the playback ends."""
    session.capture.wait_for_silence(0, 0.2, 5)
    mark = session.capture.mark()
    session.key("p", modifiers=ALT)
    session.capture.wait_for_sound(mark, 5)
    session.capture.wait_for_silence(mark, 0.3, 10)
    return listen(session, mark, "playback")


def expect_played_take(session, sent, tune):
    """Plays the take back and checks it. On a shared machine one playback can be held up by
    another's load, two in a row hardly: a miss is played and measured once more, and a
    tune really played off its schedule misses both."""
    try:
        expect_take(session, play_back(session), sent, tune)
    except Failure as failure:
        print(f"  missed: {failure}; playing back once more")
        expect_take(session, play_back(session), sent, tune)


def onset_tolerance(session):
    """The clock counts hundredths, and a change sounds at the start of the next block the
    browser renders: its AudioContext's base latency, one device buffer."""
    block = session.tools.evaluate("(() => { const c = new AudioContext({ latencyHint: 'interactive' });"
                                   " const b = c.baseLatency; c.close(); return b; })()")
    return 0.01 + max(block, 128 / RATE)


def expect_take(session, found, sent, tune):
    """The take's four notes, recorded with the gaps between the keys, and played back on the
    schedule the records give: before each slot a break of PLAY_GAP, then its tone for its delay."""
    if len(found) != len(TAKE):
        raise Failure(f"playback should sound {TAKE_HZ} Hz; heard {describe_tones(found)}")
    for (_, _, hz), want in zip(found, TAKE_HZ):
        expect_pitch(hz, want, f"the {want} Hz note in playback")
    slots = tune_records(tune)
    print(f"  records: {slots}")
    tolerance = onset_tolerance(session)
    sounding = [i for i, (_, hz) in enumerate(slots) if hz]
    if [slots[i][1] for i in sounding][:len(TAKE)] != list(TAKE_HZ):
        raise Failure(f"the take should be recorded as {TAKE_HZ} Hz; the records are {slots}")
    # A slot holds its key's tone and the time since the key before it; in playback a tone
    # lasts its own slot's delay.
    for k in range(1, len(TAKE)):
        pressed = sent[k] - sent[k - 1]
        recorded = slots[sounding[k]][0] / 100
        if abs(recorded - pressed) > RECORD_TOLERANCE:
            raise Failure(f"note {k + 1} was pressed {pressed:.3f} s after note {k}; its record says {recorded:.2f} s")
        due = sum(slots[i][0] / 100 + PLAY_GAP for i in range(sounding[k - 1], sounding[k]))
        played = found[k][0] - found[k - 1][0]
        if abs(played - due) > tolerance:
            raise Failure(f"note {k + 1} should start {due:.2f} s after note {k} in playback; it started "
                          f"{played:.3f} s after it, more than {tolerance:.3f} s off")


def type_name(session, button, name):
    """A click on the toolbar button at `button`, then the name and Enter."""
    session.click(*button)
    time.sleep(0.3)
    session.type(name)
    session.key("Enter", code="Enter", text="\r", vk=13)
    time.sleep(0.5)


def save_as(session, name):
    type_name(session, SAVE_AS_BUTTON, name)
    session.wait_for(f"FS.analyzePath('/tunes/{name}').exists", 5, f"{name} in the folder")


def stored(session, name):
    """The bytes IndexedDB holds for `name`, or None."""
    value = session.tools.evaluate(f"""new Promise((resolve) => {{
        const r = indexedDB.open('tonquill');
        r.onsuccess = () => {{
            const get = r.result.transaction('tunes').objectStore('tunes').get({name!r});
            get.onsuccess = () => resolve(get.result ? Array.from(get.result) : null);
        }};
    }})""")
    return None if value is None else bytes(value)


def notice(session):
    return session.tools.evaluate("document.getElementById('notice').hidden ? '' : "
                                  "document.getElementById('notice').textContent")


def logged_errors(session):
    """The errors the console has shown so far (with Log enabled, the failed loads too)."""
    session.tools.evaluate("1")  # takes in the events that came
    events = session.tools.events
    errors = [e["params"]["entry"].get("text") for e in events
              if e.get("method") == "Log.entryAdded" and e["params"]["entry"].get("level") == "error"]
    errors += [str(e["params"].get("args")) for e in events
               if e.get("method") == "Runtime.consoleAPICalled" and e["params"].get("type") == "error"]
    errors += [e["params"]["exceptionDetails"].get("exception", {}).get("description")
               or e["params"]["exceptionDetails"].get("text") for e in events
               if e.get("method") == "Runtime.exceptionThrown"]
    errors += [e["params"].get("text") for e in events
               if e.get("method") == "log.entryAdded" and e["params"].get("level") == "error"]
    return errors


def link_to(tune):
    """The fragment of a share link to `tune`: raw DEFLATE in base64url without padding."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return "#zel=" + base64.urlsafe_b64encode(packer.compress(tune) + packer.flush()).decode().rstrip("=")
