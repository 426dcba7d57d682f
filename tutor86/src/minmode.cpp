// The system in minimum mode: block diagram and timing of a read cycle, then of a write cycle.

#include "bus_lessons.h"
#include "tutor86.h"

namespace tutor86 {

// Runs a lesson stepped by key presses, in which a schematic on the left and waveforms on the
// right change together. lesson_min_mode shows the read cycle, clears the screen and passes to
// show_min_mode_write, which relies on the palette already set. In both, waves must point at the
// table of the cycle before its timing is drawn, and draw_band_walls must run before the first
// trace_range. A step then waits for a key, advances the waveforms over an x range and recolours
// lines and buses that change. The flood fills depend on outline colours: 15 encloses a bus, 7
// encloses a waveform cell.
static void arrow_right(int x, int y) {
    line(x - 4, y - 2, x, y);
    line(x - 4, y + 2, x, y);
}

// The point (x, y) is the tip, and both strokes run into it from x + 4. They take the colour
// already set, so callers use setcolor first.
static void arrow_left(int x, int y) {
    line(x + 4, y - 2, x, y);
    line(x + 4, y + 2, x, y);
}

// The signal lines that steps turn red and back.
static void draw_clk_line(int colour) {
    setcolor(colour);
    line(107, 48, 107, 60);
    line(105, 56, 107, 60);
    line(109, 56, 107, 60);
}

static void draw_reset_line(int colour) {
    setcolor(colour);
    line(164, 43, 184, 43);
    line(184, 43, 184, 66);
    line(184, 66, 164, 66);
    arrow_left(164, 66);
}

static void draw_ale_line(int colour) {
    setcolor(colour);
    line(164, 105, 232, 105);
    arrow_right(232, 105);
}

static void draw_bhe_line(int colour) {
    setcolor(colour);
    line(164, 119, 232, 119);
    arrow_right(232, 119);
}

// Leaves the latch box at its right edge, x = 307, well above the latched bus, so turning it red
// does not break the outline that fill_latched_bus needs.
static void draw_bhe_output(int colour) {
    setcolor(colour);
    line(307, 89, 363, 89);
    arrow_right(363, 89);
}

// The tip stops at x = 236, one pixel short of the bracket at 237, so recolouring leaves the
// bracket alone.
static void draw_den_line(int colour) {
    setcolor(colour);
    line(164, 200, 235, 200);
    arrow_right(236, 200);
}

// The lines differ only in y. Drawing again at the same y replaces the line in place, so no
// erasing is needed.
static void draw_control_line(int colour, int y) {
    setcolor(colour);
    line(164, y, 273, y);
    arrow_right(273, y);
}

// Runs outside the ready input kept in min_lines, 271 against 268 at the bottom and 62 against 71
// at the left, so the two never cross and a red repaint cannot damage the other.
static void draw_reset_input(int colour) {
    setcolor(colour);
    line(274, 271, 62, 271);
    line(62, 271, 62, 34);
    line(62, 34, 89, 34);
    arrow_right(89, 34);
}

// Rows of the control lines that steps recolour. They must equal the first three values of the
// loop in draw_min_system, or a second line appears beside the first.
enum { MIO_Y = 219, WR_Y = 225, RD_Y = 231 };

// Buses and arrows that do not change colour, all closed for their flood fills.
static const int min_lines[][4] = {
    // READY line, MN/MX line, dt/r line and the transceiver bracket
    {164, 35, 201, 35},
    {201, 35, 201, 80},
    {201, 80, 164, 80},
    {168, 78, 164, 80},
    {168, 82, 164, 80},
    {164, 94, 184, 94},
    {168, 92, 164, 94},
    {168, 96, 164, 94},
    {164, 211, 235, 211},
    {232, 209, 236, 211},
    {232, 213, 236, 211},
    {237, 182, 243, 182},
    {237, 182, 237, 215},
    {237, 215, 243, 215},
    // A19-A16 bus
    {164, 135, 223, 135},
    {164, 145, 223, 145},
    {223, 131, 223, 135},
    {223, 145, 223, 149},
    {223, 131, 232, 140},
    {223, 149, 232, 140},
    // AD bus with its branch
    {176, 157, 223, 157},
    {176, 165, 193, 165},
    {206, 165, 223, 165},
    {176, 152, 176, 157},
    {176, 165, 176, 171},
    {176, 152, 167, 161},
    {176, 171, 167, 161},
    {223, 153, 223, 157},
    {223, 165, 223, 170},
    {223, 153, 232, 161},
    {223, 170, 232, 161},
    {193, 165, 193, 190},
    {206, 165, 206, 181},
    {206, 181, 223, 181},
    {193, 190, 223, 190},
    {223, 177, 223, 181},
    {223, 190, 223, 195},
    {223, 177, 232, 185},
    {223, 195, 232, 185},
    // latched address bus
    {307, 122, 364, 122},
    {307, 130, 364, 130},
    {364, 118, 364, 122},
    {364, 130, 364, 135},
    {364, 118, 373, 126},
    {364, 135, 373, 126},
    // data bus
    {263, 192, 314, 192},
    {263, 200, 314, 200},
    {263, 187, 263, 192},
    {263, 200, 263, 205},
    {263, 187, 254, 196},
    {263, 205, 254, 196},
    {314, 187, 314, 192},
    {314, 200, 314, 205},
    {314, 187, 323, 196},
    {314, 205, 323, 196},
    // control bus
    {319, 214, 319, 277},
    {319, 237, 351, 237},
    {319, 245, 351, 245},
    {351, 232, 351, 237},
    {351, 245, 351, 250},
    {351, 232, 360, 241},
    {351, 250, 360, 241},
    // ready input
    {273, 268, 71, 268},
    {71, 268, 71, 41},
    {71, 41, 89, 41},
    {85, 39, 89, 41},
    {85, 43, 89, 41},
};

// The flood spreads from the seed until it meets colour 15, so the outline must be unbroken and no
// fill colour may be 15. It replaces what is inside, so the same call turns a pattern solid or
// empties the bus with colour 0. A line that turns red must not be part of an outline, or the fill
// runs out there.
static void fill_bus(int pattern, int colour, int x, int y) {
    setfillstyle(pattern, colour);
    floodfill(x, y, 15);
}

// The bus has no left line of its own: the edge of the tall box at x = 164 closes it.
static void fill_a19_bus(int pattern, int colour) {
    fill_bus(pattern, colour, 200, 140);
}
// Closed on the left by the edge of the latch box at x = 307; the seed lies between rows 122 and
// 130.
static void fill_latched_bus(int pattern, int colour) {
    fill_bus(pattern, colour, 335, 126);
}
// One seed fills the main band and its branch. The lower edge is open from x = 193 to 206, so the
// flood from (200, 161) passes down there and turns right between rows 181 and 190.
static void fill_ad_bus(int pattern, int colour) {
    fill_bus(pattern, colour, 200, 161);
}
static void fill_data_bus(int pattern, int colour) {
    fill_bus(pattern, colour, 288, 196);
}

// Expects a cleared screen: it repaints the signal lines in 15 but does not empty the buses, so
// fills of an earlier cycle would remain.
static void draw_min_system() {
    setfillstyle(SOLID_FILL, 2);
    bar(43, 280, 399, 287);
    bar(390, 20, 399, 282);
    setcolor(7);
    rectangle(29, 14, 389, 279);
    rectangle(397, 59, 627, 236);
    bar(409, 237, 633, 243);
    bar(628, 64, 634, 241);
    setcolor(15);
    outtextxy(406, 256, "Проследите работу системы в"_cp866);
    outtextxy(414, 268, "минимальном режиме."_cp866);

    rectangle(89, 28, 164, 48);
    rectangle(89, 60, 164, 265);
    rectangle(232, 60, 307, 172);
    // The bodies start one pixel inside the rectangles, 90 to 163 within 89 to 164, so the
    // outlines in 15 survive. Two buses need those edges as their left ends.
    setfillstyle(SOLID_FILL, 7);
    bar(90, 29, 163, 47);
    bar(90, 61, 163, 264);
    bar(233, 61, 306, 171);
    draw_lines(min_lines, COUNT(min_lines));
    draw_clk_line(15);
    draw_reset_line(15);
    draw_ale_line(15);
    draw_bhe_line(15);
    draw_bhe_output(15);
    draw_den_line(15);
    for (int y : {219, 225, 231, 238, 246, 253, 259}) draw_control_line(15, y);
    draw_reset_input(15);
    outtextxy(112, 33, "ГТИ"_cp866);
    outtextxy(92, 63, "CLK");
    outtextxy(124, 63, "RESET");
    outtextxy(124, 76, "READY");
    outtextxy(124, 89, "MN/MX     +5B");
    outtextxy(138, 101, "ALE");
    outtextxy(138, 115, "BHE");
    outtextxy(106, 135, "A19-A16");
    outtextxy(98, 157, "AD15-AD0");
    outtextxy(139, 196, "den");
    outtextxy(131, 206, "dt/r");
    outtextxy(131, 215, "m/io");
    outtextxy(146, 221, "wr");
    outtextxy(146, 228, "rd");
    outtextxy(131, 235, "hold");
    outtextxy(131, 242, "hlda");
    outtextxy(131, 249, "intr");
    outtextxy(131, 255, "inta");
    outtextxy(238, 76, "Регистры"_cp866);
    outtextxy(241, 88, "защелки"_cp866);
    outtextxy(244, 99, "адреса"_cp866);
    outtextxy(317, 77, "BHE");
    outtextxy(277, 261, "ready");
    outtextxy(278, 269, "reset");
    // Bars over parts of labels, placed by character cells of 8 pixels: in "MN/MX" drawn at 124,
    // MX starts at 124 + 24 = 148, and its bar runs from 147 to 163.
    line(147, 87, 163, 87);
    line(137, 113, 160, 113);
    line(139, 195, 162, 195);
    line(154, 206, 160, 206);
    line(152, 214, 159, 214);
    line(314, 74, 340, 74);
}

// Waveforms {x, y} of both cycles; bands are two polylines, closed where they start open.
static const int min_clock[][2] = {
    {429, 81}, {440, 81}, {440, 76}, {451, 76}, {451, 81}, {463, 81}, {463, 76}, {474, 76},
    {474, 81}, {486, 81}, {486, 76}, {497, 76}, {497, 81}, {509, 81}, {509, 76}, {520, 76},
    {520, 81}, {532, 81}, {532, 76}, {543, 76}, {543, 81}, {554, 81},
};

// The array sizes are repeated as literal counts in draw_line_signals, draw_bands, draw_min_timing
// and trace_range, so a changed size must be changed there too. A row list that is too short would
// be padded with (0, 0) points.
struct cycle_waves {
    int ale[6][2];
    int a19_upper[6][2], a19_lower[5][2];
    // This band opens twice in a cycle: ad_lower closes the first opening and ad_lower2 the
    // second. Between them ad_upper runs alone as a single line, in read_waves from x = 460 to 481
    // at y = 133.
    int ad_upper[8][2], ad_lower[3][2], ad_lower2[4][2];
    int mio_upper[4][2], mio_lower[4][2];
    int strobe[6][2], den[6][2], reset[6][2];
    // Fill seeds lie on these rows. Each must be the row on which its band shrinks to a line, so
    // that seeds beyond the closing point hit that line instead of open background.
    int a19_mid, ad_mid, mio_mid;  // middle rows of the three bands
    int a19_top, ad_top, mio_top;  // upper lines; each band is 7 rows high
};

static const cycle_waves read_waves = {
    {{431, 97}, {451, 97}, {451, 102}, {543, 102}, {543, 97}, {555, 97}},
    {{430, 112}, {456, 112}, {461, 119}, {537, 119}, {540, 115}, {555, 115}},
    {{430, 119}, {456, 119}, {461, 112}, {537, 112}, {540, 115}},
    {{430, 130},
     {456, 130},
     {460, 133},
     {481, 133},
     {486, 130},
     {527, 130},
     {531, 133},
     {556, 133}},
    {{430, 137}, {456, 137}, {460, 133}},
    {{481, 133}, {486, 137}, {527, 137}, {531, 133}},
    {{432, 149}, {537, 149}, {545, 156}, {554, 156}},
    {{432, 156}, {537, 156}, {545, 149}, {554, 149}},
    {{432, 167}, {464, 167}, {464, 173}, {524, 173}, {524, 168}, {554, 168}},
    {{430, 188}, {451, 188}, {451, 195}, {497, 195}, {497, 190}, {552, 190}},
    {{432, 207}, {451, 207}, {451, 213}, {537, 213}, {537, 207}, {552, 207}},
    115,
    133,
    152,
    112,
    130,
    149,
};

// The second opening of the address/data band spans 512 to 547 here, against 481 to 531 in the
// read cycle. The rows differ as well, so the six closing numbers must move together with the
// points.
static const cycle_waves write_waves = {
    {{429, 98}, {440, 98}, {440, 103}, {543, 103}, {543, 98}, {554, 98}},
    {{429, 118}, {453, 118}, {460, 125}, {533, 125}, {538, 121}, {554, 121}},
    {{429, 125}, {453, 125}, {460, 118}, {533, 118}, {538, 121}},
    {{429, 136},
     {453, 136},
     {456, 139},
     {512, 139},
     {515, 136},
     {544, 136},
     {547, 139},
     {553, 139}},
    {{429, 143}, {453, 143}, {456, 139}},
    {{512, 139}, {515, 143}, {544, 143}, {547, 139}},
    {{428, 155}, {532, 155}, {543, 162}, {555, 162}},
    {{428, 162}, {532, 162}, {543, 155}, {555, 155}},
    {{429, 183}, {458, 183}, {458, 176}, {522, 176}, {522, 183}, {554, 183}},
    {{429, 194}, {441, 194}, {441, 200}, {532, 200}, {532, 194}, {554, 194}},
    {{430, 211}, {463, 211}, {463, 217}, {532, 217}, {532, 211}, {554, 211}},
    121,
    139,
    158,
    118,
    136,
    155,
};

// Starts null and is read unconditionally by the timing routines, so it is assigned before any of
// them runs.
static const cycle_waves* waves;  // of the cycle shown
// Lists last given to draw_band_walls. They still belong to the read cycle until the write cycle
// passes its own.
static const int *a19_walls, *ad_walls, *mio_walls;

// Draws in the caller's colour, 7 at first and 12 from trace_range. The reset waveform is left out
// because one step delays it, and the bands because their outlines must stay 7.
static void draw_line_signals(int x1, int x2) {
    draw_wave_part(min_clock, COUNT(min_clock), x1, x2);
    draw_wave_part(waves->ale, 6, x1, x2);
    draw_wave_part(waves->strobe, 6, x1, x2);
    draw_wave_part(waves->den, 6, x1, x2);
}

static void draw_bands(int x1, int x2) {
    draw_wave_part(waves->a19_upper, 6, x1, x2);
    draw_wave_part(waves->a19_lower, 5, x1, x2);
    draw_wave_part(waves->ad_upper, 8, x1, x2);
    draw_wave_part(waves->ad_lower, 3, x1, x2);
    draw_wave_part(waves->ad_lower2, 4, x1, x2);
    draw_wave_part(waves->mio_upper, 4, x1, x2);
    draw_wave_part(waves->mio_lower, 4, x1, x2);
}

// The range 420 to 560 takes in both cycles whole, since their points lie between 428 and 556. The
// strobe waveform is common to both; write only chooses the labels.
static void draw_min_timing(int write) {
    setcolor(7);
    outtextxy(429, 64, " Т1 Т2 Т3 Tw T4"_cp866);
    outtextxy(568, 74, "CLK");
    draw_line_signals(420, 560);
    draw_wave_part(waves->reset, 6, 420, 560);
    draw_bands(420, 560);
    if (write) {
        outtextxy(568, 99, "ALE");
        outtextxy(568, 112, "a19-a16");
        outtextxy(569, 121, "bhe");
        outtextxy(567, 174, "wr");
    } else {
        outtextxy(570, 94, "ALE");
        outtextxy(568, 112, "a19-a16");
        outtextxy(569, 121, "bhe");
        outtextxy(567, 174, "rd");
    }
    line(569, 120, 591, 120);
    outtextxy(566, 134, "ad(15-0)");
    outtextxy(567, 152, "m/io");
    line(583, 151, 597, 151);
    line(566, 174, 575, 174);
    outtextxy(569, 194, "den");
    line(570, 192, 589, 192);
    outtextxy(569, 209, "reset");
}

// Half-period walls across the bands, so that each band fills cell by cell.
static void draw_band_walls(const int* a19, const int* ad, const int* mio) {
    // The pointers are kept after the call, so the lists must outlive it. Each ends with 0, which
    // therefore cannot be a wall position.
    a19_walls = a19;
    ad_walls = ad;
    mio_walls = mio;
    setcolor(7);
    // A wall joins the upper and lower lines of the band, from row 112 to 119 for the read a19
    // band, in the same colour 7 that stops the floods.
    for (; *a19; a19++) line(*a19, waves->a19_top, *a19, waves->a19_top + 7);
    for (; *ad; ad++) line(*ad, waves->ad_top, *ad, waves->ad_top + 7);
    for (; *mio; mio++) line(*mio, waves->mio_top, *mio, waves->mio_top + 7);
}

// The first entry closes the open left end and also limits the seeds. The list has no 486, because
// the read steps take 474 to 497 as one range. The m/io list needs 554 as well, since that band
// does not close by itself on the right.
static const int read_a19_walls[] = {430, 451, 463, 474, 497, 509, 520, 532, 0};
static const int read_ad_walls[] = {430, 451, 497, 509, 520, 0};
static const int read_mio_walls[] = {432, 451, 463, 474, 497, 509, 520, 532, 554, 0};
// Write steps advance by single clock half-periods, hence 440 and 486. The last address/data cell
// runs from 532 to the closing point at 547, so the range ending at 543 already fills it
// completely.
static const int write_a19_walls[] = {429, 440, 451, 463, 474, 486, 497, 509, 520, 532, 0};
static const int write_ad_walls[] = {429, 440, 451, 520, 532, 0};
static const int write_mio_walls[] = {428, 440, 451, 463, 474, 486, 497, 509, 520, 532, 555, 0};

// Seeds on the middle row of a band between its walls; a seed on a line where the band is
// closed fills nothing.
static void fill_band_cells(int x1, int x2, int y, const int* walls, int pattern, int colour) {
    setfillstyle(pattern, colour);
    // Seeds start right of the first wall, because one outside the cells would flood the pane
    // around the waveforms. For the read m/io band, the range 429 to 451 gives seeds 433 to 450.
    // Every x is tried since crossing outlines split a cell in two.
    for (int x = x1 > walls[0] ? x1 + 1 : walls[0] + 1; x < x2; x++) floodfill(x, y, 7);
}

// One step of the timing diagram: the line signals of the range in red, the open band cells
// of the range filled.
static void trace_range(int x1, int x2, int reset, int mio_colour) {
    // The drawing colour is still 12 on return, because the fills change only the fill style.
    // Callers use this to add waveform parts without setcolor.
    setcolor(12);
    draw_line_signals(x1, x2);
    if (reset) draw_wave_part(waves->reset, 6, x1, x2);
    fill_band_cells(x1, x2, waves->a19_mid, a19_walls, SOLID_FILL, 3);
    fill_band_cells(x1, x2, waves->mio_mid, mio_walls, INTERLEAVE_FILL, mio_colour);
    fill_band_cells(x1, x2, waves->ad_mid, ad_walls, INTERLEAVE_FILL, 3);
}

static void draw_min_title(const char* first) {
    setcolor(7);
    rectangle(414, 14, 619, 49);
    setfillstyle(SOLID_FILL, 2);
    bar(436, 50, 637, 58);
    bar(620, 25, 637, 58);
    setcolor(15);
    outtextxy(424, 22, first);
    outtextxy(424, 31, "ном режиме."_cp866);
    line(433, 41, 541, 41);
    line(436, 41, 360, 68);
    line(360, 68, 367, 62);
    line(360, 68, 375, 68);
    // Wipes the two caption lines that draw_min_system put at y = 256 and 268, to make room for
    // the bus legend.
    setfillstyle(SOLID_FILL, 0);
    bar(404, 249, 629, 284);
    outtextxy(419, 249, "Шина адреса"_cp866);
    outtextxy(419, 259, "Шина данных"_cp866);
    outtextxy(419, 269, "Шина управления"_cp866);
    line(413, 257, 513, 257);
    line(413, 267, 513, 267);
    line(412, 277, 542, 277);
    // Leaders from the three legend entries to the address, data and control buses, in that order.
    line(371, 137, 412, 256);
    line(330, 202, 413, 267);
    line(363, 249, 412, 277);
}

static const int reading_wave[][2] = {{215, 130}, {280, 130}, {293, 143},
                                      {317, 143}, {330, 131}, {430, 131}};
// Changes level before the reading wave does, with its first slope at 262 to 275 against 280 to
// 293, and turns back at 330, where the reading wave has just returned.
static const int direction_wave[][2] = {{215, 161}, {262, 161}, {275, 174}, {330, 174},
                                        {342, 162}, {398, 162}, {412, 175}, {430, 175}};
static const int writing_wave[][2] = {{217, 210}, {253, 210}, {266, 197},
                                      {356, 197}, {370, 210}, {431, 210}};

static void show_min_mode_write() {
    waves = &write_waves;
    draw_min_system();
    draw_min_timing(1);
    bioskey(0);
    draw_min_title("Режим записи в минималь-"_cp866);

    bioskey(0);  // 2
    draw_band_walls(write_a19_walls, write_ad_walls, write_mio_walls);
    trace_range(429, 440, 1, 13);
    draw_clk_line(12);
    draw_reset_line(12);
    draw_reset_input(12);
    draw_ale_line(12);
    draw_den_line(12);
    draw_control_line(12, MIO_Y);
    fill_a19_bus(SOLID_FILL, 3);
    fill_latched_bus(SOLID_FILL, 3);
    fill_ad_bus(INTERLEAVE_FILL, 3);
    fill_data_bus(INTERLEAVE_FILL, 3);

    bioskey(0);  // 3
    trace_range(440, 451, 1, 13);
    draw_ale_line(15);
    draw_den_line(15);

    bioskey(0);  // 4
    trace_range(451, 463, 1, 13);
    draw_bhe_line(12);
    draw_bhe_output(12);
    draw_control_line(12, WR_Y);
    draw_reset_input(15);
    // Colour 0 empties both buses. They are filled again at step 9, whose range 509 to 520 holds
    // the second opening of the waveform at 512.
    fill_ad_bus(SOLID_FILL, 0);
    fill_data_bus(SOLID_FILL, 0);

    bioskey(0);  // 5
    trace_range(463, 474, 1, 13);
    fill_latched_bus(SOLID_FILL, 0);
    fill_a19_bus(SOLID_FILL, 0);
    draw_reset_line(15);

    bioskey(0);  // 6
    trace_range(474, 486, 1, 13);
    bioskey(0);  // 7
    trace_range(486, 497, 1, 13);
    bioskey(0);  // 8
    trace_range(497, 509, 1, 13);

    bioskey(0);  // 9
    trace_range(509, 520, 1, 13);
    fill_ad_bus(INTERLEAVE_FILL, 3);
    fill_data_bus(INTERLEAVE_FILL, 3);

    bioskey(0);  // 10
    trace_range(520, 532, 1, 13);
    draw_control_line(15, WR_Y);

    bioskey(0);  // 11
    trace_range(532, 543, 1, 13);
    // Carries the ALE waveform one range ahead of the others, in the red that trace_range left
    // set.
    draw_wave_part(waves->ale, 6, 543, 554);
    draw_ale_line(12);
    // Adds a second head four pixels behind the first, in the colour set by draw_ale_line.
    arrow_right(228, 105);
    draw_reset_input(12);
    draw_den_line(12);
    draw_bhe_line(15);
    draw_bhe_output(15);

    bioskey(0);  // 12
    trace_range(543, 554, 1, 13);

    bioskey(0);  // 13: the difference between the cycles
    setfillstyle(SOLID_FILL, 0);
    bar(172, 48, 557, 223);
    setcolor(7);
    rectangle(171, 47, 558, 224);
    setfillstyle(SOLID_FILL, 2);
    bar(176, 225, 562, 227);
    bar(559, 54, 562, 227);
    outtextxy(194, 57, " Различие между циклами чтения и записи зак-"_cp866);
    outtextxy(180, 67, "лючается в том,что сигнал DEN выдается раньше"_cp866);
    outtextxy(180, 79, "в цикле записи,чем при чтении.Сигналы чтения и"_cp866);
    outtextxy(181, 90, "записи работают в противофазе и зависят от"_cp866);
    outtextxy(182, 102, "сигнала OP/IP."_cp866);
    // DEN begins at character 26 of its text line, 180 + 26 * 8 = 388, which fixes the place of
    // this bar.
    line(387, 65, 410, 65);
    line(270, 100, 284, 100);
    outtextxy(447, 124, "Чтение"_cp866);
    draw_wave_part(reading_wave, COUNT(reading_wave), 215, 430);
    outtextxy(450, 163, "Сигнал OP/IP"_cp866);
    line(530, 161, 544, 161);
    draw_wave_part(direction_wave, COUNT(direction_wave), 215, 430);
    outtextxy(455, 202, "Запись"_cp866);
    draw_wave_part(writing_wave, COUNT(writing_wave), 217, 431);
}

void lesson_min_mode() {
    cleardevice();
    set_menu_palette();
    draw_button_row();
    draw_separator();
    draw_emblem();
    waves = &read_waves;
    draw_min_system();
    draw_min_timing(0);
    bioskey(0);
    draw_min_title("Режим ввода в минималь--"_cp866);

    bioskey(0);  // 2
    draw_band_walls(read_a19_walls, read_ad_walls, read_mio_walls);
    // Read ranges may join two half-periods: this one covers 429 to 451, where the write cycle
    // takes two steps.
    trace_range(429, 451, 1, 14);
    draw_ale_line(12);
    draw_bhe_line(12);
    draw_bhe_output(12);
    draw_control_line(12, MIO_Y);
    draw_control_line(12, RD_Y);
    draw_reset_input(12);
    fill_a19_bus(SOLID_FILL, 3);
    fill_latched_bus(SOLID_FILL, 3);
    fill_ad_bus(INTERLEAVE_FILL, 3);
    fill_data_bus(INTERLEAVE_FILL, 3);
    // The control bus is filled once and keeps its colour for the rest of the cycle; the vertical
    // line at x = 319 closes it on the left.
    fill_bus(SOLID_FILL, 8, 335, 241);

    bioskey(0);  // 3
    trace_range(451, 463, 1, 14);
    draw_ale_line(15);
    draw_control_line(15, RD_Y);
    draw_reset_input(15);
    fill_a19_bus(SOLID_FILL, 1);
    fill_ad_bus(SOLID_FILL, 1);
    fill_data_bus(SOLID_FILL, 1);

    bioskey(0);  // 4
    trace_range(463, 474, 1, 14);

    bioskey(0);  // 5
    trace_range(474, 497, 1, 14);
    fill_ad_bus(INTERLEAVE_FILL, 3);
    fill_data_bus(INTERLEAVE_FILL, 3);
    draw_den_line(12);

    bioskey(0);  // 6: the reset waveform of this range follows at the next step
    trace_range(497, 509, 0, 14);
    bioskey(0);  // 7
    trace_range(509, 520, 1, 14);
    // Draws the part withheld at the previous step. It must follow trace_range, which sets the
    // red.
    draw_wave_part(waves->reset, 6, 497, 509);

    bioskey(0);  // 8
    trace_range(520, 532, 1, 14);
    draw_control_line(12, RD_Y);

    bioskey(0);  // 9
    trace_range(532, 555, 1, 14);
    draw_ale_line(12);
    draw_reset_input(12);
    fill_ad_bus(SOLID_FILL, 1);
    fill_data_bus(SOLID_FILL, 1);
    fill_latched_bus(SOLID_FILL, 5);
    draw_bhe_line(15);
    draw_bhe_output(15);

    bioskey(0);  // 10
    cleardevice();
    draw_emblem();
    draw_button_row();
    draw_separator();
    show_min_mode_write();

    bioskey(0);
    cleardevice();
    draw_emblem();
    draw_bus_modes_menu();
    line(-1, 293, 639, 293);
    draw_button_row();
}

}  // namespace tutor86
