// The 640x480 16-colour graphics library the program draws with. Operation names
// follow the classic BGI interface; everything is clipped to the screen.
#pragma once

#include <cstdint>
#include <string>

namespace graph {

// The screen's size in pixels; the screen array (platform/graphics/framebuffer.h) has it.
constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// The 16 standard colours, by palette index.
constexpr uint8_t Black = 0;
constexpr uint8_t Blue = 1;
constexpr uint8_t Green = 2;
constexpr uint8_t Cyan = 3;
constexpr uint8_t Red = 4;
constexpr uint8_t Magenta = 5;
constexpr uint8_t Brown = 6;
constexpr uint8_t LightGrey = 7;
constexpr uint8_t DarkGrey = 8;
constexpr uint8_t LightBlue = 9;
constexpr uint8_t LightGreen = 10;
constexpr uint8_t LightCyan = 11;
constexpr uint8_t LightRed = 12;
constexpr uint8_t LightMagenta = 13;
constexpr uint8_t Yellow = 14;
constexpr uint8_t White = 15;

// Result codes reported by GraphResult.
constexpr int16_t grOk = 0;
constexpr int16_t grNoInitGraph = -1;
constexpr int16_t grNotDetected = -2;
constexpr int16_t grFileNotFound = -3;
constexpr int16_t grInvalidDriver = -4;
constexpr int16_t grNoLoadMem = -5;
constexpr int16_t grInvalidMode = -10;
constexpr int16_t grError = -11;
constexpr int16_t grInvalidFont = -13;
constexpr int16_t grInvalidFontNum = -14;

// Adapter and mode numbers reported by DetectGraph.
constexpr int16_t EGA = 3;
constexpr int16_t EGA64 = 4;
constexpr int16_t VGA = 9;
constexpr int16_t VGAHi = 2;

constexpr int16_t DefaultFont = 0;
constexpr int16_t SmallFont = 2;
constexpr int16_t GothicFont = 4;
constexpr int16_t HorizDir = 0;

// A display driver or stroked font as handed to the Register calls: a tagged image
// whose tag the library checks before it accepts it.
struct DriverImage {
    uint32_t tag;
    const char* name;
};
struct StrokeFontImage;  // platform/graphics/stroke_font.h

const DriverImage& EgaVgaDriver();
const StrokeFontImage& SmallStrokeFont();
const StrokeFontImage& GothicStrokeFont();

void DetectGraph(int16_t& driver, int16_t& mode);
int16_t RegisterBGIdriver(const DriverImage& driver);
int16_t RegisterBGIfont(const StrokeFontImage& font);
void InitGraph(int16_t& driver, int16_t& mode, const std::string& path);
int16_t GraphResult();
std::string GraphErrorMsg(int16_t code);
void CloseGraph();

void SetColor(uint8_t colour);
uint8_t GetColor();
using FillPattern = uint8_t[8];
extern const FillPattern SolidFill;
void SetFillPattern(const FillPattern& pattern, uint8_t colour);
void Bar(int x1, int y1, int x2, int y2);
void Line(int x1, int y1, int x2, int y2);
void PutPixel(int x, int y, uint8_t colour);
uint8_t GetPixel(int x, int y);

void SetTextStyle(int16_t font, int16_t direction, int16_t size);
void OutTextXY(int x, int y, const std::string& text);
int TextWidth(const std::string& text);
int TextHeight(const std::string& text);

// Captured images start with their width and height (16-bit each), then one byte a
// pixel, row by row.
uint16_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, uint8_t* buffer);
void PutImage(int x, int y, const uint8_t* buffer, int16_t mode);

// Drawing state, for the program's own checks and for tests.
struct TextSettings {
    int16_t font;
    int16_t direction;
    int16_t size;
};
TextSettings GetTextSettings();
uint8_t GetFillColor();

}  // namespace graph
