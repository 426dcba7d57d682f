#pragma once
// The run-time library's DOS and machine access: delays, the speaker, interrupt calls with a
// register record, and bytes and words of machine memory by segment and offset.
//
// Threads: the machine's thread only.

#include <cstdint>

namespace crt {

void delay(unsigned milliseconds);
void sound(unsigned hz);  // timer channel 2 at 1193180/hz, speaker gate on
void nosound();

struct WORDREGS {
    uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
    uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    WORDREGS x;
    BYTEREGS h;
};
struct SREGS {
    uint16_t es, cs, ss, ds;
};

// INT n with the registers of `in`; the result lands in `out`; returns AX.
int int86(int n, REGS* in, REGS* out);
int int86x(int n, REGS* in, REGS* out, SREGS* segs);

uint8_t peekb(uint16_t seg, uint16_t off);
uint16_t peek(uint16_t seg, uint16_t off);
void pokeb(uint16_t seg, uint16_t off, uint8_t value);
void poke(uint16_t seg, uint16_t off, uint16_t value);

}  // namespace crt
