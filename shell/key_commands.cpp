/*
 * Turns the key code in Command into a note, silence or a transport change. Zero announces an
 * extended key, whose scan code is fetched with a second read and looked up apart. Any other code
 * without an entry does nothing, as does the 1 that the main loop sets when no key waits.
 */
#include "shell/key_commands.h"

#include "platform/key_codes.h"
#include "platform/services.h"
#include "shell/shell_state.h"
#include "tune/note_entry.h"
#include "tune/note_table.h"
#include "tune/transport.h"

namespace {

// The fifteen note keys, left to right: piano key i + 1 is NoteKeys[i].
constexpr char NoteKeys[] = "QWE1234567890-=";

void DispatchScanCode() {
    switch (ScanCode) {
        case keycodes::AltS:
            Transport(StopMode);
            SoundKey(0);
            break;
        case keycodes::AltP: Transport(PlayMode); break;
        case keycodes::AltR:
            Transport(RecordMode);
            SoundKey(0);
            break;
        case keycodes::AltC:
            Transport(ClearMode);
            SoundKey(0);
            break;
        default: break;
    }
}

}  // namespace

void DispatchCommand() {
    if (Command == 0) {
        ScanCode = services::ReadKeyCode();
        DispatchScanCode();
        return;
    }
    if (Command == keycodes::Space) {
        SoundKey(0);
        return;
    }
    // 'Q' at index 0 sounds key 1, '=' at index 14 key 15.
    for (int16_t i = 0; NoteKeys[i] != '\0'; ++i) {
        if (Command == static_cast<uint8_t>(NoteKeys[i])) {
            SoundKey(static_cast<int16_t>(i + 1));
            return;
        }
    }
}
