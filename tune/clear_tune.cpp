#include "tune/clear_tune.h"

#include "platform/services.h"
#include "screen/layout.h"
#include "screen/primitives.h"
#include "shell/shell_state.h"
#include "tune/fill_bar.h"
#include "tune/note_table.h"

namespace {

// Draws the key that is drawn pressed (CurrentKey) raised again.
void RaisePressedKey() {
    if (CurrentKey <= 0) return;
    services::MouseHide();
    DrawBevel(KeyOutlineX(CurrentKey), KeyTop, KeyWidth, KeyHeight, true);
    services::MouseShow();
}

}  // namespace

void ClearTune() {
    for (NoteEvent& slot : Notes) slot = NoteEvent{0, 0};
    NoteCount = 0;
    BlinkPhase = true;
    // No key stays drawn pressed once no key is current.
    RaisePressedKey();
    CurrentKey = 0;
    FileName.clear();
    Recording = false;
    DrawProgress(0);
}
