// The screen's small pictures and the close box.
#pragma once

#include <cstdint>

// Each picture is drawn by one call at the x and y its caller passes. The four with a lit flag
// have two looks, while the close box takes only its state.
void DrawRecordIcon(int16_t x, int16_t y, bool lit);
void DrawPlayIcon(int16_t x, int16_t y, bool lit);
void DrawStopIcon(int16_t x, int16_t y, bool lit);
void DrawClearIcon(int16_t x, int16_t y, bool lit);
void DrawNewIcon(int16_t x, int16_t y);
void DrawOpenIcon(int16_t x, int16_t y);
void DrawSaveIcon(int16_t x, int16_t y);
void DrawSaveAsIcon(int16_t x, int16_t y);
void DrawQuitIcon(int16_t x, int16_t y);
void DrawTitleIcon(int16_t x, int16_t y);
void DrawMailIcon(int16_t x, int16_t y);
void DrawWebIcon(int16_t x, int16_t y);
void DrawCloseBox(int16_t up);
