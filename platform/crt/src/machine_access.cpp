// delay, sound, interrupt calls and memory access.
#include "crt/dos.h"
#include "dos/front_end.h"
#include "dos/machine.h"
#include "dos/program.h"
#include "dos/speaker.h"
#include "dos/video.h"

namespace crt {

void delay(unsigned milliseconds) {
    dos::Machine& m = dos::machine();
    // With a front end attached the wait is its business; without one only the machine's clock
    // moves on.
    if (dos::FrontEnd* f = m.front_end())
        f->delay(m, milliseconds);
    else
        m.advance_clock(milliseconds);
}

void sound(unsigned hz) {
    if (hz == 0) return;
    // For 440 Hz this is 1193180 / 440 = 2711, or 0A97h, sent below as 97h and then 0Ah. Tones
    // under 19 Hz would overflow 16 bits and are held at FFFFh.
    unsigned divisor = dos::Speaker::kTimerHz / hz;
    if (divisor > 0xFFFF) divisor = 0xFFFF;
    dos::Speaker& s = dos::machine().speaker();
    // B6h sets channel 2 to a square wave and to expect the low byte before the high one, so these
    // three writes must keep their order.
    s.out(0x43, 0xB6);
    s.out(0x42, uint8_t(divisor));
    s.out(0x42, uint8_t(divisor >> 8));
    // Bits 0 and 1 open the timer gate and the speaker; the port's other bits are kept.
    s.out(0x61, uint8_t(s.in(0x61) | 3));
}

void nosound() {
    dos::Speaker& s = dos::machine().speaker();
    s.out(0x61, uint8_t(s.in(0x61) & ~3));
}

int int86x(int n, REGS* in, REGS* out, SREGS* segs) {
    dos::Regs r;
    r.ax = in->x.ax;
    r.bx = in->x.bx;
    r.cx = in->x.cx;
    r.dx = in->x.dx;
    r.si = in->x.si;
    r.di = in->x.di;
    r.ds = segs->ds;
    r.es = segs->es;
    dos::machine().interrupt(uint8_t(n), r);
    // The inputs were all read before this point, so `in` and `out` may be the same record.
    out->x.ax = r.ax;
    out->x.bx = r.bx;
    out->x.cx = r.cx;
    out->x.dx = r.dx;
    out->x.si = r.si;
    out->x.di = r.di;
    out->x.flags = r.flags;
    out->x.cflag = r.carry() ? 1 : 0;
    segs->ds = r.ds;
    segs->es = r.es;
    return r.ax;
}

int int86(int n, REGS* in, REGS* out) {
    // Without a segment record, DS and ES are the calling program's own prefix.
    uint16_t own = dos::this_program().psp;
    SREGS segs{own, own, own, own};
    return int86x(n, in, out, &segs);
}

uint8_t peekb(uint16_t seg, uint16_t off) {
    return dos::machine().read8(dos::FarPtr{off, seg});
}
uint16_t peek(uint16_t seg, uint16_t off) {
    return dos::machine().read16(dos::FarPtr{off, seg});
}

void pokeb(uint16_t seg, uint16_t off, uint8_t value) {
    dos::machine().write8(dos::FarPtr{off, seg}, value);
    dos::machine().video().touch();
}

void poke(uint16_t seg, uint16_t off, uint16_t value) {
    dos::machine().write16(dos::FarPtr{off, seg}, value);
    dos::machine().video().touch();
}

}  // namespace crt
