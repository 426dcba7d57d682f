// Test program: Cyrillic text on the text screen, then one key.
#include "crt/crt.h"
#include "dos/cp866.h"
#include "dos/program.h"

namespace cyrtext {
KIT_CRT_NAMES
using namespace dos::cp866_literals;

int run() {
    textcolor(14);
    textbackground(1);
    clrscr();
    gotoxy(3, 2);
    cputs("Привет, мир! АБВГДЕЖЗИЙКЛМНОП РСТУФХЦЧШЩЪЫЬЭЮЯ"_cp866);
    gotoxy(3, 4);
    cputs("абвгдежзийклмноп рстуфхцчшщъыьэюя  ░▒▓ ┌─┐ ° √ № ■"_cp866);
    gotoxy(3, 6);
    cputs("Latin: The quick brown fox 0123456789"_cp866);
    getch();
    return 0;
}

}  // namespace cyrtext

DOS_PROGRAM_MAIN(cyrtext::run)
