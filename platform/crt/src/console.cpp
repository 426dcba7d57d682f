// Direct video console (conio) in the text window 1..80 x 1..25.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "crt/conio.h"
#include "dos/front_end.h"
#include "dos/machine.h"
#include "dos/program.h"
#include "dos/video.h"
#include "format.h"

namespace crt {

namespace {

// The run-time state of one program: each program has its own, as each links its own library.
struct ConsoleState {
    // Program prefix the record was last used for; state() compares it with the running program's
    // on every call.
    uint16_t owner = 0xFFFF;
    uint8_t attribute = 0x07;
    // Window edges count from 1 and are inclusive, while BIOS cursor positions count from 0, hence
    // the "- 1" wherever the two meet.
    int left = 1, top = 1, right = 80, bottom = 25;
};

// A prefix that differs from the last caller's replaces the whole record with its defaults, so a
// program does not start with the attribute its predecessor left.
ConsoleState& state() {
    static ConsoleState s;
    uint16_t psp = dos::this_program().psp;
    if (s.owner != psp) {
        s = ConsoleState{};
        s.owner = psp;
    }
    return s;
}

int page() {
    return dos::machine().video().visible_page();
}

void cursor(int& col, int& row) {
    dos::Video& v = dos::machine().video();
    col = v.cursor_column(page());
    row = v.cursor_row(page());
}

void set_cursor(int col, int row) {
    dos::Regs r;
    r.set_ah(0x02);
    r.set_bh(uint8_t(page()));
    r.set_dl(uint8_t(col));
    r.set_dh(uint8_t(row));
    dos::machine().interrupt(0x10, r);
}

// Scrolls the window up by `lines` (0: clears it), filling with the text attribute.
void scroll_window_up(const ConsoleState& s, uint8_t lines = 1) {
    dos::Regs r;
    r.set_ah(0x06);
    r.set_al(lines);
    r.set_bh(s.attribute);
    // INT 10h function 06h takes the top left corner in CH, CL and the bottom right in DH, DL,
    // counted from 0.
    r.set_ch(uint8_t(s.top - 1));
    r.set_cl(uint8_t(s.left - 1));
    r.set_dh(uint8_t(s.bottom - 1));
    r.set_dl(uint8_t(s.right - 1));
    dos::machine().interrupt(0x10, r);
}

void put_cell(int col, int row, uint8_t ch, uint8_t attr) {
    dos::Machine& m = dos::machine();
    dos::Video& v = m.video();
    // A cell is two bytes, character first and attribute after it. With 80 columns, column 78 of
    // row 2 lies (2 * 80 + 78) * 2 = 476 bytes into the page.
    uint16_t off = uint16_t(v.text_page_offset(page()) + (row * v.columns() + col) * 2);
    m.write8(dos::FarPtr{off, v.text_segment()}, ch);
    m.write8(dos::FarPtr{uint16_t(off + 1), v.text_segment()}, attr);
    v.touch();
}

// Writes bytes at the cursor as cputs does: '\n' moves down, '\r' to the window's left edge.
void write_console(const char* s, size_t n) {
    ConsoleState& st = state();
    int col, row;
    cursor(col, row);
    dos::TextRecord rec;
    rec.page = page();
    rec.x = col;
    rec.y = row;
    rec.colour = st.attribute;
    rec.font = "conio";
    rec.bytes.assign(s, n);
    auto line_feed = [&] {
        // On the bottom row the cursor stays where it is and the text moves up instead.
        if (row < st.bottom - 1)
            ++row;
        else
            scroll_window_up(st);
    };
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = uint8_t(s[i]);
        switch (c) {
            case '\a': {
                dos::Regs r;
                // The bell goes out through the BIOS teletype function and leaves col and row
                // alone.
                r.ax = 0x0E07;
                dos::machine().interrupt(0x10, r);
                break;
            }
            case '\b':
                if (col > st.left - 1) --col;
                break;
            case '\r':
                col = st.left - 1;
                break;
            case '\n':
                line_feed();
                break;
            default:
                put_cell(col, row, c, st.attribute);
                // The wrap happens as soon as the last column is filled, not at the next
                // character, so writing the bottom right cell scrolls the window at once.
                if (++col > st.right - 1) {
                    col = st.left - 1;
                    line_feed();
                }
        }
    }
    // Position is tracked in col and row during the loop, so the BIOS cursor moves once, at the
    // end; the logged record keeps the starting position.
    set_cursor(col, row);
    dos::log_text(rec);
}

}  // namespace

void clrscr() {
    ConsoleState& st = state();
    scroll_window_up(st, 0);
    set_cursor(st.left - 1, st.top - 1);
}

void textcolor(int colour) {
    ConsoleState& st = state();
    // Bit 7 comes only from the new colour: 137 over attribute 40h gives C9h, and a later colour
    // without it ends the blink.
    st.attribute = uint8_t((st.attribute & 0x70) | (colour & 0x8F));
}

void textbackground(int colour) {
    ConsoleState& st = state();
    // Only three bits are taken, so 9 acts as 1 and cannot spill into the blink bit.
    st.attribute = uint8_t((st.attribute & 0x8F) | ((colour & 0x07) << 4));
}

void textattr(int attribute) {
    state().attribute = uint8_t(attribute);
}

void gotoxy(int x, int y) {
    ConsoleState& st = state();
    int col = st.left - 1 + x - 1, row = st.top - 1 + y - 1;
    if (x < 1 || y < 1 || col > st.right - 1 || row > st.bottom - 1) return;
    set_cursor(col, row);
}

int wherex() {
    int col, row;
    cursor(col, row);
    return col - (state().left - 1) + 1;
}

int wherey() {
    int col, row;
    cursor(col, row);
    return row - (state().top - 1) + 1;
}

int cputs(const char* s) {
    if (!s) return 0;
    std::string text(s);
    write_console(text.data(), text.size());
    // The last byte written, as an unsigned value; 0 for an empty string.
    return text.empty() ? 0 : uint8_t(text.back());
}

int cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    write_console(text.data(), text.size());
    return int(text.size());
}

int putch(int c) {
    char ch = char(c);
    write_console(&ch, 1);
    return uint8_t(ch);
}

int getch() {
    dos::Regs r;
    r.set_ah(0x07);
    dos::machine().interrupt(0x21, r);
    return r.al();
}

int kbhit() {
    dos::Regs r;
    r.set_ah(0x0B);
    dos::machine().interrupt(0x21, r);
    return r.al() ? 1 : 0;
}

}  // namespace crt
