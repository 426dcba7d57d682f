// Pins: the chip set, the 40-pin package group by group, and the pins common to both modes.

#include "bus_lessons.h"
#include "tutor86.h"

namespace tutor86 {

// Presents a microprocessor set and its 40-pin package page by page, with key presses replacing
// rectangles of the screen. lesson_pins runs show_chip_set, show_pinout and show_pin_timing in
// that order, and the later stages reuse frames, a table and the drawing colour left by the
// earlier ones. Wiping goes through clear_area, which leaves its colour as the current fill style,
// so code that draws further bars sets the style again. The package page is driven by the
// pin_groups table, while the timing page redraws waveforms in red and floods the shapes they
// enclose.
static void clear_area(int colour, int x1, int y1, int x2, int y2) {
    setfillstyle(SOLID_FILL, colour);
    bar(x1, y1, x2, y2);
}

// A line two pixels above `count` characters of a text drawn at (x, y), from character `first`.
static void overbar(int x, int y, int first, int count) {
    // Characters are taken as 8 pixels wide. The - 1 ends the bar on the last pixel of the last
    // character, so bars over neighbouring names do not run into the next cell.
    line(x + 8 * first, y - 2, x + 8 * (first + count) - 1, y - 2);
}

// The inscription on the chip drawn in perspective: strokes {u1, v1, u2, v2} of letters that run
// along the top face, u along the chip, v across it.
static const int chip_number[][4] = {
    {0, 0, 5, 0},     {5, 0, 5, 8},     {5, 8, 0, 8},     {0, 8, 0, 0},    {0, 4, 5, 4},    // 8
    {8, 0, 13, 0},    {13, 0, 13, 8},   {13, 8, 8, 8},    {8, 8, 8, 0},                     // 0
    {16, 0, 21, 0},   {21, 0, 21, 8},   {21, 8, 16, 8},   {16, 8, 16, 0},  {16, 4, 21, 4},  // 8
    {29, 8, 24, 8},   {24, 8, 24, 0},   {24, 0, 29, 0},   {29, 0, 29, 4},  {29, 4, 24, 4},  // 6
    {8, 19, 8, 11},   {8, 11, 14, 11},  {13, 19, 13, 11}, {14, 11, 14, 9},                  // Ц
    {17, 11, 17, 19}, {17, 19, 22, 19}, {22, 19, 22, 11},                                   // П
};

// Maps a stroke point to x = 170 + 2u - 2v and y = 232 - 2u: u climbs to the right along the chip
// and v shifts straight left. The stroke {5, 0, 5, 8} thus becomes a level line from (180, 222) to
// (164, 222). Uses the current colour.
static void draw_chip_inscription() {
    for (int i = 0; i < COUNT(chip_number); i++) {
        const int* s = chip_number[i];
        line(170 + 2 * s[0] - 2 * s[1], 232 - 2 * s[0], 170 + 2 * s[2] - 2 * s[3], 232 - 2 * s[2]);
    }
}

// The front and top faces are closed outlines, as their floods require. The long lower edge from
// (290, 128) to (162, 256) satisfies x + y = 418, which the loop that draws the side pins relies
// on. The last three rows are a front pin, closed above by the front face.
static const int chip_lines[][4] = {
    {73, 249, 162, 249},  {162, 249, 162, 256}, {162, 256, 73, 256},  {73, 256, 73, 249},
    {73, 249, 223, 121},  {223, 121, 290, 121}, {290, 121, 162, 249}, {290, 121, 290, 128},
    {290, 128, 162, 256}, {148, 256, 148, 264}, {153, 256, 153, 264}, {148, 264, 153, 264},
};

// The first ten rows form the closed star and the rest are letters. show_chip_set splits the table
// at 10, so a row added to the outline changes that number in its three places.
static const int star_lines[][4] = {
    {69, 64, 124, 64},
    {124, 64, 116, 97},
    {116, 97, 149, 76},
    {149, 76, 182, 90},
    {182, 90, 168, 61},
    {168, 61, 183, 45},
    {183, 45, 161, 41},
    {161, 41, 147, 26},
    {147, 26, 134, 47},
    {134, 47, 69, 64},
    // N E W
    {127, 63, 127, 55},
    {127, 55, 132, 63},
    {132, 63, 132, 55},
    {141, 55, 136, 55},
    {136, 55, 136, 63},
    {136, 63, 141, 63},
    {136, 59, 140, 59},
    {145, 55, 147, 63},
    {147, 63, 150, 58},
    {150, 58, 153, 63},
    {153, 63, 155, 55},
};

// Returns with its last text page on screen and without waiting; lesson_pins waits before the next
// stage. The drawing colour is left at 7, which show_pinout and draw_package use without setting
// it.
static void show_chip_set() {
    setfillstyle(SOLID_FILL, 5);
    bar(30, 17, 310, 278);
    setcolor(7);
    rectangle(29, 16, 312, 279);
    bar(340, 157, 620, 278);
    rectangle(339, 155, 622, 279);
    setfillstyle(SOLID_FILL, 2);
    bar(33, 280, 318, 284);
    bar(313, 20, 318, 284);
    bar(343, 280, 626, 284);
    bar(623, 159, 627, 284);

    draw_lines(chip_lines, COUNT(chip_lines));
    // Both faces are flooded after their outlines are closed and before the inscription is drawn.
    // The inscription has the same colour 7 that stops the flood, so drawn earlier it would leave
    // the insides of the digits unfilled.
    setfillstyle(SOLID_FILL, 6);
    floodfill(215, 160, 7);
    floodfill(117, 252, 7);
    setfillstyle(SOLID_FILL, 3);
    // Ten pins along the slanted edge, x from 167 to 284 in steps of 13. The top of a pin is the
    // edge itself, y = 418 - x, and its foot is 13 pixels lower. For x = 167 the sides start at
    // (167, 251) and (172, 246), and the seed (169, 255) lies between them.
    for (int x = 167; x <= 284; x += 13) {
        line(x, 418 - x, x, 431 - x);
        line(x + 5, 413 - x, x + 5, 426 - x);
        line(x, 431 - x, x + 5, 426 - x);
        floodfill(x + 2, 422 - x, 7);
    }
    floodfill(150, 260, 7);
    draw_chip_inscription();

    setcolor(12);
    // The star is filled before the letters are drawn, since they share its outline colour 12. The
    // W passes through (149, 59), so with the letters already there the seed would fall on a
    // border pixel and fill nothing.
    draw_lines(star_lines, 10);
    setfillstyle(SOLID_FILL, 14);
    floodfill(149, 59, 12);
    draw_lines(star_lines + 10, COUNT(star_lines) - 10);

    setcolor(13);
    outtextxy(346, 104, "Нажимая на любую клавишу,"_cp866);
    outtextxy(347, 118, "ознакомтесь с составом комплекта"_cp866);
    outtextxy(348, 131, "и выводами микросхемы."_cp866);
    setcolor(7);
    outtextxy(404, 169, "ИНФОРМАЦИЯ"_cp866);

    bioskey(0);
    // Each page wipes only the rectangle taken by the text before it, leaving the frame in place.
    // If a page's text grows, the rectangle cleared by the next page has to grow with it.
    clear_area(0, 394, 164, 569, 184);
    outtextxy(349, 164, "В состав комплекта К8086 входят"_cp866);
    outtextxy(344, 174, "следующие микросхемы:"_cp866);
    outtextxy(344, 186, "1. 16-разрядный центральный"_cp866);
    outtextxy(368, 197, "процессор К1810ВМ86;"_cp866);
    outtextxy(345, 209, "2. программируемый контроллер"_cp866);
    outtextxy(369, 221, "прерываний К1810ВН59А;"_cp866);
    outtextxy(345, 234, "3. контроллер шин К1810ВГ88;"_cp866);
    outtextxy(345, 246, "4. арбитр шин К1810ВБ89;"_cp866);
    outtextxy(345, 259, "5. ГТИ К1810ГФ84;"_cp866);

    bioskey(0);
    clear_area(0, 341, 159, 616, 274);
    outtextxy(349, 164, "Температурный диапазон работы"_cp866);
    outtextxy(349, 174, "микросхем комплекта от -10 до +70"_cp866);
    outtextxy(349, 186, "градусов Цельсия."_cp866);

    bioskey(0);
    clear_area(0, 344, 158, 617, 208);
    outtextxy(379, 189, "Архитектура и режимы работы"_cp866);
    outtextxy(393, 199, "микропроцессора К1810ВМ86"_cp866);

    bioskey(0);
    clear_area(0, 354, 164, 614, 244);
    outtextxy(351, 161, "Отличительной особенностью архи-"_cp866);
    outtextxy(347, 172, "тектуры МП является наличие двух"_cp866);
    outtextxy(347, 183, "асинхронно работающих устройств:"_cp866);
    outtextxy(347, 194, "операционного устройства и уст-"_cp866);
    outtextxy(347, 205, "ройства сопряжения с каналом."_cp866);
    outtextxy(348, 216, "Структура МП будет рассмотрена в"_cp866);
    outtextxy(347, 227, "следующем разделе,а сейчас пе-"_cp866);
    outtextxy(347, 238, "рейдем к рассмотрению и опи-"_cp866);
    outtextxy(347, 249, "сании выводов микросхемы."_cp866);
}

// One group of pin labels on the package page with its explanation.
struct pin_label {
    // The position is the top left corner of the text. The same type also holds the explanation
    // lines, so one routine draws both.
    int x, y;
    const char* text;
};

struct pin_group {
    // Rows are x1, y1, x2, y2, and a row is skipped when x2 is 0. Rows left out of an initialiser
    // are zero by the language rules, so groups list only what they need.
    int clear[3][4];  // cleared first; unused rows are zero
    const pin_label* labels;
    int count;
    const pin_label* lines;
    int line_count;
};

// Label rows follow the pin pitch of 11 pixels used in draw_package, give or take a pixel: ad12 at
// y = 76 stands beside the fourth pin, whose box starts at 44 + 3 * 11 = 77.
static const pin_label ad_labels[] = {
    {84, 54, "ad14"}, {83, 65, "ad13"}, {83, 76, "ad12"}, {83, 87, "ad11"}, {82, 98, "ad10"},
    {90, 109, "ad9"}, {90, 120, "ad8"}, {90, 131, "ad7"}, {89, 142, "ad6"}, {89, 153, "ad5"},
    {89, 164, "ad4"}, {89, 175, "ad3"}, {90, 185, "ad2"}, {90, 197, "ad1"}, {90, 208, "ad0"},
};
static const pin_label ad_lines[] = {
    {346, 161, "Выводы AD0-AD14 (16-2) -"_cp866},
    {347, 172, "адрес/данные"_cp866},
};
static const pin_label interrupt_labels[] = {{89, 219, "nmi"}, {83, 229, "intr"}};
static const pin_label interrupt_lines[] = {
    {354, 164, "Выводы NMI (17) и INTR (18) -"_cp866},
    {353, 175, "управление;"_cp866},
};
static const pin_label clk_labels[] = {{89, 241, "clk"}};
static const pin_label clk_lines[] = {{347, 162, "Вывод CLK (19) -синхронизация;"_cp866}};
static const pin_label v_labels[] = {{227, 43, "v"}};
static const pin_label v_lines[] = {{347, 162, "Вывод V (40) - питание;"_cp866}};
static const pin_label ad15_labels[] = {{228, 54, "ad15"}};
static const pin_label ad15_lines[] = {{346, 161, "Вывод AD15 (39) - адрес/данные;"_cp866}};
static const pin_label high_labels[] = {
    {228, 65, "a16/s3"}, {228, 77, "a17/s4"}, {228, 87, "a18/s5"}, {228, 98, "a19/s6"}};
static const pin_label high_lines[] = {
    {346, 161, "Выводы A16/s3 - A19/s6 (39-35) -"_cp866},
    {346, 172, "адрес/управление;"_cp866},
};
// The address of this array also identifies its group in show_pinout, which adds the bars when it
// meets it. A copy under another name would be drawn without them.
static const pin_label control_labels[] = {
    {228, 109, "bhe/s7"}, {228, 120, "mn/mx"}, {228, 131, "rd"},  {228, 142, "rq/gto"},
    {228, 153, "rq/gt1"}, {228, 164, "lock"},  {228, 175, "s2"},  {228, 187, "s1"},
    {228, 198, "s0"},     {228, 209, "qs0"},   {228, 220, "qs1"}, {228, 231, "test"},
    {228, 242, "ready"},  {228, 253, "reset"},
};
// draw_control_overbars counts character positions in these strings and repeats their coordinates,
// so an edit to the text or its place must be carried over there.
static const pin_label control_lines[] = {
    {347, 161, "Через выводы BHE/S7,MN/MX,RD,"_cp866},
    {347, 173, "RQ/GT0 (HOLD),RQ/GT1 (HLDA),"_cp866},
    {348, 184, "LOCK (WR),S2 (M/IO),S1 (DT/R),"_cp866},
    {348, 195, "S0 (DEN),QS0 (ALE),QS1 (INTA),"_cp866},
    {348, 207, "TEST,RESET,READY осуществляется"_cp866},
    {350, 218, "управление микропроцессором."_cp866},
};
static const pin_label closing_lines[] = {
    {347, 161, "Теперь Вы знакомы с выводами этой"_cp866},
    {346, 172, "знаменитой сороконожки,на которой"_cp866},
    {346, 183, "построено множество микроЭВМ и"_cp866},
    {346, 195, "систем управления."_cp866},
    {346, 206, "Она еще не раз встретится Вам."_cp866},
    {347, 226, "  Нажав на любую клавишу,Вы пе-"_cp866},
    {346, 237, "рейдете к выводам по режимам"_cp866},
    {346, 249, "работы,где Вас ждет еще"_cp866},
    {346, 260, "много нового и интересного."_cp866},
};

// A group's clear rectangles remove what the group before it left, so the entries cannot be
// reordered freely. For example, the second entry wipes x 76 to 117 and y 49 to 219, where the ad
// labels of the first entry stand.
static const pin_group pin_groups[8] = {
    {{{344, 159, 589, 179}, {83, 38, 118, 56}, {83, 248, 118, 266}},
     ad_labels,
     COUNT(ad_labels),
     ad_lines,
     COUNT(ad_lines)},
    {{{341, 158, 562, 183}, {76, 49, 117, 219}},
     interrupt_labels,
     COUNT(interrupt_labels),
     interrupt_lines,
     COUNT(interrupt_lines)},
    {{{345, 160, 595, 190}, {80, 215, 120, 245}},
     clk_labels,
     COUNT(clk_labels),
     clk_lines,
     COUNT(clk_lines)},
    {{{343, 159, 608, 179}, {83, 234, 118, 254}}, v_labels, COUNT(v_labels), v_lines, 1},
    {{{344, 159, 534, 174}, {227, 42, 237, 57}}, ad15_labels, 1, ad15_lines, 1},
    {{{344, 159, 599, 174}, {227, 50, 262, 65}},
     high_labels,
     COUNT(high_labels),
     high_lines,
     COUNT(high_lines)},
    {{{344, 159, 614, 184}, {227, 62, 282, 107}},
     control_labels,
     COUNT(control_labels),
     control_lines,
     COUNT(control_lines)},
    {{{343, 158, 616, 238}, {227, 107, 277, 264}}, 0, 0, closing_lines, COUNT(closing_lines)},
};

// With a count of 0 the pointer is never read, which lets the closing group pass 0 for its labels.
// Text appears in the current colour.
static void draw_labels(const pin_label* labels, int count) {
    for (int i = 0; i < count; i++) outtextxy(labels[i].x, labels[i].y, labels[i].text);
}

// Active-low names of the control pins: over their labels and in the explanation.
static void draw_control_overbars() {
    // Bars over the labels beside the package have fixed coordinates, since they sit two or three
    // pixels above rows that are not evenly spaced.
    line(231, 129, 242, 129);  // rd
    line(231, 140, 242, 140);  // rq/gto
    line(253, 140, 274, 140);
    line(228, 151, 242, 151);  // rq/gt1
    line(253, 151, 274, 151);
    line(228, 162, 258, 162);  // lock
    line(228, 173, 243, 173);  // s2
    line(228, 185, 243, 185);  // s1
    line(228, 229, 256, 229);  // test
    // BHE starts at character 13 of the first line, so the bar runs from 347 + 104 = 451 to 347 +
    // 128 - 1 = 474 at y = 159. The later calls count characters in the same way.
    overbar(347, 161, 13, 3);  // BHE
    overbar(347, 161, 23, 2);  // MX
    overbar(347, 161, 26, 2);  // RD
    overbar(347, 173, 0, 2);   // RQ
    overbar(347, 173, 3, 3);   // GT0
    overbar(347, 173, 14, 2);  // RQ
    overbar(347, 173, 17, 3);  // GT1
    overbar(348, 184, 0, 4);   // LOCK
    overbar(348, 184, 6, 2);   // WR
    overbar(348, 184, 10, 2);  // S2
    overbar(348, 184, 16, 2);  // IO
    overbar(348, 184, 20, 2);  // S1
    overbar(348, 184, 27, 1);  // R
    overbar(348, 195, 0, 2);   // S0
    overbar(348, 195, 4, 3);   // DEN
    overbar(348, 195, 24, 4);  // INTA
    overbar(348, 207, 0, 4);   // TEST
}

// Needs the drawing colour to be 7 on entry: the pin boxes are drawn in it and their floods stop
// at it. In any other colour the fills would spread past the boxes.
static void draw_package() {
    setfillstyle(SOLID_FILL, 6);
    bar(134, 42, 209, 264);
    rectangle(133, 41, 210, 265);
    outtextxy(159, 139, "8086");
    outtextxy(164, 149, "ЦП"_cp866);
    setfillstyle(SOLID_FILL, 2);
    // Twenty pins on each side, with box tops at 44, 55 and so on to 253. The left boxes end at x
    // = 132 and the right ones begin at 211, next to the body outline at 133 and 210.
    for (int k = 0; k < 20; k++) {
        int y = 44 + 11 * k;
        rectangle(124, y, 132, y + 6);
        line(128, y, 128, y + 6);
        rectangle(211, y, 219, y + 6);
        line(215, y, 215, y + 6);
        // The middle line divides each pin box into two closed halves, so each half needs its own
        // seed.
        floodfill(126, y + 3, 7);
        floodfill(130, y + 3, 7);
        floodfill(213, y + 3, 7);
        floodfill(217, y + 3, 7);
    }
    bar(133, 32, 226, 40);
    bar(211, 41, 226, 43);
    bar(220, 44, 226, 257);
    // Fills the gaps above the pins, three rows each, so the shade beside the body looks
    // continuous. For k = 1 that is rows 52 to 54, just above the box that starts at 55.
    for (int k = 0; k < 20; k++) {
        bar(129, 41 + 11 * k, 132, 43 + 11 * k);
        bar(211, 41 + 11 * k, 220, 43 + 11 * k);
    }
}

// Draws the table that show_pin_timing later writes into, with column lines at x = 144 and 245,
// and lays a title panel over it. It returns without waiting, so the panel stays until lesson_pins
// gets a key.
static void draw_common_pins_view() {
    clear_area(5, 119, 39, 539, 269);
    setcolor(7);
    rectangle(19, 19, 619, 159);
    setfillstyle(SOLID_FILL, 2);
    bar(23, 160, 625, 164);
    bar(620, 23, 625, 164);
    rectangle(214, 171, 609, 276);
    bar(234, 277, 625, 287);
    bar(610, 182, 625, 287);
    rectangle(23, 23, 614, 155);
    line(23, 47, 614, 47);
    line(144, 23, 144, 155);
    line(245, 23, 245, 155);
    rectangle(109, 244, 239, 279);
    clear_area(0, 110, 245, 238, 278);
    outtextxy(119, 249, "Тактовая"_cp866);
    outtextxy(149, 264, "диаграмма"_cp866);
    // Set again because clear_area has just changed the fill style to 0; without this the two
    // shadow bars would be drawn in that colour.
    setfillstyle(SOLID_FILL, 2);
    bar(129, 280, 256, 291);
    bar(240, 256, 256, 282);
    // The title panel covers the lower part of the table and the top of the diagram frame. What it
    // hides is redrawn when show_pin_timing removes it.
    clear_area(5, 140, 125, 515, 216);
    rectangle(139, 124, 516, 217);
    setfillstyle(SOLID_FILL, 2);
    bar(166, 218, 546, 238);
    bar(517, 147, 546, 238);
    outtextxy(169, 154, "Описание выводов МП,"_cp866);
    outtextxy(179, 169, "общих для минимального и максимального"_cp866);
    outtextxy(429, 184, "режимов"_cp866);
    outtextxy(30, 26, "Обозначение"_cp866);
    outtextxy(44, 34, "выводов"_cp866);
    outtextxy(166, 27, "Номера"_cp866);
    outtextxy(151, 35, "контактов"_cp866);
    outtextxy(304, 29, "Назначение вывода"_cp866);
}

// Continues on the screen of show_chip_set: the first two rectangles lie just inside its two
// frames, so the frames remain around the package and the text.
static void show_pinout() {
    clear_area(0, 34, 21, 309, 276);
    clear_area(0, 343, 159, 620, 275);
    clear_area(0, 334, 96, 609, 146);
    outtextxy(374, 114, "Нажимая на любую клавишу,"_cp866);
    outtextxy(374, 124, "     просмотрите раздел"_cp866);
    draw_package();
    outtextxy(89, 42, "cnd");
    outtextxy(88, 252, "cnd");
    outtextxy(348, 164, "Выводы CND (1 и 20) - земля;"_cp866);

    // The 8 must match the size of pin_groups. The wait comes before the clearing, so the page
    // about the ground pins, drawn above, stays until the first key.
    for (int i = 0; i < 8; i++) {
        const pin_group& g = pin_groups[i];
        bioskey(0);
        // Clearing comes before drawing, because the new text often occupies the place of the old
        // one.
        for (int k = 0; k < 3; k++)
            if (g.clear[k][2])
                clear_area(0, g.clear[k][0], g.clear[k][1], g.clear[k][2], g.clear[k][3]);
        draw_labels(g.labels, g.count);
        draw_labels(g.lines, g.line_count);
        // Compares addresses, not contents, which is enough since each group refers to its own
        // static array.
        if (g.labels == control_labels) draw_control_overbars();
    }
    bioskey(0);
    // Wipes the whole working area but stops at y = 289, above the line at 293 that
    // draw_pins_screen draws.
    clear_area(0, 9, 9, 629, 289);
    setcolor(7);
    rectangle(134, 59, 499, 244);
    setfillstyle(SOLID_FILL, 2);
    bar(153, 245, 518, 260);
    bar(500, 76, 521, 260);
    outtextxy(159, 69, "Микропроцессор К1810ВМ86 предназначен"_cp866);
    outtextxy(139, 80, "для работы как в простых однопроцессорных,"_cp866);
    outtextxy(139, 92, "так и в сложных мультипроцессорных систе-"_cp866);
    outtextxy(139, 103, "мах управления и обработки данных.Поэтому"_cp866);
    outtextxy(139, 115, "в МП предусмотрен вывод MN/MX,уровень на"_cp866);
    outtextxy(139, 126, "котором задает минимальный или максималь-"_cp866);
    outtextxy(139, 138, "ный режим работы.В каждом режиме МП имеет"_cp866);
    outtextxy(139, 149, "свой набор сигналов управления."_cp866);
    outtextxy(157, 161, "Если вывод MN/MX соединен с выводом пита-"_cp866);
    outtextxy(139, 172, "ния U,то МП работает в минимальном режиме."_cp866);
    outtextxy(139, 184, "В этом режиме все сигналы управления для"_cp866);
    outtextxy(139, 195, "памяти,устройств ввода-вывода и других"_cp866);
    outtextxy(139, 206, "внешних устройств (периферии) системы"_cp866);
    outtextxy(139, 218, "непосредственно вырабатыва-"_cp866);
    outtextxy(139, 229, "ются самим МП."_cp866);

    bioskey(0);
    draw_common_pins_view();
}

static const int pin_clock[][2] = {
    {274, 194}, {299, 194}, {306, 187}, {326, 187}, {333, 194}, {353, 194}, {360, 187}, {381, 187},
    {388, 194}, {411, 194}, {418, 187}, {442, 187}, {449, 194}, {473, 194}, {479, 187}, {504, 187},
    {511, 194}, {537, 194}, {543, 187}, {569, 187}, {576, 194}, {595, 194},
};
// One side of a band. It runs the full width, including the single lines before and after the open
// part, and passes from the upper row 212 to the lower row 226 between x = 353 and 366.
static const int ad_band_a[][2] = {{274, 219}, {306, 219}, {313, 212}, {353, 212},
                                   {366, 226}, {568, 226}, {575, 219}, {598, 219}};
// The other side exists only where the band is open, from (306, 219) to (575, 219). It crosses the
// first side near x = 360, and that crossing separates the address phase from the data phase.
static const int ad_band_b[][2] = {{306, 219}, {313, 226}, {353, 226},
                                   {366, 212}, {568, 212}, {575, 219}};
// Same shape as the other band with its middle near row 214, so its fills use seeds on that row.
static const int high_band_a[][2] = {{274, 214}, {306, 214}, {312, 208}, {353, 208},
                                     {365, 221}, {568, 221}, {575, 214}, {596, 214}};
static const int high_band_b[][2] = {{306, 214}, {312, 221}, {353, 221},
                                     {365, 208}, {568, 208}, {575, 214}};
static const int read_wave[][2] = {{274, 222}, {361, 222}, {367, 216},
                                   {559, 216}, {565, 222}, {595, 222}};
static const int ready_wave[][2] = {{274, 218}, {304, 218}, {311, 211},
                                    {358, 211}, {365, 218}, {595, 218}};

// The colour stays set after the call. Later text, bands and waveforms rely on it, so moving this
// call past them changes their colour.
static void draw_pin_clock(int colour, int x1, int x2) {
    setcolor(colour);
    draw_wave_part(pin_clock, COUNT(pin_clock), x1, x2);
}

// Draws in the current colour. To be filled, both sides of a phase must be red up to the points
// where they meet, so x1 and x2 have to reach those points.
static void draw_band(const int (*a)[2], int na, const int (*b)[2], int nb, int x1, int x2) {
    draw_wave_part(a, na, x1, x2);
    draw_wave_part(b, nb, x1, x2);
}

// The flood stops only at red, colour 12, and passes over lines in 7. The phase must therefore be
// redrawn in red on all sides before this call.
static void fill_phase(int colour, int x, int y) {
    setfillstyle(SOLID_FILL, colour);
    floodfill(x, y, 12);
}

static void show_pin_timing() {
    // Removes the title panel together with the parts of the table and the diagram frame around
    // it; the lines and bars below put those back.
    clear_area(0, 99, 119, 554, 292);
    setcolor(7);
    line(99, 155, 564, 155);
    line(99, 159, 564, 159);
    line(144, 113, 144, 155);
    line(245, 113, 245, 155);
    rectangle(215, 171, 609, 276);
    setfillstyle(SOLID_FILL, 2);
    bar(229, 277, 555, 287);
    bar(98, 160, 558, 164);
    outtextxy(37, 57, "AD(15-0)");
    outtextxy(154, 57, "39;2-16");
    outtextxy(260, 54, "Тристабильные входы/выходы канала, образую-"_cp866);
    outtextxy(254, 64, "щие адресную шину в такте обращения к памяти"_cp866);
    outtextxy(254, 75, "Т1 и шину данных в последующих тактах (Т2,"_cp866);
    outtextxy(255, 86, "Т3,Тw,Т4)"_cp866);
    setcolor(15);
    // An arrow from the table entry down to the diagram. It crosses the lower border of the table,
    // which has to be repaired when the arrow is removed at step 11.
    line(87, 98, 87, 220);
    line(87, 220, 203, 220);
    line(204, 220, 187, 217);
    line(205, 220, 188, 223);
    setcolor(7);
    outtextxy(234, 183, "CLK");
    draw_pin_clock(7, 274, 595);
    outtextxy(308, 176, "T1");
    outtextxy(363, 176, "T2");
    outtextxy(419, 176, "T3");
    outtextxy(481, 176, "Tw");
    outtextxy(547, 176, "T4");
    outtextxy(219, 206, "AD(15-0)");
    draw_band(ad_band_a, COUNT(ad_band_a), ad_band_b, COUNT(ad_band_b), 274, 598);
    outtextxy(239, 234, "адрес"_cp866);
    line(234, 243, 283, 243);
    line(283, 243, 305, 225);
    outtextxy(469, 234, "данные"_cp866);
    line(458, 243, 529, 243);
    line(458, 243, 439, 228);
    // Sets the red for the band that follows. The band is then red from its opening at 306 to 360,
    // just at the crossing, so the seed (330, 219) lies in a closed shape.
    draw_pin_clock(12, 274, 305);
    draw_band(ad_band_a, COUNT(ad_band_a), ad_band_b, COUNT(ad_band_b), 273, 360);
    fill_phase(3, 330, 219);

    bioskey(0);  // 1
    draw_pin_clock(12, 306, 353);

    bioskey(0);  // 2
    // Still red from the clock call of step 1. Starting at 353, before the crossing, closes the
    // left end of the data phase, and 576 takes in the point at 575 where the sides meet.
    draw_band(ad_band_a, COUNT(ad_band_a), ad_band_b, COUNT(ad_band_b), 353, 576);
    fill_phase(3, 460, 219);
    draw_pin_clock(12, 353, 576);

    bioskey(0);  // 3
    // The table cells and the diagram are cleared separately, so the column lines, the frame and
    // the arrow between them stay.
    clear_area(5, 34, 52, 104, 65);
    clear_area(5, 149, 52, 219, 65);
    clear_area(5, 250, 52, 610, 95);
    clear_area(5, 218, 198, 602, 266);
    // Redraws the whole clock in 7 to undo the red of the previous signal, and leaves 7 set for
    // the text and band below.
    draw_pin_clock(7, 274, 595);
    outtextxy(48, 51, "A19/ST6;");
    outtextxy(48, 61, "A18/ST5;");
    outtextxy(48, 71, "A17/ST4;");
    outtextxy(48, 82, "A16/ST3;");
    outtextxy(163, 52, "35 -38");
    outtextxy(254, 53, "Тристабильные выходы,образующие четыре"_cp866);
    outtextxy(253, 64, "старших разряда адреса памяти в такте Т1 и"_cp866);
    outtextxy(253, 76, "сигналы состояния впоследующих тактах:"_cp866);
    outtextxy(253, 90, "ST5-состояние триггера разрешения прерывания"_cp866);
    outtextxy(254, 102, "ST4 и ST3 служат для указания используемого"_cp866);
    outtextxy(254, 113, "в цикле обмена сегментного регистра,"_cp866);
    outtextxy(254, 124, "ST6 - сигнал L-уровня"_cp866);
    outtextxy(223, 218, "A19/ST6-");
    outtextxy(223, 228, "A16/ST3 и"_cp866);
    outtextxy(223, 239, "BHE/ST7");
    line(222, 237, 246, 237);
    draw_band(high_band_a, COUNT(high_band_a), high_band_b, COUNT(high_band_b), 274, 596);

    bioskey(0);  // 4
    draw_pin_clock(12, 274, 305);
    // Ends at 359, where the sides of this band cross between x = 353 and 365. A shorter range
    // would leave the shape open and let the fill escape.
    draw_band(high_band_a, COUNT(high_band_a), high_band_b, COUNT(high_band_b), 274, 359);
    fill_phase(2, 330, 214);
    setcolor(7);
    outtextxy(319, 228, "1. запись адреса и BHE;"_cp866);
    outtextxy(319, 246, "2. состояние (ST7-ST3);"_cp866);

    bioskey(0);  // 5
    // Must come before the band: the captions of the previous step set the colour to 7, and this
    // call makes it red again.
    draw_pin_clock(12, 306, 576);
    draw_band(high_band_a, COUNT(high_band_a), high_band_b, COUNT(high_band_b), 359, 575);
    fill_phase(2, 460, 214);

    bioskey(0);  // 6
    clear_area(5, 219, 204, 599, 264);
    clear_area(5, 249, 52, 611, 140);
    clear_area(5, 153, 49, 227, 67);
    clear_area(5, 38, 49, 112, 92);
    draw_pin_clock(7, 274, 595);
    outtextxy(69, 58, "R");
    outtextxy(172, 57, "32");
    outtextxy(252, 53, "Тристабильный выход сигнала чтения L-уровня"_cp866);
    outtextxy(249, 64, "используемого для считывания иформации из"_cp866);
    outtextxy(248, 75, "устройств,подключенных к каналу МП,и выдавае-"_cp866);
    outtextxy(248, 85, "мого в тактах Т2,Т3,Тw каждого цикла чтения"_cp866);
    outtextxy(234, 207, "R");
    draw_wave_part(read_wave, COUNT(read_wave), 274, 595);

    bioskey(0);  // 7
    draw_pin_clock(12, 274, 353);

    bioskey(0);  // 8
    draw_pin_clock(12, 353, 576);
    // Starts at 361, where the waveform begins to change, and ends at 565, where it has returned,
    // so the level stretches on both sides keep colour 7.
    draw_wave_part(read_wave, COUNT(read_wave), 361, 565);

    bioskey(0);  // 9
    clear_area(5, 226, 199, 601, 234);
    clear_area(5, 247, 51, 610, 99);
    clear_area(5, 161, 51, 199, 69);
    clear_area(5, 56, 51, 94, 69);
    draw_pin_clock(7, 274, 595);
    outtextxy(49, 59, "RDY");
    outtextxy(178, 58, "22");
    outtextxy(254, 59, "Вход  сигнала готовности Н-уровня,поступаю-"_cp866);
    outtextxy(253, 71, "щего от внешних устр-ств и подтверждающего"_cp866);
    outtextxy(252, 83, "их готовность к обмену"_cp866);
    outtextxy(234, 209, "RDY");
    draw_wave_part(ready_wave, COUNT(ready_wave), 274, 595);

    bioskey(0);  // 10
    draw_pin_clock(12, 274, 305);
    // Only the pulse between 304 and 364 turns red, in the colour set by the clock call.
    draw_wave_part(ready_wave, COUNT(ready_wave), 304, 364);

    bioskey(0);  // 11
    clear_area(0, 223, 174, 603, 274);
    // Removes the arrow by drawing the same four lines in 5, the colour used to clear the table
    // cells. The coordinates must stay equal to those that drew it.
    setcolor(5);
    line(87, 98, 87, 220);
    line(87, 220, 203, 220);
    line(204, 220, 187, 217);
    line(205, 220, 188, 223);
    setcolor(7);
    // The arrow stood at x = 87 and cut the two border lines and the shadow bar, so a short piece
    // of each is drawn again around that place.
    line(77, 155, 97, 155);
    line(77, 159, 97, 159);
    setfillstyle(SOLID_FILL, 2);
    bar(78, 160, 98, 164);
    outtextxy(264, 107, "Так как оставшиеся выводы можно рассмотреть"_cp866);
    outtextxy(254, 119, "без диаграмм,то мы приведем их в таблице"_cp866);

    bioskey(0);  // 12
    // A new arrow leads from the end of the announcement to the table below; its tip at (531, 180)
    // falls in the first rows of that text.
    setcolor(15);
    line(518, 128, 583, 128);
    line(583, 128, 533, 178);
    line(531, 180, 535, 173);
    line(531, 180, 543, 172);
    setcolor(7);
    outtextxy(227, 179, "INT  18  вход маскируемого запроса прерывания"_cp866);
    outtextxy(228, 191, "NMI  17  вход немаскируемого запроса прерывания"_cp866);
    outtextxy(227, 203, "TEST 23  вход сигнала проверки"_cp866);
    outtextxy(227, 214, "CLR  21  вход сигнала установки внутренних схем"_cp866);
    outtextxy(227, 225, "CLK  19  вход тактовых сигналов синхронизации"_cp866);
    outtextxy(222, 236, "MN/MX 33 ввод сигнала управления режимом работы"_cp866);
    outtextxy(226, 247, "U    40  напряжение питания (+5 В)"_cp866);
    outtextxy(227, 258, "GND 1; 20                   ( 0 В)"_cp866);

    bioskey(0);  // 13
    clear_area(5, 220, 180, 606, 268);
    clear_area(5, 220, 175, 300, 183);
    setcolor(7);
    outtextxy(234, 189, "Так как мы завершили описание выводов МП,"_cp866);
    outtextxy(224, 199, "общих для максимального и минимального режимов"_cp866);
    outtextxy(223, 210, "работы,то Вы можете продолжить просмотр или"_cp866);
    outtextxy(223, 220, "приступить к изучению следующего раздела системы"_cp866);
    outtextxy(225, 231, "в котором рассмотрим описание выводов МП,исполь-"_cp866);
    outtextxy(227, 242, "зуемых для минимального режима."_cp866);
    setcolor(1);
    outtextxy(243, 256, "Нажимая на любую клавишу, просмотрите раздел"_cp866);

    bioskey(0);  // 14
}

// Drawn after a pin lesson: the pins menu screen as the menu shows it.
void draw_pins_screen() {
    // Clears the screen but sets no palette, so it counts on the one chosen when the lesson began.
    cleardevice();
    draw_emblem();
    draw_pins_menu();
    line(-1, 293, 639, 293);
    draw_button_row();
}

// The button row, separator and emblem are drawn once, because the stages wipe only rectangles and
// never the whole screen. The waits between the calls hold the last page of one stage until a key
// is pressed.
void lesson_pins() {
    cleardevice();
    set_menu_palette();
    draw_button_row();
    draw_separator();
    draw_emblem();
    show_chip_set();
    bioskey(0);
    show_pinout();
    bioskey(0);
    show_pin_timing();
    bioskey(0);
    draw_pins_screen();
}

}  // namespace tutor86
