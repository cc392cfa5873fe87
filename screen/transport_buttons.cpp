/*
 * Joins each transport button's icon and caption to its place in the layout, so callers choose
 * only the lit state or the colour. Icon and caption are drawn by separate calls, and one can
 * change without the other. Captions use the text style already set, so it must be chosen first.
 */
#include "screen/transport_buttons.h"

#include "platform/graph.h"
#include "screen/icons.h"
#include "screen/layout.h"
#include "screen/primitives.h"

namespace {

// Redrawing in the same place and style covers the old glyphs, so a colour change needs no
// erasing.
void DrawCaption(const TransportButton& button, uint8_t colour) {
    DrawLabel(button.captionX, button.captionY, colour, button.caption);
}

}  // namespace

void DrawPlayButton(bool lit) { DrawPlayIcon(PlayButton.iconX, PlayButton.iconY, lit); }
void DrawStopButton(bool lit) { DrawStopIcon(StopButton.iconX, StopButton.iconY, lit); }
void DrawClearButton(bool lit) { DrawClearIcon(ClearButton.iconX, ClearButton.iconY, lit); }
void DrawRecordButton(bool lit) { DrawRecordIcon(RecordButton.iconX, RecordButton.iconY, lit); }

void DrawPlayCaption(uint8_t colour) { DrawCaption(PlayButton, colour); }
void DrawStopCaption(uint8_t colour) { DrawCaption(StopButton, colour); }
void DrawClearCaption(uint8_t colour) { DrawCaption(ClearButton, colour); }
void DrawRecordCaption(uint8_t colour) { DrawCaption(RecordButton, colour); }

void DrawTransportButtons() {
    DrawRecordButton(false);
    DrawRecordCaption(graph::Green);
    DrawPlayButton(false);
    DrawPlayCaption(graph::Green);
    DrawStopButton(false);
    DrawStopCaption(graph::Green);
    DrawClearButton(false);
    DrawClearCaption(graph::Green);
}
