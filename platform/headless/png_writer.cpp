/*
 * Encodes palette pictures as 8-bit RGB PNGs with libpng, one output row at a time.
 * WritePalettePng sends the bytes to a file it opens and closes itself, and EncodePng collects
 * them in a vector; WritePng and EncodePng both take the current screen at scale 1. The
 * destination is attached after the write struct exists and before the header goes out.
 */
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/graphics/framebuffer.h"
#include "platform/headless/headless.h"

namespace headless {

namespace {

// One picture through libpng; `attach` points the write struct at its destination.
// The same encoder for a file and for memory, so both give the same bytes.
template <typename Attach>
bool EncodePalettePng(int width, int height, const uint8_t* pixels, int scale, Attach attach) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng's default error handler jumps back to this setjmp, so it has to be armed before
    // attach and the first write call.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    attach(png);
    const int w = width * scale, h = height * scale;
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer division repeats each source pixel scale times both ways: at width 10 and
            // scale 2, output (5, 3) reads pixels[1 * 10 + 2].
            const uint32_t argb = framebuffer::ArgbOf(pixels[(y / scale) * width + x / scale]);
            row[x * 3] = static_cast<png_byte>(argb >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(argb >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(argb);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void FlushNothing(png_structp) {}

}  // namespace

bool WritePalettePng(const std::string& path, int width, int height, const uint8_t* pixels, int scale) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    if (!EncodePalettePng(width, height, pixels, scale, [&file](png_structp png) { png_init_io(png, file.get()); }))
        return false;
    // The last buffered bytes may reach the disk only here, so a failed close counts as a failed
    // write. Releasing first keeps the unique_ptr from closing the file twice.
    return std::fclose(file.release()) == 0;
}

bool WritePng(const std::string& path) {
    return WritePalettePng(path, framebuffer::Width, framebuffer::Height, framebuffer::Screen().data(), 1);
}

bool EncodePng(std::vector<uint8_t>& bytes) {
    bytes.clear();
    return EncodePalettePng(framebuffer::Width, framebuffer::Height, framebuffer::Screen().data(), 1,
                            [&bytes](png_structp png) { png_set_write_fn(png, &bytes, AppendBytes, FlushNothing); });
}

}  // namespace headless
