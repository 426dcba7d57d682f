// The system in maximum mode: a bus cycle of input and one of output on the block diagram, then
// the codes of the status and queue signals.

#include "bus_lessons.h"
#include "tutor86.h"

namespace tutor86 {

// Draws an arrowhead in the current colour with its tip exactly at (x, y); the barbs start 4
// pixels to the left, 2 above and 2 below. The caller sets the colour first, which lets the bhe
// and status arrows change colour together with their lines.
static void head_right(int x, int y) {
    line(x - 4, y - 2, x, y);
    line(x - 4, y + 2, x, y);
}

static void head_left(int x, int y) {
    line(x + 4, y - 2, x, y);
    line(x + 4, y + 2, x, y);
}

// Each row is left, top, right, bottom. The right edge of the first box, x 164, also closes the
// a19-a16 path, which has no left edge in max_lines; moving that box would open the path to the
// flood fills.
static const int max_boxes[][4] = {
    {89, 60, 164, 265},   {89, 28, 164, 48},    {232, 60, 307, 147},
    {232, 152, 307, 191}, {232, 195, 307, 234}, {232, 243, 307, 266},
};

// Signal lines and the outlines of the bus regions; every region is closed.
static const int max_lines[][4] = {
    // external ready and reset, CLK and its branch to the bus controller
    {53, 41, 53, 35},
    {53, 35, 89, 35},
    {79, 69, 79, 44},
    {79, 44, 89, 44},
    {107, 48, 107, 60},
    {107, 53, 188, 53},
    {188, 53, 188, 120},
    {188, 129, 188, 139},
    {188, 149, 188, 214},
    {188, 214, 192, 214},
    {209, 214, 232, 214},
    // reset and ready from the clock generator, mn/mx and the latch's oe to ground
    {164, 43, 184, 43},
    {184, 43, 184, 66},
    {184, 66, 164, 66},
    {164, 35, 201, 35},
    {201, 35, 201, 80},
    {201, 80, 164, 80},
    {164, 94, 179, 94},
    {179, 94, 179, 98},
    {173, 98, 185, 98},
    {175, 101, 183, 101},
    {177, 104, 181, 104},
    {232, 69, 221, 69},
    {221, 69, 221, 74},
    {215, 74, 227, 74},
    {217, 77, 225, 77},
    {219, 80, 223, 80},
    // latch strobe, broken where it crosses
    {232, 209, 212, 209},
    {212, 209, 212, 171},
    {212, 157, 212, 151},
    {212, 137, 212, 131},
    {212, 118, 212, 111},
    {212, 105, 212, 91},
    {212, 91, 232, 91},
    // t, oe, the line into the interrupt block, interrupt, rq/gt, the double stroke
    {232, 199, 221, 199},
    {221, 199, 221, 186},
    {221, 186, 232, 186},
    {232, 203, 220, 203},
    {217, 200, 217, 177},
    {217, 177, 232, 177},
    {251, 234, 251, 243},
    {232, 263, 184, 263},
    {184, 263, 184, 242},
    {184, 242, 164, 242},
    {360, 208, 360, 269},
    {358, 211, 360, 207},
    {362, 211, 360, 207},
    {360, 269, 172, 269},
    {172, 269, 172, 254},
    {172, 254, 164, 254},
    {320, 208, 320, 237},
    {320, 237, 290, 237},
    {290, 237, 290, 243},
    {321, 208, 321, 238},
    {321, 238, 291, 238},
    {291, 238, 291, 243},
    // address/data path with its branches to the transceiver and the interrupt block
    {174, 140, 222, 140},
    {174, 148, 193, 148},
    {206, 148, 222, 148},
    {174, 136, 174, 140},
    {174, 148, 174, 152},
    {174, 136, 165, 144},
    {174, 152, 165, 144},
    {222, 136, 222, 140},
    {222, 148, 222, 152},
    {222, 136, 231, 144},
    {222, 152, 231, 144},
    {193, 148, 193, 256},
    {206, 148, 206, 160},
    {206, 168, 206, 247},
    {206, 160, 223, 160},
    {206, 168, 223, 168},
    {223, 156, 223, 160},
    {223, 168, 223, 172},
    {223, 156, 231, 164},
    {223, 172, 231, 164},
    {206, 247, 223, 247},
    {193, 256, 223, 256},
    {223, 243, 223, 247},
    {223, 256, 223, 261},
    {223, 243, 231, 252},
    {223, 261, 231, 252},
    // a19-a16 path
    {164, 121, 223, 121},
    {164, 128, 223, 128},
    {223, 117, 223, 121},
    {223, 128, 223, 132},
    {223, 117, 232, 125},
    {223, 132, 232, 125},
    // address bus with its connector down to the data bus
    {316, 122, 364, 122},
    {316, 130, 325, 130},
    {336, 130, 364, 130},
    {316, 117, 316, 122},
    {316, 130, 316, 135},
    {316, 117, 307, 126},
    {316, 135, 307, 126},
    {364, 117, 364, 122},
    {364, 130, 364, 135},
    {364, 117, 373, 126},
    {364, 135, 373, 126},
    {325, 130, 325, 156},
    {336, 130, 336, 156},
    // data bus
    {316, 156, 363, 156},
    {316, 164, 363, 164},
    {316, 152, 316, 156},
    {316, 164, 316, 169},
    {316, 152, 307, 160},
    {316, 169, 307, 160},
    {363, 152, 363, 156},
    {363, 164, 363, 169},
    {363, 152, 372, 160},
    {363, 169, 372, 160},
    // middle connector
    {325, 164, 325, 199},
    {336, 164, 336, 199},
    // control bus with its connector into the interrupt block
    {316, 199, 364, 199},
    {316, 207, 344, 207},
    {355, 207, 364, 207},
    {316, 194, 316, 199},
    {316, 207, 316, 212},
    {316, 194, 307, 203},
    {316, 212, 307, 203},
    {364, 194, 364, 199},
    {364, 207, 364, 212},
    {364, 194, 373, 203},
    {364, 212, 373, 203},
    {344, 207, 344, 257},
    {355, 207, 355, 263},
    {344, 257, 316, 257},
    {355, 263, 316, 263},
    {316, 254, 316, 257},
    {316, 263, 316, 266},
    {316, 254, 308, 260},
    {316, 266, 308, 260},
    // lower connector
    {325, 207, 325, 244},
    {336, 207, 336, 250},
    {325, 244, 316, 244},
    {336, 250, 316, 250},
    {316, 241, 316, 244},
    {316, 250, 316, 253},
    {316, 241, 308, 247},
    {316, 253, 308, 247},
};

static void draw_max_heads() {
    head_right(89, 35);
    head_right(89, 44);
    line(105, 56, 107, 60);
    line(109, 56, 107, 60);
    head_right(232, 214);
    head_left(164, 66);
    head_left(164, 80);
    head_right(232, 91);
    head_right(232, 186);
    head_right(232, 177);
    head_left(164, 242);
    head_left(164, 254);
}

// Draws the bhe arrows into and out of the latch box. The lessons pass 12 to light the signal in
// the first clock and 15 to put it back in the second. The colour stays current afterwards, so
// each stage sets 7 again before its text.
static void draw_bhe_lines(int colour) {
    setcolor(colour);
    line(164, 108, 232, 108);
    head_right(232, 108);
    line(307, 89, 363, 89);
    head_right(363, 89);
}

// The lines come in two pieces to leave x 193 to 206 free for the address/data path that runs down
// there. A stroke across it in 15 would cut the region in two for a flood fill. Ending at 192 and
// 207 also keeps the recolouring off the outline of the path, which has to stay 15.
static void draw_status_lines(int colour) {
    setcolor(colour);
    for (int y : {222, 227, 232}) {
        line(166, y, 192, y);
        line(207, y, 232, y);
        head_right(232, y);
    }
}

static void draw_max_panels() {
    setcolor(7);
    rectangle(29, 14, 389, 279);
    rectangle(397, 59, 627, 236);
    setfillstyle(SOLID_FILL, 2);
    bar(43, 280, 399, 287);
    bar(390, 20, 399, 282);
    bar(409, 237, 633, 243);
    bar(628, 64, 634, 241);
}

// Paints from the back forwards: box interiors, then lines, heads and labels, since the bars would
// wipe anything already written inside a box. Bus outlines end up in colour 15, the border that
// fill_region stops at. Old fills are not removed, so a second drawing needs a cleared screen.
static void draw_max_diagram() {
    setcolor(15);
    setfillstyle(SOLID_FILL, 7);
    for (int i = 0; i < COUNT(max_boxes); i++) {
        const int* b = max_boxes[i];
        rectangle(b[0], b[1], b[2], b[3]);
        // The bar is inset by one pixel to spare the outline: box {89, 60, 164, 265} is filled
        // from (90, 61) to (163, 264).
        bar(b[0] + 1, b[1] + 1, b[2] - 1, b[3] - 1);
    }
    draw_lines(max_lines, COUNT(max_lines));
    draw_max_heads();
    circle(217, 203, 3);
    // A dashed line made of two-pixel strokes every 4 pixels: y runs from 207 to 235, then x from
    // 217 to 241 at y 238. The last piece is solid and meets the box below at y 243.
    for (int y = 207; y < 238; y += 4) line(217, y, 217, y + 1);
    for (int x = 217; x < 242; x += 4) line(x, 238, x + 1, 238);
    line(242, 238, 242, 243);
    draw_bhe_lines(15);
    draw_status_lines(15);
    outtextxy(92, 63, "CLK");
    outtextxy(124, 63, "reset");
    outtextxy(124, 76, "ready");
    outtextxy(124, 89, "mn/mx        ");
    line(147, 87, 163, 87);
    outtextxy(138, 100, "bhe");
    line(137, 98, 160, 98);
    outtextxy(106, 117, "a19-a16");
    outtextxy(98, 135, "ad15-ad0");
    outtextxy(139, 212, "s0");
    outtextxy(139, 220, "s1");
    outtextxy(139, 228, "s2");
    outtextxy(129, 239, "intr");
    outtextxy(94, 249, "rq/gt0,1");
    line(93, 248, 113, 248);
    line(118, 247, 158, 247);
    outtextxy(112, 33, "ГТИ "_cp866);
    outtextxy(238, 76, "Регистры"_cp866);
    outtextxy(241, 88, "защелки"_cp866);
    outtextxy(237, 64, "oe");
    line(235, 64, 252, 64);
    outtextxy(236, 170, "oe");
    line(235, 170, 248, 170);
    outtextxy(236, 181, "t");
    outtextxy(34, 44, "ready");
    outtextxy(46, 72, "reset");
    outtextxy(317, 77, "bhe");
    line(314, 74, 340, 74);
}

// Spreads from (x, y) until it meets colour 15. Other colours are overwritten, so a region can be
// filled again over an earlier fill or pattern. The seed has to lie inside a closed outline;
// through a gap the fill would run out over the diagram.
static void fill_region(int pattern, int colour, int x, int y) {
    setfillstyle(pattern, colour);
    floodfill(x, y, 15);
}

// The output half of lesson_max_mode. It expects a cleared screen and the palette set by the
// lesson, and draws the panels and diagram itself. Each getch holds one stage; the last table has
// no wait here because the caller waits for a key after the return.
static void show_max_mode_output() {
    draw_max_panels();
    draw_max_diagram();
    setcolor(7);
    outtextxy(404, 64, "  Теперь ознакомим Вас с"_cp866);
    outtextxy(401, 74, " работой МП К1810ВМ86 в ре-  "_cp866);
    outtextxy(403, 86, "жиме вывод для максимального"_cp866);
    outtextxy(403, 97, "режима работы.         "_cp866);
    getch();

    setcolor(7);
    outtextxy(424, 109, "Вывод:"_cp866);
    outtextxy(404, 119, "1.Первый такт;"_cp866);
    draw_bhe_lines(12);
    draw_status_lines(12);
    // This seed fills the address bus and the connector under it, since the lower edge of the bus
    // is open from x 325 to 336, and stops at the data bus edge, y 156. The connectors below the
    // data bus and below the control bus are closed at the top, so each needs a seed of its own.
    fill_region(SOLID_FILL, 3, 319, 127);
    fill_region(SOLID_FILL, 3, 331, 178);
    fill_region(SOLID_FILL, 3, 331, 224);
    fill_region(SOLID_FILL, 3, 225, 124);
    fill_region(SOLID_FILL, 6, 202, 174);
    fill_region(SOLID_FILL, 6, 319, 161);
    fill_region(INTERLEAVE_FILL, 8, 319, 203);
    getch();

    setcolor(7);
    outtextxy(404, 131, "2.Второй такт;"_cp866);
    draw_bhe_lines(15);
    getch();

    setcolor(7);
    outtextxy(405, 142, "3.Третий такт;"_cp866);
    draw_status_lines(15);
    getch();

    setcolor(7);
    outtextxy(406, 154, "4.Четвертый такт;"_cp866);
    outtextxy(406, 167, "5.Конец цикла шины;"_cp866);
    // Eight seeds for seven regions: (329, 124) and (329, 144) both lie in the address bus with
    // its connector. Unlike the list for the input cycle, this one includes the control bus, at
    // (329, 204).
    static const int fifth[][2] = {{199, 199}, {199, 124}, {329, 124}, {329, 144},
                                   {329, 159}, {329, 174}, {329, 204}, {329, 219}};
    setfillstyle(SOLID_FILL, 5);
    fill_seeds(fifth, COUNT(fifth), 15);
    setcolor(8);
    outtextxy(414, 249, "Шина адреса"_cp866);
    outtextxy(414, 260, "Шина данных"_cp866);
    outtextxy(415, 271, "Шина управления"_cp866);
    setcolor(15);
    line(410, 258, 500, 258);
    line(410, 269, 500, 269);
    line(410, 280, 540, 280);
    line(408, 258, 374, 132);
    line(408, 269, 373, 168);
    line(408, 280, 371, 210);
    outtextxy(408, 189, "Нам осталось рассмотреть"_cp866);
    outtextxy(402, 200, "кодировку сигналов состояния"_cp866);
    getch();

    // Opens a window over the diagram for the three code tables. The bar covers only the inside, x
    // 160 to 528, so the frame stays; the later tables repaint the inside and rely on the frame
    // drawn here.
    setcolor(12);
    rectangle(159, 50, 529, 247);
    setfillstyle(SOLID_FILL, 3);
    bar(160, 51, 528, 246);
    setfillstyle(SOLID_FILL, 2);
    bar(530, 54, 534, 250);
    bar(164, 248, 534, 252);
    setcolor(15);
    outtextxy(205, 56, "Сигналы состояния ST3,ST4 указывают"_cp866);
    outtextxy(179, 65, "сегментный регистр,используемый в текущем"_cp866);
    outtextxy(181, 75, "цикле канала для вычисления физического"_cp866);
    outtextxy(179, 85, "адреса ячеки памяти,в соответствии с табл."_cp866);
    rectangle(204, 114, 479, 229);
    rectangle(204, 114, 479, 164);
    line(314, 114, 314, 229);
    line(259, 143, 259, 229);
    line(204, 143, 314, 143);
    outtextxy(224, 117, "Сигналы"_cp866);
    outtextxy(219, 128, "состояния"_cp866);
    outtextxy(212, 149, " ST4    ST3");
    outtextxy(336, 129, "Сегментный"_cp866);
    outtextxy(346, 143, "регистр"_cp866);
    outtextxy(220, 169, " 0      0         ES");
    outtextxy(220, 179, " 0      1         SS");
    outtextxy(228, 191, "1      0         CS");
    outtextxy(228, 202, "1      1         DS");
    getch();

    setfillstyle(SOLID_FILL, 3);
    // Wipes the previous table, which spans 204 to 479 across and 114 to 229 down, and the text
    // above it, while staying inside the window frame.
    bar(165, 54, 515, 244);
    outtextxy(186, 57, "Кодировка типа цикла канала с помощью"_cp866);
    outtextxy(231, 68, "сигналов состояния"_cp866);
    rectangle(174, 84, 514, 239);
    rectangle(174, 84, 514, 105);
    line(219, 84, 219, 239);
    line(266, 84, 266, 239);
    line(313, 84, 313, 239);
    outtextxy(181, 89, "ST2   ST1   ST0   Тип канального цикла"_cp866);
    // The rows count up in binary with ST2 as the high bit. ST2 is 0 for port access, interrupt
    // acknowledge and halt, and 1 for memory access and the passive state; 1 0 1, for example, is
    // a memory read.
    outtextxy(182, 110, " 0     0     0    Потверждение прерывания"_cp866);
    outtextxy(182, 121, " 0     0     1    Чтение с УВВ"_cp866);
    outtextxy(190, 133, "0     1     0    Запись в УВВ"_cp866);
    outtextxy(190, 145, "0     1     1    Останов"_cp866);
    outtextxy(190, 157, "1     0     0    Выборка команды"_cp866);
    outtextxy(189, 168, "1     0     1    Чтение памяти"_cp866);
    outtextxy(190, 179, "1     1     0    Запись в  память"_cp866);
    outtextxy(190, 191, "1     1     1    Пассивное состояние"_cp866);
    getch();

    setfillstyle(SOLID_FILL, 3);
    bar(170, 54, 525, 244);
    outtextxy(194, 59, "Кодировка состояния очереди команд"_cp866);
    rectangle(179, 74, 509, 234);
    line(179, 104, 509, 104);
    line(289, 74, 289, 234);
    line(234, 104, 234, 234);
    line(179, 124, 289, 124);
    outtextxy(194, 79, " Сигналы"_cp866);
    outtextxy(194, 94, "состояния"_cp866);
    outtextxy(314, 84, "Состояние очереди"_cp866);
    outtextxy(189, 109, "QS0    QS1");
    outtextxy(199, 129, "0     0      Отсутствие операции"_cp866);
    outtextxy(199, 144, "0     1      Выборка первого байта"_cp866);
    outtextxy(199, 159, "1     0      Пустая очередь"_cp866);
    outtextxy(199, 174, "1     1      Выборка следующего байта"_cp866);
    outtextxy(304, 186, "команды"_cp866);
}

// Runs the input cycle, then the output cycle on a fresh screen, and waits for a key between
// stages. The stages build on each other: a fill replaces what an earlier stage left in that
// region, and regions without a new seed keep their look, so the order matters.
void lesson_max_mode() {
    cleardevice();
    setbkcolor(1);
    // Changes how colours 9, 1, 5 and 2 look, not the numbers stored in the pixels, so flood fills
    // still find their border as 15. The output half sets no palette of its own and relies on this
    // one.
    setpalette(9, 43);
    setpalette(1, 57);
    setpalette(5, 9);
    setpalette(2, 1);
    draw_emblem();
    draw_separator();
    draw_button_row();
    draw_max_panels();
    draw_max_diagram();
    setcolor(7);
    outtextxy(404, 64, "Ознакомившись с выводами"_cp866);
    outtextxy(401, 74, "и определениями контактов    "_cp866);
    outtextxy(403, 86, "для максимального режима,Вы"_cp866);
    outtextxy(403, 97, "можете изучить типичную"_cp866);
    outtextxy(402, 108, "конфигурацию максимального"_cp866);
    outtextxy(404, 119, "режима."_cp866);
    bioskey(0);

    setcolor(7);
    outtextxy(405, 130, "Работа режима на ввод:"_cp866);
    outtextxy(405, 141, "1.Первый такт;"_cp866);
    draw_bhe_lines(12);
    draw_status_lines(12);
    // The address goes out: the seeds cover the address/data path, the address bus and the two
    // lower connectors. The control bus gets a pattern that lasts until the screen is cleared, as
    // no later stage of the input cycle has a seed in it.
    fill_region(SOLID_FILL, 3, 200, 147);
    fill_region(SOLID_FILL, 3, 331, 126);
    fill_region(SOLID_FILL, 3, 331, 176);
    fill_region(SOLID_FILL, 3, 331, 229);
    fill_region(INTERLEAVE_FILL, 8, 324, 204);
    bioskey(0);

    setcolor(7);
    outtextxy(405, 152, "2.Второй такт;"_cp866);
    draw_bhe_lines(15);
    fill_region(SOLID_FILL, 6, 330, 127);
    fill_region(SOLID_FILL, 6, 330, 177);
    fill_region(SOLID_FILL, 6, 330, 223);
    fill_region(SOLID_FILL, 6, 219, 125);
    // In a read the shared ad15-ad0 lines give up the address before the data arrive, so the path
    // is repainted here and takes the same pattern as the data bus in the third clock.
    fill_region(SOLID_FILL, 1, 201, 174);
    bioskey(0);

    setcolor(7);
    outtextxy(406, 164, "3.Третий такт;"_cp866);
    draw_status_lines(15);
    fill_region(INTERLEAVE_FILL, 3, 319, 159);
    fill_region(INTERLEAVE_FILL, 3, 200, 159);
    bioskey(0);

    setcolor(7);
    outtextxy(406, 175, "4.Четвертый такт;"_cp866);
    static const int fourth[][2] = {{184, 124}, {329, 129}, {329, 194},
                                    {329, 244}, {319, 159}, {199, 159}};
    setfillstyle(SOLID_FILL, 5);
    fill_seeds(fourth, COUNT(fourth), 15);
    bioskey(0);

    setcolor(7);
    outtextxy(408, 187, "5.Конец цикла шины;"_cp866);
    setcolor(8);
    outtextxy(417, 203, "Ознакомясь с работой режи-"_cp866);
    outtextxy(404, 214, "ма,нажмите на любую клавишу"_cp866);
    bioskey(0);

    // The output cycle has to start from unfilled regions and show_max_mode_output clears nothing,
    // so the screen is cleared here and only the surroundings are drawn before the call.
    cleardevice();
    draw_emblem();
    draw_separator();
    draw_button_row();
    show_max_mode_output();
    bioskey(0);

    cleardevice();
    draw_emblem();
    draw_bus_modes_menu();
    draw_separator();
    draw_button_row();
}

}  // namespace tutor86
