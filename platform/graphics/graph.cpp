/*
 * Draws lines, bars, text and copied rectangles as palette indices straight into the shared screen
 * array, and marks the area each drawing call touched so that a present can find it. Settings,
 * registered fonts and the last error sit in one Library object. A driver has to be registered
 * before InitGraph, which opens the display through the backend and clears the screen; a font has
 * to be registered before SetTextStyle can select it. Text and captures are also reported to
 * overlaytext, which pairs a GetImage with the PutImage of the same buffer.
 */
#include "platform/graph.h"

#include <algorithm>
#include <cstdlib>

#include "platform/graphics/font8x8.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/graph_state.h"
#include "platform/graphics/overlay_text.h"
#include "platform/graphics/screen_changes.h"
#include "platform/graphics/stroke_font.h"
#include "platform/machine/backend.h"

namespace graph {

namespace {

constexpr uint32_t DriverTag = 0x49474221;  // "!BGI"

const DriverImage EgaVgaImage{DriverTag, "EGAVGA"};

// ResetLibrary replaces all of it, while InitGraph resets only the drawing settings, so
// registrations survive closing and reopening the display.
struct Library {
    bool on = false;
    bool driverRegistered = false;
    const StrokeFontImage* smallFont = nullptr;
    const StrokeFontImage* gothicFont = nullptr;
    // Holds a failure until GraphResult reads it; a successful registration leaves an older
    // failure in place.
    int16_t result = grOk;
    uint8_t colour = 15;
    uint8_t fillColour = 15;
    uint8_t fillPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    TextSettings text{DefaultFont, HorizDir, 1};
};
Library lib;

// Does no range check: callers clip y first, or they would write outside the array.
uint8_t* Row(int y) { return framebuffer::Screen().data() + y * ScreenWidth; }

bool OnScreen(int x, int y) { return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight; }

void Plot(int x, int y, uint8_t c) {
    if (OnScreen(x, y)) Row(y)[x] = c & 15;
}

void HorizontalRun(int x1, int x2, int y, uint8_t c) {
    if (y < 0 || y >= ScreenHeight) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, ScreenWidth - 1);
    if (x1 <= x2) std::fill(Row(y) + x1, Row(y) + x2 + 1, static_cast<uint8_t>(c & 15));
}

void StrokeLine(int x1, int y1, int x2, int y2) { Line(x1, y1, x2, y2); }

// Null means the bitmap font. SetTextStyle stores a stroked font only once it is registered, so
// the pointer returned for one is set.
const StrokeFontImage* SelectedStrokeFont() {
    if (lib.text.font == SmallFont) return lib.smallFont;
    if (lib.text.font == GothicFont) return lib.gothicFont;
    return nullptr;
}

int BitmapScale() { return std::max<int>(lib.text.size, 1); }

void OutBitmapText(int x, int y, const std::string& text) {
    const int scale = BitmapScale();
    const int cell = 8 * scale;
    // Marks the whole string, including characters skipped below; marking too much only costs a
    // larger present, while a missed pixel would stay stale.
    if (!text.empty()) framebuffer::MarkChanged(x, y, x + static_cast<int>(text.size()) * cell - 1, y + cell - 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int cx = x + static_cast<int>(i) * cell;
        // A character that does not fit wholly on the screen is left out.
        if (cx < 0 || y < 0 || cx + cell > ScreenWidth || y + cell > ScreenHeight) continue;
        // The cast keeps codes from 128 up from becoming negative indices where char is signed.
        const Glyph8x8& glyph = Font8x8()[static_cast<uint8_t>(text[i])];
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                if (!(glyph[r] & (0x80 >> c))) continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx) Row(y + r * scale + sy)[cx + c * scale + sx] = lib.colour;
            }
        }
    }
}

}  // namespace

const FillPattern SolidFill = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Registrations go too, so the driver and fonts must be registered again before the next
// InitGraph. The direct fill bypasses the drawing calls, hence the explicit marking.
void ResetLibrary() {
    lib = Library{};
    overlaytext::Reset();
    framebuffer::Screen().fill(0);
    framebuffer::MarkAllChanged();
}

const DriverImage& EgaVgaDriver() { return EgaVgaImage; }

void DetectGraph(int16_t& driver, int16_t& mode) {
    driver = VGA;
    mode = VGAHi;
}

int16_t RegisterBGIdriver(const DriverImage& driver) {
    if (driver.tag != DriverTag) return lib.result = grInvalidDriver;
    if (!backend::AcceptsDriverRegistration()) return lib.result = grNoLoadMem;
    lib.driverRegistered = true;
    return VGA;
}

// Returns the font number to pass to SetTextStyle, or a negative code that GraphResult will also
// report.
int16_t RegisterBGIfont(const StrokeFontImage& font) {
    if (font.tag != StrokeFontTag) return lib.result = grInvalidFont;
    if (!backend::AcceptsFontRegistration()) return lib.result = grNoLoadMem;
    // Fonts are told apart by address, so a copy of a known font passes the tag check but ends in
    // grInvalidFontNum.
    if (&font == &SmallStrokeFont()) {
        lib.smallFont = &font;
        return SmallFont;
    }
    if (&font == &GothicStrokeFont()) {
        lib.gothicFont = &font;
        return GothicFont;
    }
    return lib.result = grInvalidFontNum;
}

// The display is opened last, after the mode and driver checks, so a refused call leaves nothing
// to close. Drawing settings and the screen are reset only on success.
void InitGraph(int16_t& driver, int16_t& mode, const std::string&) {
    if (driver != VGA || mode != VGAHi) {
        lib.result = grInvalidMode;
        return;
    }
    if (!lib.driverRegistered) {
        lib.result = grFileNotFound;
        return;
    }
    if (!backend::OpenDisplay()) {
        driver = grNotDetected;
        lib.result = grNotDetected;
        return;
    }
    lib.on = true;
    lib.colour = 15;
    lib.fillColour = 15;
    std::copy(std::begin(SolidFill), std::end(SolidFill), lib.fillPattern);
    lib.text = TextSettings{DefaultFont, HorizDir, 1};
    framebuffer::Screen().fill(0);
    framebuffer::MarkAllChanged();
    lib.result = grOk;
}

// Reading clears the code: a second call gives grOk, so a caller that needs it twice must keep it.
int16_t GraphResult() {
    int16_t r = lib.result;
    lib.result = grOk;
    return r;
}

std::string GraphErrorMsg(int16_t code) {
    switch (code) {
        case grOk: return "No error";
        case grNoInitGraph: return "Graphics mode has not been started";
        case grNotDetected: return "No display could be found";
        case grFileNotFound: return "Display driver not registered";
        case grInvalidDriver: return "Display driver is not valid";
        case grNoLoadMem: return "Not enough memory to register the driver or font";
        case grInvalidMode: return "Graphics mode not supported by the driver";
        case grInvalidFont: return "Font is not valid";
        case grInvalidFontNum: return "Font number is not known";
        default: return "Graphics error " + std::to_string(code);
    }
}

void CloseGraph() {
    if (!lib.on) return;
    backend::CloseDisplay();
    lib.on = false;
}

void SetColor(uint8_t colour) { lib.colour = colour & 15; }
uint8_t GetColor() { return lib.colour; }
uint8_t GetFillColor() { return lib.fillColour; }

void SetFillPattern(const FillPattern& pattern, uint8_t colour) {
    std::copy(std::begin(pattern), std::end(pattern), lib.fillPattern);
    lib.fillColour = colour & 15;
}

// The pattern is anchored to the screen, not to the bar, so bars side by side join without a seam.
// Clear pattern bits paint black rather than leaving the background.
void Bar(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Clipping must precede the loop, which writes rows unchecked. A bar wholly off the screen
    // ends with its bounds crossed, so nothing is drawn or marked.
    x1 = std::max(x1, 0);
    x2 = std::min(x2, ScreenWidth - 1);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, ScreenHeight - 1);
    for (int y = y1; y <= y2; ++y) {
        const uint8_t bits = lib.fillPattern[y & 7];
        if (bits == 0xFF) {
            HorizontalRun(x1, x2, y, lib.fillColour);
            continue;
        }
        for (int x = x1; x <= x2; ++x) Row(y)[x] = (bits & (0x80 >> (x & 7))) ? lib.fillColour : 0;
    }
    framebuffer::MarkChanged(x1, y1, x2, y2);
}

void Line(int x1, int y1, int x2, int y2) {
    // Marked before drawing because the loop below moves x1 and y1 to the far end.
    framebuffer::MarkChanged(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    if (y1 == y2) {
        HorizontalRun(std::min(x1, x2), std::max(x1, x2), y1, lib.colour);
        return;
    }
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // Bresenham's error term, which decides whether to step in x, y or both. From (0,0) to (3,1),
    // dx is 3, dy is -1 and err starts at 2; the pixels are (0,0), (1,0), (2,1), (3,1). Points off
    // the screen are still walked, so clipping never alters the slope.
    int err = dx + dy;
    for (;;) {
        Plot(x1, y1, lib.colour);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void PutPixel(int x, int y, uint8_t colour) {
    Plot(x, y, colour);
    framebuffer::MarkChanged(x, y, x, y);
}

uint8_t GetPixel(int x, int y) { return OnScreen(x, y) ? Row(y)[x] : 0; }

// An unregistered font is reported through GraphResult, yet the call still takes effect with the
// bitmap font at the requested size.
void SetTextStyle(int16_t font, int16_t direction, int16_t size) {
    if (font != DefaultFont && !((font == SmallFont && lib.smallFont) || (font == GothicFont && lib.gothicFont))) {
        lib.result = grInvalidFontNum;
        font = DefaultFont;
    }
    lib.text = TextSettings{font, direction, size};
}

TextSettings GetTextSettings() { return lib.text; }

void OutTextXY(int x, int y, const std::string& text) {
    overlaytext::NoteText(text);
    if (const StrokeFontImage* font = SelectedStrokeFont())
        DrawStrokeText(*font, lib.text.size, x, y, text, StrokeLine);
    else
        OutBitmapText(x, y, text);
}

int TextWidth(const std::string& text) {
    if (const StrokeFontImage* font = SelectedStrokeFont()) return StrokeTextWidth(*font, lib.text.size, text);
    return static_cast<int>(text.size()) * 8 * BitmapScale();
}

int TextHeight(const std::string&) {
    if (const StrokeFontImage* font = SelectedStrokeFont()) return StrokeTextHeight(*font, lib.text.size);
    return 8 * BitmapScale();
}

// Four header bytes plus one per pixel: corners (0,0) and (99,49) give 4 + 100 * 50 = 5004. Beyond
// 65535 the result is 0 with grError, so callers must test for 0 before allocating.
uint16_t ImageSize(int x1, int y1, int x2, int y2) {
    const long bytes = 4L + (std::abs(x2 - x1) + 1L) * (std::abs(y2 - y1) + 1L);
    if (bytes > 0xFFFF) {
        lib.result = grError;
        return 0;
    }
    return static_cast<uint16_t>(bytes);
}

// The buffer must hold ImageSize bytes for the same corners. Pixels off the screen are stored as
// 0, so the layout stays a full rectangle.
void GetImage(int x1, int y1, int x2, int y2, uint8_t* buffer) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // Low byte first: a width of 640 is stored as 0x80, 0x02.
    buffer[0] = static_cast<uint8_t>(w & 0xFF);
    buffer[1] = static_cast<uint8_t>(w >> 8);
    buffer[2] = static_cast<uint8_t>(h & 0xFF);
    buffer[3] = static_cast<uint8_t>(h >> 8);
    uint8_t* out = buffer + 4;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) *out++ = GetPixel(x, y);
    overlaytext::NoteCapture(buffer);
}

void PutImage(int x, int y, const uint8_t* buffer, int16_t mode) {
    const int w = buffer[0] | (buffer[1] << 8);
    const int h = buffer[2] | (buffer[3] << 8);
    const uint8_t* in = buffer + 4;
    for (int r = 0; r < h; ++r) {
        // The source pointer advances in the loop header so that clipped pixels still consume
        // their byte; otherwise the rest of the image would shift.
        for (int c = 0; c < w; ++c, ++in) {
            if (!OnScreen(x + c, y + r)) continue;
            uint8_t& p = Row(y + r)[x + c];
            switch (mode) {
                // Exclusive or: putting the same image twice at one place restores what was there.
                case 1: p ^= *in; break;
                case 2: p |= *in; break;
                case 3: p &= *in; break;
                case 4: p = ~*in & 15; break;
                default: p = *in; break;
            }
        }
    }
    if (w > 0 && h > 0) framebuffer::MarkChanged(x, y, x + w - 1, y + h - 1);
    // Matched by buffer address, so an overlay ends only when the buffer GetImage filled is itself
    // put back.
    overlaytext::NotePutBack(buffer);
}

}  // namespace graph
