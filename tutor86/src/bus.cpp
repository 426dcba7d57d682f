// Bus logic: the read and write cycles of an abstract processor and the address latch.

#include "bus_lessons.h"
#include "tutor86.h"

namespace tutor86 {

// Draws the part of a polyline that lies in columns x1 to x2, in the current colour. A lesson
// first draws its waves whole and later retraces them slice by slice in another colour, so a part
// has to cover the same pixels as the whole line did.
void draw_wave_part(const int (*points)[2], int count, int x1, int x2) {
    for (int i = 0; i + 1 < count; i++) {
        int ax = points[i][0], ay = points[i][1], bx = points[i + 1][0], by = points[i + 1][1];
        // Points may run either way; the clipping below needs the left end first.
        if (ax > bx) {
            int t = ax;
            ax = bx;
            bx = t;
            t = ay;
            ay = by;
            by = t;
        }
        // A segment that only touches a limit is kept, so neighbouring slices both draw their
        // shared column.
        if (bx < x1 || ax > x2) continue;
        int dx = bx - ax, dy = by > ay ? by - ay : ay - by;
        // A vertical segment is drawn whole, since the clipping formula divides by dx.
        if (dx == 0) {
            line(ax, ay, bx, by);
        } else if (dy == 0 || dy == dx) {
            // Flat and 45-degree segments can be cut exactly, because y moves by 0 or 1 per
            // column. From (573,246) to (581,238), the slice 566-577 ends at y = 246 + (-8) * 4 /
            // 8 = 242, and the slice 577-591 goes on from that pixel.
            int from = ax < x1 ? x1 : ax, to = bx > x2 ? x2 : bx;
            line(from, ay + (by - ay) * (from - ax) / dx, to, ay + (by - ay) * (to - ax) / dx);
        } else if ((ax + bx) / 2 >= x1 && (ax + bx) / 2 <= x2) {
            line(ax, ay, bx, by);
        }
    }
}

// Block-diagram actions of a step of the read and write lessons.
enum {
    // Each action has its own bit, so a step can combine them: LIGHT_MIO | LIGHT_STROBE is 5.
    // Light means colour 12 and dim means colour 15, the colour the lines start with.
    LIGHT_MIO = 1,
    DIM_MIO = 2,
    LIGHT_STROBE = 4,
    DIM_STROBE = 8,
    FILL_ADDRESS = 16,
    FILL_DATA = 32,
    CLEAR_BUSES = 64
};

// One key press of a read or write lesson. The tables fill it by position, so the order of the
// fields matters. A null text writes nothing, while the strip and the waves still move on.
struct bus_step {
    const char* text;
    int x, y;
    // Neighbouring pieces leave a column or so free between them (292-300, then 302-314), which
    // keeps them apart on the strip.
    int piece1, piece2;  // progress strip
    // Each slice starts on the column where the one before ended (292-301, then 301-315), so the
    // retraced wave has no gaps.
    int slice1, slice2;  // time slice retraced
    int actions;
};

// Screen y grows downwards, so 219 is the high level and 227 the low one. The falling edges start
// at 315, 376, 439, 502 and 566, where draw_rw_timing() puts its vertical lines.
static const int clk_wave[][2] = {
    {292, 219}, {315, 219}, {323, 227}, {345, 227}, {353, 219}, {376, 219}, {384, 227},
    {407, 227}, {415, 219}, {439, 219}, {447, 227}, {471, 227}, {479, 219}, {502, 219},
    {510, 227}, {533, 227}, {541, 219}, {566, 219}, {574, 227}, {590, 227},
};
// The two address waves mirror each other and cross at columns 326 and 577. Change them together,
// or the crossings open.
static const int address_wave_a[][2] = {{292, 238}, {322, 238}, {330, 246},
                                        {573, 246}, {581, 238}, {590, 238}};
static const int address_wave_b[][2] = {{292, 246}, {322, 246}, {330, 238},
                                        {573, 238}, {581, 246}, {590, 246}};
// Up to column 416 the data bus is a single line at the middle level, held by this table alone;
// the second table starts where the line splits into 257 and 265.
static const int data_wave_a[][2] = {{292, 261}, {416, 261}, {420, 257},
                                     {573, 257}, {577, 261}, {591, 261}};
static const int data_wave_b[][2] = {{416, 261}, {420, 265}, {573, 265}, {577, 261}};
// This wave goes down to 284 for the middle of the cycle, and the memory wave does the opposite.
static const int io_mio_wave[][2] = {{292, 277}, {301, 277}, {308, 284},
                                     {543, 284}, {550, 277}, {590, 277}};
static const int memory_mio_wave[][2] = {{292, 284}, {301, 284}, {308, 277},
                                         {543, 277}, {550, 284}, {590, 284}};
// One shape serves for RD and WR: low from 407 to 517, high outside.
static const int strobe_wave[][2] = {{292, 296}, {400, 296}, {407, 303},
                                     {517, 303}, {524, 296}, {590, 296}};

static int memory_cycle;  // the lesson running shows a memory cycle: M/IO high

// The colour comes from the caller: 11 for the first full drawing, 12 for a retraced slice.
// memory_cycle chooses the M/IO wave, so it must not change during a lesson.
static void draw_rw_waves(int x1, int x2) {
    draw_wave_part(clk_wave, COUNT(clk_wave), x1, x2);
    draw_wave_part(address_wave_a, COUNT(address_wave_a), x1, x2);
    draw_wave_part(address_wave_b, COUNT(address_wave_b), x1, x2);
    draw_wave_part(data_wave_a, COUNT(data_wave_a), x1, x2);
    draw_wave_part(data_wave_b, COUNT(data_wave_b), x1, x2);
    if (memory_cycle)
        draw_wave_part(memory_mio_wave, COUNT(memory_mio_wave), x1, x2);
    else
        draw_wave_part(io_mio_wave, COUNT(io_mio_wave), x1, x2);
    draw_wave_part(strobe_wave, COUNT(strobe_wave), x1, x2);
}

// The M/IO line with its dot and its branch to the device, broken where it crosses the buses.
static const int mio_line[][4] = {
    {139, 46, 363, 46}, {354, 44, 363, 46},   {354, 48, 363, 46},   {294, 48, 294, 72},
    {294, 84, 294, 95}, {294, 107, 294, 139}, {291, 129, 294, 139}, {297, 129, 294, 139},
};
static const int strobe_line[][4] = {
    {139, 54, 363, 54}, {354, 52, 363, 54},   {354, 56, 363, 54},   {308, 56, 308, 72},
    {308, 84, 308, 95}, {308, 107, 308, 139}, {305, 129, 308, 139}, {311, 129, 308, 139},
};

// Repaints the whole line over itself. The gaps at y 72-84 and 95-107 keep it off the bus outlines
// at 75, 81, 98 and 104, so a new colour never breaks the border of a flood fill.
static void draw_mio_line(int colour) {
    setcolor(colour);
    draw_lines(mio_line, COUNT(mio_line));
    circle(294, 46, 2);
}

static void draw_strobe_line(int colour) {
    setcolor(colour);
    draw_lines(strobe_line, COUNT(strobe_line));
    circle(308, 54, 2);
}

// Clock input, data bus with its branch to the device, address bus with its branch. Arrow heads
// stay open to their bodies so that one flood fill takes a bus and its heads.
static const int rw_bus_lines[][4] = {
    {40, 46, 65, 46},
    {56, 44, 65, 46},
    {56, 48, 65, 46},
    // data bus
    {148, 75, 354, 75},
    {148, 81, 354, 81},
    {148, 69, 148, 75},
    {148, 81, 148, 87},
    {148, 69, 139, 78},
    {148, 87, 139, 78},
    {354, 69, 354, 75},
    {354, 81, 354, 87},
    {354, 69, 363, 78},
    {354, 87, 363, 78},
    {225, 81, 215, 91},
    {225, 81, 236, 91},
    {215, 91, 222, 91},
    {229, 91, 236, 91},
    {222, 91, 222, 98},
    {229, 91, 229, 98},
    {222, 104, 222, 129},
    {229, 104, 229, 129},
    {215, 129, 222, 129},
    {229, 129, 236, 129},
    {215, 129, 225, 139},
    {236, 129, 225, 139},
    // address bus
    {148, 98, 355, 98},
    {148, 104, 257, 104},
    {264, 104, 355, 104},
    {148, 92, 148, 98},
    {148, 104, 148, 110},
    {148, 92, 139, 101},
    {148, 110, 139, 101},
    {355, 92, 355, 98},
    {355, 104, 355, 110},
    {355, 92, 364, 101},
    {355, 110, 364, 101},
    {257, 104, 257, 129},
    {264, 104, 264, 129},
    {250, 129, 257, 129},
    {264, 129, 271, 129},
    {250, 129, 260, 139},
    {271, 129, 260, 139},
};

// Starts a lesson with an empty block-diagram panel, wiping the lit lines and filled buses of the
// lesson before.
static void draw_rw_panel(int frame) {
    setpalette(3, 3);  // the odd stripes alternate with the even ones on every run
    setpalette(5, 9);
    setpalette(1, 41);
    setpalette(2, 1);
    setcolor(frame);
    rectangle(28, 18, 395, 250);
    setfillstyle(SOLID_FILL, 1);
    // The fill stays one pixel inside the frame, which was drawn first.
    bar(29, 19, 394, 249);
}

static void draw_rw_blocks(const char* strobe) {
    // Colour 15 is more than looks: the flood fills of run_rw_steps() stop at it, so the bus
    // outlines must be drawn in it.
    setcolor(15);
    setfillstyle(SOLID_FILL, 7);
    rectangle(65, 31, 139, 179);
    bar(66, 32, 138, 178);
    outtextxy(70, 43, "CLK");
    outtextxy(86, 73, "Данные"_cp866);
    outtextxy(94, 97, "Адрес"_cp866);
    rectangle(205, 139, 336, 179);
    bar(206, 140, 335, 178);
    if (memory_cycle) {
        outtextxy(246, 154, "Память"_cp866);
    } else {
        outtextxy(228, 150, "Устройство"_cp866);
        outtextxy(224, 161, "ввода-вывода"_cp866);
    }
    outtextxy(355, 34, "M/IO");
    // The stroke stands over the IO half of the label only: the text starts at 355 with 8 pixels a
    // character, so IO begins at 371.
    line(372, 32, 384, 32);
    outtextxy(369, 51, strobe);
    line(369, 49, 383, 49);
    draw_lines(rw_bus_lines, COUNT(rw_bus_lines));
    draw_mio_line(15);
    draw_strobe_line(15);
}

// Leaves the fill colour at 2, and both callers draw the rest of the shadow with it straight after
// the call.
static void draw_timing_panel(int shadow_bottom, int shadow_right) {
    setfillstyle(SOLID_FILL, 5);
    bar(204, 189, 619, 334);
    setcolor(7);
    // The frame shares its edge with the bar, so it has to come second.
    rectangle(204, 189, 619, 334);
    setfillstyle(SOLID_FILL, 2);
    bar(210, 335, shadow_right, shadow_bottom);
}

static void draw_stripes(const int (*stripes)[2], int count, int colour, int bottom) {
    setfillstyle(SOLID_FILL, colour);
    for (int i = 0; i < count; i++) bar(stripes[i][0], 214, stripes[i][1], bottom);
}

// Odd and even stripes together make 13 bands, one for each step of a lesson. Some share an edge
// column, such as 301; the even set is drawn later and keeps it.
static const int odd_stripes[][2] = {{292, 301}, {315, 322}, {376, 407}, {417, 439},
                                     {502, 517}, {551, 566}, {577, 591}};
static const int even_stripes[][2] = {{301, 315}, {322, 376}, {407, 416},
                                      {438, 502}, {518, 550}, {565, 577}};
// Differs from the common set at the tenth and eleventh bands, which meet at 542-543 and not at
// 550-551. io_write_steps splits its slices at the same place.
static const int io_write_odd_stripes[][2] = {{292, 301}, {315, 322}, {376, 407}, {417, 439},
                                              {502, 517}, {543, 565}, {577, 591}};
static const int io_write_even_stripes[][2] = {{301, 315}, {322, 376}, {407, 416},
                                               {438, 502}, {518, 542}, {565, 577}};

// Builds the timing diagram from back to front: panel, stripes, grid, labels, waves. A later order
// would bury the waves. io_write picks the stripe set and t2_x moves only the T2 label.
static void draw_rw_timing(int t2_x, const char* strobe, int io_write) {
    draw_timing_panel(341, 628);
    bar(33, 251, 203, 255);
    bar(396, 22, 401, 188);
    bar(620, 194, 628, 339);
    setpalette(10, 42);
    if (io_write) {
        draw_stripes(io_write_odd_stripes, COUNT(io_write_odd_stripes), 3, 310);
        draw_stripes(io_write_even_stripes, COUNT(io_write_even_stripes), 10, 310);
    } else {
        draw_stripes(odd_stripes, COUNT(odd_stripes), 3, 310);
        draw_stripes(even_stripes, COUNT(even_stripes), 10, 310);
    }
    setcolor(5);
    // Lines at 229, 248, 267, 286 and 305 separate the rows: the clock runs above the first, and
    // address, data, M/IO and strobe lie between the pairs.
    for (int y = 229; y <= 305; y += 19) line(291, y, 591, y);
    line(315, 214, 315, 310);
    line(376, 214, 376, 310);
    line(439, 214, 439, 310);
    line(502, 214, 502, 310);
    line(566, 214, 566, 310);
    setcolor(11);
    outtextxy(339, 200, "T1 ");
    outtextxy(t2_x, 200, "T2 ");
    outtextxy(463, 200, "T3 ");
    outtextxy(525, 200, "T4 ");
    outtextxy(250, 221, "CLK");
    outtextxy(234, 238, "Адрес"_cp866);
    outtextxy(225, 257, "Данные"_cp866);
    outtextxy(241, 276, "M/IO");
    line(258, 274, 271, 274);
    outtextxy(257, 299, strobe);
    line(257, 297, 271, 297);
    setcolor(7);
    outtextxy(233, 316, "ВРЕМЯ"_cp866);
    setcolor(11);
    draw_rw_waves(292, 591);
    setpalette(12, 53);
    // run_rw_steps() expects this fill: its progress strip and its flood fills do not set one at
    // the start.
    setfillstyle(SOLID_FILL, 7);
}

// Plays a table of exactly 13 steps on the picture drawn before. Each step waits for a key first,
// so the last step stays on screen until the caller waits once more.
static void run_rw_steps(const bus_step* steps) {
    for (int i = 0; i < 13; i++) {
        const bus_step& s = steps[i];
        bioskey(0);
        setcolor(15);
        if (s.text) outtextxy(s.x, s.y, s.text);
        bar(s.piece1, 315, s.piece2, 321);
        setcolor(12);
        draw_rw_waves(s.slice1, s.slice2);
        if (s.actions & LIGHT_MIO) draw_mio_line(12);
        if (s.actions & DIM_MIO) draw_mio_line(15);
        if (s.actions & LIGHT_STROBE) draw_strobe_line(12);
        if (s.actions & DIM_STROBE) draw_strobe_line(15);
        // The point lies where the address bus meets its branch; the outline is open there, so one
        // fill takes both.
        if (s.actions & FILL_ADDRESS) floodfill(261, 102, 15);
        if (s.actions & FILL_DATA) {
            // The data path needs three fills: the bus line at y 81 cuts off its branch, and the
            // address bus, from 98 to 104, cuts the branch in two.
            floodfill(226, 78, 15);
            floodfill(226, 89, 15);
            floodfill(226, 117, 15);
        }
        if (s.actions & CLEAR_BUSES) {
            // Filling the same areas with panel colour 1 empties them, since a flood fill stops
            // only at colour 15 and runs over the old fill. Fill 7 must then come back for the
            // next step's strip.
            setfillstyle(SOLID_FILL, 1);
            floodfill(261, 102, 15);
            floodfill(261, 78, 15);
            floodfill(226, 89, 15);
            floodfill(226, 132, 15);
            setfillstyle(SOLID_FILL, 7);
        }
    }
}

// The sixth row traced: piece 409-416 goes on the strip, columns 408-416 of the waves turn to
// colour 12, the strobe line goes back to 15 and the data bus is filled.
static const bus_step io_read_steps[13] = {
    {"1.Активизация M/IO и RD;"_cp866, 407, 42, 292, 300, 292, 301, LIGHT_MIO | LIGHT_STROBE},
    {"2.Прекращение сигнала M/IO;"_cp866, 407, 52, 302, 314, 301, 315, DIM_MIO},
    {"3.Чтение адреса в УВВ;"_cp866, 408, 63, 316, 321, 315, 323, FILL_ADDRESS},
    {"4. тоже;"_cp866, 409, 74, 323, 375, 323, 376, 0},
    {"5. тоже;"_cp866, 409, 84, 377, 407, 376, 408, 0},
    {"6.Чтение данных в УВВ;"_cp866, 409, 95, 409, 416, 408, 416, DIM_STROBE | FILL_DATA},
    {"7. тоже;"_cp866, 409, 106, 418, 438, 416, 439, 0},
    {"8. тоже;"_cp866, 409, 117, 440, 501, 439, 502, 0},
    {"9.Активизация RD;"_cp866, 409, 128, 503, 517, 502, 517, LIGHT_STROBE},
    {"10.Активизация M/IO;"_cp866, 401, 139, 519, 550, 517, 550, LIGHT_MIO},
    {"11.  тоже;"_cp866, 401, 150, 552, 565, 550, 566, 0},
    {"12.Конец цикла шины;"_cp866, 401, 160, 567, 576, 566, 577, CLEAR_BUSES},
    {"13.Начало цикла ожидания;"_cp866, 402, 172, 578, 590, 577, 591, 0},
};

// M/IO stays lit from the first step to the tenth here, while the device tables dim it at the
// second. The last row has no text but still finishes the strip and the waves.
static const bus_step memory_read_steps[13] = {
    {"1.Активизация M/IO и RD;"_cp866, 404, 49, 292, 300, 292, 301, LIGHT_MIO | LIGHT_STROBE},
    {"2. тоже;"_cp866, 404, 59, 302, 314, 301, 315, 0},
    {"3.Чтение адреса в память;"_cp866, 405, 70, 316, 321, 315, 323, FILL_ADDRESS},
    {"4. тоже;"_cp866, 406, 81, 323, 375, 323, 376, 0},
    {"5.Прекращение RD;"_cp866, 407, 92, 377, 407, 376, 408, DIM_STROBE},
    {"6.Чение данных;"_cp866, 406, 104, 409, 416, 408, 416, FILL_DATA},
    {"7. тоже;"_cp866, 407, 115, 418, 438, 416, 439, 0},
    {"8. тоже;"_cp866, 407, 126, 440, 501, 439, 502, 0},
    {"9.Активизация RD;"_cp866, 408, 138, 503, 517, 502, 517, LIGHT_STROBE},
    {" 10.Прекраащение M/IO;"_cp866, 397, 149, 519, 550, 517, 550, DIM_MIO},
    {" 11. тоже;"_cp866, 398, 159, 552, 565, 550, 566, 0},
    {" 12.Прекращение чтения;"_cp866, 399, 169, 567, 576, 566, 577, CLEAR_BUSES},
    {0, 0, 0, 578, 590, 577, 591, 0},
};

// The tenth and eleventh slices meet at column 542, so this table goes with the stripes that
// io_write selects.
static const bus_step io_write_steps[13] = {
    {"1.Активизация M/IO и WR;"_cp866, 404, 57, 292, 300, 292, 301, LIGHT_MIO | LIGHT_STROBE},
    {"2.Прекращение M/IO;"_cp866, 404, 68, 302, 314, 301, 315, DIM_MIO},
    {"3.Запись адреса;"_cp866, 404, 79, 316, 321, 315, 323, FILL_ADDRESS},
    {"4. тоже;"_cp866, 405, 89, 323, 375, 323, 376, 0},
    {"5.Прекращение сигнала WR;"_cp866, 405, 99, 377, 407, 376, 408, DIM_STROBE},
    {"6.Запись данных;"_cp866, 406, 109, 409, 416, 408, 416, FILL_DATA},
    {"7. тоже;"_cp866, 407, 121, 418, 438, 416, 439, 0},
    {"8. тоже;"_cp866, 407, 131, 440, 501, 439, 502, 0},
    {"9.Активизация WR;"_cp866, 408, 142, 503, 517, 502, 517, LIGHT_STROBE},
    {" 10.Активизация M/IO;"_cp866, 400, 152, 519, 542, 517, 542, LIGHT_MIO},
    {" 11. тоже;"_cp866, 401, 163, 544, 565, 542, 566, 0},
    {" 12.Прекращение цикла записи;     "_cp866, 399, 174, 567, 576, 566, 577, CLEAR_BUSES},
    {0, 0, 0, 578, 590, 577, 591, 0},
};

// The slices are those of the memory read, split at 550, so this lesson uses the common stripes.
static const bus_step memory_write_steps[13] = {
    {"1.Активны M/IO и WR;"_cp866, 404, 49, 292, 300, 292, 301, LIGHT_MIO | LIGHT_STROBE},
    {"2. тоже;"_cp866, 404, 59, 302, 314, 301, 315, 0},
    {"3.Запись адреса;"_cp866, 405, 71, 316, 321, 315, 323, FILL_ADDRESS},
    {"4. тоже;"_cp866, 406, 82, 323, 375, 323, 376, 0},
    {"5.Прекращение сигнала WR;"_cp866, 405, 93, 377, 407, 376, 408, DIM_STROBE},
    {"6.Запись данных;"_cp866, 406, 105, 409, 416, 408, 416, FILL_DATA},
    {"7. тоже;"_cp866, 405, 117, 418, 438, 416, 439, 0},
    {"8. тоже;"_cp866, 405, 129, 440, 501, 439, 502, 0},
    {"9.Активизация WR;"_cp866, 405, 142, 503, 517, 502, 517, LIGHT_STROBE},
    {"10.Прекращение M/IO;"_cp866, 399, 154, 519, 550, 517, 550, DIM_MIO},
    {"11. тоже;"_cp866, 400, 164, 552, 565, 550, 566, 0},
    {"12.Завершение цикла записи;"_cp866, 402, 174, 567, 576, 566, 577, CLEAR_BUSES},
    {0, 0, 0, 578, 590, 577, 591, 0},
};

static void lesson_io_read() {
    // Set before the drawing calls, because the blocks and the waves both read it.
    memory_cycle = 0;
    draw_rw_panel(7);
    setcolor(15);
    outtextxy(411, 21, "Проследите за логикой чтения"_cp866);
    outtextxy(407, 31, "в УВВ:"_cp866);
    draw_rw_blocks("RD");
    draw_rw_timing(396, "RD", 0);
    run_rw_steps(io_read_steps);
}

static void lesson_memory_read() {
    memory_cycle = 1;
    draw_rw_panel(15);
    setcolor(15);
    outtextxy(409, 25, "На данной диаграмме просле-"_cp866);
    outtextxy(405, 35, "дите логику чтения в память:"_cp866);
    draw_rw_blocks("RD");
    draw_rw_timing(398, "RD", 0);
    run_rw_steps(memory_read_steps);
}

static void lesson_io_write() {
    memory_cycle = 0;
    draw_rw_panel(15);
    setcolor(15);
    outtextxy(404, 24, " На данной диаграмме просле-   "_cp866);
    outtextxy(404, 34, " дите за работой процессора"_cp866);
    outtextxy(404, 46, " в режиме записи в УВВ:"_cp866);
    draw_rw_blocks("WR");
    // The last argument selects the stripes that match io_write_steps.
    draw_rw_timing(398, "WR", 1);
    run_rw_steps(io_write_steps);
}

static void lesson_memory_write() {
    memory_cycle = 1;
    draw_rw_panel(7);
    draw_rw_blocks("WR");
    // The 0 is right for a write too: it chooses stripes, and this table follows the common set.
    draw_rw_timing(398, "WR", 0);
    // draw_rw_timing() leaves colour 11, so the heading needs its colour set again.
    setcolor(15);
    outtextxy(404, 29, "Проследите логику записи в"_cp866);
    outtextxy(402, 39, "память:"_cp866);
    run_rw_steps(memory_write_steps);
}

static const int latch_clk_wave[][2] = {
    {292, 223}, {307, 223}, {315, 231}, {343, 231}, {351, 223}, {368, 223}, {376, 231},
    {405, 231}, {413, 223}, {431, 223}, {439, 231}, {468, 231}, {476, 223}, {494, 223},
    {502, 231}, {533, 231}, {541, 223}, {558, 223}, {566, 231}, {592, 231},
};
// ALE is a single pulse that is high between 323 and 344; its falling edge, 344-352, lies in the
// slice of the LATCH_HOLD step.
static const int latch_ale_wave[][2] = {{292, 253}, {315, 253}, {323, 245},
                                        {344, 245}, {352, 253}, {591, 253}};
static const int latch_high_wave[][2] = {{292, 275}, {324, 275}, {332, 267},
                                         {389, 267}, {397, 275}, {592, 275}};
// Like the address waves above, this table and the next form a pair, crossing at columns 328, 391
// and 579.
static const int latch_ad_wave_a[][2] = {{292, 291}, {324, 291}, {332, 299}, {387, 299},
                                         {395, 291}, {575, 291}, {583, 299}, {592, 299}};
static const int latch_ad_wave_b[][2] = {{292, 299}, {324, 299}, {332, 291}, {387, 291},
                                         {395, 299}, {575, 299}, {583, 291}, {592, 291}};

static void draw_latch_waves(int x1, int x2) {
    draw_wave_part(latch_clk_wave, COUNT(latch_clk_wave), x1, x2);
    draw_wave_part(latch_ale_wave, COUNT(latch_ale_wave), x1, x2);
    draw_wave_part(latch_high_wave, COUNT(latch_high_wave), x1, x2);
    draw_wave_part(latch_ad_wave_a, COUNT(latch_ad_wave_a), x1, x2);
    draw_wave_part(latch_ad_wave_b, COUNT(latch_ad_wave_b), x1, x2);
}

// Kept out of latch_lines so that the steps can recolour this line alone.
static const int latch_ale_line[][4] = {{139, 57, 224, 57}, {216, 55, 224, 57}, {216, 59, 224, 57}};

// Clock input, the A19-A16 bus, the AD15-AD0 bus with the data path past the latch, the latch
// output.
static const int latch_lines[][4] = {
    {40, 57, 65, 57},
    {56, 55, 65, 57},
    {56, 59, 65, 57},
    // A19-A16
    {148, 75, 215, 75},
    {148, 81, 215, 81},
    {148, 69, 148, 75},
    {148, 81, 148, 87},
    {148, 69, 139, 78},
    {148, 87, 139, 78},
    {215, 69, 215, 75},
    {215, 81, 215, 87},
    {215, 69, 224, 78},
    {215, 87, 224, 78},
    // AD15-AD0 and the data path
    {148, 98, 215, 98},
    {148, 104, 176, 104},
    {184, 104, 215, 104},
    {148, 92, 148, 98},
    {148, 104, 148, 110},
    {148, 92, 139, 101},
    {148, 110, 139, 101},
    {215, 92, 215, 98},
    {215, 104, 215, 110},
    {215, 92, 224, 101},
    {215, 110, 224, 101},
    {176, 104, 176, 143},
    {184, 104, 184, 137},
    {184, 137, 353, 137},
    {176, 143, 353, 143},
    {353, 131, 353, 137},
    {353, 143, 353, 147},
    {353, 131, 362, 139},
    {353, 147, 362, 139},
    // latch output
    {284, 75, 354, 75},
    {284, 81, 354, 81},
    {354, 69, 354, 75},
    {354, 81, 354, 87},
    {354, 69, 363, 78},
    {354, 87, 363, 78},
};

// Bits, as in the other lessons. LATCH_HOLD does two things: it returns the ALE line to colour 15
// and fills the latch output.
enum { LATCH_ALE_ON = 1, LATCH_TAKE = 2, LATCH_HOLD = 4, LATCH_DROP = 8, LATCH_DATA = 16 };

// Unlike bus_step it has room for two lines of text, either of which may be null. piece1 alone
// decides whether the strip and the waves move.
struct latch_step {
    int piece1, piece2;  // 0: no piece, no slice
    int slice1, slice2;
    const char* text1;
    int x1, y1;
    const char* text2;
    int x2, y2;
    int actions;
};

// The seventh row has no piece: its key press adds a text and the data fill while the waves stand
// still. The row after it resumes at column 395, a little before 397, where the sixth ended.
static const latch_step latch_steps[12] = {
    {292, 314, 292, 315, "1.начальная ситуация"_cp866, 389, 40, 0, 0, 0, 0},
    {316, 322, 315, 324, "2.активизируется сигнал ALE"_cp866, 389, 49, 0, 0, 0, LATCH_ALE_ON},
    {324, 331, 324, 332, "3.A19-A16 поступает на регистр"_cp866, 389, 59,
     "A15-A0 поступает на регистр"_cp866, 404, 69, LATCH_TAKE},
    {333, 350, 332, 352, "сброс сигнала  ALE"_cp866, 404, 79, "и защелкивание регистра"_cp866, 404,
     89, LATCH_HOLD},
    {352, 375, 352, 376, 0, 0, 0, 0, 0, 0, 0},
    {377, 394, 376, 397, "снятие адреса "_cp866, 404, 99, 0, 0, 0, LATCH_DROP},
    {0, 0, 0, 0, "выдача данных"_cp866, 404, 109, 0, 0, 0, LATCH_DATA},
    {396, 438, 395, 439, 0, 0, 0, 0, 0, 0, 0},
    {440, 501, 439, 503, 0, 0, 0, 0, 0, 0, 0},
    {503, 565, 502, 566, 0, 0, 0, 0, 0, 0, 0},
    {567, 582, 566, 583, 0, 0, 0, 0, 0, 0, 0},
    {584, 591, 583, 592, "сброс данных"_cp866, 404, 119, 0, 0, 0, 0},
};

// Drawn in colour 10 with the even set in colour 3, the reverse of the other lessons. The even set
// again comes second and keeps shared columns such as 332.
static const int latch_odd_stripes[][2] = {{291, 314}, {323, 332}, {351, 376},
                                           {395, 439}, {502, 566}, {582, 591}};
static const int latch_even_stripes[][2] = {
    {315, 322}, {332, 350}, {376, 394}, {439, 502}, {566, 581}};

static void lesson_address_latch() {
    setcolor(15);
    // Entries 3 and 10 are set anew because the stripes below use them with colours of this
    // lesson's own.
    setpalette(3, 42);
    setpalette(10, 35);
    setpalette(5, 9);
    setpalette(1, 41);
    setpalette(2, 1);
    // The panel here has colour 5, not 1, and LATCH_DROP must empty the buses with the same
    // colour.
    setfillstyle(SOLID_FILL, 5);
    bar(29, 19, 379, 259);
    setcolor(7);
    rectangle(28, 18, 380, 260);
    setfillstyle(SOLID_FILL, 2);
    bar(32, 261, 203, 266);
    bar(381, 22, 387, 188);

    setcolor(15);
    rectangle(65, 39, 139, 209);
    setfillstyle(SOLID_FILL, 7);
    bar(66, 40, 138, 208);
    bar(225, 40, 283, 118);
    // The right side of this frame, at x 284, also closes the left end of the latch output, so it
    // needs colour 15 to stop the fill there.
    rectangle(224, 39, 284, 119);
    outtextxy(112, 54, "ALE ");
    outtextxy(79, 75, "A19-A16 ");
    outtextxy(71, 98, "AD15-AD0 ");
    outtextxy(72, 54, "CLK ");
    outtextxy(229, 53, "STB ");
    draw_lines(latch_lines, COUNT(latch_lines));
    draw_lines(latch_ale_line, COUNT(latch_ale_line));

    draw_timing_panel(343, 625);
    // Uses fill colour 2 as left by draw_timing_panel().
    bar(620, 194, 631, 343);
    draw_stripes(latch_odd_stripes, COUNT(latch_odd_stripes), 10, 309);
    draw_stripes(latch_even_stripes, COUNT(latch_even_stripes), 3, 309);
    setcolor(5);
    line(291, 233, 591, 233);
    line(291, 255, 591, 255);
    line(291, 277, 591, 277);
    line(291, 301, 591, 301);
    line(315, 214, 315, 309);
    line(376, 214, 376, 309);
    line(439, 214, 439, 309);
    line(502, 214, 502, 309);
    line(566, 214, 566, 309);
    setcolor(11);
    outtextxy(339, 200, "T1 ");
    outtextxy(398, 200, "T2 ");
    outtextxy(463, 200, "T3 ");
    outtextxy(525, 200, "T4 ");
    outtextxy(259, 225, "CLK ");
    outtextxy(257, 245, "ALE ");
    outtextxy(226, 268, "A19-A16 ");
    outtextxy(218, 292, "AD15-AD0 ");
    setcolor(7);
    outtextxy(243, 316, "ВРЕМЯ"_cp866);
    setcolor(11);
    draw_latch_waves(292, 592);
    // The loop's strip and fills count on this style, and each action that changes it puts it
    // back.
    setfillstyle(SOLID_FILL, 7);

    for (int i = 0; i < 12; i++) {
        const latch_step& s = latch_steps[i];
        bioskey(0);
        setcolor(15);
        if (s.text1) outtextxy(s.x1, s.y1, s.text1);
        if (s.text2) outtextxy(s.x2, s.y2, s.text2);
        // A step without a piece skips the waves too.
        if (s.piece1) {
            bar(s.piece1, 316, s.piece2, 322);
            setcolor(13);
            draw_latch_waves(s.slice1, s.slice2);
        }
        if (s.actions & LATCH_ALE_ON) {
            setcolor(13);
            draw_lines(latch_ale_line, COUNT(latch_ale_line));
        }
        if (s.actions & LATCH_TAKE) {
            floodfill(183, 78, 15);
            // The AD bus is open towards the data path between x 176 and 184, so this one fill
            // also runs down the path to its arrow head.
            floodfill(180, 102, 15);
        }
        if (s.actions & LATCH_HOLD) {
            setcolor(15);
            draw_lines(latch_ale_line, COUNT(latch_ale_line));
            // Only this step fills the output. LATCH_DROP leaves it alone, so the address stays
            // visible behind the latch after the inputs are emptied.
            floodfill(319, 78, 15);
        }
        if (s.actions & LATCH_DROP) {
            setfillstyle(SOLID_FILL, 5);
            floodfill(181, 78, 15);
            floodfill(180, 102, 15);
            setfillstyle(SOLID_FILL, 7);
        }
        if (s.actions & LATCH_DATA) {
            // The pattern tells data from the solid address fill in the same bus. LATCH_DROP has
            // emptied the bus one step earlier.
            setfillstyle(INTERLEAVE_FILL, 7);
            floodfill(180, 101, 15);
            setfillstyle(SOLID_FILL, 7);
        }
    }
}

// Runs the whole section in a fixed order: two pages of text, four bus cycles, the latch, then the
// menu again. The lessons return without waiting after their last step, so the key wait after each
// call keeps the finished picture up.
void lesson_bus_logic() {
    cleardevice();
    draw_button_row();
    draw_separator();
    draw_emblem();

    rectangle(193, 109, 443, 209);
    setfillstyle(SOLID_FILL, 2);
    bar(209, 210, 455, 218);
    bar(444, 119, 455, 218);
    outtextxy(213, 116, "В этом необычном разделе мы"_cp866);
    outtextxy(198, 126, "попытаемся ознакомить Вас с"_cp866);
    outtextxy(198, 135, "логикой дейсвия шины во время"_cp866);
    outtextxy(197, 144, "чтения/записи в устройства"_cp866);
    outtextxy(199, 153, "ввода/вывода и чтение/запись "_cp866);
    outtextxy(198, 162, "в память."_cp866);
    setcolor(14);
    outtextxy(218, 175, "Ознакомтесь с разделом,"_cp866);
    outtextxy(214, 184, "нажимая на любую клавишу."_cp866);
    bioskey(0);

    setpalette(1, 57);
    setpalette(5, 9);
    setpalette(2, 1);
    setbkcolor(1);
    setfillstyle(SOLID_FILL, 1);
    // The area covers the first box with its shadow, and the second box too, which is why the same
    // bar is used again before the first lesson.
    bar(100, 90, 556, 250);
    setpalette(9, 43);
    setpalette(5, 9);
    setpalette(2, 1);
    setcolor(7);
    rectangle(124, 119, 529, 224);
    setfillstyle(SOLID_FILL, 2);
    bar(149, 225, 554, 245);
    bar(530, 140, 556, 245);
    outtextxy(160, 139, "Прежде чем ознакомить Вас с структурой систе-"_cp866);
    outtextxy(133, 151, "мной шины,мы покажем Вам основные логические при-"_cp866);
    outtextxy(134, 164, "емы   чтения и записи для абстрактного процессора"_cp866);
    setcolor(8);
    outtextxy(159, 179, "Ознакомившись разделом,нажмите любую клавишу"_cp866);
    outtextxy(149, 189, "для продолжения работы в системе."_cp866);
    bioskey(0);

    setfillstyle(SOLID_FILL, 1);
    bar(100, 90, 556, 250);
    lesson_io_read();
    bioskey(0);
    setfillstyle(SOLID_FILL, 1);
    // Wipes the notes beside the block diagram; the panels themselves are painted over by the next
    // lesson.
    bar(402, 8, 639, 180);
    lesson_memory_read();
    bioskey(0);
    setfillstyle(SOLID_FILL, 1);
    bar(402, 8, 639, 180);
    lesson_io_write();
    bioskey(0);
    setfillstyle(SOLID_FILL, 1);
    // Reaches 183 because the last note of the lesson before stands at y 174 and is 8 pixels high.
    bar(402, 8, 639, 183);
    lesson_memory_write();
    bioskey(0);
    setfillstyle(SOLID_FILL, 1);
    // Starts further left than before: the latch panel and its shadow end at 387, so the right
    // edge of the wider panel would stay visible.
    bar(386, 8, 639, 189);
    bar(367, 16, 402, 25);
    lesson_address_latch();
    bioskey(0);

    // The lessons leave their drawings behind, so the screen is cleared before the menu is drawn.
    cleardevice();
    draw_emblem();
    draw_bus_menu();
}

}  // namespace tutor86
