/*
 * Connects the library's drawing to the DOS machine. Questions about the adapter and the mode go
 * through BIOS interrupt 10h, while pages, the palette and page switches use the machine's video
 * object directly. The class has no fields, so nothing is left over when the current machine
 * changes. Records of drawn text and filled areas go to the dos log functions.
 */
#include "machine_device.h"

#include "dos/front_end.h"
#include "dos/machine.h"
#include "dos/video.h"

namespace bgi {

namespace {

class MachineDevice final : public Device {
  public:
    bool has_ega() override {
        dos::Regs r;
        r.ax = 0x1200;  // EGA information
        r.bx = 0x0010;
        dos::int86(0x10, r);
        // A BIOS without this function leaves BL at the 10h passed in; a changed BL means that an
        // EGA answered.
        return r.bl() != 0x10;
    }

    int video_mode() override {
        dos::Regs r;
        r.ax = 0x0F00;
        dos::int86(0x10, r);
        // Bit 7 is the flag for a mode set without clearing memory, not part of the mode number:
        // 90h reads as mode 10h.
        return r.al() & 0x7F;
    }

    bool set_video_mode(int mode) override {
        dos::Regs r;
        r.ax = uint16_t(mode & 0xFF);
        dos::int86(0x10, r);
        return video().mode() == (mode & 0x7F);
    }

    Surface page(int n) override {
        dos::Video& v = video();
        if (!v.is_graphics()) return {};
        uint8_t* pixels = v.page_pixels(n);
        return pixels ? Surface{pixels, v.width(), v.height()} : Surface{};
    }

    void set_palette(int entry, uint8_t value) override { video().set_palette(entry, value); }
    void set_visible_page(int n) override { video().set_visible_page(n); }
    void set_active_page(int n) override { video().set_active_page(n); }

    bool upper_glyph(uint8_t code, uint8_t rows[8]) override {
        dos::Machine& m = dos::machine();
        dos::FarPtr table = m.vector(0x1F);
        if (table.is_null()) return false;
        // The table begins at code 80h with 8 bytes a glyph, so 81h lies at offset 8. A code below
        // 80h would wrap the 16-bit offset.
        m.read_bytes(table.plus(uint16_t((code - 0x80) * 8)), rows, 8);
        return true;
    }

    void changed() override {
        dos::Machine& m = dos::machine();
        m.video().touch();
        if (dos::FrontEnd* f = m.front_end()) f->refresh(m);
    }

    void text_drawn(const DrawnText& t) override {
        dos::TextRecord r;
        r.page = t.page;
        r.x = int(t.x);
        r.y = int(t.y);
        r.colour = t.colour;
        r.font = t.font;
        r.size = t.size;
        r.vertical = t.vertical;
        r.bytes.assign(t.bytes);
        dos::log_text(r);
    }

    void area_filled(const FilledArea& a) override {
        dos::FillRecord r;
        r.page = a.page;
        r.left = int(a.left);
        r.top = int(a.top);
        r.right = int(a.right);
        r.bottom = int(a.bottom);
        r.colour = a.colour;
        r.pattern = a.pattern;
        dos::log_fill(r);
    }

  private:
    static dos::Video& video() { return dos::machine().video(); }
};

}  // namespace

Device& machine_device() {
    static MachineDevice device;
    return device;
}

}  // namespace bgi
