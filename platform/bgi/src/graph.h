#pragma once
// The graphics state and every operation of the library, over a Device. The public functions
// of bgi/graphics.h forward to one Graph bound to the DOS machine; tests make their own.
//
// Threads: the thread that runs the DOS programs only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "device.h"
#include "driver_file.h"
#include "raster.h"
#include "text.h"

namespace bgi {

// The palette the EGA/VGA driver sets for its 16-colour modes.
inline constexpr std::array<uint8_t, 16> kDefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                            56, 57, 58, 59, 60, 61, 62, 63};

class Graph {
  public:
    explicit Graph(Device& device) : device_(device) {}

    // Start-up and modes.
    void register_linked_driver();
    void register_linked_gothic();
    void initgraph(int* graphdriver, int* graphmode, const char* path);
    int graphresult();
    void closegraph();
    void restorecrtmode();
    void setgraphmode(int mode);
    void fail(int code) { result_ = code; }

    // Device, viewport, pages.
    void cleardevice();
    void clearviewport();
    void setviewport(int left, int top, int right, int bottom, int clip);
    void setactivepage(int page);
    void setvisualpage(int page);

    // Colours and fills.
    void setcolor(int color) { colour_ = color; }
    int getcolor() const { return colour_; }
    void setbkcolor(int color);
    void setpalette(int entry, int value);
    void setfillstyle(int pattern, int color);

    // Drawing; viewport coordinates.
    void line(int x1, int y1, int x2, int y2);
    void rectangle(int left, int top, int right, int bottom);
    void bar(int left, int top, int right, int bottom);
    void circle(int x, int y, int radius);
    void floodfill(int x, int y, int border);

    // Text.
    void outtextxy(int x, int y, const char* text);
    int textheight(const char* text) const;
    int textwidth(const char* text) const;
    void settextstyle(int font, int direction, int size);
    void setusercharsize(int multx, int divx, int multy, int divy);

    // What tests look at.
    bool active() const { return mode_.has_value(); }
    const std::array<uint8_t, 16>& palette_record() const { return palette_; }
    const TextStyle& text_style() const { return style_; }
    int active_page() const { return active_page_; }
    int visual_page() const { return visual_page_; }
    const Rect& viewport() const { return viewport_; }

  private:
    void reset_state();
    void clear_pages();
    Painter painter();
    Rect device_rect() const;
    // Tells the device which part of the active page a fill covered.
    void report_fill(const Rect& area, int pattern, uint8_t colour);
    void update_text_scale();

    Device& device_;
    std::optional<Driver> linked_driver_;
    bool gothic_registered_ = false;
    std::optional<Driver> driver_;
    std::optional<DriverMode> mode_;
    int crt_mode_ = -1;  // the text mode before initgraph
    int result_ = 0;

    Rect viewport_;
    bool clip_ = true;
    int colour_ = 15;
    int fill_pattern_ = 1, fill_colour_ = 15;
    std::array<uint8_t, 16> palette_ = kDefaultPalette;
    TextStyle style_;
    int user_mx_ = 1, user_dx_ = 1, user_my_ = 1, user_dy_ = 1;
    bool user_size_ = false;  // a stroked font at the size setusercharsize gives
    int active_page_ = 0, visual_page_ = 0;
    FloodScratch flood_;
};

// The library's message for a result code (static text).
char* error_message(int code);

}  // namespace bgi
