/*
 * Holds the graphics state and turns each library call into drawing on the active page and calls
 * to the Device. initgraph chooses a driver and mode, sets it through the device and calls
 * reset_state; from then until closegraph a filled mode_ means graphics is on. Drawing calls add
 * the viewport's corner to their coordinates, draw through a Painter clipped to the viewport or
 * the whole device, and then tell the device that something changed. Errors wait in result_ until
 * graphresult reads and clears them.
 */
#include "graph.h"

#include <cstdio>
#include <cstring>

#include "bgi/graphics.h"

namespace bgi {

namespace {

constexpr const char* kDriverFile = "EGAVGA.BGI";

// Stroked fonts: pixels per design unit at size 4, the font's own size.
constexpr long kDesignNum = 9, kDesignDen = 10;

// Colours are stored whole and cut down only here, when drawn: 17 draws as 1, yet getcolor still
// returns 17.
uint8_t ink(int colour) {
    return uint8_t(colour & 15);
}

}  // namespace

// All messages share one static buffer, so a second call changes the text behind an earlier
// pointer. An unknown code gets a message holding its number.
char* error_message(int code) {
    static char text[64];
    const char* m = nullptr;
    switch (code) {
        case grOk:
            m = "No error";
            break;
        case grNoInitGraph:
            m = "Graphics not started: call initgraph first";
            break;
        case grNotDetected:
            m = "No EGA or VGA graphics adapter found";
            break;
        case grFileNotFound:
            m = "Driver file EGAVGA.BGI not found";
            break;
        case grInvalidDriver:
            m = "EGAVGA.BGI is not a valid driver file";
            break;
        case grNoLoadMem:
            m = "Not enough memory to load the driver";
            break;
        case grNoScanMem:
            m = "Not enough memory for a scan fill";
            break;
        case grNoFloodMem:
            m = "Not enough memory for a flood fill";
            break;
        case grFontNotFound:
            m = "Font file not found";
            break;
        case grNoFontMem:
            m = "Not enough memory to load the font";
            break;
        case grInvalidMode:
            m = "Graphics mode not served by the driver";
            break;
        case grError:
            m = "Graphics error: bad argument";
            break;
        case grIOerror:
            m = "Graphics input or output error";
            break;
        case grInvalidFont:
            m = "Not a valid font file";
            break;
        case grInvalidFontNum:
            m = "No font of that number";
            break;
        case grInvalidVersion:
            m = "Driver or font file of another version";
            break;
    }
    if (m)
        std::snprintf(text, sizeof text, "%s", m);
    else
        std::snprintf(text, sizeof text, "Graphics error (%d)", code);
    return text;
}

// The built-in image passes through the same checks as a file. Once this is filled, initgraph no
// longer looks at the disk.
void Graph::register_linked_driver() {
    linked_driver_ = parse_driver(egavga_image());
}

void Graph::register_linked_gothic() {
    gothic_registered_ = true;
}

// Nothing in the Graph but result_ changes until the device has taken the new mode, so a failed
// call leaves an earlier mode's state in place.
void Graph::initgraph(int* graphdriver, int* graphmode, const char* path) {
    auto failed = [&](int code) {
        result_ = code;
        if (graphdriver) *graphdriver = code;
    };
    if (!graphdriver || !graphmode) return failed(grError);
    int driver = *graphdriver, mode = *graphmode;
    if (driver < DETECT || driver > PC3270) return failed(grInvalidDriver);
    // Known drivers other than EGA, VGA (9) included, give grNotDetected; numbers outside the list
    // were refused above as grInvalidDriver.
    if (driver != DETECT && driver != EGA) return failed(grNotDetected);
    if (!device_.has_ega()) return failed(grNotDetected);

    Driver loaded;
    if (linked_driver_) {
        loaded = *linked_driver_;
    } else if (int code = read_driver_file(path ? path : "", kDriverFile, loaded); code != grOk) {
        return failed(code);
    }
    // Detection ignores the caller's mode and takes the highest one, EGAHI with the shipped table.
    // If the file serves no EGA mode, highest_mode gives -1, which find cannot match, and the call
    // ends in grInvalidMode.
    if (driver == DETECT) {
        driver = EGA;
        mode = loaded.highest_mode(EGA);
    }
    const DriverMode* m = loaded.find(driver, mode);
    if (!m) return failed(grInvalidMode);

    // Saved only when graphics is off. A second initgraph without closegraph would otherwise
    // record a graphics mode as the one to return to.
    if (!mode_) crt_mode_ = device_.video_mode();
    if (!device_.set_video_mode(m->bios_mode)) return failed(grInvalidMode);
    // `m` points into loaded.modes and stays usable after the move, because moving the vector
    // hands over its storage. mode_ must be set before reset_state, which reads its size and page
    // count.
    driver_ = std::move(loaded);
    mode_ = *m;
    reset_state();
    *graphdriver = driver;
    *graphmode = mode;
    result_ = grOk;
}

int Graph::graphresult() {
    int r = result_;
    result_ = grOk;
    return r;
}

// mode_ stays filled, so setgraphmode can go back to graphics afterwards without a new initgraph.
void Graph::restorecrtmode() {
    if (mode_ && crt_mode_ >= 0) device_.set_video_mode(crt_mode_);
}

// The mode must be restored first, since restorecrtmode needs both mode_ and crt_mode_. Registered
// drivers and fonts are kept for the next initgraph.
void Graph::closegraph() {
    restorecrtmode();
    mode_.reset();
    driver_.reset();
    crt_mode_ = -1;
}

// driver_ is filled and emptied together with mode_, so the test of mode_ covers the use of
// driver_ too.
void Graph::setgraphmode(int mode) {
    if (!mode_) return fail(grNoInitGraph);
    const DriverMode* m = driver_->find(mode_->driver, mode);
    if (!m) return fail(grInvalidMode);
    if (!device_.set_video_mode(m->bios_mode)) return fail(grInvalidMode);
    mode_ = *m;
    reset_state();
}

// Requires mode_ to hold the new mode. Colours, palette, viewport, text style and user factors set
// earlier are all lost, and every page is cleared.
void Graph::reset_state() {
    viewport_ = {0, 0, mode_->width - 1, mode_->height - 1};
    clip_ = true;
    colour_ = 15;
    fill_pattern_ = SOLID_FILL;
    fill_colour_ = 15;
    palette_ = kDefaultPalette;
    for (int i = 0; i < 16; ++i) device_.set_palette(i, palette_[size_t(i)]);
    style_ = TextStyle{};
    user_mx_ = user_dx_ = user_my_ = user_dy_ = 1;
    // Must be cleared before update_text_scale, which chooses between the user factors and
    // style_.size by it.
    user_size_ = false;
    update_text_scale();
    active_page_ = visual_page_ = 0;
    device_.set_active_page(0);
    device_.set_visible_page(0);
    clear_pages();
}

// Treats a page as one byte per pixel with no gaps between rows. Pages the device does not provide
// are skipped.
void Graph::clear_pages() {
    for (int p = 0; p < mode_->pages; ++p) {
        Surface s = device_.page(p);
        if (s.pixels) std::memset(s.pixels, 0, size_t(s.width) * size_t(s.height));
    }
    device_.changed();
}

// Corners are inclusive: 640x350 gives right 639 and bottom 349.
Rect Graph::device_rect() const {
    if (!mode_) return {};
    return {0, 0, mode_->width - 1, mode_->height - 1};
}

// Corners may come in either order. The area is cut to the current clip first, so the device hears
// only of what could be painted, and of nothing when no part is left.
void Graph::report_fill(const Rect& area, int pattern, uint8_t colour) {
    Rect r = Rect::normalised(area.left, area.top, area.right, area.bottom)
                 .intersect(clip_ ? viewport_ : device_rect());
    if (!mode_ || r.empty()) return;
    device_.area_filled({active_page_, r.left, r.top, r.right, r.bottom, colour, pattern});
}

// Made anew for each drawing call, because the active page, the viewport and its clipping can
// change between calls.
Painter Graph::painter() {
    Surface page = mode_ ? device_.page(active_page_) : Surface{};
    return Painter(page, clip_ ? viewport_ : device_rect());
}

// Clears the whole active page whatever the viewport. Pixels become index 0, so they show whatever
// colour palette entry 0 holds.
void Graph::cleardevice() {
    if (!mode_) return;
    Surface s = device_.page(active_page_);
    if (s.pixels) std::memset(s.pixels, 0, size_t(s.width) * size_t(s.height));
    device_.area_filled({active_page_, 0, 0, mode_->width - 1, mode_->height - 1, 0, SOLID_FILL});
    device_.changed();
}

void Graph::clearviewport() {
    if (!mode_) return;
    // Clips to the viewport itself, so the result is the same whether or not clip_ is on.
    Painter(device_.page(active_page_), viewport_).fill(viewport_, kFillPatterns[0], 0);
    device_.area_filled({active_page_, viewport_.left, viewport_.top, viewport_.right,
                         viewport_.bottom, 0, SOLID_FILL});
    device_.changed();
}

// A rectangle that is reversed or leaves the screen sets grError and the old viewport stays. In
// EGAHI the largest is 0, 0, 639, 349; a right edge of 640 is refused.
void Graph::setviewport(int left, int top, int right, int bottom, int clip) {
    if (!mode_) return;
    Rect dev = device_rect();
    if (left < 0 || top < 0 || right > dev.right || bottom > dev.bottom || left > right ||
        top > bottom)
        return fail(grError);
    viewport_ = {left, top, right, bottom};
    clip_ = clip != 0;
}

// A page out of range is ignored without an error code. Drawing moves to the new page, but the
// page on show does not change.
void Graph::setactivepage(int page) {
    if (!mode_ || page < 0 || page >= mode_->pages) return;
    active_page_ = page;
    device_.set_active_page(page);
}

void Graph::setvisualpage(int page) {
    if (!mode_ || page < 0 || page >= mode_->pages) return;
    visual_page_ = page;
    device_.set_visible_page(page);
}

void Graph::setbkcolor(int color) {
    if (color < 0 || color > 15) return fail(grError);
    // Colour 0 means value 0, not what entry 0 holds now, so setbkcolor(0) undoes an earlier
    // background. With the default palette setbkcolor(6) copies 20 into entry 0; a later change to
    // entry 6 does not follow.
    uint8_t value = color == 0 ? 0 : palette_[size_t(color)];
    palette_[0] = value;
    if (mode_) device_.set_palette(0, value);
}

// With graphics off the value is only recorded, and the next initgraph replaces it with the
// default palette.
void Graph::setpalette(int entry, int value) {
    if (entry < 0 || entry > 15 || value < 0 || value > 63) return fail(grError);
    palette_[size_t(entry)] = uint8_t(value);
    if (mode_) device_.set_palette(entry, palette_[size_t(entry)]);
}

void Graph::setfillstyle(int pattern, int color) {
    if (pattern < 0 || pattern >= kPatternCount) return fail(grError);
    fill_pattern_ = pattern;
    fill_colour_ = color;
}

void Graph::line(int x1, int y1, int x2, int y2) {
    Coord ox = viewport_.left, oy = viewport_.top;
    painter().line(ox + x1, oy + y1, ox + x2, oy + y2, ink(colour_));
    device_.changed();
}

void Graph::rectangle(int left, int top, int right, int bottom) {
    Coord ox = viewport_.left, oy = viewport_.top;
    painter().frame({ox + left, oy + top, ox + right, oy + bottom}, ink(colour_));
    device_.changed();
}

void Graph::bar(int left, int top, int right, int bottom) {
    Coord ox = viewport_.left, oy = viewport_.top;
    Rect area{ox + left, oy + top, ox + right, oy + bottom};
    painter().fill(area, kFillPatterns[size_t(fill_pattern_)], ink(fill_colour_));
    report_fill(area, fill_pattern_, ink(fill_colour_));
    device_.changed();
}

void Graph::circle(int x, int y, int radius) {
    // The aspect comes from mode_, so unlike line or bar this cannot leave the test to painter().
    if (!mode_) return;
    // The original's coordinates are 16-bit: larger radii never occur.
    Coord r = radius > 32767 ? 32767 : radius;
    // Adding 5000 rounds to nearest: r = 100 at aspect 7750 gives 780000 / 10000 = 78. With r
    // capped at 32767 and an aspect of at most 65535 the sum stays below 2^31.
    Coord ry = (r * mode_->aspect + 5000) / 10000;
    painter().ellipse(viewport_.left + x, viewport_.top + y, r, ry, ink(colour_));
    device_.changed();
}

// flood_ is a member handed to every fill as working storage. Unlike bar, this reports no area to
// the device.
void Graph::floodfill(int x, int y, int border) {
    painter().flood_fill(viewport_.left + x, viewport_.top + y, ink(border),
                         kFillPatterns[size_t(fill_pattern_)], ink(fill_colour_), flood_);
    device_.changed();
}

void Graph::outtextxy(int x, int y, const char* text) {
    if (!text || !mode_) return;
    Painter p = painter();
    const Coord dx = viewport_.left + x, dy = viewport_.top + y;
    draw_text(p, device_, style_, dx, dy, text, ink(colour_));
    // The device gets a view of the caller's own string, so it must copy the bytes if it keeps
    // them. Size 0 tells it that the user factors were in force.
    device_.text_drawn({active_page_, dx, dy, ink(colour_),
                        style_.font == DEFAULT_FONT ? "default" : "gothic",
                        user_size_ ? 0 : style_.size, style_.vertical, text});
    device_.changed();
}

// The height depends on the style alone; the string matters only when it is null, which gives 0.
int Graph::textheight(const char* text) const {
    return text ? text_height(style_) : 0;
}

int Graph::textwidth(const char* text) const {
    return text ? text_width(style_, text) : 0;
}

void Graph::settextstyle(int font, int direction, int size) {
    if (font < DEFAULT_FONT || font > 10) return fail(grInvalidFontNum);
    if (direction != HORIZ_DIR && direction != VERT_DIR) return fail(grError);
    style_.vertical = direction == VERT_DIR;
    // A font that is not available records grFontNotFound but does not stop the call: the default
    // font takes over with the requested direction and size.
    if (font != DEFAULT_FONT && !(font == GOTHIC_FONT && gothic_registered_)) {
        fail(grFontNotFound);
        font = DEFAULT_FONT;
    }
    style_.font = font;
    // Size 0 is stored as 1, so user_size_ has to remember that a stroked font asked for the user
    // factors. The default font never sets it and simply draws at size 1.
    style_.size = size < 1 ? 1 : size > 10 ? 10 : size;
    user_size_ = font != DEFAULT_FONT && size == USER_CHAR_SIZE;
    update_text_scale();
}

// The factors are kept even while a fixed size is in use and take effect once user_size_ is on, so
// this may come before or after settextstyle. Zero is refused because divx and divy become
// denominators.
void Graph::setusercharsize(int multx, int divx, int multy, int divy) {
    if (multx <= 0 || divx <= 0 || multy <= 0 || divy <= 0) return fail(grError);
    user_mx_ = multx, user_dx_ = divx, user_my_ = multy, user_dy_ = divy;
    update_text_scale();
}

// Scales are kept as fractions of pixels per design unit. Size 4 gives 36/40, which is 9/10, and
// size 8 gives twice that; user factors 2/1 across and 1/1 down give 18/10 and 9/10.
void Graph::update_text_scale() {
    if (user_size_) {
        style_.sx = {kDesignNum * user_mx_, kDesignDen * user_dx_};
        style_.sy = {kDesignNum * user_my_, kDesignDen * user_dy_};
    } else {
        style_.sx = style_.sy = {kDesignNum * style_.size, kDesignDen * 4};
    }
}

}  // namespace bgi
