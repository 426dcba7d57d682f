/*
 * Renders the machine's current picture and writes it through libpng as an 8-bit RGB file, one row
 * at a time, returning false if the file or the encoder fails.
 */
#include <png.h>

#include <cstdio>
#include <vector>

#include "dos/machine.h"
#include "dos/video.h"
#include "front_ends.h"

namespace dos {

bool write_screenshot(const Machine& m, const std::string& file) {
    std::vector<uint32_t> rgb;
    const Video& v = const_cast<Machine&>(m).video();
    v.render(rgb);
    int w = v.width(), h = v.height();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // also lands in this cleanup. The jump buffer is only touched once both structs exist.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = rgb[size_t(y) * size_t(w) + size_t(x)];
            // Pixels are 0xRRGGBB, while PNG wants the bytes in R, G, B order: 0xAA5500 becomes AA
            // 55 00.
            row[size_t(x) * 3] = png_byte(c >> 16);
            row[size_t(x) * 3 + 1] = png_byte(c >> 8);
            row[size_t(x) * 3 + 2] = png_byte(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a late write error still counts as failure.
    return std::fclose(f) == 0;
}

}  // namespace dos
