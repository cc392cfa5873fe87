/*
 * Compares the headless screen with a stored PNG, pixel by pixel as palette indices, and reports
 * the outcome as a gtest assertion result. Both entry points load the expected picture through
 * ReadIndices and hand it to Compare; the recoloured one first changes one index in the loaded
 * copy. A failed load or comparison saves the current screen through WriteSeen, so the drawing
 * under test must still be on the screen at that moment.
 */
#include "tests/support/golden.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/headless/headless.h"

namespace golden {

namespace {

constexpr int W = framebuffer::Width, H = framebuffer::Height;

// Unset, empty and exactly "0" mean off; any other value, even "00" or "false", turns rewriting
// on.
bool Regenerating() {
    const char* value = std::getenv("TONQUILL_REGENERATE_GOLDEN");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(TONQUILL_GOLDEN_DIR) / (name + ".png");
}

// Writes the screen where a failed comparison leaves it; the path, or why not.
std::string WriteSeen(const std::string& name) {
    const std::filesystem::path dir(TONQUILL_GOLDEN_SEEN_DIR);
    std::error_code error;
    // The error_code overload keeps a failure from throwing, so it ends up in the returned text
    // beside the mismatch. A directory that already exists is no error.
    std::filesystem::create_directories(dir, error);
    const std::filesystem::path path = dir / (name + ".png");
    if (error || !headless::WritePng(path.string())) return "the seen screen could not be written to " + path.string();
    return "the seen screen is in " + path.string();
}

// The image as palette indices, or nothing and why in `why`.
std::optional<std::vector<uint8_t>> ReadIndices(const std::filesystem::path& path, std::string& why) {
    png_image image{};
    // libpng refuses an image whose version is not set before the read begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        why = path.string() + " cannot be read: " + image.message;
        return std::nullopt;
    }
    // Asks libpng to convert whatever the file stores to three bytes a pixel. PNG_IMAGE_SIZE
    // depends on the format, so the buffer is sized after this.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        why = path.string() + " cannot be decoded: " + image.message;
        return std::nullopt;
    }
    // Must come before the loop below, which reads W * H pixels and would run past the end of a
    // smaller image.
    if (image.width != W || image.height != H) {
        std::ostringstream out;
        out << path.string() << " is " << image.width << "x" << image.height << ", the screen " << W << "x" << H;
        why = out.str();
        return std::nullopt;
    }
    std::vector<uint8_t> indices(W * H);
    for (int i = 0; i < W * H; ++i) {
        // Packs the bytes as 0xRRGGBB to match the palette entries: 255, 85, 85 becomes 0xFF5555.
        // A colour listed twice in the palette would get the lower index.
        const uint32_t colour = uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
        const auto found = std::find(framebuffer::Palette.begin(), framebuffer::Palette.end(), colour);
        if (found == framebuffer::Palette.end()) {
            std::ostringstream out;
            out << path.string() << " holds a colour outside the palette at (" << i % W << "," << i / W << ")";
            why = out.str();
            return std::nullopt;
        }
        indices[i] = static_cast<uint8_t>(found - framebuffer::Palette.begin());
    }
    return indices;
}

// `what` names the image in the message, `seenName` the file the seen screen goes to.
::testing::AssertionResult Compare(const std::string& what, const std::string& seenName,
                                   const std::vector<uint8_t>& expected) {
    // The box starts inside out, so the first differing pixel sets all four sides. Differences at
    // (5,2) and (3,4) give count 2, first (5,2) and box (3,2)-(5,4).
    int count = 0, firstX = 0, firstY = 0, left = W, top = H, right = -1, bottom = -1;
    uint8_t firstExpected = 0, firstSeen = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const uint8_t seen = headless::Pixel(x, y);
            if (seen == expected[y * W + x]) continue;
            // The commas keep all four assignments under the if, so later differences leave the
            // first one alone.
            if (count++ == 0) firstX = x, firstY = y, firstExpected = expected[y * W + x], firstSeen = seen;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (count == 0) {
        // A screen seen by an earlier failing run would only mislead now.
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(TONQUILL_GOLDEN_SEEN_DIR) / (seenName + ".png"), ignored);
        return ::testing::AssertionSuccess();
    }
    // The colours are cast to int because a uint8_t would be streamed as a character.
    return ::testing::AssertionFailure() << "the screen differs from " << what << " in " << count
                                         << (count == 1 ? " pixel" : " pixels") << ", within (" << left << "," << top
                                         << ")-(" << right << "," << bottom << "); the first, (" << firstX << ","
                                         << firstY << "), is colour " << static_cast<int>(firstSeen) << " instead of "
                                         << static_cast<int>(firstExpected) << "; " << WriteSeen(seenName);
}

}  // namespace

::testing::AssertionResult ScreenMatches(const std::string& name) {
    const std::filesystem::path path = GoldenPath(name);
    if (Regenerating()) {
        if (!headless::WritePng(path.string()))
            return ::testing::AssertionFailure() << "golden image " << path.string() << " cannot be written";
        // A run that rewrites the pictures has compared nothing, so it never passes.
        return ::testing::AssertionFailure() << "wrote golden image " << path.string()
                                             << "; look at it, and run again without TONQUILL_REGENERATE_GOLDEN";
    }
    std::string why;
    const std::optional<std::vector<uint8_t>> expected = ReadIndices(path, why);
    if (!expected)
        return ::testing::AssertionFailure()
               << why << " (TONQUILL_REGENERATE_GOLDEN=1 writes it anew); " << WriteSeen(name);
    return Compare("golden image " + name, name, *expected);
}

::testing::AssertionResult ScreenMatchesRecoloured(const std::string& name, uint8_t from, uint8_t to) {
    std::string why;
    std::optional<std::vector<uint8_t>> expected = ReadIndices(GoldenPath(name), why);
    // The suffix keeps this screen from overwriting the one a plain comparison of the same name
    // leaves.
    if (!expected) return ::testing::AssertionFailure() << why << "; " << WriteSeen(name + "-recoloured");
    // Pixels that already hold `to` stay, so the two colours merge: with from 0 and to 1, indices
    // 0, 1, 2 become 1, 1, 2.
    std::replace(expected->begin(), expected->end(), from, to);
    return Compare("golden image " + name + " recoloured", name + "-recoloured", *expected);
}

}  // namespace golden
