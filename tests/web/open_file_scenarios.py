"""A file chosen in open-file: a tune, a file that is none, and a ringtone imported, well
formed or not."""

import os
import time

from web_session import Failure
from capture_analysis import describe_tones
from scenario_steps import expect_pitch
from tune_file import tune_bytes, tune_records
from web_steps import notice, play_back, start, stored, tune_in_memory


def scenario_open_file(session, refs):
    """A tune chosen in open-file is copied into the folder and loaded; a non-tune is ignored."""
    start(session, refs)
    tune = tune_bytes([(0, 0), (30, 112), (20, 147), (0, 0)])
    paths = {}
    for name, data in (("picked.zel", tune), ("notes.txt", b"not a tune at all")):
        paths[name] = os.path.join(session.dir, name)
        with open(paths[name], "wb") as f:
            f.write(data)
    document = session.tools.call("DOM.getDocument")["root"]["nodeId"]
    node = session.tools.call("DOM.querySelector", nodeId=document, selector="#open-file")["nodeId"]
    session.tools.call("DOM.setFileInputFiles", nodeId=node, files=[paths["notes.txt"]])
    time.sleep(0.5)
    said = notice(session)
    print(f"  notes.txt: {said!r}")
    if not said.startswith("notes.txt: neither a MIDI file") or "--" in said:
        raise Failure(f"a file that is no tune should be named with why, and no command-line hint: {said!r}")
    if session.tools.evaluate("FS.readdir('/tunes').includes('notes.txt')"):
        raise Failure("a file that is no tune should be left out of the folder")
    session.wait_for_screen(refs["start"], 2, "the screen after a file that is no tune")
    session.tools.call("DOM.setFileInputFiles", nodeId=node, files=[paths["picked.zel"]])
    session.wait_for(f"Module.page.tuneInMemory().length === {len(tune)}", 5, "the chosen tune to load")
    if tune_in_memory(session) != tune:
        raise Failure("open-file should load the chosen tune")
    if stored(session, "picked.zel") != tune:
        raise Failure("open-file should copy the chosen tune into the browser's folder")
    found = play_back(session)
    if len(found) != 2:
        raise Failure(f"the chosen tune plays 112 Hz then 147 Hz; heard {describe_tones(found)}")
    for (_, _, hz), want in zip(found, (112, 147)):
        expect_pitch(hz, want, f"the chosen tune's {want} Hz note")


def scenario_open_file_import(session, refs):
    """A ringtone chosen in open-file comes in as tonquill-import brings it in: stored as a
    tune of its name with .zel, loaded, and played at its notes' pitches (C5 then E5)."""
    start(session, refs)
    path = os.path.join(session.dir, "ring.txt")
    with open(path, "wb") as f:
        f.write(b"ring:d=4,o=5,b=120:c,e")
    document = session.tools.call("DOM.getDocument")["root"]["nodeId"]
    node = session.tools.call("DOM.querySelector", nodeId=document, selector="#open-file")["nodeId"]
    session.tools.call("DOM.setFileInputFiles", nodeId=node, files=[path])
    session.wait_for("Module.page.tuneInMemory().length >= 14", 5, "the imported ringtone to load")
    tune = tune_in_memory(session)
    if stored(session, "ring.zel") is None:
        raise Failure("open-file should keep the imported ringtone in the folder as ring.zel")
    if [hz for _, hz in tune_records(tune)][:2] != [523, 659]:
        raise Failure(f"the ringtone's notes are C5 and E5 (523 and 659 Hz); the tune holds {tune_records(tune)}")
    found = play_back(session)
    for (_, _, hz), want in zip(found, (523, 659)):
        expect_pitch(hz, want, f"the ringtone's {want} Hz note")
    if len(found) < 2:
        raise Failure(f"the ringtone plays C5 then E5; heard {describe_tones(found)}")
    # A malformed ringtone is left alone, and the line under the screen says where it is wrong.
    path = os.path.join(session.dir, "bad.txt")
    with open(path, "wb") as f:
        f.write(b"bad:d=4:c,q")
    session.tools.call("DOM.setFileInputFiles", nodeId=node, files=[path])
    said = session.wait_for("document.getElementById('notice').hidden ? '' : "
                            "document.getElementById('notice').textContent", 5, "the line about the refused file")
    if not said.startswith("bad.txt: ") or "malformed note 2" not in said:
        raise Failure(f"a malformed ringtone should be named with what is wrong in it; the line says {said!r}")
    if stored(session, "bad.zel") is not None or tune_in_memory(session) != tune:
        raise Failure("a malformed ringtone should store nothing and leave the tune loaded as it was")


SCENARIOS = {
    "open_file": scenario_open_file,
    "open_file_import": scenario_open_file_import,
}
