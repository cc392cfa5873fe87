// The transport bar's four buttons: icon and caption, each at its place on the screen.
#pragma once

#include <cstdint>

// The icon of the button, lit or not.
void DrawPlayButton(bool lit);
void DrawStopButton(bool lit);
void DrawClearButton(bool lit);
void DrawRecordButton(bool lit);
// The caption of the button, in `colour`, in the current text style.
void DrawPlayCaption(uint8_t colour);
void DrawStopCaption(uint8_t colour);
void DrawClearCaption(uint8_t colour);
void DrawRecordCaption(uint8_t colour);

// The four buttons as they look while none is at work, in the current text style.
void DrawTransportButtons();
