// PICTUR1: the side pictures beside the part-1 lessons. picture1 and picture8 follow the page
// with a state kept in vz; the others are drawn once a section.
#include "risunok.h"
#include "tutor386.h"

namespace tutor386 {

// The panel: its fills show black.
static void fon6() {
    // Entry 6 of the palette is made to show black while its pixels keep the value 6. The fill set
    // here is what the later bar calls use, so this must run before a picture wipes its area.
    setpalette(6, 0);
    setfillstyle(SOLID_FILL, 6);
}

// The page that will be on the screen after key vv.
static int stranica(int di, int vv) {
    // PgDn counts only when di is not 0, and PgUp only when met is 1; otherwise the page stays as
    // it is. With di = 5, PgDn gives 6 and PgUp gives 4. There is no upper limit here.
    if (vv == k_pgdn && di != 0) return di + 1;
    if (vv == k_pgup && met == 1) return di - 1;
    return di;
}

// Table of base and index registers across the top of the screen. vz makes it a one-time drawing:
// the first call sets it to 1, and later calls return before they touch the fill, the colour or
// the viewport, until vz is 0 again.
void picture3() {
    if (vz != 0) return;
    fon6();
    setviewport(0, 0, 638, 190, 0);
    bar(2, 2, 637, 180);
    setcolor(15);
    outtextxy(75, 20, "БАЗОВЫЕ И ИНДЕКСНЫЕ РЕГИСТРЫ В 16-ти И 32-х РАЗРЯДНОЙ АДРЕСАЦИИ"_cp866);
    setcolor(13);
    rectangle(15, 40, 622, 150);
    line(80, 30, 575, 30);
    line(16, 64, 621, 64);
    line(16, 82, 622, 82);
    line(16, 112, 622, 112);
    line(16, 130, 622, 130);
    line(208, 41, 208, 149);
    line(415, 41, 415, 149);
    setcolor(11);
    outtextxy(20, 70, "БАЗОВЫЕ РЕГИСТРЫ "_cp866);
    outtextxy(20, 90, "ИНДЕКСНЫЕ РЕГИСТРЫ"_cp866);
    outtextxy(20, 116, "МАСШТАБНЫЙ КОЭФФИЦИЕНТ"_cp866);
    outtextxy(20, 136, "СМЕЩЕНИЕ"_cp866);
    // One string serves both column headings. At 8 pixels a character the first 25 take x 211 to
    // 411, so the space after them falls on the divider at 415 and the second heading starts at
    // 419.
    outtextxy(211, 48, "16-ти разрядная адресация 32-х разрядная адресация"_cp866);
    outtextxy(286, 70, "BX,BP");
    outtextxy(286, 90, "SI,DI");
    outtextxy(230, 116, "не используется"_cp866);
    outtextxy(270, 136, "0,8,16 бит"_cp866);
    outtextxy(418, 70, "любые 32-х разрядные РОНы"_cp866);
    outtextxy(418, 90, "любые 32-х разрядные РОНы"_cp866);
    outtextxy(418, 102, "кроме ESP"_cp866);
    outtextxy(508, 116, "1,2,4,8");
    outtextxy(508, 136, "0,8,32 бит"_cp866);
    // The viewport left behind is the strip under the table. Its clipping keeps later output off
    // the picture, and its origin moves to (2,181).
    setviewport(2, 181, 637, 300, 1);
    vz = 1;
    setcolor(15);
}

// Interrupt priorities in the right half, drawn once under the same vz rule as picture3. It works
// in unclipped screen coordinates and then leaves the left half as the clipped viewport.
void picture6() {
    if (vz != 0) return;
    fon6();
    setviewport(0, 0, 639, 349, 0);
    bar(322, 2, 636, 180);
    setcolor(15);
    line(323, 12, 635, 12);
    outtextxy(347, 4, "таблица приоритетов прерываний"_cp866);
    rectangle(332, 30, 626, 190);
    line(427, 31, 427, 189);
    line(332, 65, 626, 65);
    outtextxy(350, 38, "ПРИОРИТЕТ"_cp866);
    outtextxy(345, 48, "ОБРАБОТКИ"_cp866);
    outtextxy(437, 45, "ПРЕРЫВАНИЕ/ИСКЛЮЧЕНИЕ"_cp866);
    setcolor(10);
    outtextxy(345, 79, "1(высший)"_cp866);
    // A number stands level with the first line of its entry. The step is 16 pixels after a
    // one-line entry and 26 after a two-line one: 3 is at 111, its second line at 121, so 4 comes
    // at 137. The descriptions below repeat these y values and must move with them.
    outtextxy(370, 95, "2");
    outtextxy(370, 111, "3");
    outtextxy(370, 137, "4");
    outtextxy(370, 163, "5");
    outtextxy(370, 179, "6");
    setcolor(13);
    outtextxy(432, 79, "ошибка исключения"_cp866);
    outtextxy(432, 95, "команда TRAP"_cp866);
    outtextxy(432, 111, "ловушка отладки"_cp866);
    outtextxy(432, 121, "для данной команды"_cp866);
    outtextxy(432, 137, "ошибка отладки"_cp866);
    outtextxy(432, 147, "для следующей команды"_cp866);
    outtextxy(432, 163, "NMI прерывание"_cp866);
    outtextxy(432, 179, "INTR прерывание"_cp866);
    setviewport(2, 2, 320, 300, 1);
    setcolor(15);
    vz = 1;
}

// Register values after reset, in the right half and drawn once like picture6. The names and the
// values are two separate runs of text matched only by their y, so a row that is moved has to be
// moved in both.
void picture7() {
    if (vz != 0) return;
    fon6();
    setviewport(0, 0, 637, 349, 1);
    bar(322, 2, 636, 300);
    setcolor(15);
    line(323, 12, 635, 12);
    line(480, 26, 480, 259);
    line(332, 44, 626, 44);
    rectangle(332, 25, 626, 260);
    outtextxy(325, 4, "таблица значений регистров после сброса"_cp866);
    outtextxy(360, 32, "РЕГИСТР             ЗНАЧЕНИЕ"_cp866);
    outtextxy(350, 48, "СЛОВО ФЛАГ"_cp866);
    outtextxy(350, 64, "СЛОВО СОСТОЯНИЕ"_cp866);
    outtextxy(350, 74, "МАШИНЫ(CR0)"_cp866);
    outtextxy(340, 90, "УКАЗАТЕЛЬ КОМАНД"_cp866);
    outtextxy(350, 106, "СЕГМЕНТ КОДА"_cp866);
    outtextxy(350, 122, "СЕГМЕНТ ДАННЫХ"_cp866);
    outtextxy(350, 138, "СЕГМЕНТ СТЕКА"_cp866);
    outtextxy(340, 154, "ЭКСТРАКОДОВЫЙ"_cp866);
    outtextxy(350, 164, "СЕГМЕНТ (ES)"_cp866);
    outtextxy(340, 180, "ЭКСТРАКОДОВЫЙ"_cp866);
    outtextxy(350, 190, "СЕГМЕНТ(FS)"_cp866);
    outtextxy(340, 206, "ЭКСТРАКОДОВЫЙ"_cp866);
    outtextxy(350, 216, "СЕГМЕНТ(GS)"_cp866);
    outtextxy(350, 232, "ВСЕ ДРУГИЕ"_cp866);
    outtextxy(350, 242, "РЕГИСТРЫ"_cp866);
    setcolor(13);
    outtextxy(485, 48, "UUUU0002h сноска1"_cp866);
    // This value belongs to a two-line name at y 64 and 74, so it sits between them at 69.
    outtextxy(485, 69, "UUUUUUU0h сноска2"_cp866);
    outtextxy(485, 90, "0000FFFOh");
    outtextxy(485, 106, "F000h     сноска3"_cp866);
    outtextxy(485, 122, "0000h");
    outtextxy(485, 138, "0000h");
    outtextxy(485, 159, "0000h");
    outtextxy(485, 180, "0000h");
    outtextxy(485, 209, "0000h");
    outtextxy(485, 239, "не определены"_cp866);
    outtextxy(332, 289, "U -- ознаычаетне определены"_cp866);
    setcolor(15);
    setviewport(2, 2, 320, 300, 1);
    vz = 1;
}

// The right panel of picture1: viewport (321,2)-(637,301), filled up to x w of it.
static void panel(int w) {
    // Coordinates after this call count from (321,2), so x 20 in a picture is screen x 341.
    // Clipping cuts the bar at the panel edge, x 316 here, which is why widths of 338, 339 and 638
    // all fill the same area.
    setviewport(321, 2, 637, 301, 1);
    bar(0, 0, w, 300);
}

// General structure of the processor.
static void d1() {
    panel(638);
    setcolor(27);
    outtextxy(30, 5, "общая структура микропроцессора"_cp866);
    rectangle(20, 60, 130, 135);
    rectangle(20, 155, 130, 230);
    rectangle(150, 20, 180, 278);
    rectangle(200, 80, 294, 210);
    setcolor(2);
    // Processor and memory management to the bus, and to one another.
    line(131, 95, 143, 95);
    line(131, 100, 143, 100);
    strelka(149, 97, 1, 0);
    line(131, 190, 143, 190);
    line(131, 195, 143, 195);
    strelka(149, 192, 1, 0);
    line(73, 136, 73, 148);
    line(78, 136, 78, 148);
    strelka(75, 154, 0, 1);
    // The bus to the RAM.
    line(181, 140, 193, 140);
    line(181, 145, 193, 145);
    strelka(199, 142, 1, 0);
    // Memory management down and round into the bottom of the RAM.
    line(75, 231, 75, 290);
    line(75, 290, 247, 290);
    line(247, 290, 247, 211);
    strelka(247, 211, 0, -1);
    setcolor(10);
    outtextxy(39, 94, "ПРОЦЕССОР"_cp866);
    outtextxy(59, 176, "БЛОК"_cp866);
    outtextxy(35, 188, "УПРАВЛЕНИЯ"_cp866);
    outtextxy(47, 200, "ПАМЯТЬЮ"_cp866);
    // The text style is shared by all later output. It goes to vertical for the bus and to double
    // size for the RAM, and has to return to horizontal size 1 before this picture ends, or the
    // labels that follow would come out doubled.
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    outtextxy(170, 25, "Ш И Н А   И Н Т Е Р Ф Е Й С А "_cp866);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    outtextxy(205, 135, "О З У"_cp866);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setviewport(2, 2, 320, 300, 1);
}

// Registers the programs reach.
static void d2() {
    int i;
    static const char* r16[8] = {"AX", "BX", "CX", "DX", "SI", "DI", "BP", "SP"};
    static const char* r32[8] = {"EAX", "EBX", "ECX", "EDX", "ESI", "EDI", "EBP", "ESP"};
    static const char* sr[6] = {"CS", "SS", "DS", "ES", "FS", "GS"};

    panel(338);
    setcolor(27);
    outtextxy(25, 2, "программно-доступные регистры"_cp866);
    setcolor(57);
    line(2, 11, 312, 11);
    outtextxy(20, 17, "31      16 15       0");
    rectangle(20, 26, 190, 137);
    line(105, 26, 105, 137);
    // Rows are 14 pixels high, and the names further down use the same step from y 29. Changing
    // the height means changing both loops and the rectangle, whose 8 rows need about 112 pixels.
    for (i = 1; i < 8; i++) line(20, 26 + 14 * i, 190, 26 + 14 * i);
    outtextxy(20, 144, "           15       0");
    rectangle(105, 155, 190, 238);
    for (i = 1; i < 6; i++) line(105, 155 + 14 * i, 190, 155 + 14 * i);
    skobka_v(182, 238, 200, 204);
    outtextxy(20, 258, "31      16 15       0");
    rectangle(20, 267, 190, 295);
    line(20, 281, 190, 281);
    line(105, 267, 105, 295);
    setcolor(15);
    // r16 and r32 are parallel: entry i names the low half inside the box and the whole register
    // beside it, such as AX and EAX.
    for (i = 0; i < 8; i++) {
        outtextxy(140, 29 + 14 * i, r16[i]);
        outtextxy(200, 29 + 14 * i, r32[i]);
    }
    for (i = 0; i < 6; i++) outtextxy(140, 157 + 14 * i, sr[i]);
    outtextxy(140, 269, "IP");
    outtextxy(200, 269, "EIP");
    outtextxy(130, 283, "FLAGS");
    outtextxy(200, 283, "EFLAGS");
    setcolor(5);
    outtextxy(240, 50, "РЕГИСТРЫ "_cp866);
    outtextxy(240, 80, "ДАННЫХ И"_cp866);
    outtextxy(240, 110, "АДРЕСАЦИИ"_cp866);
    outtextxy(5, 155, "СЕГМЕНТНЫЕ"_cp866);
    outtextxy(5, 175, " РЕГИСТРЫ"_cp866);
    outtextxy(220, 157, "КОД"_cp866);
    outtextxy(220, 171, "СТЕК"_cp866);
    outtextxy(220, 206, "ДАННЫЕ"_cp866);
    outtextxy(10, 244, "РЕГИСТРЫ УКАЗАТЕЛЯ КОМАНД И ФЛАГОВ"_cp866);
    setcolor(4);
    line(0, 140, 310, 140);
    line(0, 240, 310, 240);
    setviewport(2, 2, 321, 300, 1);
}

// General registers and the instruction pointer.
static void d3() {
    int i;
    static const char* hl[4] = {"AH         AL", "BH         BL", "CH         CL", "DH         DL"};
    static const char* x16[4] = {"A X", "B X", "C X", "D X"};
    static const char* ix[4] = {"SI", "DI", "BP", "SP"};
    static const char* r32[8] = {"EAX", "EBX", "ECX", "EDX", "ESI", "EDI", "EBP", "ESP"};

    panel(339);
    setcolor(57);
    outtextxy(15, 2, "общие регистры и указатель команд"_cp866);
    setcolor(10);
    line(2, 11, 312, 11);
    setcolor(27);
    rectangle(20, 30, 250, 190);
    line(110, 30, 110, 190);
    // This divider stops at y 110, after four rows of 20 pixels, because only the first four
    // registers split into high and low bytes.
    line(192, 30, 192, 110);
    for (i = 1; i < 8; i++) line(20, 30 + 20 * i, 250, 30 + 20 * i);
    rectangle(20, 230, 250, 250);
    line(110, 230, 110, 250);
    setcolor(12);
    // Rows 0 to 3 carry two layers of text. hl leaves a gap in its middle and x16 is written into
    // it: "A X" covers x 180 to 204, with its own space over the divider at 192. The ix names go
    // four rows, or 80 pixels, lower.
    for (i = 0; i < 4; i++) {
        outtextxy(140, 35 + 20 * i, hl[i]);
        outtextxy(180, 35 + 20 * i, x16[i]);
        outtextxy(184, 115 + 20 * i, ix[i]);
    }
    outtextxy(184, 236, "IP");
    setcolor(10);
    for (i = 0; i < 8; i++) outtextxy(270, 35 + 20 * i, r32[i]);
    outtextxy(270, 236, "EIP");
    setcolor(57);
    outtextxy(10, 20, "31        16 15      8  7     0");
    outtextxy(10, 220, "31        16 15               0");
    setviewport(2, 2, 321, 300, 0);
}

// The flags register: bit of each flag (counted from bit 17 at the left) and the y of its meaning.
static void vynoska(int bit, int y, int right) {
    int x = 242 + 16 * (17 - bit);
    // The line drops from the middle of the bit's cell: bit 9 gives x = 242 + 16 * 8 = 370. On the
    // left y must grow as the bit number falls, and on the right as it rises, or the callouts
    // would cross. Left lines end at 10 + 8 * 22 = 186, just past the longest label. The
    // coordinates belong to the viewport set in d4.
    line(x, 62, x, y);
    if (right)
        line(x, y, 523, y);
    else
        line(x, y, 10 + 8 * 22, y);
}

static void d4() {
    int i;

    // This picture takes the full width at the top instead of the right panel. The origin is at x
    // 1, so everything here and in vynoska is shifted one pixel from the screen.
    setviewport(1, 0, 638, 349, 0);
    bar(1, 1, 637, 179);
    setcolor(15);
    outtextxy(369, 5, "FLAGS");
    setcolor(14);
    skobka_g(268, 512, 18, 14);
    outtextxy(31, 18, "3                   2                   1");
    outtextxy(15, 27, "1 0 9 8 7 6 5 4 3 2 1 0 9 8 7 6 5 4 3 2 1 0 9 8 7 6 5 4 3 2 1 0");
    rectangle(10, 37, 521, 61);
    // Bits 17 to 0 get a cell of 16 pixels each, starting at x 234. The reserved bits 31 to 18
    // stay one undivided cell from x 10, on the same scale: 14 * 16 = 224 pixels.
    for (i = 0; i < 18; i++) line(234 + 16 * i, 37, 234 + 16 * i, 61);
    setcolor(13);
    outtextxy(530, 45, "EFLAGS");
    outtextxy(238, 40, "V R   N IOP O D I T S Z   A   P   C");
    outtextxy(238, 49, "M F 0 T  L  F F F F F F 0 F 0 F 1 F");
    outtextxy(70, 45, "РЕЗЕРВ ДЛЯ INTEL"_cp866);
    outtextxy(10, 67, "виртуальный режим"_cp866);
    outtextxy(10, 81, "возобновление"_cp866);
    outtextxy(10, 95, "вложение задач"_cp866);
    outtextxy(10, 109, "уровень привилегий"_cp866);
    outtextxy(10, 118, "ввода/вывода"_cp866);
    setcolor(15);
    outtextxy(10, 132, "переполнение"_cp866);
    outtextxy(10, 146, "направление"_cp866);
    outtextxy(10, 160, "разрешение прерывания"_cp866);
    outtextxy(526, 67, "перенос"_cp866);
    outtextxy(526, 81, "паритет"_cp866);
    outtextxy(526, 95, "вспомогатель-"_cp866);
    outtextxy(526, 104, "ный перенос"_cp866);
    outtextxy(526, 128, "ноль"_cp866);
    outtextxy(526, 142, "знак"_cp866);
    outtextxy(526, 156, "траасировка"_cp866);
    outtextxy(180, 182, "регистр признаков:EFLAGS"_cp866);
    setcolor(9);
    vynoska(17, 70, 0);
    vynoska(16, 84, 0);
    vynoska(14, 98, 0);
    // The privilege level takes two bits, 13 and 12, with centres at x 306 and 322. Its callout
    // starts between them at 314, which vynoska cannot give for a whole bit number.
    line(314, 62, 314, 113);
    line(314, 113, 10 + 8 * 22, 113);
    vynoska(11, 135, 0);
    vynoska(10, 149, 0);
    vynoska(9, 163, 0);
    vynoska(0, 70, 1);
    vynoska(2, 84, 1);
    vynoska(4, 102, 1);
    vynoska(6, 131, 1);
    vynoska(7, 145, 1);
    vynoska(8, 159, 1);
    setcolor(15);
    line(0, 179, 637, 179);
    // Later output goes below the dividing line at y 179 and is clipped there, so it cannot run
    // into the register.
    setviewport(2, 180, 638, 300, 1);
}

// Segment registers and their descriptor registers.
static void d5() {
    int i;
    static const char* sel[6] = {"СЕЛЕКТОР     CS"_cp866, "СЕЛЕКТОР     SS"_cp866,
                                 "СЕЛЕКТОР     DS"_cp866, "СЕЛЕКТОР     ES"_cp866,
                                 "СЕЛЕКТОР     FS"_cp866, "СЕЛЕКТОР     GS"_cp866};

    setviewport(0, 0, 639, 349, 1);
    bar(1, 1, 637, 179);
    setcolor(15);
    outtextxy(50, 20, "СЕГМЕНТНЫЕ"_cp866);
    outtextxy(53, 30, " РЕГИСТРЫ"_cp866);
    outtextxy(206, 30, "РЕГИСТРЫ ДЕСКРИПТОРА(загружаются автоматически)"_cp866);
    setcolor(11);
    for (i = 0; i < 6; i++) outtextxy(60, 69 + 15 * i, sel[i]);
    outtextxy(20, 57, "15               0");
    outtextxy(200, 45, "физический      граница          другие атрибуты "_cp866);
    outtextxy(195, 55, "базовый адрес   сегмента       сегмента из описателя    "_cp866);
    setcolor(14);
    rectangle(20, 65, 160, 155);
    rectangle(190, 65, 610, 155);
    // Both tables share rows of 15 pixels from y 65, so a selector and its descriptor stay level.
    // For i = 2 the line is at y 95 in each.
    for (i = 1; i < 6; i++) {
        line(20, 65 + 15 * i, 160, 65 + 15 * i);
        line(190, 65 + 15 * i, 610, 65 + 15 * i);
    }
    line(305, 65, 305, 155);
    for (i = 0; i < 9; i++) line(402 + 23 * i, 65, 402 + 23 * i, 155);
    // Short dashes in the gap between the tables join each selector to its descriptor at mid-row,
    // 7 pixels below the row's top.
    for (i = 0; i < 6; i++) line(181, 72 + 15 * i, 189, 72 + 15 * i);
    line(20, 40, 160, 40);
    line(20, 38, 20, 42);
    line(160, 38, 160, 42);
    line(190, 40, 610, 40);
    line(190, 38, 190, 42);
    line(610, 38, 610, 42);
    setcolor(15);
    line(1, 179, 637, 179);
    setviewport(2, 180, 638, 300, 1);
}

// Control register 0.
static void d6() {
    // Letter positions, 3 pixels right of a cell's left edge: 13 for the cell at 10, then 243 to
    // 295 for the dividers at 240 to 292. b1 and b2 are read downwards in pairs, so entry 0 is PG
    // and entry 5 is PE.
    static const int x[6] = {13, 243, 256, 269, 282, 295};
    static const char* b1[6] = {"P", "E", "T", "E", "M", "P"};
    static const char* b2[6] = {"G", "T", "S", "M", "P", "E"};
    int i;

    panel(339);
    setcolor(15);
    outtextxy(70, 2, "РЕГИСТР КОНТРОЛЯ"_cp866);
    setcolor(12);
    line(0, 11, 312, 11);
    setcolor(15);
    outtextxy(195, 40, "MWS");
    skobka_g(103, 301, 55, 48);
    setcolor(12);
    rectangle(10, 70, 305, 92);
    line(23, 70, 23, 92);
    for (i = 0; i < 5; i++) line(240 + 13 * i, 70, 240 + 13 * i, 92);
    outtextxy(10, 62, "31       17/16        8/7           0");
    setfillstyle(LTBKSLASH_FILL, 1);
    // The fill spreads from (72,77) until it meets colour 12, so the frame and the dividers at x
    // 23 and 240 must already be drawn in that colour. The label comes afterwards; drawn earlier,
    // it would be hatched around. The solid fill is then put back for later bars.
    floodfill(72, 77, 12);
    setfillstyle(SOLID_FILL, 6);
    setcolor(10);
    outtextxy(87, 79, "РЕЗЕРВ"_cp866);
    for (i = 0; i < 6; i++) {
        outtextxy(x[i], 73, b1[i]);
        outtextxy(x[i], 83, b2[i]);
    }
    outtextxy(90, 120, "регистр CR0"_cp866);
    setcolor(15);
    outtextxy(10, 210, "примечание:"_cp866);
    outtextxy(10, 222, " РЕЗЕРВ означает неопределенные биты."_cp866);
    setviewport(2, 2, 321, 300, 1);
}

// Control registers 2 and 3.
static void d7() {
    panel(339);
    setcolor(9);
    outtextxy(40, 2, "УПРАВЛЯЮЩИЕ РЕГИСТРЫ 2 И 3"_cp866);
    line(0, 11, 312, 11);
    setcolor(15);
    outtextxy(45, 25, "регистр линейного адреса"_cp866);
    outtextxy(15, 35, "прерывания из-за отсутствия страницы"_cp866);
    outtextxy(32, 130, "базовый регистр таблицы страниц"_cp866);
    setcolor(13);
    rectangle(10, 65, 285, 79);
    outtextxy(10, 55, "31                                0");
    rectangle(10, 160, 285, 174);
    // The divider has to exist before the flood fill below: the seed at x 250 lies to its right,
    // and without this line the hatching would cover the whole of CR3 instead of the reserved low
    // bits.
    line(215, 160, 215, 174);
    outtextxy(10, 150, "31                     11/10      0");
    setfillstyle(LTBKSLASH_FILL, 3);
    floodfill(250, 167, 13);
    setfillstyle(SOLID_FILL, 6);
    setcolor(11);
    outtextxy(287, 69, "CR2");
    outtextxy(287, 164, "CR3");
    outtextxy(225, 163, "резерв"_cp866);
    outtextxy(10, 255, "примечание:"_cp866);
    outtextxy(10, 272, " РЕЗЕРВ означает неопределенные биты."_cp866);
    setviewport(0, 0, 321, 300, 0);
}

// System address registers and the task and local descriptor table registers. D8 and D9 draw in
// screen coordinates and set the viewport D7 leaves themselves, so they show after a full-screen
// picture too.
static void d8() {
    int i;

    // Clipping is off, and must be: the viewport ends at x 321 while the picture lies from 322 on,
    // so a clipped one would show none of it. With the origin at (0,0), the coordinates are those
    // of the screen.
    setviewport(0, 0, 321, 300, 0);
    bar(322, 2, 635, 300);
    setcolor(15);
    outtextxy(325, 4, "регистры систeмного адреса и сегмента"_cp866);
    line(324, 13, 634, 13);
    rectangle(325, 66, 598, 92);
    line(325, 79, 598, 79);
    line(489, 66, 489, 92);
    outtextxy(325, 57, "47                16 15         0");
    rectangle(357, 200, 422, 226);
    line(357, 213, 422, 213);
    outtextxy(357, 191, "15     0");
    skobka_g(357, 422, 178, 172);
    rectangle(440, 200, 633, 226);
    line(440, 213, 633, 213);
    line(508, 200, 508, 226);
    line(580, 200, 580, 226);
    // The attribute column from x 580 to 633 is split into narrow cells 5 pixels wide, the first
    // line at 585 and the last at 630.
    for (i = 0; i < 10; i++) line(585 + 5 * i, 200, 585 + 5 * i, 226);
    skobka_g(440, 633, 168, 163);
    outtextxy(460, 228, "32-х битовые"_cp866);
    setcolor(10);
    outtextxy(330, 20, "РЕГИСТРЫ СИСТЕМНОГО АДРАСА"_cp866);
    outtextxy(450, 145, "РЕГИСТРЫ ДЕСКРИПТОРА"_cp866);
    outtextxy(450, 155, "(загр. автоматически)"_cp866);
    outtextxy(350, 140, "СИСТЕМНЫЕ"_cp866);
    outtextxy(340, 150, "СЕГМЕНТНЫЕ"_cp866);
    outtextxy(350, 160, "РЕГИСТРЫ"_cp866);
    setcolor(9);
    outtextxy(350, 42, "32бит линейного"_cp866);
    outtextxy(350, 52, "базового адреса"_cp866);
    outtextxy(514, 52, "граница"_cp866);
    outtextxy(600, 70, "GDTR");
    outtextxy(600, 83, "LDTR");
    outtextxy(325, 204, "TR");
    outtextxy(325, 217, "LDTR");
    outtextxy(357, 204, "селектор"_cp866);
    outtextxy(357, 217, "селектор"_cp866);
    outtextxy(440, 170, "линейный"_cp866);
    outtextxy(440, 180, "базовый  граница"_cp866);
    outtextxy(440, 190, "адрес    сегмента атриб."_cp866);
}

// Test and debug registers.
static void d9() {
    int i;
    static const char* dr[8] = {"DR0", "DR1", "DR2", "DR3", "DR4", "DR5 ", "DR6", "DR7"};
    static const char* tochka[4] = {
        "линейный адрес точки останова0"_cp866, "линейный адрес точки останова1"_cp866,
        "линейный адрес точки останова2"_cp866, "линейный адрес точки останова3"_cp866};

    setviewport(0, 0, 321, 300, 0);
    bar(322, 2, 635, 300);
    setcolor(15);
    outtextxy(347, 4, "тестовые и отладочные регистры "_cp866);
    line(323, 12, 635, 12);
    setcolor(13);
    rectangle(342, 38, 600, 206);
    // Eight rows of 21 pixels fill the frame exactly, 38 + 8 * 21 = 206. The names and the
    // breakpoint texts use the same step from y 45.
    for (i = 1; i < 8; i++) line(342, 38 + 21 * i, 600, 38 + 21 * i);
    outtextxy(340, 29, "31                              0");
    rectangle(342, 245, 600, 287);
    line(342, 266, 600, 266);
    outtextxy(340, 236, "31                              0");
    setfillstyle(LTBKSLASH_FILL, 6);
    // The two seeds fall in rows 4 and 5: y 130 lies between the lines at 122 and 143, y 152
    // between 143 and 164. The frame colour 13 bounds each fill, so the row lines have to come
    // first, and the texts in these rows are written after it.
    floodfill(382, 130, 13);
    floodfill(382, 152, 13);
    setfillstyle(SOLID_FILL, 6);
    setcolor(10);
    outtextxy(400, 19, "РЕГИСТРЫ ОТЛАДКИ"_cp866);
    outtextxy(330, 223, "ТЕСТОВЫЕ РЕГИСТРЫ (для кэш страницы)"_cp866);
    for (i = 0; i < 8; i++) outtextxy(604, 45 + 21 * i, dr[i]);
    outtextxy(604, 252, "TR6");
    outtextxy(604, 273, "TR7");
    rectangle(322, 2, 635, 300);
    setcolor(14);
    for (i = 0; i < 4; i++) outtextxy(345, 45 + 21 * i, tochka[i]);
    outtextxy(380, 129, "Резерв.Не определен"_cp866);
    outtextxy(380, 150, "Резерв.Не определен"_cp866);
    outtextxy(365, 171, "статус точки останова"_cp866);
    outtextxy(362, 192, "контроль точки останова"_cp866);
    outtextxy(375, 252, "управление тестом"_cp866);
    outtextxy(380, 273, "статус теста"_cp866);
}

// Keeps the picture in step with the page. vz is the number of the picture shown, 0 before the
// first, and pictures change at pages 4, 6, 7, 18, 21, 26, 27 and 28. On pages between these
// nothing is drawn and the viewport stays as it is. Forward tests compare the page for equality,
// so the scheme relies on moving one page at a time; a jump from 3 to 5 would miss d2.
void picture1(int di, int vv) {
    int p = stranica(di, vv);

    fon6();
    if (p == 28 && vz == 8) {
        d9();
        vz = 9;
    }
    // Going back takes two steps: vz drops by two, to the state before the earlier picture, and
    // the next test then draws that picture as if it had been reached going forward. From page 28
    // to 27, vz goes 9, 7, then 8 after d8. This test must stay above the drawing test that picks
    // up the lowered value.
    if (p < 28 && vz == 9) vz = 7;
    if (p == 27 && vz == 7) {
        d8();
        vz = 8;
    }
    if (p < 27 && vz == 8) vz = 6;
    if (p == 26 && vz == 6) {
        d7();
        vz = 7;
    }
    // Here the earlier picture began several pages back, so p is also set to its starting page.
    // Going from 26 to 25 gives vz 5 and p 21, and d6 is drawn; with p left at 25 the equality
    // test would fail and the old picture would stay. The changed p also keeps the later tests
    // from stepping back again.
    if (p < 26 && vz == 7) {
        vz = 5;
        p = 21;
    }
    if (p == 21 && vz == 5) {
        d6();
        vz = 6;
    }
    if (p < 21 && vz == 6) {
        vz = 4;
        p = 18;
    }
    if (p == 18 && vz == 4) {
        d5();
        vz = 5;
    }
    // From page 18 to 17 the picture needed is d4, which starts at page 7, so vz 3 and p 7 lead
    // straight into the next test.
    if (p < 18 && vz == 5) {
        vz = 3;
        p = 7;
    }
    if (p == 7 && vz == 3) {
        d4();
        vz = 4;
    }
    // No change of p is needed, since the picture before page 7 starts on page 6, the very page
    // reached.
    if (p < 7 && vz == 4) vz = 2;
    if (p == 6 && vz == 2) {
        d3();
        vz = 3;
    }
    if (p < 6 && vz == 3) {
        vz = 1;
        p = 4;
    }
    if (p == 4 && vz == 1) {
        d2();
        vz = 2;
    }
    // Leaving page 4 backwards falls into the same branch as the first call, which draws d1
    // whatever the page is.
    if (p < 4 && vz == 2) vz = 0;
    if (vz == 0) {
        d1();
        vz = 1;
    }
    // Runs on every call, drawn or not, so the caller gets colour 15 back in either case.
    setcolor(15);
}

// Test registers 6 and 7.
static void t1() {
    int i;

    setviewport(0, 0, 639, 301, 0);
    bar(321, 2, 636, 300);
    setcolor(15);
    outtextxy(417, 4, "тестовые регистры "_cp866);
    line(323, 12, 635, 12);
    outtextxy(354, 117, "ПРИМЕЧАНИЕ:"_cp866);
    outtextxy(424, 130, "0 -- означает резерв"_cp866);
    outtextxy(330, 44, "31     12/11                     0");
    rectangle(325, 58, 598, 109);
    line(325, 84, 598, 84);
    // Twelve dividers mark the low bits, 16 pixels apart. The one at 551 (i = 9) stops at the line
    // between the rows, because in TR7 bits 3 and 2 form the single field REP, which spans x 535
    // to 567.
    for (i = 0; i < 12; i++)
        if (407 + 16 * i == 551)
            line(551, 58, 551, 84);
        else
            line(407 + 16 * i, 58, 407 + 16 * i, 109);
    setcolor(10);
    outtextxy(332, 62, "ЛИНЕЙНЫЙ"_cp866);
    outtextxy(347, 72, "АДРЕС"_cp866);
    outtextxy(327, 88, "ФИЗИЧЕСКИЙ"_cp866);
    outtextxy(347, 98, "АДРЕС"_cp866);
    outtextxy(410, 63, "V D D U U W W");
    outtextxy(524, 67, "0 0 0 0 0 TR6");
    outtextxy(410, 92, "0 0 0 0 0 0 0   REP 0 0 TR7");
    outtextxy(524, 89, "P");
    outtextxy(524, 97, "L");
    setviewport(2, 2, 320, 300, 1);
}

// Debug registers 0 to 7.
static void t2() {
    int i;
    // Label heights follow the uneven rows: the first six are 17 pixels high, while DR6 and DR7
    // get 22 for their two lines of letters. A change to rows must be carried over to y.
    static const int y[8] = {16, 33, 50, 67, 84, 101, 121, 144};
    static const char* dr[8] = {"DR0", "DR1", "DR2", "DR3", "DR4", "DR5 ", "DR6", "DR7"};
    static const int rows[7] = {29, 46, 63, 80, 97, 114, 136};
    static const char* tochka[4] = {
        "линейный адрес точки останова0"_cp866, "линейный адрес точки останова1"_cp866,
        "линейный адрес точки останова2"_cp866, "линейный адрес точки останова3"_cp866};

    // The origin is (2,2) and clipping is on, so the picture keeps to the upper part of the screen
    // and its coordinates are 2 less than those of the screen.
    setviewport(2, 2, 636, 180, 1);
    bar(0, 0, 635, 179);
    setcolor(14);
    outtextxy(20, 2, "31                                    16/15                             0");
    outtextxy(20, 160, "31                                    16/15                             0");
    outtextxy(349, 144, "0 0   0 0 0");
    outtextxy(149, 123, "0");
    outtextxy(398, 123, "0 0 0 0 0 0 0 0 0");
    setcolor(10);
    for (i = 0; i < 8; i++) outtextxy(605, y[i], dr[i]);
    setcolor(11);
    line(0, 179, 635, 179);
    rectangle(20, 12, 600, 158);
    for (i = 0; i < 7; i++) line(20, rows[i], 600, rows[i]);
    // The two halves of DR7 have different scales. The low 16 bits take 16 pixels each from x 344
    // to 600, shared with DR6; the upper half is eight fields of 40 pixels from 20 to 340,
    // alternating LEN and RWE.
    for (i = 0; i < 16; i++) line(344 + 16 * i, 114, 344 + 16 * i, 158);
    for (i = 1; i < 9; i++) line(20 + 40 * i, 136, 20 + 40 * i, 158);
    outtextxy(24, 139, " LEN  R W  LEN  R W  LEN  R W  LEN  R W");
    outtextxy(24, 149, "  3   3 3   2   2 2   1   1 1   0   0 0");
    for (i = 0; i < 4; i++) outtextxy(150, 16 + 17 * i, tochka[i]);
    outtextxy(180, 84, "Резерв.Не определен"_cp866);
    outtextxy(180, 101, "Резерв.Не определен"_cp866);
    // Names are split over two strings and read downwards, B over T giving BT. Two characters make
    // 16 pixels, one cell, so adding or dropping a space shifts all the names after it.
    outtextxy(349, 118, "B B B                   B B B B");
    outtextxy(349, 127, "T S D                   3 2 1 0");
    outtextxy(382, 139, "G       G L G L G L G L G L");
    outtextxy(382, 149, "D       E E 3 3 2 2 1 1 0 0");
    setviewport(2, 181, 637, 300, 1);
}

// The RWE field of debug register 7.
static void t3() {
    setviewport(0, 0, 639, 301, 0);
    bar(321, 2, 637, 301);
    setcolor(15);
    line(323, 22, 635, 22);
    rectangle(332, 48, 626, 149);
    line(332, 64, 626, 64);
    line(410, 48, 410, 149);
    outtextxy(335, 4, "таблица зависимости от значений"_cp866);
    outtextxy(335, 14, "поля RWE типа выборки из памяти"_cp866);
    outtextxy(340, 52, "поле RWE        ТИП ВЫБОРКИ"_cp866);
    outtextxy(360, 68, "00");
    outtextxy(360, 84, "01");
    outtextxy(360, 100, "10");
    outtextxy(360, 116, "11");
    setcolor(13);
    outtextxy(415, 68, "только выполнение команды"_cp866);
    outtextxy(415, 84, "только запис данных"_cp866);
    outtextxy(415, 100, "неопроделен"_cp866);
    outtextxy(415, 116, "только считывание"_cp866);
    outtextxy(415, 126, "и запись данных"_cp866);
    outtextxy(415, 136, "(команды не выбираются)"_cp866);
    setviewport(2, 2, 320, 300, 1);
}

// Works like picture1 with three states: t1 up to page 3, t2 from page 4, t3 from page 9. It
// shares vz with the other pictures and needs it to be 0 on the first call of a section.
void picture8(int di, int vv) {
    int p = stranica(di, vv);

    fon6();
    if (vz == 2 && p == 9) {
        t3();
        vz = 3;
    }
    // From page 9 to 8, vz becomes 1 and p becomes 4, so the next test redraws t2 and leaves vz at
    // 2. Since p is now 4, the test for pages below 4 does not undo this.
    if (vz == 3 && p < 9) {
        vz = 1;
        p = 4;
    }
    if (vz == 1 && p == 4) {
        t2();
        vz = 2;
    }
    // Back from page 4 to 3, the state returns to 0 and t1 is drawn again in this same call.
    if (vz == 2 && p < 4) vz = 0;
    if (vz == 0) {
        t1();
        vz = 1;
    }
    setcolor(15);
}

}  // namespace tutor386
