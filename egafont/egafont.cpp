// egafont: puts ega_hook at the head of the video BIOS chain, points the font vectors at its own
// Cyrillic tables and stays resident.
#include "dos/machine.h"
#include "dos/program.h"
#include "layout.h"

namespace egafont {

namespace {

// The six registers the hook keeps around its own calls of the previous handler.
struct Saved {
    uint16_t ax, bx, cx, dx, es, bp;
};

Saved save(const dos::Regs& r) {
    return Saved{r.ax, r.bx, r.cx, r.dx, r.es, r.bp};
}

void restore(dos::Regs& r, const Saved& s) {
    r.ax = s.ax;
    r.bx = s.bx;
    r.cx = s.cx;
    r.dx = s.dx;
    r.es = s.es;
    r.bp = s.bp;
}

// Handler for interrupt 10h. It answers AH=00h and some AH=11h functions by calling the previous
// handler itself, and hands other requests on as they came. cs is the segment of the copy that was
// entered, so two resident copies keep separate flags, chains and tables.
void ega_hook(dos::Machine& m, uint16_t cs, dos::Regs& r) {
    const dos::FarPtr previous = m.read_far(dos::FarPtr{kChainOperand, cs});
    const uint16_t caller_flags = r.flags;
    auto call_previous = [&] { m.call_interrupt_style(previous, r); };
    auto pass_on = [&] { m.pass_on(previous, r); };
    auto answer = [&] { r.flags = caller_flags; };  // IRET: the caller's own flags
    auto flag_set = [&] { return m.read8(dos::FarPtr{kKeepMemoryFlag, cs}) == 0xFF; };
    // Sends the previous handler a font request built in the caller's registers, then puts the six
    // registers back, so the caller sees what was there before the load. more() fills in what
    // differs between requests, in BX and DX.
    auto load_font = [&](uint16_t ax, uint16_t table, uint16_t cx, auto&& more) {
        Saved s = save(r);
        r.ax = ax;
        r.es = cs;
        r.bp = table;
        r.cx = cx;
        more();
        call_previous();
        restore(r, s);
    };

    if (r.ah() == 0x00) {
        // AL=83h leaves FFh in the flag and 03h in AL; bit 7 goes back on below, after mode has
        // been taken without it. The flag changes even for modes that are then passed on.
        m.write8(dos::FarPtr{kKeepMemoryFlag, cs}, 0x00);
        if (r.al() & 0x80) {
            m.write8(dos::FarPtr{kKeepMemoryFlag, cs}, 0xFF);
            r.set_al(uint8_t(r.al() & 0x7F));
        }
        uint8_t mode = r.al();
        if (flag_set()) r.set_al(uint8_t(r.al() | 0x80));
        bool text = mode <= 0x03 || mode == 0x07;
        bool lines200 = (mode >= 0x04 && mode <= 0x06) || (mode >= 0x08 && mode <= 0x0E);
        bool lines350 = mode == 0x0F || mode == 0x10;
        if (!text && !lines200 && !lines350) return pass_on();
        call_previous();
        if (text) {
            load_font(0x1100, kFont8x14, 256, [&] {
                r.dx = 0;
                r.set_bl(0);
                r.set_bh(14);
            });
        } else {
            load_font(0x1121, lines200 ? kFont8x8 : kFont8x14, lines200 ? 8 : 14,
                      [&] { r.set_bl(2); });
        }
        return answer();
    }
    if (r.ah() == 0x11) {
        uint8_t fn = r.al();
        if (fn == 0x30) {
            // 0 stands for a table the hook does not own; its own tables all lie above offset 0.
            uint16_t table = r.bh() == 2   ? kFont8x14
                             : r.bh() == 3 ? kFont8x8
                             : r.bh() == 4 ? kFont8x8Upper
                                           : 0;
            if (!table) return pass_on();
            call_previous();
            // Set after the previous handler has answered, so its CX and DX stand and the table
            // address alone is replaced.
            r.es = cs;
            r.bp = table;
            return answer();
        }
        if (fn == 0x02 || (fn == 0x23 && r.bl() == 3)) {
            load_font(0x1121, kFont8x8, 8, [&] { r.bx = 0x0003; });
            return answer();
        }
        if (fn == 0x12) {
            load_font(0x1110, kFont8x8, 256, [&] {
                r.dx = 0;
                r.set_bl(0);
                r.set_bh(8);
            });
            return answer();
        }
    }
    pass_on();
}

void print(dos::Machine& m, uint16_t cs, uint16_t message) {
    dos::Regs r;
    r.set_ah(0x09);
    r.ds = cs;
    r.dx = message;
    m.interrupt(0x21, r);
}

void install() {
    dos::Machine& m = dos::machine();
    const uint16_t cs = dos::this_program().psp;
    m.set_handler(dos::FarPtr{kHookEntry, cs}, [&m, cs](dos::Regs& r) { ega_hook(m, cs, r); });

    dos::Regs r;
    r.ax = 0x3510;
    m.interrupt(0x21, r);
    dos::FarPtr old{r.bx, r.es};
    // The signature is the word just before the hook's entry: 0104h - 2 = 0102h. This looks at the
    // head of the chain only, so a copy behind another hook is not found.
    if (m.read16(dos::FarPtr{uint16_t(old.off - 2), old.seg}) == kDriverSignature) {
        print(m, cs, already_installed_message());
        r.ax = 0x4C01;
        m.interrupt(0x21, r);
        return;
    }
    // Must come before the vector changes: the image holds zeros here, and a call through the hook
    // would otherwise chain to 0000:0000.
    m.write_far(dos::FarPtr{kChainOperand, cs}, old);

    auto set_vector = [&](uint8_t n, uint16_t off) {
        dos::Regs v;
        v.set_ah(0x25);
        v.set_al(n);
        v.ds = cs;
        v.dx = off;
        m.interrupt(0x21, v);
    };
    set_vector(0x10, kHookEntry);
    set_vector(0x44, kFont8x14);
    set_vector(0x1F, kFont8x8Upper);

    r = dos::Regs{};
    // This mode set already runs through the new hook, which loads the 8x14 font after it.
    r.ax = 0x0003;
    m.interrupt(0x10, r);
    print(m, cs, kInstalledMessage);

    r = dos::Regs{};
    r.ax = 0x3100;
    // The resident part ends at 6252 bytes, prefix included, which rounds up to 391 paragraphs.
    r.dx = kResidentParagraphs;
    m.interrupt(0x21, r);
}

}  // namespace

}  // namespace egafont

DOS_PROGRAM_MAIN(egafont::install)
DOS_PROGRAM_IMAGE(egafont::load_image)
