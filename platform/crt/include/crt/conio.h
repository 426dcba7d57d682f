#pragma once
// Console functions of the compiler's run-time library: direct video into the text screen at
// the BIOS cursor, in the current text attribute, inside the window 1..80 x 1..25.
// getch and kbhit go through DOS (int 21h 07h and 0Bh): an extended key gives 0 and its scan
// code at the next getch.
//
// Threads: the machine's thread only (as everything a DOS program calls).

namespace crt {

void clrscr();
void textcolor(int colour);       // foreground: low 4 bits (bit 7, blink, kept when given)
void textbackground(int colour);  // background: low 3 bits
void textattr(int attribute);
void gotoxy(int x, int y);  // column and row from 1; outside the window: ignored
int wherex();
int wherey();
int cputs(const char* s);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int putch(int c);
int getch();
int kbhit();

}  // namespace crt
