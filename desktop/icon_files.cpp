// tonquill-icons OUTDIR SIZE...: draws the program's icon on the headless machine and writes
// it as the desktop's PNG files, OUTDIR/hicolor/NxN/apps/tonquill.png, and as the
// window's palette tile, OUTDIR/app_icon_tile.inc. Run at build time.
// tonquill-icons --page OUTDIR: the web page's icons, OUTDIR/favicon.png and the web app's
// icon-192.png, icon-512.png and icon-maskable.png.
#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "desktop/app_icon.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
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
    return headless::WritePalettePng(path.string(), AppIconSize, AppIconSize, tile.data(), size / AppIconSize);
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

// A maskable icon is cut to any shape down to a circle of 80 % of its side: the art keeps
// to the square inside that circle, on the icon's own grey.
constexpr int MaskableSide = 512, MaskableScale = 18;

bool WriteMaskable(const std::filesystem::path& path, const Tile& tile) {
    std::vector<uint8_t> canvas(std::size_t{MaskableSide} * MaskableSide, graph::LightGrey);
    const int art = AppIconSize * MaskableScale, at = (MaskableSide - art) / 2;
    for (int y = 0; y < art; ++y)
        for (int x = 0; x < art; ++x)
            canvas[std::size_t(at + y) * MaskableSide + at + x] =
                tile[(y / MaskableScale) * AppIconSize + x / MaskableScale];
    return headless::WritePalettePng(path.string(), MaskableSide, MaskableSide, canvas.data(), 1);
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
        if (!WritePng(dir / "tonquill.png", tile, size))
            return Fail((dir / "tonquill.png").string() + ": cannot be written");
    }
    if (!WriteTileSource(out / "app_icon_tile.inc", tile))
        return Fail((out / "app_icon_tile.inc").string() + ": cannot be written");
    return true;
}

bool WritePageIcons(const std::filesystem::path& out) {
    if (!StartGraphics()) return Fail("graphics mode did not start");
    const Tile tile = DrawTile();
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) return Fail(out.string() + ": " + error.message());
    const std::pair<const char*, int> sized[] = {{"favicon.png", 32}, {"icon-192.png", 192}, {"icon-512.png", 512}};
    for (const auto& [name, size] : sized)
        if (!WritePng(out / name, tile, size)) return Fail((out / name).string() + ": cannot be written");
    if (!WriteMaskable(out / "icon-maskable.png", tile))
        return Fail((out / "icon-maskable.png").string() + ": cannot be written");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--page") return WritePageIcons(argv[2]) ? 0 : 1;
    if (argc < 3) {
        std::cerr << "Usage: tonquill-icons OUTDIR SIZE...\n       tonquill-icons --page OUTDIR\n";
        return 2;
    }
    return WriteIcons(argv[1], std::vector<std::string>(argv + 2, argv + argc)) ? 0 : 1;
}
