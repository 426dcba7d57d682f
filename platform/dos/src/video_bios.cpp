// The video BIOS, int 10h.
#include <algorithm>

#include "bda.h"
#include "bios.h"
#include "dos/fonts.h"
#include "dos/front_end.h"
#include "dos/machine.h"
#include "dos/video.h"

namespace dos {

namespace {

// Rows of the graphics font by BL of functions 21h-23h.
void set_graphics_rows(Machine& m, const Regs& r) {
    // BL 0 takes the count from DL and 1 to 3 mean 14, 25 and 43 rows. Other values, or a DL of 0,
    // leave the stored count alone.
    int rows = r.bl() == 0 ? r.dl() : r.bl() == 1 ? 14 : r.bl() == 2 ? 25 : r.bl() == 3 ? 43 : 0;
    if (rows > 0) m.write8(bda::at(bda::kRowsMinusOne), uint8_t(rows - 1));
}

// Serves functions 06h and 07h, and teletype's line feed. The window runs from CH,CL to DH,DL
// inclusive, cut to the screen; an empty one does nothing.
void scroll(Machine& m, const Regs& r, bool up) {
    Video& v = m.video();
    int cols = v.columns(), rows = v.rows();
    int top = r.ch(), left = r.cl();
    int bottom = std::min<int>(r.dh(), rows - 1), right = std::min<int>(r.dl(), cols - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // A count of zero, or one at least as tall as the window, blanks it all.
    int lines = r.al() == 0 || r.al() >= height ? height : r.al();
    uint8_t fill = r.bh();
    if (v.is_text()) {
        uint32_t base = (uint32_t(v.text_segment()) << 4) + v.text_page_offset(v.visible_page());
        auto cell = [&](int row, int col) {
            return (base + uint32_t((row * cols + col) * 2)) & 0xFFFFF;
        };
        uint8_t* mem = m.memory();
        for (int i = 0; i < height; ++i) {
            // Rows are visited from the edge the text moves towards, so each source row is read
            // before it is overwritten. Scrolling rows 0 to 24 up by one copies 1 to 0, then 2 to
            // 1, and blanks row 24, whose source would be 25.
            int row = up ? top + i : bottom - i;
            int from = up ? row + lines : row - lines;
            bool blank = up ? from > bottom : from < top;
            for (int col = left; col <= right; ++col) {
                uint32_t dst = cell(row, col);
                if (blank) {
                    mem[dst] = 0x20;
                    mem[(dst + 1) & 0xFFFFF] = fill;
                } else {
                    uint32_t src = cell(from, col);
                    mem[dst] = mem[src];
                    mem[(dst + 1) & 0xFFFFF] = mem[(src + 1) & 0xFFFFF];
                }
            }
        }
    } else {
        uint8_t* px = v.page_pixels(v.visible_page());
        if (!px) return;
        int points = v.char_height(), w = v.width(), h = v.height();
        // The same walk by pixel lines: character rows scale by the character height and columns
        // by 8. Vacated lines take the low four bits of BH as a colour, where text mode uses BH as
        // an attribute.
        for (int i = 0; i < height * points; ++i) {
            int y = up ? top * points + i : (bottom + 1) * points - 1 - i;
            int from = up ? y + lines * points : y - lines * points;
            bool blank = up ? from >= (bottom + 1) * points : from < top * points;
            if (y < 0 || y >= h) continue;
            for (int x = left * 8; x < (right + 1) * 8 && x < w; ++x)
                px[y * w + x] =
                    blank || from < 0 || from >= h ? uint8_t(fill & 15) : px[from * w + x];
        }
    }
    v.touch();
}

// Takes the glyph from the font at vector 43h, with char_height() bytes per character, and cuts it
// off at the right and bottom edges.
void draw_graphics_char(Machine& m, int col, int row, uint8_t ch, uint8_t colour) {
    Video& v = m.video();
    uint8_t* px = v.page_pixels(v.visible_page());
    if (!px) return;
    int points = v.char_height(), w = v.width(), h = v.height();
    FarPtr font = m.vector(0x43);
    for (int y = 0; y < points; ++y) {
        uint8_t bits = m.read8(font.plus(uint16_t(ch * points + y)));
        int py = row * points + y;
        if (py >= h) break;
        for (int x = 0; x < 8; ++x) {
            int pxl = col * 8 + x;
            if (pxl >= w) break;
            uint8_t& p = px[py * w + pxl];
            bool on = bits & (0x80 >> x);
            // Colour bit 7 selects XOR: set glyph bits flip the pixels and the rest stay, so
            // drawing the same character twice restores the picture. Without it, unset bits are
            // painted colour 0.
            if (colour & 0x80)
                p = uint8_t(p ^ (on ? colour & 15 : 0));
            else
                p = on ? uint8_t(colour & 15) : 0;
        }
    }
}

// Writes one character at the cursor and advances it. Text mode uses the page in BH; graphics mode
// uses the visible page and takes the colour from BL.
void teletype(Machine& m, Regs& r) {
    Video& v = m.video();
    int page = v.is_text() ? r.bh() & 7 : v.visible_page();
    int col = v.cursor_column(page), row = v.cursor_row(page);
    int cols = v.columns(), rows = v.rows();
    uint8_t c = r.al();
    // Above the last row this only moves down. On the last row it scrolls the full screen up by
    // one through scroll(), and in text mode the new line takes the attribute of the cell at the
    // cursor.
    auto line_feed = [&] {
        if (row < rows - 1) {
            ++row;
            return;
        }
        Regs s;
        s.ax = 0x0601;
        uint8_t attr = 0;
        if (v.is_text()) {
            uint32_t at = (uint32_t(v.text_segment()) << 4) + v.text_page_offset(page) +
                          uint32_t((row * cols + col) * 2) + 1;
            attr = m.memory()[at & 0xFFFFF];
        }
        s.set_bh(attr);
        s.cx = 0;
        s.set_dh(uint8_t(rows - 1));
        s.set_dl(uint8_t(cols - 1));
        scroll(m, s, true);
    };
    switch (c) {
        case 0x07:
            bios_beep(m);
            // Returns at once, since the bell leaves the cursor where it is.
            return;
        case 0x08:
            // Moves left without erasing, and stops at column 0 rather than going up a row.
            if (col > 0) --col;
            break;
        case 0x0D:
            col = 0;
            break;
        case 0x0A:
            line_feed();
            break;
        default:
            if (v.is_text()) {
                uint32_t at = (uint32_t(v.text_segment()) << 4) + v.text_page_offset(page) +
                              uint32_t((row * cols + col) * 2);
                // Only the character byte is stored; the cell keeps the attribute it had.
                m.memory()[at & 0xFFFFF] = c;
            } else {
                draw_graphics_char(m, col, row, c, r.bl());
            }
            // After column 79 of 80 the cursor goes to column 0 of the next row. The column is
            // reset first, so a scroll samples its attribute there.
            if (++col >= cols) {
                col = 0;
                line_feed();
            }
    }
    v.set_cursor(page, col, row);
}

// BH chooses which font pointer is returned in ES:BP. CX and DL describe the current screen, its
// character height and last row number, not the chosen font.
void font_information(Machine& m, Regs& r) {
    Video& v = m.video();
    FarPtr p;
    switch (r.bh()) {
        case 0:
            p = m.vector(0x1F);
            break;
        case 1:
            p = m.vector(0x43);
            break;
        case 2:
            p = rom::kFont8x14;
            break;
        case 3:
            p = rom::kFont8x8;
            break;
        case 4:
            p = rom::kFont8x8Upper;
            break;
        default:
            p = rom::kAltFont9x14;
            break;
    }
    r.es = p.seg;
    r.bp = p.off;
    r.cx = uint16_t(v.char_height());
    r.set_dl(uint8_t(v.rows() - 1));
}

// Functions 0xh load a font into block BL and leave the screen layout alone; their 1xh twins also
// set the character height, which recomputes the rows. Functions 2xh only redirect the graphics
// font vectors and sizes.
void character_generator(Machine& m, Regs& r) {
    Video& v = m.video();
    const uint8_t* mem = m.memory();
    uint8_t fn = r.al();
    switch (fn) {
        case 0x00:
        case 0x10: {
            int height = r.bh();
            // The user's table at ES:BP holds CX glyphs of BH bytes, the first for code DX. It is
            // copied out through read_bytes before loading.
            std::vector<uint8_t> table(size_t(r.cx) * size_t(height));
            m.read_bytes(r.es_bp(), table.data(), table.size());
            v.load_font(r.bl() & 3, table.data(), r.dx, r.cx, height);
            if (fn == 0x10) v.set_char_height(height);
            break;
        }
        case 0x01:
        case 0x11:
            v.load_font(r.bl() & 3, mem + rom::kFont8x14.linear(), 0, 256, 14);
            if (fn == 0x11) v.set_char_height(14);
            break;
        case 0x02:
        case 0x12:
            v.load_font(r.bl() & 3, mem + rom::kFont8x8.linear(), 0, 256, 8);
            if (fn == 0x12) v.set_char_height(8);
            break;
        case 0x20:
            m.set_vector(0x1F, r.es_bp());
            break;
        case 0x21:
            m.set_vector(0x43, r.es_bp());
            m.write16(bda::at(bda::kPoints), r.cx);
            set_graphics_rows(m, r);
            break;
        case 0x22:
            m.set_vector(0x43, rom::kFont8x14);
            m.write16(bda::at(bda::kPoints), 14);
            set_graphics_rows(m, r);
            break;
        case 0x23:
            m.set_vector(0x43, rom::kFont8x8);
            m.write16(bda::at(bda::kPoints), 8);
            set_graphics_rows(m, r);
            break;
        case 0x30:
            font_information(m, r);
            break;
        default:
            break;
    }
}

// AL = 0 sets register BL to BH. AL = 2 reads 17 bytes at ES:DX: sixteen palette values, then the
// overscan colour. Offsets wrap within the segment.
void palette(Machine& m, Regs& r) {
    Video& v = m.video();
    if (r.al() == 0x00) {
        v.set_palette(r.bl(), r.bh());
    } else if (r.al() == 0x02) {
        for (int i = 0; i < 16; ++i) v.set_palette(i, m.read8(FarPtr{uint16_t(r.dx + i), r.es}));
        v.set_overscan(m.read8(FarPtr{uint16_t(r.dx + 16), r.es}));
    }
}

// Dispatches on AH; results go back in the same registers, and unknown functions leave them
// unchanged.
void video_bios(Machine& m, Regs& r) {
    Video& v = m.video();
    switch (r.ah()) {
        case 0x00:
            v.set_mode(r.al());
            break;
        case 0x01:
            v.set_cursor_type(r.cx);
            break;
        case 0x02:
            v.set_cursor(r.bh() & 7, r.dl(), r.dh());
            break;
        case 0x03: {
            int page = r.bh() & 7;
            r.set_dl(uint8_t(v.cursor_column(page)));
            r.set_dh(uint8_t(v.cursor_row(page)));
            r.cx = v.cursor_type();
            break;
        }
        case 0x05:
            v.set_visible_page(r.al());
            break;
        case 0x06:
            scroll(m, r, true);
            break;
        case 0x07:
            scroll(m, r, false);
            break;
        case 0x0E:
            teletype(m, r);
            break;
        case 0x0F:
            // Bit 7 of AL repeats the keep flag given to the last successful mode set.
            r.set_al(uint8_t(v.mode() | (m.read8(bda::at(bda::kEgaInfo)) & 0x80)));
            r.set_ah(uint8_t(v.columns()));
            r.set_bh(uint8_t(v.visible_page()));
            break;
        case 0x10:
            palette(m, r);
            break;
        case 0x11:
            character_generator(m, r);
            break;
        case 0x12:
            if (r.bl() == 0x10) {
                r.set_bh(0);     // colour monitor
                r.set_bl(3);     // 256 KB
                r.set_ch(0);     // feature bits
                r.set_cl(0x09);  // switches: enhanced colour display
            }
            break;
        default:
            break;
    }
    // Runs after every call, whether or not it drew, so a program that prints without reading keys
    // still gets its output shown. There may be no front end.
    if (FrontEnd* f = m.front_end()) f->refresh(m);
}

}  // namespace

// The handler sits at a fixed BIOS address and vector 10h points to it, so programs can hook the
// interrupt and chain to the old address. It holds m by reference.
void install_video_bios(Machine& m) {
    FarPtr at{kVideoBiosOffset, Machine::kBiosSegment};
    m.set_handler(at, [&m](Regs& r) { video_bios(m, r); });
    m.set_vector(0x10, at);
}

}  // namespace dos
