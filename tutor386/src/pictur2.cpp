// PICTUR2: the diagram screens of part 2: the address forming panels beside sections 21 and 22,
// and the full-screen pictures of addressing, protection and paging.
#include "risunok.h"
#include "tutor386.h"

namespace tutor386 {

// Draws the panel once: a nonzero vz, shared with pic401, returns at once and leaves viewport and
// colour as they were. For either panel to be drawn again, vz has to be zero first.
void pic21() {
    if (vz != 0) return;
    // The panel lies right of the text window, which clips at x 320, so drawing needs the full
    // screen as viewport. Coordinates up to the closing setviewport are therefore absolute.
    setviewport(0, 0, 639, 349, 1);
    setfillstyle(SOLID_FILL, 11);
    bar(321, 2, 636, 300);

    setfillstyle(SOLID_FILL, 15);
    bar(324, 4, 519, 24);
    setcolor(0);
    rectangle(324, 4, 519, 24);
    setcolor(13);
    outtextxy(339, 7, "Адресация в реальной"_cp866);
    outtextxy(389, 14, "модели"_cp866);

    setfillstyle(SOLID_FILL, 9);
    bar(384, 29, 484, 49);
    setcolor(0);
    rectangle(384, 29, 484, 49);
    outtextxy(404, 34, "смещение"_cp866);
    outtextxy(369, 27, "15             0");
    setfillstyle(SOLID_FILL, 1);
    // Two strips under and beside the box make its shadow: together they are the edge of the same
    // box moved by 5 pixels, (384,29)-(484,49) to (389,34)-(489,54). They come after the box and
    // paint over part of its lower and right frame lines.
    bar(389, 49, 489, 54);
    bar(484, 34, 489, 54);

    setfillstyle(SOLID_FILL, 9);
    bar(334, 69, 484, 99);
    rectangle(334, 69, 484, 99);
    // Separates the 16-bit segment from the four zero bits appended to it, which is the
    // multiplication by 16: segment 1234h gives the 20-bit base 12340h.
    line(434, 69, 434, 99);
    outtextxy(339, 74, "Сегмент"_cp866);
    outtextxy(339, 89, "селектора"_cp866);
    outtextxy(439, 80, "0000");
    outtextxy(324, 59, "20                  0");
    setfillstyle(SOLID_FILL, 1);
    bar(339, 99, 489, 104);
    bar(484, 74, 489, 104);

    setfillstyle(SOLID_FILL, 14);
    bar(504, 59, 589, 259);
    rectangle(504, 59, 589, 259);
    line(504, 136, 589, 136);
    // The operand's middle is y 154, the height of the adder's centre, so the sum can reach it in
    // one straight line.
    rectangle(504, 144, 589, 164);
    outtextxy(516, 146, "операнд"_cp866);
    outtextxy(519, 155, "памяти"_cp866);
    line(504, 234, 589, 234);
    outtextxy(529, 239, "база"_cp866);
    outtextxy(509, 249, "сегмента"_cp866);
    setfillstyle(SOLID_FILL, 6);
    bar(509, 259, 594, 264);
    bar(589, 64, 594, 259);

    // Three lines form a bracket from the top of the segment at 134 to its base at 234, with the
    // 64K label beside it.
    line(589, 134, 609, 144);
    line(609, 144, 609, 224);
    line(609, 224, 589, 234);
    outtextxy(612, 174, "64К"_cp866);
    outtextxy(554, 269, "селектор"_cp866);
    outtextxy(554, 279, "сегмента"_cp866);
    rectangle(549, 269, 624, 289);
    line(609, 269, 609, 224);

    setfillstyle(SOLID_FILL, 12);
    bar(534, 9, 624, 39);
    rectangle(534, 9, 624, 39);
    outtextxy(539, 14, "МАХ предел"_cp866);
    outtextxy(539, 20, "реальной"_cp866);
    outtextxy(539, 28, "модели"_cp866);
    setfillstyle(SOLID_FILL, 4);
    bar(539, 39, 629, 44);
    bar(624, 14, 629, 39);
    line(619, 39, 589, 134);
    setcolor(15);
    // Repaints in white the piece of the pointer line that crosses the dark strip at the right of
    // the memory column, where black would hardly show.
    line(589, 134, 594, 114);

    setcolor(0);
    circle(469, 154, 10);
    // The fill stops at the border colour given as the last argument, so the circle must be
    // complete and drawn in that same colour 0; with a gap or another colour the fill would run
    // out over the panel. The connectors, which enter the circle, are added afterwards.
    setfillstyle(SOLID_FILL, 1);
    floodfill(469, 154, 0);

    line(384, 105, 384, 234);
    // The base goes on as a solid line to the adder's column at x 469. From there the three short
    // pieces and the arrow are dashes leading to the segment's base, while the next solid line
    // climbs into the adder.
    line(384, 234, 468, 234);
    line(474, 234, 479, 234);
    line(484, 234, 489, 234);
    line(494, 234, 499, 234);
    strelka(504, 234, 1, 0, 10);
    line(469, 234, 469, 162);
    strelka(469, 161, 0, -1, 10);
    line(419, 55, 419, 154);
    line(419, 154, 459, 154);
    strelka(459, 154, 1, 0, 10);
    line(479, 154, 504, 154);
    strelka(504, 154, 1, 0, 10);

    // Puts back the clipped text window and the white colour for the text that follows. This holds
    // only on the path that drew something.
    setviewport(2, 2, 320, 300, 1);
    setcolor(15);
    vz = 1;
}

// A moving mark of pic220: two adjacent lines, yellow for `ms` milliseconds, then black.
static void metka(int x1, int y1, int x2, int y2, int dx, int dy, int ms) {
    // Erases by painting black, not by restoring what was there, so it needs a black background
    // and a track free of other lines. It leaves colour 0 set, which one of the loops in pic220
    // uses.
    setcolor(14);
    line(x1, y1, x2, y2);
    line(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
    delay(ms);
    setcolor(0);
    line(x1, y1, x2, y2);
    line(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
}

// The frame of the base-address row: yellow while the offset passes, red again after.
static void baza(int c) {
    // Same coordinates as the lowest row of the descriptor in pic220; both have to move together.
    // The colour c stays current afterwards.
    setcolor(c);
    rectangle(85, 234, 250, 250);
}

// The offset mark of pic220, flashing the base-address row on every tenth step.
static void smeshenie(int x1, int y1, int x2, int y2, int dx, int dy, int n) {
    // The flash lasts as long as the mark is lit, 25 ms. Callers count n from 1, so the first one
    // comes at step 10, and a stretch of 54 steps has five.
    if (n % 10 == 0) baza(14);
    metka(x1, y1, x2, y2, dx, dy, 25);
    if (n % 10 == 0) baza(4);
}

static const char* nazhmite = "-----Нажмите   любую  клавишу-----"_cp866;

// Sets no viewport, so the caller must have one that spans the screen: with the clipped window
// left by pic21, everything beyond x 318 would be cut off. The guide lines are drawn first, and
// after a key the marks run along them.
void pic220() {
    int x, y, n;

    cleardevice();
    setbkcolor(0);
    setcolor(4);
    rectangle(30, 40, 220, 70);
    line(125, 40, 125, 70);
    line(40, 30, 210, 30);
    line(40, 30, 30, 40);
    line(210, 30, 220, 40);
    // Three fields divided at 217 and 234; the lowest one, 234 to 250, is the base address that
    // baza redraws.
    rectangle(85, 200, 250, 250);
    line(85, 217, 250, 217);
    line(85, 234, 250, 234);
    circle(300, 242, 10);
    rectangle(350, 170, 400, 260);
    rectangle(450, 75, 530, 300);
    // Splits memory into pages of 35 pixels. The page from 215 to 250 is the target, so the output
    // lines at 218 and 248 both end inside it.
    for (y = 110; y <= 285; y += 35) line(450, y, 530, y);

    setcolor(3);
    outtextxy(40, 50, "Сегмент"_cp866);
    outtextxy(135, 50, "Cмещение"_cp866);
    outtextxy(60, 20, "48 бит указателя"_cp866);
    outtextxy(30, 75, "48");
    outtextxy(125, 75, "31");
    outtextxy(220, 75, "0");
    outtextxy(100, 205, "Право доступа"_cp866);
    outtextxy(100, 222, "Предел"_cp866);
    outtextxy(100, 239, "Базовый адрес"_cp866);
    outtextxy(110, 255, "Дескриптор"_cp866);
    outtextxy(110, 265, "сегмента."_cp866);
    outtextxy(260, 250, "32");
    outtextxy(300, 265, "Линейный"_cp866);
    outtextxy(300, 275, "адрес."_cp866);
    outtextxy(560, 170, "Физическая"_cp866);
    outtextxy(560, 180, "страница."_cp866);
    outtextxy(402, 188, "Физич-"_cp866);
    outtextxy(402, 198, "еский."_cp866);
    outtextxy(402, 208, "адрес."_cp866);
    outtextxy(402, 220, "Стран-"_cp866);
    outtextxy(402, 230, "ичный"_cp866);
    outtextxy(402, 239, "блок."_cp866);
    outtextxy(402, 250, "адрес"_cp866);
    setcolor(13);
    // Vertical direction stays in force until reset, so the horizontal style has to come back
    // before the prompt is drawn.
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    outtextxy(370, 180, "Механизм"_cp866);
    outtextxy(390, 180, "подкачки"_cp866);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);

    setcolor(2);
    // Selector into the base-address row.
    line(70, 71, 70, 244);
    line(75, 71, 75, 240);
    line(70, 244, 78, 244);
    line(75, 240, 78, 240);
    strelka(84, 242, 1, 0, 8);
    // Base address into the adder, the sum into the paging unit.
    line(251, 240, 284, 240);
    line(251, 244, 284, 244);
    strelka(290, 242, 1, 0, 8);
    line(310, 240, 344, 240);
    line(310, 244, 344, 244);
    strelka(349, 242, 1, 0, 8);
    // Offset down, right and down into the adder.
    line(170, 71, 170, 126);
    line(175, 71, 175, 122);
    line(175, 122, 302, 122);
    line(170, 126, 298, 126);
    line(298, 126, 298, 229);
    line(302, 122, 302, 229);
    // This arrowhead is drawn by hand around the track, with its point at y 233, just under the
    // circle's top at 232.
    line(294, 229, 300, 233);
    line(306, 229, 300, 233);
    // The paging unit to memory.
    line(400, 218, 450, 218);
    strelka(450, 218, 1, 0);
    line(400, 248, 450, 248);
    strelka(450, 248, 1, 0);

    setcolor(15);
    outtextxy(150, 335, nazhmite);
    getch();
    setcolor(0);
    // Removes the prompt by drawing the same text at the same place in the background colour. BGI
    // text sets only the pixels of the letters, so any difference in text or position would leave
    // remains.
    outtextxy(150, 335, nazhmite);

    // The selector's mark goes down its track: 172 steps of 25 ms, a little over four seconds.
    for (y = 71; y <= 242; y++) metka(71, y, 74, y, 0, 1, 25);
    for (x = 71; x <= 79; x++) {
        metka(x, 242, x, 243, 1, 0, 25);
        // Blackens y 241 to 243 in both columns of the mark, one pixel higher than the mark itself
        // reaches, using the colour 0 that metka has just left.
        line(x, 241, x, 243);
        line(x + 1, 241, x + 1, 243);
    }
    // The offset takes three stretches, down, right and down again, between the guides at 170 and
    // 175, 122 and 126, 298 and 302. Counter n restarts at 1 in each, so the flashing starts over
    // at every corner.
    for (y = 71, n = 1; y <= 124; y++, n++) smeshenie(171, y, 174, y, 0, 1, n);
    for (x = 171, n = 1; x <= 300; x++, n++) smeshenie(x, 123, x, 125, 1, 0, n);
    for (y = 123, n = 1; y <= 230; y++, n++) {
        smeshenie(299, y, 301, y, 0, 1, n);
        // From y 202 on, the base address moves too, at x = y + 50: it starts at 252, beside the
        // descriptor, and is at 280 when the offset reaches 230, so both arrive at the adder
        // together. These steps take twice as long, 50 ms, as the two marks are lit in turn.
        if (y >= 202) metka(y + 50, 241, y + 50, 243, 1, 0, 25);
    }
    baza(4);
    // The plus blinks six times, half a second each, and ends in black, so the circle is empty
    // again.
    for (n = 0; n < 6; n++) {
        setcolor(14);
        line(295, 242, 305, 242);
        line(300, 247, 300, 237);
        delay(200);
        setcolor(0);
        line(295, 242, 305, 242);
        line(300, 247, 300, 237);
        delay(300);
    }
    for (x = 312; x <= 345; x++) metka(x, 241, x, 243, 1, 0, 50);
    // Ten blinks of 200 ms, yellow first and red last, so the frame ends in the colour it was
    // drawn in.
    for (n = 0; n < 10; n++) {
        setcolor(14);
        rectangle(350, 170, 400, 260);
        delay(100);
        setcolor(4);
        rectangle(350, 170, 400, 260);
        delay(100);
    }
    setcolor(14);
    // Nothing is erased here: each step redraws both lines a pixel longer, so the green outputs
    // turn yellow from left to right in 50 steps of 100 ms. The two full lines after the loop make
    // them green again.
    for (x = 400; x <= 449; x++) {
        line(400, 218, x, 218);
        line(400, 248, x, 248);
        delay(100);
    }
    setcolor(2);
    line(400, 218, 450, 218);
    line(400, 248, 450, 248);

    setcolor(15);
    outtextxy(150, 335, nazhmite);
    getch();
}

// Works like pic21, with the same flag and the same switch to the full screen and back. While vz
// is nonzero neither function draws, so a panel shown by one also blocks the other.
void pic401() {
    if (vz != 0) return;
    setviewport(0, 0, 639, 349, 1);
    setfillstyle(SOLID_FILL, 11);
    bar(321, 2, 636, 300);

    setfillstyle(SOLID_FILL, 10);
    bar(334, 44, 474, 64);
    setcolor(0);
    rectangle(334, 44, 474, 64);
    // Divides the 48-bit pointer into the 16-bit selector and the 32-bit offset.
    line(409, 44, 409, 64);
    setcolor(1);
    outtextxy(338, 49, "Селектор Смещение"_cp866);
    outtextxy(329, 34, "48       31       0");
    setfillstyle(SOLID_FILL, 2);
    bar(339, 65, 479, 70);
    bar(475, 50, 479, 70);

    setfillstyle(SOLID_FILL, 10);
    bar(379, 154, 474, 214);
    setcolor(0);
    rectangle(379, 154, 474, 214);
    // Shares its left and right sides with the outer frame, so this single call yields both
    // dividers of the three-field descriptor.
    rectangle(379, 174, 474, 194);
    setcolor(1);
    outtextxy(401, 156, "Право"_cp866);
    outtextxy(394, 164, "доступа"_cp866);
    outtextxy(394, 179, "Предел"_cp866);
    outtextxy(392, 196, "Базовый"_cp866);
    outtextxy(404, 204, "адрес"_cp866);
    outtextxy(374, 229, "СЕГМЕНТ"_cp866);
    outtextxy(359, 239, "ДЕСКРИПТОРА"_cp866);
    setfillstyle(SOLID_FILL, 2);
    bar(384, 215, 479, 220);
    bar(475, 158, 479, 216);

    setcolor(0);
    circle(474, 109, 10);
    setfillstyle(INTERLEAVE_FILL, 9);
    // The connectors have to come later: the fill stops only at colour 0 and would paint over the
    // red lines that reach into the circle.
    floodfill(474, 109, 0);

    setfillstyle(SOLID_FILL, 14);
    bar(504, 44, 594, 254);
    rectangle(504, 44, 594, 254);
    rectangle(504, 84, 594, 219);
    // The operand spans 99 to 119, so its middle is level with the adder at y 109 and the sum goes
    // straight across.
    rectangle(504, 99, 594, 119);
    outtextxy(519, 102, "операнд"_cp866);
    outtextxy(519, 111, "памяти"_cp866);
    outtextxy(514, 222, "Адрес"_cp866);
    outtextxy(507, 231, " базы"_cp866);
    outtextxy(515, 240, "сегмента"_cp866);

    line(594, 84, 614, 94);
    line(614, 94, 614, 209);
    line(614, 209, 594, 219);
    setcolor(11);
    // Redraws part of the bracket in the panel colour, which opens a gap from 139 to 169 for the
    // 4Gb label.
    line(614, 139, 614, 169);
    setcolor(0);
    outtextxy(599, 149, "4Гб"_cp866);
    outtextxy(564, 271, "селектор"_cp866);
    outtextxy(565, 279, "сегмента"_cp866);
    rectangle(559, 269, 634, 289);
    line(614, 269, 614, 209);

    setcolor(12);
    // The selector leads to the base field of the descriptor, at y 204, between the divider at 194
    // and the frame at 214.
    line(349, 65, 349, 204);
    line(349, 204, 379, 204);
    strelka(379, 204, 1, 0);
    // Goes out to x 489 and back to 474, since that x is also the descriptor's right side and a
    // straight line up from y 204 would run along the frame.
    line(474, 204, 489, 204);
    line(489, 204, 489, 134);
    line(489, 134, 474, 134);
    line(474, 134, 474, 117);
    strelka(474, 116, 0, -1);
    line(439, 65, 439, 109);
    line(439, 109, 464, 109);
    strelka(464, 109, 1, 0);
    line(484, 109, 504, 109);
    strelka(504, 109, 1, 0);
    rectangle(554, 9, 629, 29);
    outtextxy(564, 11, "Предел"_cp866);
    outtextxy(559, 20, "сегмента"_cp866);
    line(619, 29, 594, 84);

    setfillstyle(SOLID_FILL, 15);
    bar(328, 6, 528, 26);
    setcolor(1);
    rectangle(328, 6, 528, 26);
    outtextxy(387, 8, "Адресация"_cp866);
    outtextxy(353, 17, "защищенного режима"_cp866);

    setcolor(15);
    setviewport(2, 2, 320, 300, 1);
    // Reached only with vz equal to 0, so it becomes 1, the same value pic21 sets.
    vz++;
}

// Lets kesh draw the table and then fills in the ten attribute columns for this mode. It does not
// clear the screen, so the caller has to.
void pic412() {
    // One string per register in the order CS, SS, DS, ES, FS, GS. The spaces are layout:
    // characters 0, 3, 5, 8, 11, 13, 16, 18, 21 and 24 land in the ten columns, for example 409 +
    // 8 * 5 = 449, between the lines at 444 and 464. Removing a space shifts the rest of the row
    // into the wrong columns.
    static const char* atr[6] = {"P  D D  D  D D  N Y  -  D", "P  D D  D  D R  W N  D  -",
                                 "P  D D  D  D D  D N  -  -", "P  D D  D  D D  D N  -  -",
                                 "P  D C  D  D D  D N  -  -", "P  D D  D  D D  D N  -  -"};
    int i;

    setbkcolor(7);
    kesh("СОСТАВ РЕГИСТРА КШ-ДЕСКРИПТОРА ДЛЯ ЗАЩИЩЕННОГО РЕЖИМА."_cp866, 109);
    setcolor(8);
    // The heights 209 + 15 * i are those kesh uses for the register names, so the two have to
    // change together.
    for (i = 0; i < 6; i++) outtextxy(409, 209 + 15 * i, atr[i]);
    setcolor(15);
    outtextxy(414, 329, "- - неопределено"_cp866);
    getch();
}

// Three linked pictures: the TSS in the upper part, its descriptor at the bottom, and the task
// register on the left. The arrows between them come last. The screen must have been cleared by
// the caller.
void pic415() {
    int y;
    // Rows whose upper 16 bits are shown as zeros because they hold a 16-bit selector, or the back
    // link in the first row.
    static const int nuli[11] = {22, 43, 63, 83, 203, 213, 223, 233, 243, 253, 263};

    setbkcolor(7);
    setfillstyle(SOLID_FILL, 14);
    bar(284, 19, 544, 299);
    setcolor(12);
    rectangle(283, 18, 543, 298);
    rectangle(284, 19, 544, 299);
    line(419, 19, 419, 299);
    outtextxy(549, 294, "Предел TSS"_cp866);
    outtextxy(279, 9, "31               15             0");
    setcolor(8);
    line(285, 30, 543, 30);
    // The first row ends at 30 and the second at 41; from there the rules are 10 apart down to
    // 281.
    for (y = 41; y <= 281; y += 10) line(285, y, 543, y);

    setcolor(1);
    // Here y is an index into nuli, not a height; the first four texts start one pixel further
    // left than the others.
    for (y = 0; y < 11; y++) outtextxy(y < 4 ? 289 : 290, nuli[y], "0000000000000000");
    outtextxy(386, 32, "ESP0");
    outtextxy(388, 53, "ESP1");
    outtextxy(386, 73, "ESP2");
    outtextxy(387, 93, "CR3");
    outtextxy(389, 103, "EIP");
    outtextxy(370, 113, "EFLAGS");
    outtextxy(390, 123, "EAX");
    outtextxy(391, 133, "ECX");
    outtextxy(391, 143, "EDX");
    outtextxy(391, 153, "EBX");
    outtextxy(391, 163, "ESP");
    outtextxy(391, 173, "EBP  ");
    outtextxy(401, 183, "ES");
    outtextxy(394, 193, "EDI");
    outtextxy(505, 43, "SS0");
    outtextxy(506, 63, "SS1");
    outtextxy(508, 83, "SS2");
    outtextxy(509, 204, "ES");
    outtextxy(509, 214, "CS");
    outtextxy(509, 224, "SS");
    outtextxy(509, 234, "DS");
    outtextxy(509, 244, "FS");
    outtextxy(509, 254, "GS");
    outtextxy(509, 264, "LDT");

    setfillstyle(SOLID_FILL, 11);
    bar(264, 319, 589, 344);
    setcolor(9);
    rectangle(264, 319, 589, 344);
    rectangle(265, 320, 588, 343);
    // Separates the two doublewords of the descriptor: the upper one has a single divider at 429,
    // the lower one nine.
    line(264, 332, 589, 332);
    line(429, 319, 429, 344);
    line(313, 332, 313, 344);
    line(329, 332, 329, 344);
    line(344, 332, 344, 344);
    line(360, 332, 360, 344);
    line(376, 332, 376, 344);
    line(445, 332, 445, 344);
    line(480, 332, 480, 344);
    line(495, 332, 495, 344);
    line(536, 332, 536, 344);
    setcolor(8);
    outtextxy(274, 324, "База сегмента 15..0"_cp866);
    outtextxy(432, 324, "Предел сег. 15..0     "_cp866);
    // One string fills all ten fields of the lower doubleword, so its spaces must agree with the
    // dividers: character 14 is at 269 + 112 = 381, after the line at 376, and character 29 at
    // 501, between 495 and 536.
    outtextxy(269, 335, "База  0 1 0 0 Предел Р DPL 0 TYPE База"_cp866);
    outtextxy(259, 307, "31       386 TSS Дескриптор              0"_cp866);

    setfillstyle(SOLID_FILL, 15);
    bar(49, 129, 179, 264);
    setcolor(12);
    rectangle(49, 129, 179, 264);
    rectangle(50, 130, 178, 263);
    setfillstyle(SOLID_FILL, 11);
    bar(87, 236, 168, 251);
    setcolor(9);
    rectangle(85, 235, 168, 252);
    setcolor(8);
    outtextxy(53, 239, "TSSR селектор"_cp866);
    outtextxy(75, 254, "15         0");
    outtextxy(54, 224, "регистр задачи"_cp866);
    // The hatched area holds the rights, limit and base kept next to the selector; the selector's
    // own box is plain.
    setfillstyle(INTERLEAVE_FILL, 14);
    bar(70, 139, 170, 219);
    setcolor(12);
    rectangle(69, 139, 169, 219);
    setfillstyle(SOLID_FILL, 14);
    bar(74, 144, 164, 184);
    rectangle(74, 144, 164, 184);
    line(74, 169, 164, 169);
    line(124, 144, 124, 169);
    setcolor(8);
    outtextxy(79, 146, "право"_cp866);
    outtextxy(79, 153, "дос-   "_cp866);
    outtextxy(77, 160, "тупа"_cp866);
    outtextxy(127, 149, "пре- "_cp866);
    outtextxy(128, 158, "дел"_cp866);
    outtextxy(104, 174, "БАЗА"_cp866);
    outtextxy(74, 189, "31        0 ");
    outtextxy(94, 199, "образ"_cp866);
    outtextxy(79, 209, "программы"_cp866);

    setcolor(1);
    // Selector path: from the task register to the left side of the descriptor.
    line(169, 244, 204, 244);
    line(204, 244, 204, 332);
    line(204, 332, 265, 332);
    strelka(266, 332, 1, 0);
    setcolor(14);
    // Base path: from the register's base field up to the top of the TSS. It shares x 204 with the
    // selector path, but covers 19 to 176 while the other covers 244 to 332, so the two do not
    // meet.
    line(163, 176, 204, 176);
    line(204, 176, 204, 19);
    line(204, 19, 283, 19);
    strelka(284, 19, 1, 0);
    getch();
}

// An adder of pic419: a circle in `kontur` filled solid in `fon`.
static void summa(int x, int y, int kontur, int fon) {
    // Circle and fill must use the same kontur, because it is the colour that stops the fill. It
    // also stays current, so the caller sets its own colour before drawing on.
    setcolor(kontur);
    circle(x, y, 10);
    setfillstyle(SOLID_FILL, fon);
    floodfill(x, y, kontur);
}

// Follows a linear address through three adders: each adds one of its fields to a base, from CR3,
// the directory entry and the table entry in turn. The bases enter at the lower end of each box,
// so addresses grow upwards. The caller clears the screen beforehand.
void pic419() {
    int y;

    setbkcolor(7);
    setfillstyle(SOLID_FILL, 11);
    bar(59, 239, 159, 319);
    setcolor(9);
    rectangle(59, 239, 159, 319);
    rectangle(57, 237, 161, 321);
    line(59, 259, 159, 259);
    line(59, 279, 159, 279);
    line(59, 299, 159, 299);
    line(109, 239, 109, 259);
    setcolor(8);
    outtextxy(29, 244, "CR0");
    outtextxy(29, 264, "CR1");
    outtextxy(29, 284, "CR2");
    outtextxy(29, 304, "CR3");
    outtextxy(49, 224, "31            0");
    outtextxy(84, 304, "корень"_cp866);
    outtextxy(39, 324, "Регистры контроля"_cp866);

    setfillstyle(SOLID_FILL, 14);
    bar(134, 29, 414, 54);
    setcolor(12);
    rectangle(134, 29, 414, 54);
    line(134, 30, 414, 30);
    line(224, 29, 224, 54);
    line(319, 29, 319, 54);
    line(24, 42, 133, 42);
    strelka(134, 42, 1, 0);
    setcolor(8);
    outtextxy(137, 39, "направление  таблица   смещение"_cp866);
    outtextxy(129, 20, "31         20          12          0");
    outtextxy(34, 49, "линейный"_cp866);
    outtextxy(49, 59, "адрес"_cp866);

    setfillstyle(SOLID_FILL, 2);
    bar(234, 209, 319, 309);
    setcolor(15);
    rectangle(234, 209, 319, 309);
    // The band from 249 to 274 is the chosen directory entry; its middle, 262, is the height of
    // the first adder and of the line that leaves the entry.
    line(234, 249, 319, 249);
    line(234, 274, 319, 274);
    setcolor(8);
    outtextxy(234, 314, "Направление"_cp866);
    outtextxy(224, 194, "31          0");

    setfillstyle(SOLID_FILL, 5);
    bar(384, 162, 469, 262);
    setcolor(6);
    rectangle(384, 162, 469, 262);
    line(384, 204, 469, 204);
    line(384, 229, 469, 229);
    setcolor(8);
    outtextxy(369, 269, "Таблица страницы"_cp866);
    outtextxy(374, 149, "31          0");

    setfillstyle(SOLID_FILL, 1);
    bar(539, 52, 624, 247);
    setcolor(2);
    rectangle(539, 52, 624, 247);
    rectangle(537, 50, 626, 249);
    line(539, 79, 624, 79);
    for (y = 99; y <= 219; y += 20) line(539, y, 624, y);
    setcolor(8);
    outtextxy(534, 24, " Доступная"_cp866);
    outtextxy(554, 39, " память"_cp866);
    outtextxy(559, 184, "адрес"_cp866);

    // The adders are filled before any connector exists, and each is outlined in the colour of the
    // box it points into: 9 for the registers is the exception, used by the first.
    summa(196, 262, 9, 11);
    summa(354, 209, 6, 5);
    summa(500, 164, 2, 1);

    setcolor(8);
    line(196, 55, 196, 253);
    strelka(196, 253, 0, 1);
    line(160, 309, 233, 309);
    strelka(234, 309, 1, 0);
    // Branches off the CR3 line at y 309, so the same base marks the directory's start and enters
    // the adder from below. The other two adders get their base from a branch in the same way.
    line(196, 309, 196, 271);
    strelka(196, 271, 0, -1);
    line(207, 262, 233, 262);
    strelka(234, 262, 1, 0);
    line(269, 55, 269, 94);
    line(269, 94, 354, 94);
    line(354, 94, 354, 200);
    strelka(354, 200, 0, 1);
    // The directory entry gives the base of the page table, so the line ends at that table's lower
    // edge, y 262.
    line(320, 262, 383, 262);
    strelka(384, 262, 1, 0);
    line(354, 262, 354, 218);
    strelka(354, 218, 0, -1);
    line(365, 210, 383, 210);
    strelka(384, 210, 1, 0);
    // The table entry gives the base of the page, and the arrow ends on the page boundary at y
    // 219.
    line(470, 219, 538, 219);
    strelka(539, 219, 1, 0);
    line(500, 219, 500, 173);
    strelka(500, 173, 0, -1);
    line(364, 55, 364, 68);
    line(364, 68, 500, 68);
    line(500, 68, 500, 155);
    strelka(500, 155, 0, 1);
    line(511, 164, 525, 164);
    // Steps down from the adder at 164 to 189, the middle of the row between 179 and 199 that
    // carries the address label.
    line(525, 164, 525, 189);
    line(525, 189, 538, 189);
    strelka(539, 189, 1, 0);

    setcolor(6);
    outtextxy(49, 104, "Два уровня"_cp866);
    outtextxy(19, 114, "страничной организации"_cp866);
    line(9, 9, 444, 9);
    line(439, 9, 439, 129);
    line(439, 129, 214, 129);
    line(214, 129, 214, 339);
    line(214, 339, 9, 339);
    line(9, 339, 9, 9);
    getch();
}

// A page mapping of pic424 from row y of an address space to memory row t.
static void otobr(int y, int t) {
    line(279, y, 314, y);
    // Row 254 runs level, so one line replaces the slope. It is right only for t = 254: with
    // another target the arrowhead, drawn at t, would stand apart from the line.
    if (y == 254) {
        line(314, 254, 439, 254);
    } else {
        // Slopes between x 314 and 414, then runs level to the memory's left side at 439 so that
        // the arrowhead meets it squarely.
        line(314, y, 414, t);
        line(414, t, 439, t);
    }
    strelka(439, t, 1, 0);
}

// A legend square of pic424 in fill pattern `p`.
static void legenda(int x, int y, int p, const char* s2) {
    // The fill colour is the same yellow as in the memory column, so the pattern alone ties a
    // square to its bands; changing one there means changing it here. Fill style and colour stay
    // changed on return.
    setfillstyle(p, 14);
    bar(x, y, x + 25, y + 20);
    setcolor(12);
    rectangle(x, y, x + 25, y + 20);
    setcolor(13);
    outtextxy(x + 30, y, "ПАМЯТЬ"_cp866);
    outtextxy(x + 30, y + 10, s2);
}

// Shows two address spaces mapped onto one physical memory. It relies on the caller for a clear
// screen.
void pic424() {
    setbkcolor(11);
    setfillstyle(SOLID_FILL, 3);
    bar(449, 19, 534, 24);
    bar(534, 19, 539, 279);
    setfillstyle(BKSLASH_FILL, 14);
    // The bands join without gaps from 24 to 284, each starting where the last one ended, and the
    // outlines are drawn over them afterwards.
    bar(439, 24, 534, 94);
    setfillstyle(SLASH_FILL, 14);
    bar(439, 94, 534, 114);
    setfillstyle(SOLID_FILL, 14);
    bar(439, 114, 534, 134);
    setfillstyle(SLASH_FILL, 14);
    bar(439, 134, 534, 174);
    setfillstyle(SOLID_FILL, 14);
    bar(439, 174, 534, 234);
    setfillstyle(CLOSE_DOT_FILL, 14);
    bar(439, 234, 534, 284);
    setcolor(8);
    line(439, 154, 534, 154);
    rectangle(439, 174, 534, 234);
    rectangle(439, 194, 534, 214);
    rectangle(439, 24, 534, 284);
    setcolor(13);
    outtextxy(419, 4, "ФИЗИЧЕСКАЯ ПАМЯТЬ"_cp866);
    outtextxy(544, 24, "02000000h");
    outtextxy(544, 274, "00000000h");
    outtextxy(454, 179, "доступная"_cp866);

    legenda(319, 289, BKSLASH_FILL, "TASK 1");
    legenda(319, 319, SLASH_FILL, "TASK 2");
    legenda(469, 289, CLOSE_DOT_FILL, "8086");
    legenda(469, 319, SOLID_FILL, "80386");

    setfillstyle(SOLID_FILL, 2);
    bar(9, 4, 304, 169);
    setfillstyle(SOLID_FILL, 3);
    bar(9, 174, 304, 339);
    setcolor(8);
    rectangle(9, 4, 304, 169);
    rectangle(9, 174, 304, 339);
    setcolor(13);
    outtextxy(19, 144, "ВИРТУАЛЬНЫЙ РЕЖИМ"_cp866);
    outtextxy(19, 154, "8086 ЗАДАЧИ"_cp866);
    outtextxy(19, 329, "ВИРТУАЛЬНЫЙ 80386"_cp866);

    setfillstyle(SOLID_FILL, 14);
    // The lower address space repeats the upper one 170 pixels further down: 24 becomes 194 and
    // 114 becomes 284.
    bar(174, 24, 279, 104);
    bar(174, 194, 279, 274);
    bar(174, 114, 279, 154);
    bar(174, 284, 279, 324);
    bar(14, 294, 124, 324);
    setcolor(12);
    rectangle(174, 24, 279, 104);
    line(174, 39, 279, 39);
    line(174, 54, 279, 54);
    line(174, 69, 279, 69);
    rectangle(174, 194, 279, 274);
    line(174, 209, 279, 209);
    line(174, 224, 279, 224);
    line(174, 239, 279, 239);
    rectangle(174, 114, 279, 154);
    line(174, 134, 279, 134);
    rectangle(174, 284, 279, 324);
    line(174, 304, 279, 304);
    rectangle(14, 294, 124, 324);
    setcolor(13);
    outtextxy(184, 29, "СТРАНИЦА N"_cp866);
    outtextxy(189, 84, "8086 OS");
    outtextxy(184, 199, "СТРАНИЦА N"_cp866);
    outtextxy(189, 249, "8086 OS");
    outtextxy(189, 119, "СВОБОДНО"_cp866);
    outtextxy(179, 136, "ТАБЛИЦА PAGE"_cp866);
    outtextxy(189, 144, "ЗАДАЧИ 2"_cp866);
    outtextxy(184, 289, "СВОБОДНО"_cp866);
    outtextxy(179, 306, "ТАБЛИЦА PAGE"_cp866);
    outtextxy(189, 314, "ЗАДАЧИ 1"_cp866);
    outtextxy(19, 299, "Указатель на-"_cp866);
    outtextxy(19, 309, "чало страниц"_cp866);

    setcolor(8);
    line(124, 314, 174, 314);
    strelka(174, 314, 1, 0);
    // Leads from a page table back to the address space it describes, going round the left of the
    // boxes; the lines from 309 to 274 do the same for the other table.
    line(174, 144, 139, 119);
    line(139, 119, 139, 104);
    line(139, 104, 174, 104);
    strelka(174, 104, 1, 0);
    line(174, 309, 139, 284);
    line(139, 284, 139, 274);
    line(139, 274, 174, 274);
    strelka(174, 274, 1, 0);
    // The start heights fall into successive rows of the two page boxes. Rows 84 and 254, the 8086
    // OS of each space, both lead into the dotted band between 234 and 284, so the two tasks share
    // that memory.
    otobr(31, 104);
    otobr(44, 144);
    otobr(59, 164);
    otobr(84, 244);
    otobr(202, 124);
    otobr(215, 184);
    otobr(232, 224);
    otobr(254, 254);
    getch();
}

// Draws the parts of the segment cache table that do not depend on the mode and leaves the ten
// attribute columns empty for the caller. It neither sets the background nor clears or waits; tx
// is passed because titles differ in length.
void kesh(const char* title, int tx) {
    int i;
    static const char* imya[10] = {"Подтвеждение привилегии"_cp866,
                                   "Размер стека"_cp866,
                                   "Выполняимость"_cp866,
                                   "Возможность записи"_cp866,
                                   "Возможность чтения"_cp866,
                                   "Направления расширения"_cp866,
                                   "Грануляция"_cp866,
                                   "Доступ"_cp866,
                                   "Уровень привилегии"_cp866,
                                   "Наличие         "_cp866};
    static const int iy[10] = {46, 56, 66, 76, 86, 94, 105, 114, 126, 136};
    // Falls as i grows, so a lower leader always ends left of the upper ones and no two cross.
    // Each x lies in its own column: 600 between 592 and the edge at 633, 414 between 404 and 424.
    // The first name therefore belongs to the last column.
    static const int kx[10] = {600, 580, 560, 539, 516, 496, 475, 455, 435, 414};
    // The first three lines bound the register name, base and limit; from 404 on each starts an
    // attribute column. The strings in pic412 are spaced to fit these values.
    static const int stolb[12] = {49, 219, 404, 424, 444, 464, 485, 506, 528, 549, 570, 592};
    static const char* reg[6] = {"CS", "SS", "DS", "ES", "FS", "GS"};
    // Hides the function baza inside this function, so that one cannot be called from here.
    static const char* baza[6] = {"16б  CS селектоp"_cp866, "16б  SS селектоp"_cp866,
                                  "16б  DS селектоp"_cp866, "16б  ES селектоp"_cp866,
                                  "16б  FS селектоp"_cp866, "16б  GS селектоp"_cp866};

    setfillstyle(INTERLEAVE_FILL, 8);
    bar(6, 2, 634, 14);
    setcolor(14);
    outtextxy(tx, 4, title);
    setfillstyle(SOLID_FILL, 14);
    bar(5, 205, 633, 293);
    bar(6, 44, 196, 147);

    setcolor(8);
    for (i = 0; i < 10; i++) outtextxy(10, iy[i], imya[i]);
    setcolor(15);
    for (i = 0; i < 10; i++) {
        line(200, 50 + 10 * i, kx[i], 50 + 10 * i);
        line(kx[i], 50 + 10 * i, kx[i], 200);
        // The arrow's point is at 203, one pixel above the top line of the table at 204.
        line(kx[i] - 8, 195, kx[i], 203);
        line(kx[i] + 8, 195, kx[i], 203);
    }

    setcolor(12);
    // Seven rules, 204 to 294, give six rows of 15 pixels; the texts start 5 below each rule, at
    // 209 + 15 * i.
    for (i = 204; i <= 294; i += 15) line(5, i, 633, i);
    for (i = 0; i < 12; i++) line(stolb[i], 204, stolb[i], 294);

    setcolor(8);
    for (i = 0; i < 6; i++) {
        outtextxy(24, 209 + 15 * i, reg[i]);
        outtextxy(59, 209 + 15 * i, baza[i]);
        outtextxy(259, 209 + 15 * i, "0000FFFFH");
    }

    setcolor(15);
    outtextxy(104, 189, "БАЗА"_cp866);
    outtextxy(274, 189, "ПРЕДЕЛ"_cp866);
    outtextxy(24, 299,
              "Y-да                     N-нет                   0-уровень привилегии 0"_cp866);
    outtextxy(24, 309,
              "1-уровень привилегии 1   2-уровень привилегии 2  3-уровень привилегии 3"_cp866);
    outtextxy(24, 319, "U-расширение вверх       D-расширение вниз       B-байт грануляции"_cp866);
    outtextxy(24, 329, "P-гранулированная страница"_cp866);
    outtextxy(14, 17, "Изменяется при загрузки"_cp866);
    outtextxy(14, 29, "селектора (база 32 бита)"_cp866);
    outtextxy(221, 17, "    Предел 32 бита"_cp866);
    outtextxy(444, 18, "Другие атрибуты "_cp866);
}

}  // namespace tutor386
