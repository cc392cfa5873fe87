#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/headless/headless.h"

namespace headless {

bool WritePng(const std::string& path) {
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
    png_set_IHDR(png, info, framebuffer::Width, framebuffer::Height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(framebuffer::Width * 3);
    const framebuffer::Pixels& screen = framebuffer::Screen();
    for (int y = 0; y < framebuffer::Height; ++y) {
        for (int x = 0; x < framebuffer::Width; ++x) {
            const uint32_t rgb = framebuffer::Palette[screen[y * framebuffer::Width + x] & 15];
            row[x * 3] = static_cast<png_byte>(rgb >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(rgb);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace headless
