"""The page on a phone: taps recorded and played back, and names typed into a real text
field so that the on-screen keyboard opens."""

import time

from web_session import Failure
from capture_analysis import describe_tones
from main_screen import OPEN_BUTTON, SAVE_AS_BUTTON
from scenario_steps import expect_pitch, listen
from tune_file import tune_records
from web_steps import start, stored, tune_in_memory


# A phone held upright: CSS pixels and device pixels to one.
PHONE = (390, 844, 3)
PIANO_Y = 230
# The centres of piano keys 2 to 5 and their pitches; the transport bar's buttons.
TAP_KEYS = ((146, 112), (173, 122), (199, 130), (226, 147))
PLAY, STOP, RECORDING, TRANSPORT_Y = 57, 138, 297, 442
TAP_HOLD = 0.25
# A recorded delay is whole hundredths, and each touch takes a few milliseconds to
# arrive: one hundredth either way.
TAP_TOLERANCE = 0.01


def record_taps(session, keys):
    """A tap on Recording, a tap held TAP_HOLD on each piano key with TAP_HOLD between,
    and a tap on Stop 4 CSS pixels above its centre, where a finger may land."""
    session.tap(RECORDING, TRANSPORT_Y)
    time.sleep(0.3)
    for x, _ in keys:
        session.tap(x, PIANO_Y, hold=TAP_HOLD)
        time.sleep(TAP_HOLD)
    session.tap(STOP, TRANSPORT_Y, offset=(0, -4))
    time.sleep(0.3)


def scenario_phone_taps(session, refs):
    """On a phone, taps are the mouse: each piano key tapped is recorded with the time it
    was held and played back for as long; a tap 4 CSS pixels off a transport button's
    centre still presses it."""
    session.emulate(*PHONE, touch=True)
    start(session, refs)
    record_taps(session, TAP_KEYS)
    slots = tune_records(tune_in_memory(session))
    print(f"  records: {slots}")
    notes = [(delay, hz) for delay, hz in slots if hz]
    if [hz for _, hz in notes] != [hz for _, hz in TAP_KEYS]:
        raise Failure(f"the taps should record {[hz for _, hz in TAP_KEYS]} Hz; the records are {slots}")
    for delay, hz in notes:
        if abs(delay - round(TAP_HOLD * 100)) > round(TAP_TOLERANCE * 100):
            raise Failure(f"the {hz} Hz key was held {TAP_HOLD} s after its press's silence; its record says "
                          f"{delay / 100:.2f} s")
    # As with keys, one playback held up by the machine's load is played once more.
    try:
        expect_tapped_playback(session, notes)
    except Failure as failure:
        print(f"  missed: {failure}; playing back once more")
        expect_tapped_playback(session, notes)


def expect_tapped_playback(session, notes):
    """A tap on Play 4 CSS pixels below its centre plays each tapped key for as long as it
    was held: its record's delay, to the hundredth."""
    session.capture.wait_for_silence(0, 0.2, 5)
    mark = session.capture.mark()
    session.tap(PLAY, TRANSPORT_Y, offset=(0, 4))
    session.capture.wait_for_sound(mark, 5)
    session.capture.wait_for_silence(mark, 0.4, 10)
    found = listen(session, mark, "playback")
    if len(found) != len(notes):
        raise Failure(f"playback should sound the {len(notes)} tapped keys; heard {describe_tones(found)}")
    for (begin, end, hz), (delay, want) in zip(found, notes):
        expect_pitch(hz, want, f"the {want} Hz key in playback")
        if abs(end - begin - delay / 100) > TAP_TOLERANCE + 1e-9:
            raise Failure(f"the {want} Hz key should sound {delay / 100:.2f} s in playback, as long as it was held; "
                          f"it sounded {end - begin:.3f} s")


def focused_field(session):
    """The element with the focus, if one can be typed into."""
    return session.tools.evaluate("(() => { const e = document.activeElement;"
                                  " return e && (e.isContentEditable || e.matches('input, textarea')) ?"
                                  " [e.id, e.getAttribute('autocapitalize'), e.getAttribute('autocorrect'),"
                                  "  e.spellcheck, e.enterKeyHint] : null; })()")


def scenario_phone_name(session, refs):
    """On a phone a name is typed into a real text field, so the on-screen keyboard opens:
    SAVE AS, "phone.zel" as the keyboard inserts it, Enter saves it. Leaving the field
    ends the entry with nothing; Enter with a missing name tells "File NOT Found !" in the
    notice line while the screen shows it."""
    session.emulate(*PHONE, touch=True)
    start(session, refs)
    record_taps(session, TAP_KEYS[:1])
    session.tap(*SAVE_AS_BUTTON)
    session.wait_for("document.activeElement.matches('input')", 5, "a text field to get the focus")
    details = focused_field(session)
    print(f"  after SAVE AS the focus is on {details}")
    if details[1:] != ["off", "off", False, "done"]:
        raise Failure(f"the name field should have autocapitalize and autocorrect off, no spellcheck and an Enter "
                      f"key that says done: {details}")
    session.tools.call("Input.insertText", text="phone.zel")
    session.key("Enter", code="Enter", text="\r", vk=13)
    session.wait_for("FS.analyzePath('/tunes/phone.zel').exists", 5, "phone.zel in the folder")
    if stored(session, "phone.zel") != tune_in_memory(session):
        raise Failure("the name typed on the phone should save the tune as phone.zel")
    if session.tools.evaluate("document.activeElement.id") != "screen":
        raise Failure(f"the field should give the focus back when the entry ends; it went to "
                      f"{session.tools.evaluate('document.activeElement.id')!r}")

    session.tools.evaluate("window.noticeSeen = []; new MutationObserver(() => noticeSeen.push("
                           "document.getElementById('notice').textContent)).observe("
                           "document.getElementById('notice'), { childList: true, characterData: true,"
                           " subtree: true })")
    for leave in (True, False):
        time.sleep(0.5)  # the captions come back after a click: a tap meanwhile is not seen
        session.tap(*OPEN_BUTTON)
        session.wait_for("document.activeElement.id === 'name-entry'", 5, "the name field after OPEN")
        session.tools.call("Input.insertText", text="gone.zel")
        if leave:
            session.tap(400, 350)  # the backdrop: no zone
        else:
            session.key("Enter", code="Enter", text="\r", vk=13)
        time.sleep(1.0)
        seen = session.tools.evaluate("noticeSeen.splice(0)")
        print(f"  {'leaving the field' if leave else 'Enter'}: the notice said {seen}")
        if leave and seen:
            raise Failure(f"leaving the field should end the entry with nothing opened and nothing said: {seen}")
        if not leave and seen != ["File NOT Found !", ""]:
            raise Failure(f"the notice line should tell File NOT Found ! while it shows, then be as before: {seen}")


SCENARIOS = {
    "phone_taps": scenario_phone_taps,
    "phone_name": scenario_phone_name,
}
