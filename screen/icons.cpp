#include "screen/icons.h"

#include <array>
#include <string_view>

#include "platform/graph.h"
#include "screen/layout.h"

namespace {

// A picture W pixels wide and H high, one byte a pixel, column by column: row r of
// column c at r + c * H. Byte 0 is transparent, any other byte b is colour b - 1.
template <int W, int H>
struct IconPicture {
    std::array<uint8_t, W * H> bytes;
};

// One character of a picture row: '.' transparent, a hex digit the colour it names.
consteval uint8_t PictureByte(char pixel) {
    if (pixel == '.') return 0;
    if (pixel >= '0' && pixel <= '9') return static_cast<uint8_t>(pixel - '0' + 1);
    if (pixel >= 'A' && pixel <= 'F') return static_cast<uint8_t>(pixel - 'A' + 11);
    throw "a picture row holds a character other than '.', 0-9 or A-F";
}

// The pictures are written as rows of text, top row first, so that the source reads
// like the artwork; this turns them into the stored bytes while compiling. A row of
// the wrong width, a missing row or a stray character stops the build.
template <int W, int H>
consteval IconPicture<W, H> StorePicture(const std::array<std::string_view, H>& rows) {
    IconPicture<W, H> picture{};
    for (int r = 0; r < H; ++r) {
        if (rows[r].size() != W) throw "a picture row is not as wide as its picture";
        for (int c = 0; c < W; ++c) picture.bytes[r + c * H] = PictureByte(rows[r][c]);
    }
    return picture;
}

// The two states of a transport icon must cover each other wholly: the same opaque
// pixels and the same black ones, only the body colour differs.
template <int W, int H>
consteval bool SameOutline(const IconPicture<W, H>& lit, const IconPicture<W, H>& dim) {
    for (int i = 0; i < W * H; ++i) {
        if ((lit.bytes[i] == 0) != (dim.bytes[i] == 0)) return false;
        if ((lit.bytes[i] == 1) != (dim.bytes[i] == 1)) return false;
    }
    return true;
}

// clang-format off
constexpr auto RecordLitIcon = StorePicture<5, 4>({
    ".CCC.",
    "CCCCC",
    "CCCCC",
    ".CCC.",
});

constexpr auto RecordDimIcon = StorePicture<5, 4>({
    ".444.",
    "44444",
    "44444",
    ".444.",
});

constexpr auto PlayLitIcon = StorePicture<4, 8>({
    "B...",
    "BB..",
    "BBB.",
    "BBBB",
    "BBB0",
    "BB0.",
    "B0..",
    "0...",
});

constexpr auto PlayDimIcon = StorePicture<4, 8>({
    "3...",
    "33..",
    "333.",
    "3333",
    "3330",
    "330.",
    "30..",
    "0...",
});

constexpr auto StopLitIcon = StorePicture<7, 7>({
    "BBBBBB.",
    "BBBBBB0",
    "BBBBBB0",
    "BBBBBB0",
    "BBBBBB0",
    "BBBBBB0",
    ".000000",
});

constexpr auto StopDimIcon = StorePicture<7, 7>({
    "333333.",
    "3333330",
    "3333330",
    "3333330",
    "3333330",
    "3333330",
    ".000000",
});

constexpr auto ClearLitIcon = StorePicture<6, 7>({
    "BB..BB",
    "0BBBB0",
    ".0BB0.",
    ".BBBB.",
    "BB00BB",
    "B0..0B",
    "0....0",
});

constexpr auto ClearDimIcon = StorePicture<6, 7>({
    "33..33",
    "033330",
    ".0330.",
    ".3333.",
    "330033",
    "30..03",
    "0....0",
});

static_assert(SameOutline(RecordLitIcon, RecordDimIcon), "record states differ in outline");
static_assert(SameOutline(PlayLitIcon, PlayDimIcon), "play states differ in outline");
static_assert(SameOutline(StopLitIcon, StopDimIcon), "stop states differ in outline");
static_assert(SameOutline(ClearLitIcon, ClearDimIcon), "clear states differ in outline");

constexpr auto NewIcon = StorePicture<15, 18>({
    "FFFFFFFFFFFFFF.",
    "FFFFFFFFFFFFFF.",
    "FFFFFFFFFFFFFF0",
    "FFFFFFFFFFFFFF0",
    "FF7FF7777777FF0",
    "FFFFFFFFFFFFFF0",
    "FF7F777F777FFF0",
    "FFFFFFFFFFFFFF0",
    "FF7F77777777FF0",
    "FFFFFFFFFFFFFF0",
    "FF77777777F7FF0",
    "FFFFFFFFFFFFFF0",
    "FF777777777FFF0",
    "FFFFFFFFFFFFFF0",
    "FFF7F7777777FF0",
    "FFFFFFFFFFFFFF0",
    "FFFFFFFFFFFFFF0",
    ".00000000000000",
});

constexpr auto OpenIcon = StorePicture<19, 11>({
    "...F...........F...",
    "2F..F.........F.AA.",
    "A2F..F.......F.AA00",
    ".A2F..F.....F.AA00.",
    "..A2F..F...F.AA00..",
    "...A2F.F0.F.AA00...",
    "....A2FF0F.AA00....",
    ".....A2FFFAA00.....",
    "......A222A00......",
    "......AAAA00.......",
    ".......0000........",
});

constexpr auto SaveIcon = StorePicture<19, 19>({
    "....7777777777.....",
    "DDDD7777777777DDDD.",
    "DDDD7777777777DDDD0",
    "DDDD7777777777DDDD0",
    "DDDD7777777777DDDD0",
    "DDDDDDDDDDDDDDDDDD0",
    "DDDDDDDDDDDDDDDDDD0",
    "DDDDDDDDDDDDDDDDDD0",
    "DDDFFFFFFFFFFFFDDD0",
    "DDDF7777777777FDDD0",
    "DDDFFFFFFFFFFFFDDD0",
    "DDDF7777777777FDDD0",
    "DDDFFFFFFFFFFFFDDD0",
    "DDDF7777777777FDDD0",
    "DDDFFFFFFFFFFFFDDD0",
    "DDDF7777777777FDDD0",
    "DFDFFFFFFFFFFFFDFD0",
    "DDDDDDDDDDDDDDDDDD0",
    ".000000000000000000",
});

constexpr auto SaveAsIcon = StorePicture<20, 20>({
    "...7777777777.......",
    "5557777777777555....",
    "55577777777775550...",
    "55577777777775550...",
    "55555555555555550...",
    "55555555555555550...",
    "55555555555555550...",
    "555FFFFFFFFFF5550...",
    "555F77777F7777777...",
    "555FFFFF99777777799.",
    "555F7777997777777990",
    "555FFFFF999999999990",
    "555F7777999999999990",
    "555FFFFF99FFFFFFF990",
    "5555555599F77777F990",
    ".000000099FFFFFFF990",
    "........99F77777F990",
    "........F9FFFFFFF9F0",
    "........999999999990",
    ".........00000000000",
});

constexpr auto QuitIcon = StorePicture<14, 14>({
    "7777777.......",
    "77777770......",
    "7770777B......",
    "7777770BB.....",
    "7707077BBBB...",
    "7777770BB0B0..",
    "7777777B00B0..",
    ".0000000BBB0..",
    ".....BBB.000..",
    ".....B000.....",
    ".....B0.......",
    ".....BBBBB....",
    "......0000BBBB",
    "...........000",
});

constexpr auto TitleIcon = StorePicture<20, 7>({
    ".F..F...AAAA...F..F.",
    "F.0F.0..A00A0...F..F",
    "F0.F0...AAAA0...F0.F",
    "F0.F0..AAAAAA...F0.F",
    "F0.F0..AAAAAA0..F0.F",
    ".F..F.AAAAAAAA.F.0F.",
    "..0..0.00000000.0..0",
});

constexpr auto MailIcon = StorePicture<16, 10>({
    "FFFFFFFFFFFFFFF.",
    "F99CC99CC99CC970",
    "FCFFFFFFFFFFF970",
    "FCFFFFFFFFFFFC70",
    "F9FFFFFFFFFFFC70",
    "F9FFFFFFFFFFF970",
    "FCFFFFFFFFFFF970",
    "FC99CC99CC99CC70",
    "7777777777777770",
    ".000000000000000",
});

constexpr auto WebIcon = StorePicture<18, 15>({
    "..F....F..........",
    "..FF.FFF0.........",
    "...FF.0FFF......F.",
    "..F.FF.F00FF.FFF.0",
    "..F0.FFFFF.FFF000.",
    "FFFF.FF0F0F.0F0...",
    ".0FFFF0F.FFFFF0...",
    "..F00FF.F.F00FFFF.",
    "..FFFFFFFFF0..F000",
    "..FF000F00FF.F.0..",
    "FFF0FFFFF..F0F0...",
    ".000.0F00FFFF.0...",
    "......F0..00F0....",
    "......F0.....F....",
    ".......0......0...",
});
// clang-format on

// Row by row, and within a row column by column; only opaque pixels are plotted.
template <int W, int H>
void DrawPicture(int16_t x, int16_t y, const IconPicture<W, H>& picture) {
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            const uint8_t b = picture.bytes[r + c * H];
            if (b != 0) graph::PutPixel(x + c, y + r, static_cast<uint8_t>(b - 1));
        }
    }
}

constexpr int16_t Transparent = -1;

}  // namespace

void DrawRecordIcon(int16_t x, int16_t y, bool lit) { DrawPicture(x, y, lit ? RecordLitIcon : RecordDimIcon); }
void DrawPlayIcon(int16_t x, int16_t y, bool lit) { DrawPicture(x, y, lit ? PlayLitIcon : PlayDimIcon); }
void DrawStopIcon(int16_t x, int16_t y, bool lit) { DrawPicture(x, y, lit ? StopLitIcon : StopDimIcon); }
void DrawClearIcon(int16_t x, int16_t y, bool lit) { DrawPicture(x, y, lit ? ClearLitIcon : ClearDimIcon); }
void DrawNewIcon(int16_t x, int16_t y) { DrawPicture(x, y, NewIcon); }
void DrawOpenIcon(int16_t x, int16_t y) { DrawPicture(x, y, OpenIcon); }
void DrawSaveIcon(int16_t x, int16_t y) { DrawPicture(x, y, SaveIcon); }
void DrawSaveAsIcon(int16_t x, int16_t y) { DrawPicture(x, y, SaveAsIcon); }
void DrawQuitIcon(int16_t x, int16_t y) { DrawPicture(x, y, QuitIcon); }
void DrawTitleIcon(int16_t x, int16_t y) { DrawPicture(x, y, TitleIcon); }
void DrawMailIcon(int16_t x, int16_t y) { DrawPicture(x, y, MailIcon); }
void DrawWebIcon(int16_t x, int16_t y) { DrawPicture(x, y, WebIcon); }

// Computed afresh on every call: a light grey square with a black cross, its edges lit
// from the top left when raised and from the bottom right when pressed.
void DrawCloseBox(int16_t up) {
    const int16_t light = up != 0 ? graph::White : graph::Black;
    const int16_t dark = up != 0 ? graph::Black : graph::White;
    // Column by column, like the icon pictures: cell (c, r) at r + c * 9.
    int16_t box[CloseBoxSize * CloseBoxSize];
    auto cell = [&box](int c, int r) -> int16_t& { return box[r + c * CloseBoxSize]; };
    for (int16_t& value : box) value = Transparent;
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 7; ++c) cell(c, r) = graph::LightGrey;
    for (int r = 2; r <= 6; ++r) {
        cell(r, r) = graph::Black;
        cell(8 - r, r) = graph::Black;
    }
    for (int c = 0; c <= 7; ++c) cell(c, 0) = light;
    for (int r = 0; r <= 7; ++r) cell(0, r) = light;
    for (int c = 0; c <= 8; ++c) cell(c, 8) = dark;
    for (int r = 0; r <= 8; ++r) cell(8, r) = dark;
    for (int r = 0; r < CloseBoxSize; ++r) {
        for (int c = 0; c < CloseBoxSize; ++c) {
            if (cell(c, r) != Transparent)
                graph::PutPixel(CloseBoxX + c, CloseBoxY + r, static_cast<uint8_t>(cell(c, r)));
        }
    }
}
