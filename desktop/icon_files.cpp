// tonquill-icons OUTDIR SIZE...: draws the program's icon on the headless machine and writes
// it as the desktop's PNG files, OUTDIR/hicolor/NxN/apps/tonquill.png, and as the
// window's palette tile, OUTDIR/app_icon_tile.inc. Run at build time.
#include <png.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app_icon.h"
#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/machine.h"

namespace {

// Where the icon is drawn on the screen: away from the edges, so that the title icon's
// arcs beside it stay on the screen too.
constexpr int16_t TileX = 100, TileY = 100;

using Tile = std::array<uint8_t, AppIconSize * AppIconSize>;

bool StartGraphics() {
    platform::StartMachine();
    int16_t driver = graph::VGA, mode = graph::VGAHi;
    if (graph::RegisterBGIdriver(graph::EgaVgaDriver()) < 0) return false;
    graph::InitGraph(driver, mode, " ");
    return graph::GraphResult() == graph::grOk;
}

Tile DrawTile() {
    DrawAppIcon(TileX, TileY);
    Tile tile{};
    for (int y = 0; y < AppIconSize; ++y)
        for (int x = 0; x < AppIconSize; ++x) tile[y * AppIconSize + x] = graph::GetPixel(TileX + x, TileY + y);
    return tile;
}

// The tile scaled up by a whole factor, each pixel a square block: pixel art stays sharp.
bool WritePng(const std::filesystem::path& path, const Tile& tile, int size) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int scale = size / AppIconSize;
    std::vector<png_byte> row(static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint32_t rgb = framebuffer::Palette[tile[(y / scale) * AppIconSize + x / scale] & 15];
            png_byte* p = &row[static_cast<std::size_t>(x) * 4];
            p[0] = static_cast<png_byte>(rgb >> 16);
            p[1] = static_cast<png_byte>(rgb >> 8);
            p[2] = static_cast<png_byte>(rgb);
            p[3] = 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file.release()) == 0;
}

bool WriteTileSource(const std::filesystem::path& path, const Tile& tile) {
    std::ofstream out(path);
    out << "// The program's icon in palette indices, row by row, drawn by tonquill-icons.\n";
    for (int y = 0; y < AppIconSize; ++y) {
        for (int x = 0; x < AppIconSize; ++x) out << static_cast<int>(tile[y * AppIconSize + x]) << ",";
        out << "\n";
    }
    out.close();
    return !out.fail();
}

// A size the tile scales to by a whole factor, or 0.
int IconSize(const std::string& text) {
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return size > 0 && size % AppIconSize == 0 ? size : 0;
}

bool Fail(const std::string& what) {
    std::cerr << "tonquill-icons: " << what << "\n";
    return false;
}

bool WriteIcons(const std::filesystem::path& out, const std::vector<std::string>& sizes) {
    if (!StartGraphics()) return Fail("graphics mode did not start");
    const Tile tile = DrawTile();
    for (const std::string& text : sizes) {
        const int size = IconSize(text);
        if (size == 0) return Fail(text + ": not a whole multiple of " + std::to_string(AppIconSize));
        const std::filesystem::path dir = out / "hicolor" / (text + "x" + text) / "apps";
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error) return Fail(dir.string() + ": " + error.message());
        if (!WritePng(dir / "tonquill.png", tile, size)) return Fail((dir / "tonquill.png").string() + ": cannot be written");
    }
    if (!WriteTileSource(out / "app_icon_tile.inc", tile))
        return Fail((out / "app_icon_tile.inc").string() + ": cannot be written");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "Usage: tonquill-icons OUTDIR SIZE...\n";
        return 2;
    }
    return WriteIcons(argv[1], std::vector<std::string>(argv + 2, argv + argc)) ? 0 : 1;
}
