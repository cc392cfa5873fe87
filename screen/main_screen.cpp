#include "screen/main_screen.h"

#include <string>

#include "platform/graph.h"
#include "screen/icons.h"
#include "screen/layout.h"
#include "screen/primitives.h"
#include "screen/transport_buttons.h"

namespace {

// The author's addresses in the status bar.
constexpr const char* AuthorWebAddress = "www.tonquill.example";
constexpr const char* AuthorMailAddress = "tunes@tonquill.example";

// Left to right, the computer keys that play the fifteen piano keys.
constexpr const char* PianoKeyCaptions[PianoKeys] = {"Q", "W", "E", "1", "2", "3", "4", "5",
                                                     "6", "7", "8", "9", "0", "-", "="};

// The light, medium and dark shade of the 8x8 font for patterns 1, 2 and 3.
char ShadeCharacter(int16_t pattern) {
    switch (pattern) {
        case 1: return static_cast<char>(176);
        case 2: return static_cast<char>(177);
        case 3: return static_cast<char>(178);
        default: return '\0';  // no shade chosen: character 0 is blank
    }
}

}  // namespace

void DrawBackdrop(int16_t pattern, int16_t colour, int16_t barColour) {
    const std::string shades(2, ShadeCharacter(pattern));
    graph::SetColor(static_cast<uint8_t>(colour));
    // Two rows of shade characters once; the 80th of each row would cross the screen's
    // right edge and is left out by the font, so the band ends at x 636.
    for (int16_t k = 0; k <= 39; ++k) {
        const int16_t x = static_cast<int16_t>(5 + 16 * k);
        graph::OutTextXY(x, 16, shades);
        graph::OutTextXY(x, 24, shades);
    }
    // Copying the band down is far cheaper than writing the text 27 times over. The
    // strip takes the still black row 32 along; each next stamp covers it.
    RegionImage band = SaveRegion(5, 16, 635, 32);
    int16_t y = 32;
    while (y < 440) {
        graph::PutImage(5, y, band.get(), 0);
        y = static_cast<int16_t>(y + 16);
    }
    RestoreRegion(5, y, band);  // the last stamp, at y 448, gives the capture back
    graph::SetFillPattern(SolidPattern, static_cast<uint8_t>(barColour));
    graph::Bar(5, 1, 635, 15);
    graph::Bar(5, 465, 635, 480);  // row 480 lies below the screen and is clipped
    graph::SetColor(graph::LightGrey);
    graph::Line(5, 1, 635, 1);
    graph::Line(5, 15, 635, 15);
    graph::Line(5, 464, 635, 464);
    graph::Line(5, 479, 635, 479);
    graph::Line(5, 1, 5, 479);
    graph::Line(636, 1, 636, 479);
}

void DrawToolbar() {
    DrawPanel(6, 16, 629, 50, graph::DarkGrey, 0);
    DrawFrames(5, 15, 631, 51, graph::LightGrey, 1);
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 2);
    DrawNewIcon(25, 27);
    DrawToolbarCaption(NewCaption, graph::LightGrey);
    DrawOpenIcon(67, 31);
    DrawToolbarCaption(OpenCaption, graph::LightGrey);
    DrawSaveIcon(111, 25);
    DrawToolbarCaption(SaveCaption, graph::LightGrey);
    DrawSaveAsIcon(160, 25);
    DrawToolbarCaption(SaveAsCaption, graph::LightGrey);
    DrawQuitIcon(212, 28);
    DrawToolbarCaption(QuitCaption, graph::LightGrey);
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);
}

void DrawToolbarCaption(const ToolbarCaption& caption, uint8_t colour) {
    DrawLabel(caption.x, ToolbarCaptionY, colour, caption.text);
}

void EmptyFileNameBox() { DrawFieldBox(NameFieldX, NameFieldY, NameFieldWidth, NameFieldHeight, ""); }

// Later steps draw over earlier ones; the title text uses the style that graphics
// initialisation left (font 0, size 1).
void DrawMainScreen() {
    DrawBackdrop(2, graph::LightGrey, graph::Magenta);
    DrawTitleIcon(11, 6);
    DrawLabel(38, 5, graph::LightCyan, "Tonquill Ver 2.1");
    DrawCloseBox(1);
    DrawToolbar();

    DrawPanel(6, 416, 629, 50, graph::DarkGrey, 0);
    DrawFrames(5, 415, 631, 51, graph::LightGrey, 1);
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);
    DrawTransportButtons();
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);  // the status caption's own style
    DrawLabel(455, 428, graph::LightGreen, "Recording Status");

    DrawPanel(6, 67, 629, 25, graph::DarkGrey, 0);
    DrawMailIcon(380, 468);
    DrawLabel(410, 465, graph::LightCyan, AuthorMailAddress);
    DrawWebIcon(100, 466);
    DrawLabel(130, 465, graph::LightCyan, AuthorWebAddress);
    DrawLabel(75, 73, graph::LightCyan, "ZEL Filename");
    EmptyFileNameBox();
    graph::SetColor(graph::LightGrey);
    graph::Line(6, 92, 635, 92);
    DrawBevel(FillBarX - 1, FillBarY - 1, FillBarWidth + 2, FillBarHeight + 2, false);
    graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 0);

    DrawPanel(PianoLeft, KeyTop, 388, KeyHeight, graph::LightGrey, 0);
    for (int16_t key = 1; key <= PianoKeys; ++key) DrawBevel(KeyOutlineX(key), KeyTop, KeyWidth, KeyHeight, true);
    for (int16_t key = 1; key <= PianoKeys; ++key)
        DrawLabel(static_cast<int16_t>(KeyOutlineX(key) + 10), 260, graph::White, PianoKeyCaptions[key - 1]);
    // Underlines of the first letters, the letters of the buttons' Alt-key commands.
    DrawLabel(53, 444, graph::Green, "-");
    DrawLabel(134, 444, graph::Green, "-");
    DrawLabel(204, 444, graph::Green, "-");
    DrawLabel(279, 444, graph::Green, "-");
}
