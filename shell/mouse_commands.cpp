/*
 * Polls the mouse when the main loop finds no key waiting and, if the left button alone is down,
 * follows the click to its release and acts on that position. The row picks a band and the column
 * a zone in it; the piano and the transport bar act at once, while the toolbar's flows may stop to
 * ask for a file name. Quitting is signalled through Command, which the main loop tests. The
 * pointer is hidden before a flow draws and shown again at the end.
 */
#include "shell/mouse_commands.h"

#include "platform/graph.h"
#include "platform/key_codes.h"
#include "platform/services.h"
#include "screen/icons.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/message_box.h"
#include "screen/primitives.h"
#include "screen/text_entry.h"
#include "shell/shell_state.h"
#include "tune/clock.h"
#include "tune/note_entry.h"
#include "tune/note_table.h"
#include "tune/transport.h"
#include "tunefile/tune_file.h"

namespace {

// The mouse driver's function 3, and its buttons word with the left button alone down.
constexpr uint16_t ReadButtonsAndPosition = 3, LeftButtonAlone = 1;
// A click on QUIT or the close box ends the main loop as Escape does.
constexpr uint8_t Quit = keycodes::Escape;
constexpr int32_t PauseCentis = 20;

struct TransportZone {
    Span columns;
    TransportMode mode;
};
constexpr TransportZone TransportZones[] = {
    {PlayButton.columns, PlayMode},
    {StopButton.columns, StopMode},
    {ClearButton.columns, ClearMode},
    {RecordButton.columns, RecordMode},
};

// MouseRegs serves both ways: the function number goes in at [0], and HandleClick then reads the
// buttons from [1], the column from [2] and the row from [3].
void PollMouse() {
    MouseRegs[0] = ReadButtonsAndPosition;
    services::MouseCall(MouseRegs[0], MouseRegs[1], MouseRegs[2], MouseRegs[3]);
}

// The name as typed, in the characters the screen showed, for the file system.
std::string AskFileName() { return services::TypedFileName(InputText(NameEntryX, NameEntryY, NameEntryLength, 0)); }

// The first zone of a band whose columns hold x, or none.
template <typename Zone, std::size_t Count>
const Zone* ZoneAt(const Zone (&zones)[Count], uint16_t x) {
    for (const Zone& zone : zones)
        if (zone.columns.Holds(x)) return &zone;
    return nullptr;
}

void ClickPiano(uint16_t x) {
    if (const PianoZone* zone = ZoneAt(PianoZones, x)) SoundKey(zone->key);
}

// HandleClick has hidden the pointer already; it shows just for the pause and is hidden again
// before the box is redrawn.
void CloseBoxFlow() {
    DrawCloseBox(0);
    services::MouseShow();
    WaitCentis(PauseCentis);
    services::MouseHide();
    DrawCloseBox(1);
    Command = Quit;
}

void NewFlow() {
    DrawToolbarCaption(NewCaption, graph::Yellow);
    FileName.clear();
    EmptyFileNameBox();
    Transport(ClearMode);
}

void OpenFlow() {
    DrawToolbarCaption(OpenCaption, graph::Yellow);
    EmptyFileNameBox();
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
    // An empty entry loads nothing but still replaces the earlier name, so the next SAVE asks for
    // one.
    FileName = AskFileName();
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 2);
    EmptyFileNameBox();
    if (!FileName.empty()) LoadTune(FileName);
}

// Also tells the user why nothing will be saved, so a save flow that gets true has just to return.
bool TuneIsEmpty() {
    if (NoteCount > 0) return false;
    ShowMessage("Nothing to save !");
    return true;
}

void SaveFlow() {
    if (TuneIsEmpty()) return;
    DrawToolbarCaption(SaveCaption, graph::Yellow);
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
    if (!FileName.empty()) {
        SaveTune(FileName);
        return;
    }
    EmptyFileNameBox();
    FileName = AskFileName();
    if (!FileName.empty()) SaveTune(FileName);
}

void SaveAsFlow() {
    if (TuneIsEmpty()) return;
    DrawToolbarCaption(SaveAsCaption, graph::Yellow);
    EmptyFileNameBox();
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
    FileName = AskFileName();
    if (!FileName.empty()) SaveTune(FileName);
}

// QUIT's own caption is never highlighted, so it is not among these.
void RestoreCaptions() {
    // The pause keeps the yellow caption in view. It follows a release anywhere in the toolbar's
    // rows, even between two buttons.
    WaitCentis(PauseCentis);
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 2);
    services::MouseHide();
    DrawToolbarCaption(NewCaption, graph::LightGrey);
    DrawToolbarCaption(OpenCaption, graph::LightGrey);
    DrawToolbarCaption(SaveCaption, graph::LightGrey);
    DrawToolbarCaption(SaveAsCaption, graph::LightGrey);
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
}

void ClickToolbar(uint16_t x) {
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 2);
    if (NewColumns.Holds(x))
        NewFlow();
    else if (OpenColumns.Holds(x))
        OpenFlow();
    else if (SaveColumns.Holds(x))
        SaveFlow();
    else if (SaveAsColumns.Holds(x))
        SaveAsFlow();
    else if (QuitColumns.Holds(x))
        Command = Quit;
    services::MouseShow();
    // After QUIT the main loop is about to end, so the captions stay as they are.
    if (Command != Quit) RestoreCaptions();
}

void ClickTransport(uint16_t x) {
    if (const TransportZone* zone = ZoneAt(TransportZones, x)) Transport(zone->mode);
}

// The press silences whatever sounds; the release position decides what the click is.
void HandleClick() {
    SoundKey(MouseDownKey);
    // A second button pressed during the hold ends the loop too, since the word must equal the
    // left button alone. The last poll leaves the position used below.
    do {
        PollMouse();
    } while (MouseRegs[1] == LeftButtonAlone);
    const uint16_t x = MouseRegs[2];
    const uint16_t y = MouseRegs[3];

    if (PianoRows.Holds(y)) ClickPiano(x);
    services::MouseHide();
    if (CloseBoxRows.Holds(y)) {
        if (CloseBoxColumns.Holds(x)) CloseBoxFlow();
    } else if (ToolbarRows.Holds(y)) {
        ClickToolbar(x);
    } else if (TransportRows.Holds(y)) {
        ClickTransport(x);
    }
}

}  // namespace

void HandleMouse() {
    PollMouse();
    if (MouseRegs[1] == LeftButtonAlone) HandleClick();
    services::MouseShow();
}
