#pragma once
// What the graphics library needs of the PC under it: the video BIOS for detection and mode
// sets, the adapter's pages and palette registers, and the font table vector 1Fh points to.

#include <cstdint>
#include <string_view>

#include "surface.h"

namespace bgi {

class Device {
  public:
    virtual ~Device() = default;

    // An EGA or better answers the BIOS's EGA information call.
    virtual bool has_ega() = 0;
    virtual int video_mode() = 0;
    // Mode set through the video BIOS, so that resident hooks see it. False: mode not taken.
    virtual bool set_video_mode(int mode) = 0;
    // A graphics page of the current mode (null pixels when the mode has no such page).
    virtual Surface page(int n) = 0;
    virtual void set_palette(int entry, uint8_t value) = 0;
    virtual void set_visible_page(int n) = 0;
    virtual void set_active_page(int n) = 0;
    // The 8 rows of character `code` (80h-FFh) from the table vector 1Fh points to, read now;
    // false when the vector is null.
    virtual bool upper_glyph(uint8_t code, uint8_t rows[8]) = 0;
    // Something visible was drawn.
    virtual void changed() {}
    // A text was drawn at device position (x, y) of `page` (for the front end's text log).
    struct DrawnText {
        int page;
        long long x, y;
        int colour;
        const char* font;  // "default" or "gothic"
        int size;          // 0: the user size of a stroked font
        bool vertical;
        std::string_view bytes;
    };
    virtual void text_drawn(const DrawnText&) {}
    // An area of `page` was filled: a bar, or the whole page cleared (for the text log).
    struct FilledArea {
        int page;
        long long left, top, right, bottom;  // device pixels, corners included
        int colour;
        int pattern;
    };
    virtual void area_filled(const FilledArea&) {}
};

}  // namespace bgi
