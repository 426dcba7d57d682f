/*
 * Holds the emulated EGA's state and turns it into an RGB picture. set_mode picks geometry,
 * palette and font and publishes the mode's settings in the BIOS data area, from which many
 * getters read back, so values a program writes there take effect. Text cells live in machine
 * memory, while graphics pages are separate buffers with one byte per pixel. render combines these
 * with the palette, the loaded font and the cursor. Setters call touch() after changing what is
 * shown.
 */
#include "dos/video.h"

#include <algorithm>
#include <cstring>

#include "bda.h"
#include "dos/fonts.h"
#include "dos/machine.h"

namespace dos {

namespace {

struct ModeInfo {
    uint8_t mode;
    bool text;
    int columns;
    int width, height;
    int pages;
};

constexpr ModeInfo kModes[] = {
    {0x00, true, 40, 320, 350, 8},  {0x01, true, 40, 320, 350, 8},  {0x02, true, 80, 640, 350, 8},
    {0x03, true, 80, 640, 350, 8},  {0x07, true, 80, 640, 350, 8},  {0x0D, false, 40, 320, 200, 8},
    {0x0E, false, 80, 640, 200, 4}, {0x0F, false, 80, 640, 350, 2}, {0x10, false, 80, 640, 350, 2},
};

const ModeInfo* find_mode(uint8_t mode) {
    for (const auto& m : kModes)
        if (m.mode == mode) return &m;
    return nullptr;
}

// Default register values for 350-line modes, decoded by ega_rgb. Entry 6 is 20 (bits 2 and 4),
// which gives 0xAA5500, brown rather than dark yellow.
constexpr std::array<uint8_t, 16> kPalette350 = {0,  1,  2,  3,  4,  5,  20, 7,
                                                 56, 57, 58, 59, 60, 61, 62, 63};
// For 200-line modes, decoded by irgb_rgb: bit 4 is intensity, so the bright half starts at 16.
constexpr std::array<uint8_t, 16> kPalette200 = {0,  1,  2,  3,  4,  5,  6,  7,
                                                 16, 17, 18, 19, 20, 21, 22, 23};
constexpr std::array<uint8_t, 16> kPaletteMono = {0,  8,  8,  8,  8,  8,  8,  8,
                                                  16, 24, 24, 24, 24, 24, 24, 24};

}  // namespace

// Six bits, two per channel: bits 2, 1, 0 add 0xAA to red, green, blue and bits 5, 4, 3 add 0x55.
uint32_t ega_rgb(uint8_t v) {
    auto level = [&](int hi, int lo) { return ((v >> hi) & 1) * 0xAA + ((v >> lo) & 1) * 0x55; };
    return uint32_t(level(2, 5)) << 16 | uint32_t(level(1, 4)) << 8 | uint32_t(level(0, 3));
}

uint32_t irgb_rgb(uint8_t v) {
    uint32_t low = (v & 0x10) ? 0x55 : 0;
    uint32_t r = (v & 4 ? 0xAA : 0) + low, g = (v & 2 ? 0xAA : 0) + low,
             b = (v & 1 ? 0xAA : 0) + low;
    // Dark yellow becomes brown: 6 yields 0xAA5500, while its bright form 0x16 stays 0xFFFF55. The
    // mask leaves out bits 3 and 5, which play no part here.
    if ((v & 0x17) == 6) g = 0x55;
    return r << 16 | g << 8 | b;
}

// Bit 3 adds 0xAA and bit 4 adds 0x55, so 8, 16 and 24 give three greys, the last one full white.
uint32_t mono_rgb(uint8_t v) {
    uint32_t level = (v & 0x08 ? 0xAA : 0) + (v & 0x10 ? 0x55 : 0);
    return level << 16 | level << 8 | level;
}

Video::Video(Machine& m) : m_(m), chargen_(size_t(kFontBlocks) * 256 * kGlyphSlot, 0) {
    palette_ = kPalette350;
}

// Bit 7 of the request asks to keep the display contents: 0x83 is mode 3 without clearing. An
// unknown mode returns false before any state changes.
bool Video::set_mode(uint8_t requested) {
    bool keep = requested & 0x80;
    uint8_t mode = requested & 0x7F;
    const ModeInfo* info = find_mode(mode);
    if (!info) return false;
    mode_ = mode;
    width_ = info->width;
    height_ = info->height;
    pages_ = info->pages;
    active_page_ = 0;
    palette_ = mode == 0x07 ? kPaletteMono : height_ == 200 ? kPalette200 : kPalette350;
    overscan_ = 0;

    m_.write8(bda::at(bda::kVideoMode), mode);
    m_.write16(bda::at(bda::kColumns), uint16_t(info->columns));
    m_.write16(bda::at(bda::kPageStart), 0);
    m_.write8(bda::at(bda::kActivePage), 0);
    m_.write16(bda::at(bda::kCrtcPort), mode == 0x07 ? 0x3B4 : 0x3D4);
    for (int p = 0; p < 8; ++p) m_.write16(bda::at(uint16_t(bda::kCursorPositions + 2 * p)), 0);
    m_.write16(bda::at(bda::kCursorType), 0x0607);
    // Bit 7 of this byte remembers the keep request; int 10h function 0Fh reports it with the
    // mode.
    uint8_t info_byte = m_.read8(bda::at(bda::kEgaInfo));
    m_.write8(bda::at(bda::kEgaInfo), uint8_t(keep ? info_byte | 0x80 : info_byte & 0x7F));

    // The renderer uses these two copies rather than the data area, so a program that overwrites
    // the row count or character height there does not alter how text is drawn.
    display_rows_ = 25;
    display_char_height_ = info->text || height_ == 350 ? 14 : 8;
    if (info->text) {
        graphics_.clear();
        load_font(0, m_.memory() + rom::kFont8x14.linear(), 0, 256, 14);
        m_.write8(bda::at(bda::kRowsMinusOne), 24);
        m_.write16(bda::at(bda::kPoints), 14);
        m_.write16(bda::at(bda::kPageSize), uint16_t(info->columns == 40 ? 0x800 : 0x1000));
        if (!keep) {
            // Fills the whole 32 KB text area with spaces in attribute 07h, covering all pages and
            // not just the visible one.
            uint32_t base = uint32_t(text_segment()) << 4;
            for (uint32_t i = 0; i < 0x8000; i += 2) {
                m_.memory()[base + i] = 0x20;
                m_.memory()[base + i + 1] = 0x07;
            }
        }
    } else {
        // Old pixels survive only if keep was asked for and the page count and size match, as
        // between modes 0Fh and 10h; otherwise the buffers are rebuilt as zeros.
        if (!keep || graphics_.size() != size_t(pages_) ||
            graphics_[0].size() != size_t(width_ * height_))
            graphics_.assign(size_t(pages_), std::vector<uint8_t>(size_t(width_ * height_), 0));
        FarPtr font = height_ == 350 ? rom::kFont8x14 : rom::kFont8x8;
        // Graphics text is drawn from the font that interrupt vector 43h points to, so a program
        // can replace it by changing the vector.
        m_.set_vector(0x43, font);
        m_.write8(bda::at(bda::kRowsMinusOne), 24);
        m_.write16(bda::at(bda::kPoints), uint16_t(height_ == 350 ? 14 : 8));
        m_.write16(bda::at(bda::kPageSize), uint16_t(height_ == 350  ? 0x8000
                                                     : width_ == 640 ? 0x4000
                                                                     : 0x2000));
    }
    touch();
    return true;
}

// A mode number not in kModes counts as text.
bool Video::is_text() const {
    const ModeInfo* info = find_mode(mode_);
    return !info || info->text;
}

int Video::columns() const {
    return m_.read16(bda::at(bda::kColumns));
}
int Video::rows() const {
    return m_.read8(bda::at(bda::kRowsMinusOne)) + 1;
}
int Video::char_height() const {
    return m_.read16(bda::at(bda::kPoints));
}

int Video::visible_page() const {
    return m_.read8(bda::at(bda::kActivePage));
}

// Pages outside the mode's range are ignored. The start offset is derived from the page size in
// the data area, which set_char_height may have changed.
void Video::set_visible_page(int page) {
    if (page < 0 || page >= pages_) return;
    m_.write8(bda::at(bda::kActivePage), uint8_t(page));
    uint16_t size = m_.read16(bda::at(bda::kPageSize));
    m_.write16(bda::at(bda::kPageStart), uint16_t(page * size));
    touch();
}

void Video::set_active_page(int page) {
    if (page >= 0 && page < pages_) active_page_ = page;
}

// Null in text modes and for a page that has no buffer, so callers must check before drawing.
uint8_t* Video::page_pixels(int page) {
    if (is_text() || page < 0 || size_t(page) >= graphics_.size()) return nullptr;
    return graphics_[size_t(page)].data();
}

const uint8_t* Video::page_pixels(int page) const {
    return const_cast<Video*>(this)->page_pixels(page);
}

uint16_t Video::text_segment() const {
    return mode_ == 0x07 ? 0xB000 : 0xB800;
}

uint16_t Video::text_page_offset(int page) const {
    return uint16_t(page * m_.read16(bda::at(bda::kPageSize)));
}

uint32_t Video::rgb(uint8_t value) const {
    if (mode_ == 0x07) return mono_rgb(value);
    return height_ == 200 ? irgb_rgb(value) : ega_rgb(value);
}

void Video::set_palette(int reg, uint8_t value) {
    if (reg < 0 || reg > 15) return;
    palette_[size_t(reg)] = uint8_t(value & 0x3F);
    touch();
}

// A block is 256 slots of kGlyphSlot bytes, whatever the glyph height; a bad block number gives
// null.
uint8_t* Video::font_block(int block) {
    if (block < 0 || block >= kFontBlocks) return nullptr;
    return chargen_.data() + size_t(block) * 256 * kGlyphSlot;
}

const uint8_t* Video::font_block(int block) const {
    return const_cast<Video*>(this)->font_block(block);
}

// The table is packed at height bytes per glyph, while slots are fixed. With first = 65 and height
// 14, i = 2 reads from offset 28 and fills slot 67. The rest of each slot is zeroed so no lines of
// a taller old glyph remain, and loading stops past code 255.
void Video::load_font(int block, const uint8_t* table, int first, int count, int height) {
    uint8_t* dst = font_block(block & 3);
    height = std::clamp(height, 0, kGlyphSlot);
    for (int i = 0; i < count; ++i) {
        int code = first + i;
        if (code < 0 || code > 255) break;
        uint8_t* slot = dst + code * kGlyphSlot;
        std::memset(slot, 0, kGlyphSlot);
        std::memcpy(slot, table + size_t(i) * size_t(height), size_t(height));
    }
    touch();
}

// Rows follow from the mode's scan lines, up to 50: 350 lines at height 8 give 43 rows. At 80
// columns that is 6880 bytes a page, rounded up to a multiple of 256, 6912. Heights outside the
// slot size are ignored.
void Video::set_char_height(int height) {
    if (height < 1 || height > kGlyphSlot) return;
    m_.write16(bda::at(bda::kPoints), uint16_t(height));
    int rows = std::min(height_ / height, 50);
    display_char_height_ = height;
    display_rows_ = rows;
    m_.write8(bda::at(bda::kRowsMinusOne), uint8_t(rows - 1));
    int bytes = rows * columns() * 2;
    m_.write16(bda::at(bda::kPageSize), uint16_t((bytes + 0xFF) & ~0xFF));
    touch();
}

// Each page has two bytes in the data area, column first and then row; the mask keeps the page
// within the eight entries.
int Video::cursor_column(int page) const {
    return m_.read8(bda::at(uint16_t(bda::kCursorPositions + 2 * (page & 7))));
}

int Video::cursor_row(int page) const {
    return m_.read8(bda::at(uint16_t(bda::kCursorPositions + 2 * (page & 7) + 1)));
}

void Video::set_cursor(int page, int column, int row) {
    m_.write8(bda::at(uint16_t(bda::kCursorPositions + 2 * (page & 7))), uint8_t(column));
    m_.write8(bda::at(uint16_t(bda::kCursorPositions + 2 * (page & 7) + 1)), uint8_t(row));
    touch();
}

uint16_t Video::cursor_type() const {
    return uint16_t(m_.read8(bda::at(bda::kCursorType + 1)) << 8 |
                    m_.read8(bda::at(bda::kCursorType)));
}

void Video::set_cursor_type(uint16_t type) {
    m_.write8(bda::at(bda::kCursorType), uint8_t(type));
    m_.write8(bda::at(bda::kCursorType + 1), uint8_t(type >> 8));
    touch();
}

// The picture starts filled with the overscan colour, which stays visible wherever no cell
// reaches: 43 rows of 8 lines cover 344 of 350 lines, leaving six at the bottom.
void Video::render(std::vector<uint32_t>& rgb) const {
    rgb.assign(size_t(width_) * size_t(height_), this->rgb(overscan_));
    std::array<uint32_t, 16> colours;
    for (size_t i = 0; i < 16; ++i) colours[i] = this->rgb(palette_[i]);
    if (!is_text()) {
        const uint8_t* px = page_pixels(visible_page());
        if (!px) return;
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = colours[px[i] & 15];
        return;
    }
    int cols = columns(), nrows = display_rows_, points = display_char_height_;
    int page = visible_page();
    const uint8_t* font = font_block(0);
    uint32_t base = (uint32_t(text_segment()) << 4) + text_page_offset(page);
    uint16_t type = cursor_type();
    int cstart = (type >> 8) & 0x1F, cend = type & 0x1F;
    // Bit 13 of the cursor type hides the cursor, as does a start line below the end line.
    bool cursor_on = !(type & 0x2000) && cstart <= cend;
    if (cursor_on && cend < 8 && points > 8) {  // the EGA's cursor emulation for 8-line values
        cstart = cstart * points / 8;
        cend = cend * points / 8 + points / 8 - 1;
    }
    int ccol = cursor_column(page), crow = cursor_row(page);
    for (int row = 0; row < nrows; ++row) {
        for (int col = 0; col < cols; ++col) {
            // Addresses wrap at 1 MB, so a page offset or row count set by a program cannot index
            // past that range.
            uint32_t cell = (base + uint32_t((row * cols + col) * 2)) & 0xFFFFF;
            uint8_t ch = m_.memory()[cell], attr = m_.memory()[(cell + 1) & 0xFFFFF];
            // The background takes three bits only; attribute bit 7 is not shown.
            uint32_t fg = colours[attr & 15], bg = colours[(attr >> 4) & 7];
            for (int y = 0; y < points; ++y) {
                int py = row * points + y;
                if (py >= height_) break;
                uint8_t bits = font[ch * kGlyphSlot + y];
                if (cursor_on && row == crow && col == ccol && y >= cstart && y <= cend)
                    bits = 0xFF;
                uint32_t* line = &rgb[size_t(py) * size_t(width_) + size_t(col * 8)];
                for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
}

// Returns the character codes of one row of the visible page, without attributes; graphics modes
// and rows off the screen give an empty vector.
std::vector<uint8_t> Video::text_row(int row) const {
    std::vector<uint8_t> out;
    if (!is_text() || row < 0 || row >= display_rows_) return out;
    int cols = columns();
    uint32_t base = (uint32_t(text_segment()) << 4) + text_page_offset(visible_page());
    for (int col = 0; col < cols; ++col)
        out.push_back(m_.memory()[(base + uint32_t((row * cols + col) * 2)) & 0xFFFFF]);
    return out;
}

}  // namespace dos
