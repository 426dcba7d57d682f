// Processor structure: the block diagram of the whole processor, its two units, and the
// registers the programmer sees. Also the arrows that the diagrams of these lessons share.

#include "structure_commands.h"

namespace tutor86 {

// The head is 5 pixels long and flares 3 pixels beyond each shaft, so x1 must be the left line and
// to must lie below from. For connector_down(288, 294, 47, 58) the shafts run from y 47 to 53, and
// the head narrows from x 285..297 at y 53 to the point (291, 58).
void connector_down(int x1, int x2, int from, int to) {
    int mid = (x1 + x2) / 2, base = to - 5;
    line(x1, from, x1, base);
    line(x2, from, x2, base);
    // These two short strokes close the shoulders of the head but leave the space between the
    // shafts open, so a flood fill started in the shaft also fills the head.
    line(x1 - 3, base, x1, base);
    line(x2, base, x2 + 3, base);
    line(x1 - 3, base, mid, to);
    line(x2 + 3, base, mid, to);
}

// Screen y grows downwards, so to is the smaller value here and the head's base lies 5 pixels
// below the point. connector_up(94, 99, 111, 82) puts the base at y 87 and the point at x 96,
// because the halving of 193 drops the fraction.
void connector_up(int x1, int x2, int from, int to) {
    int mid = (x1 + x2) / 2, base = to + 5;
    line(x1, base, x1, from);
    line(x2, base, x2, from);
    line(x1 - 3, base, x1, base);
    line(x2, base, x2 + 3, base);
    line(x1 - 3, base, mid, to);
    line(x2 + 3, base, mid, to);
}

// The same outline turned on its side: y1 is the upper line and to is left of from.
// connector_left(223, 227, 129, 46) draws shafts from x 129 back to 51 and the point at (46, 225).
void connector_left(int y1, int y2, int from, int to) {
    int mid = (y1 + y2) / 2, base = to + 5;
    line(base, y1, from, y1);
    line(base, y2, from, y2);
    line(base, y1 - 3, base, y1);
    line(base, y2, base, y2 + 3);
    line(base, y1 - 3, to, mid);
    line(base, y2 + 3, to, mid);
}

// Mirror image of connector_left, with to on the right of from. connector_right(228, 231, 321,
// 357) has its base at x 352 and its point at (357, 229).
void connector_right(int y1, int y2, int from, int to) {
    int mid = (y1 + y2) / 2, base = to - 5;
    line(from, y1, base, y1);
    line(from, y2, base, y2);
    line(base, y1 - 3, base, y1);
    line(base, y2, base, y2 + 3);
    line(base, y1 - 3, to, mid);
    line(base, y2 + 3, to, mid);
}

void arrow(int x1, int y1, int x2, int y2) {
    line(x1, y1, x2, y2);
    // The sign of each difference gives the direction, whatever the length. With equal ends both
    // signs are 0, and the head strokes shrink to the single point (x2, y2).
    int dx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
    int dy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    // the two strokes go back along the line and out to either side
    line(x2, y2, x2 - 3 * dx - 3 * dy, y2 - 3 * dy + 3 * dx);
    // For arrow(207, 135, 242, 135) the signs are dx 1 and dy 0, so the strokes end at (239, 138)
    // and (239, 132). A slanted line would get one horizontal and one vertical stroke of 6 pixels;
    // the calls in this document are horizontal or vertical.
    line(x2, y2, x2 - 3 * dx + 3 * dy, y2 - 3 * dy - 3 * dx);
}

// The caller sets the colour first. Each entry is passed on without a test of its text, so an
// array with blank slots needs its own loop, as the register descriptions have.
void draw_texts(const text_line* lines, int count) {
    for (int i = 0; i < count; i++) outtextxy(lines[i].x, lines[i].y, lines[i].text);
}

// The whole processor.

static const int structure_lines[][4] = {
    // general registers, split into halves
    {144, 70, 144, 129},
    // the ALU, an open V
    {101, 177, 119, 177},
    {170, 177, 187, 177},
    {119, 177, 131, 195},
    {131, 195, 157, 195},
    {157, 195, 170, 177},
    {101, 177, 115, 215},
    {187, 177, 172, 215},
    {116, 215, 173, 215},
    // address and data: a double-headed arrow between x 444 and 536
    {454, 74, 526, 74},
    {454, 82, 526, 82},
    {454, 69, 454, 74},
    {454, 82, 454, 89},
    {444, 78, 454, 69},
    {444, 78, 454, 89},
    {526, 69, 526, 74},
    {526, 82, 526, 89},
    {536, 78, 526, 69},
    {536, 78, 526, 89},
    // control: the same lower down
    {454, 156, 526, 156},
    {454, 166, 526, 166},
    {454, 151, 454, 156},
    {454, 166, 454, 171},
    {444, 161, 454, 151},
    {444, 161, 454, 171},
    {526, 151, 526, 156},
    {526, 166, 526, 171},
    {536, 161, 526, 151},
    {536, 161, 526, 171},
};

// The spaces inside the register rows place the halves. With 8-pixel characters, "ah" in the AX
// row starts at 82 + 5 * 8 = 122 and "al" at 82 + 9 * 8 = 154, one on each side of the dividing
// line at x 144.
static const text_line structure_labels[] = {
    {82, 71, "AX   ah  al"},
    {81, 87, "BX   bh  bl"},
    {81, 102, "CX   ch  cl"},
    {82, 117, "DX   dh  dl"},
    {132, 199, "АЛУ"_cp866},
    {128, 233, "PSW"},
    {231, 92, "MCU"},
    {206, 157, "Указатели"_cp866},
    {235, 173, "SP"},
    {235, 188, "BP"},
    {235, 203, "SI"},
    {235, 218, "DI"},
    {235, 233, "IP"},
    {300, 54, "Очередь команд"_cp866},
    {341, 173, "CS"},
    {342, 188, "SS"},
    {342, 203, "DS"},
    {343, 218, "ES"},
    {316, 235, "Сегментные"_cp866},
    {319, 245, " регистры"_cp866},
    {464, 94, "Адрес/данные"_cp866},
    {464, 174, "Управление"_cp866},
};

// Must fit the pop-up that lesson_structure fills from (319, 259) to (594, 294). The widest line
// has 33 characters and ends near 324 + 264 = 588.
static const text_line comment_texts[] = {
    {340, 263, "Неправда ли,Вам многое неясно и"_cp866},
    {324, 272, "непонятно на этой схеме,но мы на-"_cp866},
    {321, 281, "деемся,что Вы познаете многое."_cp866},
};

// The two units.

// The opening of the units and registers screens: their palette and the bottom bar.
static void open_unit_screen() {
    // Entry 1 is the fill colour with which both unit screens wipe their text panels between
    // steps. Palette entries outlast this function, so every later drawing in these colours
    // depends on them.
    setpalette(1, 25);
    setpalette(5, 9);
    setpalette(2, 1);
    setbkcolor(1);
    draw_button_row();
    draw_separator();
    draw_emblem();
}

// Left, top, right and bottom of each box. lesson_units later colours them with bars inset by 2
// pixels, for example (77, 58, 182, 82) by the bar (79, 60, 180, 80), so moving a box also means
// moving its bar, its label and the connectors that end on it.
static const int units_boxes[][4] = {
    {77, 58, 182, 82},   {242, 58, 347, 94},   {77, 111, 182, 147},  {242, 123, 347, 147},
    {77, 181, 182, 217}, {216, 182, 321, 200}, {216, 219, 321, 243}, {216, 253, 321, 271},
};

// These lines are the borders of the flood fills, so a gap is either an opening between two
// channels or a leak. The bottom line of the bus leaves out x 357 to 364, which lets one seed fill
// both the bus and the channel below it. The control line at x 207 stops at y 161 and resumes at
// 168; drawn through, it would keep the fill from reaching the left part of the bus.
static const int units_bus_lines[][4] = {
    // internal bus, its right end turning down into a closed channel
    {57, 162, 382, 162},
    {57, 167, 357, 167},
    {364, 167, 382, 167},
    {57, 162, 57, 167},
    {382, 162, 382, 167},
    {357, 167, 357, 272},
    {364, 167, 364, 272},
    {357, 272, 364, 272},
    // from the adder up and out, with a branch to the queue registers
    {99, 58, 99, 37},
    {106, 58, 106, 47},
    {106, 42, 106, 37},
    {96, 37, 99, 37},
    {106, 37, 109, 37},
    {96, 37, 102, 32},
    {109, 37, 102, 32},
    {106, 42, 294, 42},
    {106, 47, 288, 47},
    {294, 42, 294, 47},
    // from the queue registers down to the control unit, with a branch to the bus
    {289, 94, 289, 112},
    {293, 94, 293, 108},
    {293, 108, 372, 108},
    {293, 112, 367, 112},
    {372, 108, 372, 112},
    // control line: into the control unit, down across the bus (broken there) to the flags
    {207, 135, 207, 161},
    {207, 168, 207, 263},
};

// One seed for each closed region, not for each connector. (290, 52) fills the connector into the
// queue registers and also the whole run back to the adder, while (361, 188) climbs from the
// channel into the bus. A new outline that cuts a region in two needs another seed.
static const int units_seeds[][2] = {
    {361, 188}, {370, 150}, {290, 52},  {159, 87},  {96, 87},   {126, 155},
    {126, 172}, {240, 172}, {298, 172}, {301, 206}, {239, 206}, {325, 230},
};

static const text_line units_intro[] = {
    {412, 168, "Отличительной особенностью"_cp866},
    {409, 177, "архитектуры К1810ВМ86 явля-   "_cp866},
    {411, 187, "ется наличие двух основных"_cp866},
    {412, 197, "асинхронно работающих      "_cp866},
    {412, 207, "устройств:"_cp866},
};

// The first entry finishes a line whose start lesson_units draws separately in colour 15: 20
// characters from x 412 end at 572, and this text goes on at 575. The wide gaps in the later lines
// are filled by the names (ALU) and (RGB).
static const text_line units_step1[] = {
    {575, 216, ",состо-"_cp866},
    {411, 228, "ящего из:"_cp866},
    {411, 238, "Арифметико-логического    "_cp866},
    {411, 248, "устройства      с тремя ре-"_cp866},
    {412, 259, "гистрами временного хране-   "_cp866},
    {409, 269, "нения операндов      и реги-"_cp866},
};

static const text_line units_step2[] = {
    {411, 168, "гистром признаков    ;груп-"_cp866},
    {412, 178, "пы регистров общего назна-  "_cp866},
    {412, 189, "чения       ;микропрограм-"_cp866},
    {412, 198, "мное устройство управления"_cp866},
    {412, 209, "     для управления выпол-"_cp866},
    {412, 219, "ненением команд;"_cp866},
};

// Drawn in a brighter colour into gaps left in units_step2. The row at y 209 begins with five
// spaces at x 412, exactly the width of "(MCU)". Changing the wording of a row moves its gap, so
// the name must move with it.
static const text_line units_step2_names[] = {
    {551, 167, "(RS)"},
    {455, 187, "(R0-R7)"},
    {412, 208, "(MCU)"},
};

// The first entry continues the bright heading: its second line has 8 characters from x 412 and
// ends at 476, just before this text at 478.
static const text_line units_bus_unit[] = {
    {478, 239, ",состоящие из:"_cp866},
    {412, 249, "сумматора адреса    ,служа-"_cp866},
    {413, 259, "щего для вычисления 20-раз-"_cp866},
    {412, 269, "рядного физического адреса;"_cp866},
};

static const text_line units_step3[] = {
    {412, 169, "Указателя команд    ,выпол-"_cp866},
    {412, 179, "няющий функции программного"_cp866},
    {412, 189, "счетчика;сегментные ре-   "_cp866},
    {412, 199, "гистры      ,содержащие ба-"_cp866},
    {412, 209, "зовые адреса программ,дан-"_cp866},
    {413, 219, "ных и стека;регистры очере-"_cp866},
    {412, 229, "ди команд    ,предназначен-"_cp866},
    {412, 239, "ные для формирования шести-"_cp866},
    {412, 249, "байтной очереди команд,го-"_cp866},
    {413, 259, "вых к исполнению."_cp866},
};

// These names go into the gaps of units_step3, in the same way as units_step2_names.
static const text_line units_step3_names[] = {
    {543, 168, "(IP)"},
    {463, 198, "(RGS)"},
    {487, 228, "(RI)"},
};

static const text_line units_closing[] = {
    {414, 169, "Чтобы перейти к рассмотре-"_cp866},
    {412, 179, "нию более сложных структур-"_cp866},
    {412, 190, "ных схем,нажмите любую кла-"_cp866},
    {412, 200, "вишу."_cp866},
};

// Four key waits separate the steps. The closing prompt has no wait here: the function returns
// with it on the screen, and lesson_structure takes the key before clearing.
static void lesson_units() {
    open_unit_screen();

    setcolor(7);
    rectangle(29, 24, 394, 279);
    setfillstyle(SOLID_FILL, 2);
    bar(395, 29, 410, 289);
    bar(40, 280, 410, 289);
    bar(407, 280, 634, 282);
    bar(633, 167, 635, 282);
    // Drawn after the shadow strips because its left edge at x 401 lies on the strip that covers x
    // 395 to 410; in the other order the strip would hide it.
    rectangle(401, 163, 631, 279);
    for (int i = 0; i < COUNT(units_boxes); i++)
        rectangle(units_boxes[i][0], units_boxes[i][1], units_boxes[i][2], units_boxes[i][3]);
    draw_lines(units_bus_lines, COUNT(units_bus_lines));
    connector_down(288, 294, 47, 58);    // into the queue registers
    connector_down(289, 293, 112, 123);  // queue registers to the control unit
    connector_down(367, 372, 112, 162);  // branch into the bus
    connector_up(94, 99, 111, 82);       // segment registers to the adder
    connector_up(156, 161, 111, 82);
    connector_down(123, 130, 147, 162);  // segment registers to the bus
    connector_down(124, 130, 167, 181);  // bus to the general registers
    connector_down(238, 242, 167, 182);  // bus to the operand registers
    connector_down(296, 302, 167, 182);
    connector_down(238, 242, 200, 219);  // operand registers to the ALU
    connector_down(299, 304, 200, 219);
    connector_right(228, 231, 321, 357);  // ALU to the channel
    arrow(207, 135, 242, 135);
    arrow(207, 190, 216, 190);
    arrow(207, 232, 216, 232);
    arrow(207, 263, 216, 263);
    arrow(207, 196, 184, 196);
    arrow(230, 243, 230, 253);
    // Two arrows from the common middle x 339 make one double-headed arrow between the flags box
    // and the channel.
    arrow(339, 261, 322, 261);
    arrow(339, 261, 356, 261);
    setfillstyle(SOLID_FILL, 3);
    // The border colour 7 has to match the colour in which the outlines were drawn, and every
    // outline must already be complete; otherwise the fill runs out over the screen.
    fill_seeds(units_seeds, COUNT(units_seeds), 7);
    setcolor(7);
    draw_texts(units_intro, COUNT(units_intro));
    bioskey(0);

    // execution unit
    setcolor(15);
    outtextxy(412, 217, "Устройства обработки"_cp866);
    setcolor(7);
    draw_texts(units_step1, COUNT(units_step1));
    setcolor(15);
    outtextxy(498, 248, "(ALU)");
    outtextxy(534, 269, "(RGB)");
    // Colour 11 marks the boxes of the execution unit; the bus interface unit gets 10 in the next
    // step. The bars go before the labels, which they would otherwise cover.
    setfillstyle(SOLID_FILL, 11);
    bar(244, 125, 345, 145);
    bar(79, 183, 180, 215);
    bar(218, 184, 319, 198);
    bar(218, 221, 319, 241);
    bar(218, 255, 319, 269);
    setcolor(8);
    outtextxy(277, 130, "MCU");
    outtextxy(109, 189, "R0-R7");
    outtextxy(106, 198, "(8*16)");
    outtextxy(252, 186, "RGb ");
    outtextxy(253, 226, "ALU");
    outtextxy(258, 257, "RS");
    bioskey(0);

    // execution unit continued, and the bus interface unit
    setfillstyle(SOLID_FILL, 1);
    bar(411, 165, 630, 278);
    setfillstyle(SOLID_FILL, 2);
    // Some earlier lines start at x 409, left of the wiped area and on the shadow strip. This bar
    // repaints that part of the strip in its own colour to remove their remains.
    bar(405, 174, 410, 277);
    setcolor(7);
    draw_texts(units_step2, COUNT(units_step2));
    setcolor(15);
    draw_texts(units_step2_names, COUNT(units_step2_names));
    outtextxy(412, 229, "Устройства сопряжения кана-"_cp866);
    outtextxy(412, 239, "ла (УСК)"_cp866);
    setcolor(7);
    draw_texts(units_bus_unit, COUNT(units_bus_unit));
    setcolor(15);
    outtextxy(547, 250, "Sm");
    setfillstyle(SOLID_FILL, 10);
    bar(79, 60, 180, 80);
    bar(244, 60, 345, 92);
    bar(79, 113, 180, 145);
    setcolor(8);
    outtextxy(119, 65, "Sm");
    outtextxy(282, 65, "RI");
    outtextxy(270, 75, "(6*8)");
    outtextxy(111, 116, "RGS");
    outtextxy(101, 124, "(4*16)");
    outtextxy(113, 135, "IP");
    setcolor(7);
    // Divides the shared box between the segment registers and the instruction pointer. It has to
    // follow the bar over y 113 to 145, which would paint it out.
    line(79, 133, 180, 133);
    bioskey(0);

    // bus interface unit continued
    setfillstyle(SOLID_FILL, 1);
    bar(411, 165, 628, 277);
    setcolor(7);
    draw_texts(units_step3, COUNT(units_step3));
    setcolor(15);
    draw_texts(units_step3_names, COUNT(units_step3_names));
    bioskey(0);

    setfillstyle(SOLID_FILL, 1);
    // A smaller wipe is enough here: the texts of the previous step start at x 412 or further
    // right, and their last row, at y 259, ends well above 270.
    bar(412, 165, 630, 270);
    setcolor(14);
    draw_texts(units_closing, COUNT(units_closing));
}

// The registers the programmer sees.

static const int registers_boxes[][4] = {
    // instruction queue
    {67, 73, 187, 83},   {67, 83, 187, 93},   {67, 93, 187, 103},  {67, 103, 187, 113},
    {67, 113, 187, 123}, {67, 123, 187, 133}, {82, 141, 176, 158},  // control unit
    {83, 196, 177, 213},                                            // ALU
    {83, 247, 177, 264},                                            // flags
    {306, 50, 400, 67},                                             // adder
};

// The gaps at x 103 to 107 and 159 to 163 in the lower bus line match the shafts of the two
// connectors drawn in lesson_registers. One seed in the bus therefore fills the bus, the left
// channel and both connectors.
static const int registers_bus_lines[][4] = {
    // internal bus, joined at its left end to a channel down to y 271; open into the two
    // connectors of the ALU
    {38, 162, 425, 162},
    {46, 167, 103, 167},
    {107, 167, 159, 167},
    {163, 167, 425, 167},
    {425, 162, 425, 167},
    {38, 162, 38, 271},
    {46, 167, 46, 271},
    {38, 271, 46, 271},
    // from the bottom of the queue into the control box, and on into the bus
    {128, 137, 209, 137},
    // from the ALU's bottom down and left into the channel
    {129, 213, 129, 223},
    {135, 213, 135, 227},
    // external bus along the top, turning down into the queue, out on the right
    {131, 39, 415, 39},
    {131, 39, 131, 43},
    {135, 43, 234, 43},
    {239, 43, 347, 43},
    {353, 43, 415, 43},
    {415, 36, 415, 39},
    {415, 43, 415, 46},
    {415, 36, 421, 41},
    {415, 46, 421, 41},
    // down from the external bus, with the branch to the adder and the segment registers
    {234, 43, 234, 93},
    {239, 43, 239, 89},
    {239, 89, 321, 89},
    {234, 93, 321, 93},
    {321, 93, 321, 103},
    {325, 73, 325, 103},
    {347, 43, 347, 50},
    {353, 43, 353, 50},
    // the split of the first four registers
    {353, 185, 353, 222},
};

// One seed for each closed region. (322, 92) alone fills the external bus with its arrow on the
// right, the connector into the queue, the way down to the branch, and both ways into the adder
// that leave from it.
static const int registers_seeds[][2] = {
    {353, 174}, {353, 154}, {322, 92}, {385, 92}, {236, 104}, {236, 165}, {133, 217},
};

static const text_line registers_intro[] = {
    {456, 105, "Нажимая на любую кла-  у"_cp866},
    {454, 114, "вишу,ознакомтесь с   "_cp866},
    {454, 124, "программно доступными"_cp866},
    {455, 134, "регистрами МП:"_cp866},
};

// One register of the lower group: bars, name beside the box and in the panel, description and
// halves.
struct register_step {
    // Top of a bar 7 pixels high. The rows are 10 pixels apart from y 184, so row 0 spans 184 to
    // 194 and its bar 186 to 192.
    int bar_y;
    // Picks two bars instead of one. The label of the halves depends separately on halves_text, so
    // the two fields must be set together.
    bool halves;
    const char* name;
    int name_x, name_y, panel_x, panel_y;
    // Slots without an initializer are zero, so their text is null, and the drawing loop skips
    // them. A description may thus have one to three lines.
    text_line description[3];
    // Null for a register that is not divided; its coordinates are then not used.
    const char* halves_text;
    int halves_x, halves_y;
};

// The order is the order of the steps, one key each, and bar_y must follow the rows from top to
// bottom. A further entry would also need another row in the box drawing of lesson_registers.
static const register_step register_steps[] = {
    {186,
     true,
     "AX",
     249,
     184,
     461,
     144,
     {{479, 144, "-аккумулятор,состо-"_cp866},
      {454, 154, "ящий из двух 8-разря-"_cp866},
      {454, 164, "дных частей;"_cp866}},
     "ah      al",
     314,
     185},
    {196,
     true,
     "BX",
     249,
     194,
     461,
     174,
     {{482, 174, "-базовый регистр,"_cp866},
      {454, 184, "так же состоящий из"_cp866},
      {452, 194, "двух частей;"_cp866}},
     "bh      bl",
     314,
     195},
    {206,
     true,
     "CX",
     249,
     205,
     461,
     203,
     {{462, 203, "C  -регистр счетчика;"_cp866}},
     "ch      cl",
     314,
     205},
    {216,
     true,
     "DX",
     249,
     215,
     461,
     213,
     {{461, 213, "   -регистр данных;"_cp866}},
     "dh      dl",
     314,
     216},
    {226, false, "SI", 267, 225, 461, 225, {{485, 224, "-индекс источника;"_cp866}}, 0, 0, 0},
    {236, false, "DI", 267, 235, 461, 235, {{485, 234, "-индекс приемника;"_cp866}}, 0, 0, 0},
    {246, false, "BP", 267, 245, 461, 244, {{483, 245, "-указатель базы;"_cp866}}, 0, 0, 0},
    {256, false, "SP", 267, 255, 461, 254, {{484, 255, "-указатель стека;"_cp866}}, 0, 0, 0},
};

// The first four stand beside the boxes and the last four in the text panel, both in the order of
// the rows from top to bottom.
static const text_line segment_names[] = {
    {266, 103, "SS"}, {266, 113, "DS"}, {266, 124, "ES"}, {266, 134, "CS"},
    {456, 148, "SS"}, {455, 159, "DS"}, {456, 170, "ES"}, {456, 180, "CS"},
};

static const text_line segment_texts[] = {
    {456, 106, "Следующей группой"_cp866},  {454, 116, "программно доступных"_cp866},
    {455, 126, "регистров являются"_cp866}, {456, 136, "сегментные регистры:"_cp866},
    {476, 147, "-сегмент стека;"_cp866},    {474, 157, "-сегмент данных;"_cp866},
    {465, 169, " -дополнительный;"_cp866},  {464, 179, " -сегмент кодов;"_cp866},
};

// These rows start at y 189, below the last segment row at 180, so the segment descriptions can
// stay on the screen. The first one leaves 16 pixels after x 456 for the two letters "IP".
static const text_line pointer_texts[] = {
    {472, 189, "-регистр адреса"_cp866},       {479, 199, "команд;"_cp866},
    {458, 208, "Нам осталось еще рас-"_cp866}, {454, 218, "смотреть структуру"_cp866},
    {454, 227, "регистра признаков RS"_cp866},
};

// Fifteen dividers split the box from x 84 to 262 into 16 cells. Bit 0 is the rightmost cell, from
// 251 to 262, so bit numbers rise towards the left.
static const int flags_dividers[] = {94,  105, 116, 127, 138, 149, 160, 171,
                                     182, 193, 204, 215, 226, 238, 251};

static const text_line flags_texts[] = {
    {459, 104, "Регистр признаков"_cp866},      {452, 113, "содержит 16 бит,но"_cp866},
    {452, 122, "семь из них не исполь-"_cp866}, {454, 131, "зуется."_cp866},
    {454, 140, "Флажки МП К1810ВМ86"_cp866},    {454, 149, "разделяются на услов-"_cp866},
    {454, 158, "ные,отражающие резу-"_cp866},   {454, 167, "льтат предыдущей опе-"_cp866},
    {454, 176, "рации ALU,и управляю-"_cp866},  {454, 185, "щие,от которых зави-  "_cp866},
    {453, 194, "сит выполнение специа-"_cp866}, {454, 203, "льных функций."_cp866},
};

static const text_line flags_prompt[] = {
    {462, 213, "Изучите и запомните"_cp866},
    {455, 222, "флажки процессора,"_cp866},
    {454, 231, "нажимая на пробел."_cp866},
};

// Seven cells that, together with the nine in flag_cells, cover the 16 bits. Each bar stays inside
// its dividers, as 118 to 125 does between 116 and 127.
static const int unused_flag_cells[][4] = {
    {118, 249, 125, 262}, {107, 249, 114, 262}, {96, 249, 103, 262},  {86, 249, 92, 262},
    {240, 249, 249, 262}, {217, 249, 225, 262}, {194, 249, 202, 262},
};

// A flag: its cell bar, its number in the cell, its name and description in the list.
struct flag_cell {
    int x1, y1, x2, y2;
    // The position in the list, not the bit number: PF carries "1" although it is bit 2, and AF
    // carries "2" although it is bit 4.
    const char* number;
    int number_x;
    text_line name, description;
};

// From the lowest bit upwards, so the cells run from right to left while the list in the panel
// runs downwards. The horizontal steps are uneven where unused bits lie between, as from CF at x
// 253 to PF at 228.
static const flag_cell flag_cells[] = {
    {253, 249, 260, 262, "0", 253, {454, 104, "0.CF"}, {490, 103, "(0 бит)-перенос;"_cp866}},
    {228, 249, 236, 261, "1", 229, {454, 114, "1.PF"}, {489, 114, "(2 бит)-четность;"_cp866}},
    {206, 249, 213, 261, "2", 206, {454, 124, "2.AF"}, {488, 123, "-вспом.перенос;   "_cp866}},
    {184, 249, 191, 261, "3", 184, {454, 134, "3.ZF"}, {489, 134, "(6 бит)-ноль;"_cp866}},
    {173, 249, 180, 261, "4", 173, {454, 144, "4.SF"}, {490, 144, "(7 бит)-знак;"_cp866}},
    {162, 249, 169, 261, "5", 162, {454, 153, "5.TF"}, {486, 153, "-пошаговый режим;"_cp866}},
    {151, 249, 158, 261, "6", 151, {454, 163, "6.IF"}, {487, 163, "-разрешение пре-й;"_cp866}},
    {140, 249, 147, 261, "7", 140, {455, 174, "7.DF"}, {488, 172, "-направление;"_cp866}},
    {129, 249, 136, 261, "8", 129, {455, 184, "8.OF"}, {487, 182, "-преполнение;"_cp866}},
};

static const text_line registers_closing[] = {
    {456, 195, " На этом мы заканчи-   "_cp866}, {454, 203, "ваем рассмотрение"_cp866},
    {454, 211, "данного раздела,но к"_cp866},    {452, 219, "структурной схеме мы "_cp866},
    {453, 227, "еще вернемся в следую-"_cp866},  {454, 236, "щем разделе во время"_cp866},
    {454, 245, "демонстрации действия"_cp866},   {454, 254, "команд процессора."_cp866},
};

// Twelve key waits: one after the diagram, one for each of the eight register steps, and one each
// for the segment registers, the instruction pointer and the introduction to the flags. The final
// flags screen is left for the caller's wait.
static void lesson_registers() {
    open_unit_screen();

    setcolor(7);
    rectangle(29, 24, 434, 279);
    rectangle(449, 99, 629, 279);
    setfillstyle(SOLID_FILL, 2);
    bar(436, 29, 444, 286);
    bar(38, 280, 444, 287);
    bar(631, 102, 633, 282);
    bar(452, 280, 633, 283);
    // Neighbouring rows share an edge, so four rows of 10 pixels span y 103 to 143. The bars and
    // names of the later steps rely on this spacing.
    for (int i = 0; i < 4; i++) rectangle(294, 103 + 10 * i, 414, 113 + 10 * i);
    for (int i = 0; i < 8; i++) rectangle(294, 184 + 10 * i, 414, 194 + 10 * i);
    for (int i = 0; i < COUNT(registers_boxes); i++)
        rectangle(registers_boxes[i][0], registers_boxes[i][1], registers_boxes[i][2],
                  registers_boxes[i][3]);
    outtextxy(114, 145, "MCU");
    outtextxy(117, 200, "ALU");
    outtextxy(116, 251, "RS");
    outtextxy(343, 53, "Sm");
    draw_lines(registers_bus_lines, COUNT(registers_bus_lines));
    connector_down(103, 107, 167, 196);  // bus into the ALU
    connector_down(159, 163, 167, 196);
    arrow(162, 230, 162, 214);  // ALU and flags
    arrow(162, 230, 162, 246);
    arrow(47, 257, 83, 257);  // channel and flags
    // The same line with its ends swapped adds the second head, so the arrow points both ways.
    arrow(83, 257, 47, 257);
    arrow(128, 134, 128, 141);          // queue into the control box
    arrow(209, 137, 209, 161);          // and on into the bus
    connector_left(223, 227, 129, 46);  // ALU into the left channel
    // Closes the corner of the elbow. The right-hand line comes down at x 135 while the lower
    // shaft of the connector starts at x 129; without this piece the fill from (133, 217) would
    // escape through the bottom.
    line(129, 227, 135, 227);
    connector_down(131, 135, 43, 73);  // external bus into the queue
    // The sides go on below this connector as separate bus lines, with the left one open from y 89
    // to 93. The branch from the external bus enters there and shares its fill.
    connector_up(321, 325, 89, 67);    // branch into the adder
    connector_up(383, 387, 103, 67);   // segment registers into the adder
    // The two calls overlap to form one outline: each starts where the other's head has its base,
    // at y 99 and 156. With other values the shafts would run on into the opposite head.
    connector_up(234, 239, 156, 94);   // down to the internal bus, double-headed
    connector_down(234, 239, 99, 161);
    connector_down(350, 356, 143, 162);  // segment registers into the bus
    connector_down(351, 355, 167, 184);  // bus into the lower group
    setfillstyle(SOLID_FILL, 3);
    fill_seeds(registers_seeds, COUNT(registers_seeds), 7);
    setcolor(7);
    draw_texts(registers_intro, COUNT(registers_intro));
    bioskey(0);

    for (const register_step& r : register_steps) {
        setfillstyle(SOLID_FILL, 11);
        if (r.halves) {
            // The two bars end at x 351 and start again at 355, which keeps the dividing line at x
            // 353 visible between the halves.
            bar(296, r.bar_y, 351, r.bar_y + 6);
            bar(355, r.bar_y, 412, r.bar_y + 6);
        } else {
            bar(296, r.bar_y, 412, r.bar_y + 6);
        }
        setcolor(7);
        for (const text_line& t : r.description)
            if (t.text) outtextxy(t.x, t.y, t.text);
        setcolor(15);
        outtextxy(r.name_x, r.name_y, r.name);
        // The name goes in front of its description in the panel, where the text starts further
        // right or leaves room for it.
        outtextxy(r.panel_x, r.panel_y, r.name);
        if (r.halves_text) {
            setcolor(8);
            outtextxy(r.halves_x, r.halves_y, r.halves_text);
        }
        bioskey(0);
    }

    // segment registers
    setfillstyle(SOLID_FILL, 1);
    // Wipes the text area inside the panel's frame. The lower register group lies outside it and
    // keeps its bars and names.
    bar(451, 103, 628, 264);
    setfillstyle(SOLID_FILL, 11);
    for (int i = 0; i < 4; i++) bar(296, 105 + 10 * i, 412, 111 + 10 * i);
    setcolor(7);
    draw_texts(segment_texts, COUNT(segment_texts));
    setcolor(15);
    draw_texts(segment_names, COUNT(segment_names));
    bioskey(0);

    // instruction pointer
    setcolor(15);
    outtextxy(456, 190, "IP");
    setfillstyle(SOLID_FILL, 1);
    // The fourth row is used again for the instruction pointer: this bar removes the name CS
    // beside it, IP takes its place, and a patterned bar covers the solid one.
    bar(263, 132, 283, 143);
    outtextxy(266, 134, "IP");
    setfillstyle(INTERLEAVE_FILL, 11);
    bar(296, 135, 412, 141);
    setcolor(7);
    draw_texts(pointer_texts, COUNT(pointer_texts));
    bioskey(0);

    // flags register
    setfillstyle(SOLID_FILL, 1);
    bar(452, 104, 625, 239);
    // Same corners as the small flags box in registers_boxes, so its frame and label vanish before
    // the wide 16-cell box is drawn over the place. The new box ends at x 262, short of the
    // register names at 267.
    bar(83, 247, 177, 264);
    setcolor(7);
    rectangle(84, 247, 262, 263);
    for (int x : flags_dividers) line(x, 247, x, 263);
    draw_texts(flags_texts, COUNT(flags_texts));
    setcolor(14);
    draw_texts(flags_prompt, COUNT(flags_prompt));
    bioskey(0);

    // flags
    setfillstyle(SOLID_FILL, 1);
    bar(452, 102, 628, 240);
    setfillstyle(INTERLEAVE_FILL, 7);
    for (int i = 0; i < COUNT(unused_flag_cells); i++)
        bar(unused_flag_cells[i][0], unused_flag_cells[i][1], unused_flag_cells[i][2],
            unused_flag_cells[i][3]);
    // There is no key wait inside the loop, so the nine flags appear together in one step. The
    // number is drawn after its bar, which would otherwise cover it.
    for (const flag_cell& f : flag_cells) {
        setfillstyle(SOLID_FILL, 11);
        bar(f.x1, f.y1, f.x2, f.y2);
        setcolor(8);
        outtextxy(f.number_x, 251, f.number);
        setcolor(15);
        outtextxy(f.name.x, f.name.y, f.name.text);
        setcolor(7);
        outtextxy(f.description.x, f.description.y, f.description.text);
    }
    setcolor(14);
    // Starts at y 195, below the last flag row at 184, so the list of flags stays readable beside
    // the closing words.
    draw_texts(registers_closing, COUNT(registers_closing));
}

// Takes twenty keys from start to end, counting the waits inside the two unit lessons, and returns
// with the structure menu drawn again. The key values are ignored, so no key leaves the lesson
// early.
void lesson_structure() {
    cleardevice();
    // Entries 5 and 2 are set to the same values again by open_unit_screen. Entry 9 is not, so it
    // keeps this value on the unit screens unless a shared drawing routine sets it.
    setpalette(9, 43);
    setpalette(5, 9);
    setpalette(2, 1);
    setbkcolor(1);
    draw_button_row();
    draw_separator();
    draw_emblem();

    setcolor(7);
    rectangle(74, 44, 443, 267);
    // Rows of 15 pixels with shared edges, from y 69 to 129. The first entry of structure_lines
    // divides them at x 144, so both must move together.
    for (int i = 0; i < 4; i++) rectangle(114, 69 + 15 * i, 174, 84 + 15 * i);
    rectangle(114, 230, 174, 245);
    rectangle(203, 69, 286, 129);
    for (int i = 0; i < 5; i++) rectangle(202, 170 + 15 * i, 285, 185 + 15 * i);
    for (int i = 0; i < 6; i++) rectangle(314, 67 + 15 * i, 397, 82 + 15 * i);
    for (int i = 0; i < 4; i++) rectangle(314, 170 + 15 * i, 397, 185 + 15 * i);
    draw_lines(structure_lines, COUNT(structure_lines));
    draw_texts(structure_labels, COUNT(structure_labels));
    setcolor(14);
    outtextxy(199, 314, "Просмотрите раздел,нажимая на любую клавишу"_cp866);
    bioskey(0);

    setfillstyle(SOLID_FILL, 5);
    // The pop-up covers part of the diagram, including a piece of the outer frame's lower edge at
    // y 267. Nothing is saved beneath it, because the next step clears the whole screen.
    bar(319, 259, 594, 294);
    setcolor(14);
    rectangle(318, 258, 595, 295);
    setcolor(8);
    draw_texts(comment_texts, COUNT(comment_texts));
    bioskey(0);

    cleardevice();
    lesson_units();
    // This wait belongs to the closing text that lesson_units leaves on the screen; without it the
    // text would be cleared at once.
    bioskey(0);
    cleardevice();
    lesson_registers();
    bioskey(0);

    cleardevice();
    draw_structure_menu();
    draw_emblem();
    draw_button_row();
}

}  // namespace tutor86
