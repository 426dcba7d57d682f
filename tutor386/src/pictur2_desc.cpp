// PICTUR2: the descriptor screens of section 23 (full screen on page 1, F10) and the chip panel
// zas beside the lessons that have no diagram of their own.
#include "risunok.h"
#include "tutor386.h"

namespace tutor386 {

// Draws the descriptor diagrams one full screen at a time and, separately, the chip panel beside
// the lessons. The segment and gate formats share one frame routine that takes the column
// dividers, and each screen adds its own field names and legend on top. Apart from the selector
// diagram, the screens end in a common prompt that waits for a key and leaves the picture
// standing. The panel waits for nothing: the shared vz flag decides whether it is drawn, and it
// leaves the viewport on the text area to its left.
static const char* prompt = "-----Нажмите любую клавишу-----"_cp866;

// Background and the closing prompt and key of the descriptor screens.
static void konec() {
    setcolor(15);
    outtextxy(150, 335, prompt);
    getch();
}

void pic43() {
    setbkcolor(7);
    setfillstyle(SOLID_FILL, 14);
    // The fill stops one pixel inside the frame drawn below at 300,40..520,260, and it comes first
    // because it would cover the two LDT boxes and their text.
    bar(301, 41, 519, 259);
    setcolor(1);
    rectangle(180, 50, 250, 80);
    rectangle(180, 120, 250, 150);
    rectangle(100, 150, 250, 180);
    rectangle(180, 220, 250, 250);
    rectangle(100, 250, 250, 280);
    rectangle(300, 40, 520, 260);
    rectangle(400, 70, 480, 100);
    rectangle(320, 100, 480, 130);
    setcolor(12);
    outtextxy(200, 55, "LDT");
    outtextxy(182, 70, "СЕЛЕКТОР"_cp866);
    // The spaces place the bit numbers over the box ends: 9 characters of 8 pixels make 72,
    // against a box 70 wide. The 19-character "31...0" strings give 152 over the 150-pixel boxes.
    outtextxy(180, 40, "15      0");
    outtextxy(200, 125, "IDT");
    outtextxy(185, 140, "ПРЕДЕЛ"_cp866);
    outtextxy(180, 110, "15      0");
    outtextxy(105, 155, "IDT Базовый"_cp866);
    outtextxy(105, 165, "линейный адрес"_cp866);
    outtextxy(100, 185, "31                0");
    outtextxy(200, 225, "GDT");
    outtextxy(185, 240, "ПРЕДЕЛ"_cp866);
    outtextxy(180, 210, "15      0");
    outtextxy(105, 255, "GDT Базовый"_cp866);
    outtextxy(105, 265, "линейный адрес"_cp866);
    outtextxy(100, 285, "31                0");
    outtextxy(305, 175, "Невидемый для программы"_cp866);
    outtextxy(305, 185, "автоматически загружаемый"_cp866);
    outtextxy(305, 195, "из  LDT дескриптора."_cp866);
    outtextxy(415, 75, "LDT");
    outtextxy(405, 85, "ПРЕДЕЛ"_cp866);
    outtextxy(400, 60, "15      0");
    outtextxy(325, 105, "LDT Базовый"_cp866);
    outtextxy(325, 115, "линейный адрес"_cp866);
    outtextxy(320, 135, "31                0");
    outtextxy(60, 60, "LDTR");
    outtextxy(60, 160, "IDTR");
    outtextxy(60, 260, "GDTR");
    setcolor(8);
    outtextxy(150, 320, "РЕГИСТРЫ  ТАБЛИЦЫ  ДЕСКРИПТОРА."_cp866);
    konec();
}

// The two words of a descriptor: frame, row divider, the upper row split at x `split`, the
// dividers of the lower row at `cells`, bit numbers and byte addresses (with their heading when
// `heading`).
static void deskriptor(int split, const int* cells, int n, int heading) {
    int i;

    setbkcolor(7);
    setcolor(1);
    rectangle(50, 50, 500, 110);
    line(50, 80, 500, 80);
    line(split, 50, split, 80);
    // The n dividers cut the lower row into n + 1 fields. The row is 450 pixels for 32 bits, so a
    // one-bit field gets about 15, and x = 275 is the middle, between bits 16 and 15.
    for (i = 0; i < n; i++) line(cells[i], 80, cells[i], 110);
    outtextxy(50, 40, "31                                                      0");
    setcolor(5);
    outtextxy(540, 60, "0");
    outtextxy(540, 90, "+4");
    if (heading) {
        outtextxy(530, 40, "Байтовый"_cp866);
        outtextxy(530, 50, "адрес"_cp866);
    }
}

// The fields of the lower row that pic45, pic46 and pic47 share up to the limit's high bits.
static void baza_predel(const char* bit_d) {
    // Labels sit at fixed x positions, so a caller's dividers must start with 140, 155, 170, 185,
    // 200, 275 and have one near 395. Colour 12 stays set for the caller's own field names.
    setcolor(12);
    outtextxy(60, 60, "База  сегмента 15...0"_cp866);
    outtextxy(285, 60, "Предел  сегмента 15...0"_cp866);
    outtextxy(60, 90, "База"_cp866);
    outtextxy(60, 100, "31...24");
    outtextxy(144, 93, "G");
    outtextxy(159, 93, bit_d);
    outtextxy(174, 93, "0");
    outtextxy(189, 93, "0");
    outtextxy(205, 90, "Предел"_cp866);
    outtextxy(205, 100, "19...16");
    outtextxy(399, 93, "База 23...16"_cp866);
}

void pic45() {
    // Past the middle, the widths follow the bit counts: P 15 pixels, DPL 30, S 15, TYPE 45 and A
    // 15. Each label starts 4 pixels right of its divider, so moving a divider means moving its
    // text too.
    static const int cells[11] = {140, 155, 170, 185, 200, 275, 290, 320, 335, 380, 395};

    deskriptor(275, cells, 11, 1);
    baza_predel("D");
    outtextxy(279, 93, "P");
    outtextxy(294, 93, "DPL");
    outtextxy(324, 93, "S");
    outtextxy(339, 93, "TYPE");
    outtextxy(384, 93, "A");
    setcolor(5);
    outtextxy(60, 130, "База-базовый адрес сегмента."_cp866);
    outtextxy(60, 145, "Предел-длина сегмента."_cp866);
    outtextxy(60, 160, "DPL-уровень привилегии дескриптора."_cp866);
    outtextxy(60, 175, "S-сегмент дескриптора 0=системный дескриптор 1=сегмент дескриптора"_cp866);
    outtextxy(60, 185, "кода или данных."_cp866);
    outtextxy(60, 200, "TYPE-тип сегмента."_cp866);
    outtextxy(60, 214, "G-бит грануляции 1-длина сегмента гранулированная страница"_cp866);
    outtextxy(198, 224, "0-длина сегмента гранулироранный байт"_cp866);
    outtextxy(58, 234, "А-бит доступа."_cp866);
    outtextxy(58, 249, "D-бит определения размера операнда (определяется в дескрипторе"_cp866);
    outtextxy(74, 259, "сегмента кода 1=32 бит , 0=16 бит)"_cp866);
    outtextxy(59, 269, "S-бит присутствия."_cp866);
    setcolor(8);
    outtextxy(200, 300, "ДЕСКРИПТОРЫ  СЕГМЕНТА"_cp866);
    konec();
}

void pic46() {
    // The dividers between 275 and 396 are left out, so P, DPL, S, TYPE and A of pic45 merge into
    // one access-byte field.
    static const int cells[7] = {140, 155, 170, 185, 200, 275, 396};

    deskriptor(275, cells, 7, 1);
    baza_predel("D");
    outtextxy(287, 87, "Байт права"_cp866);
    outtextxy(294, 97, "доступа"_cp866);
    setcolor(5);
    outtextxy(60, 130, "База-базовый адрес сегмента."_cp866);
    outtextxy(60, 145, "Предел-длина сегмента."_cp866);
    outtextxy(60, 159, "G-бит грануляции 1-длина сегмента гранулированная страница"_cp866);
    outtextxy(198, 171, "0-длина сегмента гранулироранный байт"_cp866);
    outtextxy(58, 183, "D-бит определения размера операнда (определяется в дескрипторе"_cp866);
    outtextxy(74, 194, "сегмента кода 1=32 бит , 0=16 бит)"_cp866);
    setcolor(8);
    outtextxy(200, 300, "ДЕСКРИПТОРЫ  СЕГМЕНТА"_cp866);
    konec();
}

void pic47() {
    // There is no divider at 380 here: TYPE takes the room of the A bit as well and runs 335..395,
    // four bits wide. The S position holds a fixed 0.
    static const int cells[10] = {140, 155, 170, 185, 200, 275, 290, 320, 335, 395};

    deskriptor(275, cells, 10, 0);
    baza_predel("0");
    outtextxy(279, 93, "P");
    outtextxy(294, 93, "DPL");
    outtextxy(324, 93, "0");
    outtextxy(348, 93, "TYPE");
    setcolor(5);
    outtextxy(60, 130, "База-базовый адрес сегмента."_cp866);
    outtextxy(60, 145, "Предел-длина сегмента."_cp866);
    outtextxy(60, 160, "DPL-уровень привилегии дескриптора."_cp866);
    outtextxy(60, 174, "TYPE-тип сегмента."_cp866);
    outtextxy(60, 187, "G-бит грануляции 1-длина сегмента гранулированная страница"_cp866);
    outtextxy(198, 198, "0-длина сегмента гранулироранный байт"_cp866);
    setcolor(8);
    outtextxy(150, 300, "ДЕСКРИПТОР СИСТЕМНОГО СЕГМЕНТА."_cp866);
    konec();
}

void pic48() {
    // A gate holds a selector and a split offset instead of base and limit, so baza_predel is not
    // used. The halves meet at 274, and the dividers after 395 mark three zero bits and the word
    // count.
    static const int cells[8] = {274, 290, 320, 335, 395, 414, 432, 449};

    deskriptor(274, cells, 8, 0);
    setcolor(12);
    outtextxy(60, 60, "СЕЛЕКТОР             "_cp866);
    outtextxy(285, 60, "СМЕЩЕНИЕ 15..0         "_cp866);
    outtextxy(64, 90, "СМЕЩЕНИЕ 31..16"_cp866);
    outtextxy(279, 93, "P");
    outtextxy(294, 93, "DPL");
    outtextxy(324, 93, "0");
    outtextxy(348, 93, "TYPE");
    // The spacing puts the zeros at x = 399, 423 and 439, one in each of the cells 395..414,
    // 414..432 and 432..449.
    outtextxy(399, 93, "0  0 0");
    // Four lines of 8-pixel text must fit the 30-pixel row, so they are set 6 or 7 pixels apart,
    // from y 82 down to 109.
    outtextxy(454, 82, "Слово"_cp866);
    outtextxy(456, 88, "пере-    "_cp866);
    outtextxy(455, 95, "счета"_cp866);
    outtextxy(459, 102, "0..4");
    setcolor(5);
    outtextxy(60, 130, "DPL-уровень привилегии дескриптора."_cp866);
    outtextxy(60, 144, "TYPE-тип сегмента."_cp866);
    outtextxy(64, 159, "СМЕЩЕНИЕ      16 бит  286"_cp866);
    outtextxy(178, 174, "32 бит  386"_cp866);
    setcolor(8);
    outtextxy(175, 300, "ФОРМАТ ДЕСКРИПТОРА ВЕНТИЛЯ     "_cp866);
    konec();
}

// A descriptor table of pic410: double frame, hatched body, entry dividers from `top` on.
static void tablica(int left, int top) {
    int y;

    setfillstyle(INTERLEAVE_FILL, 14);
    bar(left + 2, 141, left + 103, 322);
    setcolor(12);
    rectangle(left, 139, left + 105, 324);
    rectangle(left + 1, 140, left + 104, 323);
    line(left + 1, top, left + 104, top);
    // Entries are 25 pixels high and count upwards from the bottom: 0 lies below 299, 1 in
    // 274..299, and 4 between `top` and 224. The number labels in pic410 depend on these
    // positions.
    for (y = 224; y <= 299; y += 25) line(left + 1, y, left + 104, y);
}

// The omission mark across a table between entry 4 and entry N.
static void propusk(int x1, int x2, int xs) {
    line(x1, 164, x2, 164);
    line(x1, 174, x2, 174);
    line(xs, 174, xs + 10, 164);
    line(xs + 10, 174, xs + 20, 164);
}

void pic410() {
    setcolor(12);
    setbkcolor(7);
    setfillstyle(SOLID_FILL, 14);
    bar(40, 45, 283, 78);
    rectangle(39, 44, 284, 79);
    rectangle(40, 45, 283, 78);
    line(64, 44, 64, 79);
    line(184, 44, 184, 79);
    line(209, 44, 209, 79);
    line(234, 44, 234, 79);
    // This divider is only a short tick at the bottom edge, so the DPL label above it can span
    // both low bits.
    line(259, 69, 259, 79);
    outtextxy(49, 64, "0 ");
    outtextxy(79, 64, "0          0 ");
    outtextxy(194, 64, "0 ");
    outtextxy(219, 49, "N ");
    outtextxy(219, 64, "1 ");
    outtextxy(249, 54, "DPL ");
    outtextxy(304, 49, "СЕГМЕНТНЫЙ"_cp866);
    outtextxy(304, 64, "РЕГИСТР "_cp866);
    setcolor(8);
    outtextxy(42, 33, "15                 3  2  1  0");

    setcolor(15);
    line(49, 24, 274, 24);
    line(49, 24, 39, 29);
    line(274, 24, 284, 29);
    // The lower bracket covers x 39..209 only, the index bits 15..3, while the one above spans the
    // whole selector.
    line(49, 94, 199, 94);
    line(49, 94, 39, 89);
    line(199, 94, 209, 89);
    setcolor(8);
    outtextxy(140, 10, "СЕЛЕКТОР"_cp866);
    outtextxy(90, 100, "ИНДЕКС"_cp866);

    tablica(169, 199);
    tablica(424, 200);
    setcolor(8);
    outtextxy(284, 204, "4");
    outtextxy(284, 234, "3");
    outtextxy(284, 254, "2");
    outtextxy(284, 279, "1");
    outtextxy(284, 304, "0");
    outtextxy(404, 204, "4");
    outtextxy(414, 234, "3");
    outtextxy(404, 254, "2");
    outtextxy(404, 279, "1");
    outtextxy(404, 305, "0");
    outtextxy(284, 149, "N");
    outtextxy(404, 149, "N");
    outtextxy(462, 306, "NULL");
    outtextxy(304, 164, "НОМЕР "_cp866);
    outtextxy(304, 179, "ДЕСКРИПТОРА"_cp866);
    setcolor(12);
    outtextxy(74, 274, "Локальная"_cp866);
    outtextxy(74, 289, "Таблица"_cp866);
    outtextxy(74, 304, "Дескриптора"_cp866);
    outtextxy(534, 274, "Глобальная"_cp866);
    outtextxy(534, 289, "Таблица"_cp866);
    outtextxy(534, 304, "Дескриптора"_cp866);

    setcolor(15);
    // The marks stick out 15 pixels on both sides of each table: 154..289 around 169..274, and
    // 409..544 around 424..529.
    propusk(154, 289, 209);
    propusk(409, 544, 469);

    // The band goes down before the lines and text that run over it, and ends at y 138, one pixel
    // above the table frames.
    setfillstyle(SOLID_FILL, 3);
    bar(214, 79, 224, 109);
    bar(209, 109, 484, 138);
    setcolor(9);
    line(218, 79, 218, 132);
    line(219, 79, 219, 132);
    line(220, 79, 220, 132);
    // The tip touches the top of the local table, reached when N = 1. The branch at y 113 leads on
    // to the global table for N = 0.
    strelka(219, 139, 0, 1);
    line(219, 113, 474, 113);
    line(219, 114, 474, 114);
    line(472, 113, 472, 132);
    line(473, 113, 473, 132);
    line(474, 113, 474, 132);
    strelka(473, 139, 0, 1);
    outtextxy(290, 118, "Индикаторная"_cp866);
    outtextxy(231, 128, "N=1       Таблица        N=0"_cp866);

    setcolor(15);
    // The index path runs down the left side and enters the local table at y 264, inside entry 2
    // (249..274).
    line(109, 113, 109, 264);
    line(109, 264, 168, 264);
    strelka(169, 264, 1, 0);
    // This screen bypasses konec: it shows no prompt, and it clears the picture after the key.
    getch();
    cleardevice();
}

void pic411() {
    // Column positions of the ten attributes; cs and ss must list their letters in the same order.
    static const int x[10] = {409, 434, 449, 474, 489, 514, 534, 554, 579, 599};
    static const char* cs[10] = {"Y", "O", "Y", "B", "U", "Y", "Y", "Y", "-", "N"};
    static const char* ss[10] = {"Y", "O", "Y", "B", "U", "Y", "Y", "N", "W", "-"};
    int i;

    setbkcolor(7);
    kesh("СОСТАВ РЕГИСТРА КШ-ДЕСКРИПТОРА ДЛЯ РЕАЛЬНОЙ АДРЕСАЦИИ."_cp866, 109);
    setcolor(8);
    for (i = 0; i < 10; i++) {
        outtextxy(x[i], 209, cs[i]);
        outtextxy(x[i], 224, ss[i]);
    }
    // The remaining four rows, y 239 to 284, are alike, so one string serves them. Its spaces put
    // each letter within 3 pixels of the matching x entry: the second falls at 409 + 3 * 8 = 433,
    // against 434.
    for (i = 2; i < 6; i++) outtextxy(409, 209 + 15 * i, "Y  O Y  B U  Y  Y N  -  -");
    konec();
}

void pic413() {
    int i;

    setbkcolor(7);
    kesh("СОСТАВ РЕГИСТРА КШ-ДЕСКРИПТОРА ДЛЯ ВИРТУАЛЬНОГО 8086 ЗАЩИЩЕННОГО РЕЖИМА."_cp866, 50);
    setcolor(8);
    outtextxy(409, 209, "Y  3 Y  B  U Y  Y Y  -  N");
    outtextxy(409, 224, "Y  3 Y  B  U Y  Y N  W  -");
    // These rows differ from the first two in the fifth column as well, Y instead of U, so the
    // strings can't be merged.
    for (i = 2; i < 6; i++) outtextxy(409, 209 + 15 * i, "Y  3 Y  B  Y Y  Y N  -  -");
    setcolor(15);
    // The prompt is 31 characters from x 150 and ends at 398, so this legend line fits beside it
    // although their rows overlap.
    outtextxy(414, 329, "- - неопределено"_cp866);
    konec();
}

void zas() {
    // Any non-zero vz skips everything, including the viewport and colour set at the end, so a
    // caller can't count on those after a skipped call.
    if (vz != 0) return;
    // The coordinates below are absolute, so the full screen has to be restored first; a narrower
    // viewport would shift and clip the panel.
    setviewport(0, 0, 639, 349, 1);
    setfillstyle(SOLID_FILL, 7);
    bar(321, 2, 636, 300);

    setcolor(9);
    line(474, 79, 614, 79);
    line(614, 79, 489, 169);
    line(489, 169, 349, 169);
    line(349, 169, 474, 79);
    line(349, 169, 349, 174);
    line(489, 169, 489, 174);
    line(349, 174, 489, 174);
    line(614, 79, 614, 84);
    line(614, 84, 489, 174);
    setfillstyle(SOLID_FILL, 11);
    // Each seed lies inside one closed face outlined in colour 9: top, front edge, right edge. A
    // gap in an outline would let the fill spill out. The lettering follows because the fill would
    // paint over it.
    floodfill(474, 119, 9);
    floodfill(404, 171, 9);
    floodfill(521, 149, 9);
    setcolor(13);
    outtextxy(449, 114, "I N T E L");
    outtextxy(449, 134, "80386");

    setfillstyle(SOLID_FILL, 12);
    bar(348, 12, 613, 32);
    setfillstyle(SOLID_FILL, 4);
    bar(351, 32, 619, 37);
    bar(614, 15, 619, 37);
    setcolor(10);
    outtextxy(354, 19, "МИКРОПРОЦЕССОР НОВОГО ПОКОЛЕНИЯ."_cp866);

    setcolor(8);
    line(349, 174, 349, 184);
    line(349, 184, 369, 174);
    // Redraws part of the chip's lower edge in colour 8, since the next fill stops only at that
    // colour and needs the triangle closed.
    line(349, 174, 369, 174);
    setfillstyle(SOLID_FILL, 0);
    floodfill(354, 178, 8);
    // The slanted edge is likewise redrawn in colour 8 to close the strip below it, which is
    // seeded at (494, 174).
    line(489, 174, 614, 84);
    line(489, 184, 614, 94);
    line(489, 174, 489, 184);
    line(614, 84, 614, 94);
    floodfill(494, 174, 8);

    setfillstyle(SOLID_FILL, 10);
    bar(334, 204, 619, 289);
    setcolor(0);
    rectangle(334, 204, 619, 289);
    line(334, 219, 619, 219);
    setcolor(12);
    outtextxy(374, 209, "Справка для пользователя"_cp866);
    setcolor(9);
    outtextxy(339, 224, "1)PgDn-просмотр текста."_cp866);
    outtextxy(339, 234, "2)F10-просмотр рисунка."_cp866);
    outtextxy(339, 244, "3)Esc-возврат в предыдущее меню."_cp866);
    outtextxy(339, 254, "4)Выход в cреду DOS в главном"_cp866);
    outtextxy(424, 264, "меню."_cp866);

    // Leaves later output relative to (2, 2) and clipped to the left half, so lesson text can't
    // run into the panel, which starts at x 321.
    setviewport(2, 2, 320, 300, 1);
    vz = 1;
    setcolor(15);
}

}  // namespace tutor386
