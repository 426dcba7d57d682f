#pragma once
// Everything of the run-time library. Its names are those of the C library (printf, puts, FILE,
// fopen, getc, fclose, exit), so they live in namespace crt. Write the program inside a
// namespace of its own and bring the names in there with KIT_CRT_NAMES; a using-directive is
// not enough, since the C library's own printf and exit would be found as well:
//
//     #include <crt/crt.h>
//     namespace tutor {
//     KIT_CRT_NAMES
//     void hello() { printf("%d\n", bioskey(0)); }
//     }
//
// Threads: the machine's thread only.

#include "crt/bios.h"
#include "crt/conio.h"
#include "crt/dos.h"
#include "crt/stdio.h"
#include "crt/stdlib.h"

#define KIT_CRT_NAMES                                                                             \
    using ::crt::clrscr, ::crt::textcolor, ::crt::textbackground, ::crt::textattr, ::crt::gotoxy, \
        ::crt::wherex, ::crt::wherey, ::crt::cputs, ::crt::cprintf, ::crt::putch, ::crt::getch,   \
        ::crt::kbhit, ::crt::bioskey, ::crt::delay, ::crt::sound, ::crt::nosound, ::crt::REGS,    \
        ::crt::SREGS, ::crt::int86, ::crt::int86x, ::crt::peekb, ::crt::peek, ::crt::pokeb,       \
        ::crt::poke, ::crt::printf, ::crt::puts, ::crt::FILE, ::crt::fopen, ::crt::getc,          \
        ::crt::fclose, ::crt::exit;
