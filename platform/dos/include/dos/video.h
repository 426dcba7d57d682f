#pragma once
// The EGA adapter as the video BIOS drives it. Text modes keep their characters and attributes
// in machine memory (B800h, B000h for mode 7) and are drawn through the character generator's
// font; graphics modes keep 4-bit pixel indexes in page buffers. The 16 palette registers hold
// 6-bit EGA colours and are applied only when a page is shown (render()).
//
// Threads: the machine's thread only.

#include <array>
#include <cstdint>
#include <vector>

namespace dos {

class Machine;

// 0xRRGGBB of a 6-bit EGA colour value (rgbRGB: bits 5-3 the low-intensity thirds), as the
// enhanced monitor of the 350-line modes shows it.
uint32_t ega_rgb(uint8_t value);
// The same as the monitor of the 200-line modes shows it: bits 2-0 red, green and blue, bit 4
// intensity, the other bits unused; dark yellow shows brown.
uint32_t irgb_rgb(uint8_t value);
// The same as the monochrome monitor of mode 7 shows it: bit 3 video, bit 4 intensity.
uint32_t mono_rgb(uint8_t value);

class Video {
  public:
    static constexpr int kFontBlocks = 4;
    static constexpr int kGlyphSlot = 32;  // bytes per character in a character-generator block
    static constexpr int kMaxPages = 8;

    explicit Video(Machine& m);

    // Mode set as the BIOS does it (int 10h AH=00h): bit 7 of `mode` keeps the display memory.
    // Unknown modes leave everything as it is. Returns false then.
    bool set_mode(uint8_t mode);
    uint8_t mode() const { return mode_; }
    bool is_text() const;
    bool is_graphics() const { return !is_text(); }
    int width() const { return width_; }    // pixels of the picture
    int height() const { return height_; }  // lines of the picture
    // The BIOS's view of the screen, from its data area (also for its characters in graphics).
    int columns() const;      // text columns
    int rows() const;         // character rows
    int char_height() const;  // bytes per character
    // The adapter's own: the rows of character cells the display shows and their height in
    // lines. Only mode sets and set_char_height() change them; text is drawn from them.
    int display_rows() const { return display_rows_; }
    int display_char_height() const { return display_char_height_; }
    int pages() const { return pages_; }

    // The page shown (the BIOS's active display page, int 10h AH=05h).
    int visible_page() const;
    void set_visible_page(int page);
    // The page drawing goes to in graphics modes (the graphics library's choice; the adapter has
    // no such register, the library computes its page offsets from it).
    int active_page() const { return active_page_; }
    void set_active_page(int page);

    // Graphics: width()*height() bytes of colour indexes 0-15, row after row. Null in text modes
    // and for a page the mode does not have.
    uint8_t* page_pixels(int page);
    const uint8_t* page_pixels(int page) const;

    // Text: the segment and the offset of a page in machine memory (80x25: 4096 bytes apart).
    uint16_t text_segment() const;
    uint16_t text_page_offset(int page) const;

    // Palette registers (int 10h AH=10h) and the overscan register; rgb() is the colour the
    // mode's monitor shows for a register's value.
    const std::array<uint8_t, 16>& palette() const { return palette_; }
    void set_palette(int reg, uint8_t value);
    uint8_t overscan() const { return overscan_; }
    void set_overscan(uint8_t value) { overscan_ = uint8_t(value & 0x3F); }
    uint32_t rgb(uint8_t value) const;

    // Character generator: 4 blocks of 256 glyph slots of 32 bytes; text is drawn from block 0.
    uint8_t* font_block(int block);
    const uint8_t* font_block(int block) const;
    // Loads `count` glyphs of `height` bytes starting at `first` from `table` (int 10h 1100h).
    void load_font(int block, const uint8_t* table, int first, int count, int height);
    // Sets the character height and the rows that follow from it, in the BIOS's data area and in
    // the adapter (int 10h 1110h-1114h).
    void set_char_height(int height);

    // Cursor of a page, from the BIOS data area.
    int cursor_column(int page) const;
    int cursor_row(int page) const;
    void set_cursor(int page, int column, int row);
    // Cursor start and end lines (int 10h AH=01h); start bit 5 hides it.
    uint16_t cursor_type() const;
    void set_cursor_type(uint16_t type);

    // The shown picture: width()*height() pixels 0xRRGGBB through the palette as it is now.
    void render(std::vector<uint32_t>& rgb) const;
    // The text of a row of the visible page in code page 866 (text modes).
    std::vector<uint8_t> text_row(int row) const;

    // Counts every change the front end should show (mode, page, palette, drawing calls that say
    // so through touch()). Front ends compare it to decide whether to repaint.
    uint64_t changes() const { return changes_; }
    void touch() { ++changes_; }

  private:
    Machine& m_;
    uint8_t mode_ = 3;
    int width_ = 640, height_ = 350, pages_ = 8;
    int active_page_ = 0;
    int display_rows_ = 25, display_char_height_ = 14;
    std::array<uint8_t, 16> palette_{};
    uint8_t overscan_ = 0;
    std::vector<uint8_t> chargen_;
    std::vector<std::vector<uint8_t>> graphics_;
    uint64_t changes_ = 0;
};

}  // namespace dos
