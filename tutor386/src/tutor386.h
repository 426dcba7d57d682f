#pragma once
// The 80386 tutorial: its shared state (module MAIN) and the routines its modules offer one
// another. Everything runs on the machine's thread, one screen after the other.

#include <bgi/graphics.h>
#include <crt/crt.h>
#include <dos/cp866.h>

namespace tutor386 {

KIT_CRT_NAMES
using namespace dos::cp866_literals;

// Key words of the BIOS keyboard read.
enum {
    k_enter = 0x1C0D,
    k_esc = 0x011B,
    k_left = 0x4B00,
    k_right = 0x4D00,
    k_up = 0x4800,
    k_down = 0x5000,
    k_pgup = 0x4900,
    k_pgdn = 0x5100,
    k_f9 = 0x4300,
    k_f10 = 0x4400,
    k_bksp = 0x0E08,
    k_altx = 0x2D00
};

// MAIN: the shared state, zero at start and never reset.
extern FILE* nf;      // question file of the section being read
extern char so[15];   // typed answer
extern int good;      // correct answers in the run
extern char ot[15];   // expected answer of the current question
extern int razd;      // section: 11-18 part 1, 21-25 part 2
extern char fio[20];  // surname
extern int met;       // 0 "С контролем", 1 "Без контроля"
extern int vz;        // state of the side picture of the section
extern int vopr;      // questions asked in the run

void main();

// ZAST, MUZ
void zast();
void muz3();

// FXOD1, VIBOR
void fxod();
void vibor();
void write_(int x, int y, int kl, const char* mas, int att);
void w_fon(int x, int y, int kl, int att);
void cur_del();
void cur_bk();
void clear_text(int att);

// HELP
void help1();

// MENUROOT, MENU01, MENU02
void menuroot();
void menu1();
void menu2();

// BIBL
void rw1(const char* f);
void gwrite(int* x1, int* y1, const char* f);

// ANALYS
void vopros();
void input(int bcol, int upx, int upy, int downx, int downy);
void analys(int x, int y);
void inf();

// PICTUR1: side pictures and full-screen pictures of part 1
void picture1(int di, int vv);
void picture3();
void picture6();
void picture7();
void picture8(int di, int vv);
void pictur1a();
void picture2();
void picture4(int di);
void picture5();

// PICTUR2: side panels, diagrams and descriptor screens of part 2
void pic21();
void pic401();
void zas();
void pic220();
void pic412();
void pic415();
void pic419();
void pic424();
void pic43();
void pic45();
void pic46();
void pic47();
void pic48();
void pic410();
void pic411();
void pic413();

}  // namespace tutor386
