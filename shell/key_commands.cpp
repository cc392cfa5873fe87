/*
 * Turns the key byte in Command into notes or transport changes. A zero byte marks an extended
 * key, whose scan code is read next and matched against the Alt commands. Other bytes are compared
 * exactly, so letters must arrive in upper case, and unmatched ones do nothing.
 */
#include "shell/key_commands.h"

#include "platform/services.h"
#include "shell/shell_state.h"
#include "tune/note_entry.h"
#include "tune/note_table.h"
#include "tune/transport.h"

namespace {

// The fifteen note keys, left to right: piano key i + 1 is NoteKeys[i].
constexpr char NoteKeys[] = "QWE1234567890-=";
constexpr uint8_t SpaceBar = 32;

constexpr uint8_t AltS = 31;
constexpr uint8_t AltP = 25;
constexpr uint8_t AltR = 19;
constexpr uint8_t AltC = 46;

void DispatchScanCode() {
    switch (ScanCode) {
        case AltS:
            Transport(StopMode);
            SoundKey(0);
            break;
        case AltP: Transport(PlayMode); break;
        case AltR:
            Transport(RecordMode);
            SoundKey(0);
            break;
        case AltC:
            Transport(ClearMode);
            SoundKey(0);
            break;
        default: break;
    }
}

}  // namespace

void DispatchCommand() {
    if (Command == 0) {
        // Taking the second byte here keeps it from being read later as a key of its own.
        ScanCode = services::ReadKeyCode();
        DispatchScanCode();
        return;
    }
    if (Command == SpaceBar) {
        SoundKey(0);
        return;
    }
    for (int16_t i = 0; NoteKeys[i] != '\0'; ++i) {
        if (Command == static_cast<uint8_t>(NoteKeys[i])) {
            // Key 0 means silence, hence the + 1: '1' is at index 3 and sounds key 4.
            SoundKey(static_cast<int16_t>(i + 1));
            return;
        }
    }
}
