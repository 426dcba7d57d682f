// Start-up, the menu loop, the menu tables and the drawing routines every screen uses.

#include <dos/program.h>

#include "bus_lessons.h"
#include "structure_commands.h"
#include "tutor86.h"

namespace tutor86 {

// The position in a menu table decides the key: run_menu maps 1 to 9 to slots 0 to 8 and 0 to slot
// 9. Ten entries are needed, with empty_entry in the free ones; here keys 1, 2 and 3 do something.
menu_table top_menu_table = {open_structure_menu, open_commands_menu, open_bus_menu, empty_entry,
                             empty_entry,         empty_entry,        empty_entry,   empty_entry,
                             empty_entry,         empty_entry};
menu_table structure_menu_table = {lesson_address_forming,
                                   lesson_structure,
                                   empty_entry,
                                   empty_entry,
                                   empty_entry,
                                   empty_entry,
                                   empty_entry,
                                   empty_entry,
                                   empty_entry,
                                   empty_entry};
menu_table commands_menu_table = {open_addressing_menu, open_groups_menu, empty_entry, empty_entry,
                                  empty_entry,          empty_entry,      empty_entry, empty_entry,
                                  empty_entry,          empty_entry};
menu_table bus_menu_table = {lesson_bus_logic, open_pins_menu, open_bus_modes_menu, empty_entry,
                             empty_entry,      empty_entry,    empty_entry,         empty_entry,
                             empty_entry,      empty_entry};
// No free slot is left here: lesson_formats, the tenth entry, answers to key 0.
menu_table addressing_menu_table = {
    lesson_direct, lesson_register, lesson_register_indirect, lesson_immediate, lesson_stack,
    lesson_based,  lesson_indexed,  lesson_based_indexed,     lesson_relative,  lesson_formats};
menu_table groups_menu_table = {lesson_transfer_group,
                                lesson_arithmetic_group,
                                lesson_logic_group,
                                lesson_control_group,
                                lesson_processor_group,
                                lesson_string_group,
                                empty_entry,
                                empty_entry,
                                empty_entry,
                                empty_entry};
menu_table pins_menu_table = {lesson_pins, lesson_min_mode_pins, lesson_max_mode_pins, empty_entry,
                              empty_entry, empty_entry,          empty_entry,          empty_entry,
                              empty_entry, empty_entry};
menu_table bus_modes_menu_table = {lesson_min_mode, lesson_max_mode, empty_entry, empty_entry,
                                   empty_entry,     empty_entry,     empty_entry, empty_entry,
                                   empty_entry,     empty_entry};

// Marks a free slot. run_menu compares entries with its address and skips them, so the empty body
// is not what makes the key do nothing.
void empty_entry() {}

void init_graphics() {
    // EGAHI gives 640 by 350 pixels and two pages; the screens draw down to y 342, and main and
    // run_menu switch between pages 0 and 1.
    int gd = EGA, gm = EGAHI;
    initgraph(&gd, &gm, "");
    // graphresult clears the stored error when read, so the code is kept for both the test and the
    // message.
    int err = graphresult();
    if (err != grOk) {
        printf("\ninitialization graphics error: %s\n", grapherrormsg(err));
        exit(1);
    }
}

// Returns 1 on Esc and has no other return value; Q ends the whole program from inside. A table
// entry runs within this call, and the loop resumes with the same table afterwards.
int run_menu(menu_table table) {
    for (;;) {
        int slot = -1;
        // bioskey(0) gives the scan code in the high byte and the ASCII code in the low one:
        // 0x0231 is scan code 02h with '1' (31h). Since both must match, the digits on the numeric
        // keypad are ignored; its 1 arrives as 0x4F31.
        switch (bioskey(0)) {
            case 0x011B:
                return 1;
            case 0x0231:
                slot = 0;
                break;
            case 0x0332:
                slot = 1;
                break;
            case 0x0433:
                slot = 2;
                break;
            case 0x0534:
                slot = 3;
                break;
            case 0x0635:
                slot = 4;
                break;
            case 0x0736:
                slot = 5;
                break;
            case 0x0837:
                slot = 6;
                break;
            case 0x0938:
                slot = 7;
                break;
            case 0x0A39:
                slot = 8;
                break;
            case 0x0B30:
                slot = 9;
                break;
            case 0x1051:
            case 0x1071:
                // Restores the text mode before leaving. exit does not return, so no break is
                // needed.
                closegraph();
                exit(0);
            case 0x2348:
            case 0x2368:
                // Help was drawn on page 0 by main, so showing it is just a page flip. Drawing
                // stays directed at page 1 and the current screen comes back untouched, provided
                // nothing else draws on page 0.
                setvisualpage(0);
                bioskey(0);
                setvisualpage(1);
                break;
        }
        // An unknown key leaves slot at -1; the test on slot must come first so that the table is
        // not read at that index.
        if (slot >= 0 && table[slot] != empty_entry) table[slot]();
        // Lessons may leave another drawing colour behind, so white is set again before the next
        // key.
        setcolor(15);
    }
}

void draw_box3d(int x1, int y1, int x2, int y2, int depth, int frame, int fill, int shadow) {
    // The drawing colour is put back at the end, but the fill style is left at the shadow colour.
    int color = getcolor();
    setcolor(frame);
    rectangle(x1, y1, x2, y2);
    setfillstyle(SOLID_FILL, fill);
    bar(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    setfillstyle(SOLID_FILL, shadow);
    // With the first button (29, 306, 67, 334, depth 7) the lower shadow covers x 36-74, y
    // 335-339, and the right one x 68-74, y 313-334. The lower strip is two rows thinner than
    // depth because EGA pixels are taller than wide.
    bar(x1 + depth, y2 + 1, x2 + depth, y2 + depth - 2);
    bar(x2 + 1, y1 + depth, x2 + depth, y2);
    setcolor(color);
}

void set_menu_palette() {
    // The palette belongs to the display, not to a page, so these entries also affect the help
    // screen on page 0.
    setpalette(9, 43);
    setpalette(1, 57);
    setpalette(5, 9);
    setpalette(2, 1);
    setbkcolor(1);
}

void draw_button_row() {
    // The boxes are pictures with no input of their own; the H and Q keys are handled in run_menu.
    draw_box3d(29, 306, 67, 334, 7, 15, 5, 2);
    draw_box3d(81, 306, 119, 334, 7, 15, 5, 2);
    draw_box3d(133, 306, 171, 334, 7, 15, 4, 2);
    setcolor(15);
    outtextxy(33, 311, "Help");
    outtextxy(86, 311, "Work");
    outtextxy(138, 311, "Quit");
}

void draw_separator() {
    setcolor(7);
    line(-1, 293, 639, 293);
}

// The corner emblem: outline, top cap, side bands, the V and the strokes that close the corners.
static const int emblem_lines[][4] = {
    {585, 300, 562, 311}, {585, 300, 608, 311}, {608, 311, 609, 311}, {562, 311, 562, 330},
    {609, 311, 609, 330}, {562, 330, 585, 342}, {609, 330, 585, 342}, {585, 304, 576, 308},
    {585, 304, 594, 308}, {576, 308, 594, 308}, {572, 310, 598, 310}, {572, 310, 566, 313},
    {598, 310, 605, 313}, {566, 313, 566, 332}, {605, 313, 605, 332}, {567, 314, 604, 314},
    {566, 314, 585, 338}, {605, 314, 585, 338}, {571, 314, 585, 332}, {600, 314, 585, 332},
    {566, 327, 576, 327}, {595, 327, 605, 327}, {585, 338, 585, 342},
};
// Starting points for fill_seeds. A point has to lie inside its area and off the outline, so the
// rows must follow changes in emblem_lines.
static const int emblem_red[][2] = {
    {585, 302},
    {585, 333},
    {564, 325},
    {607, 322},
};
static const int emblem_yellow[][2] = {
    {585, 306}, {585, 312}, {585, 319}, {568, 328}, {573, 325}, {597, 325}, {603, 328},
};

// The array size is lost in the pointer, hence the separate count; with 0 nothing is drawn. The
// current colour is used.
void draw_lines(const int (*lines)[4], int count) {
    for (int i = 0; i < count; i++) line(lines[i][0], lines[i][1], lines[i][2], lines[i][3]);
}

void fill_seeds(const int (*seeds)[2], int count, int border) {
    // floodfill spreads until it meets the border colour, so the area must be fully enclosed in
    // it; a one-pixel gap would let the fill run out over the screen. The fill style is the
    // caller's.
    for (int i = 0; i < count; i++) floodfill(seeds[i][0], seeds[i][1], border);
}

void draw_emblem() {
    int color = getcolor();
    setcolor(14);
    // The outline comes first, in colour 14, because the fills below stop at that colour.
    draw_lines(emblem_lines, COUNT(emblem_lines));
    setfillstyle(SOLID_FILL, 12);
    fill_seeds(emblem_red, COUNT(emblem_red), 14);
    setfillstyle(SOLID_FILL, 14);
    fill_seeds(emblem_yellow, COUNT(emblem_yellow), 14);
    setcolor(color);
}

void draw_credits() {
    setcolor(15);
    setbkcolor(9);
    outtextxy(509, 274, "Автор-методист"_cp866);
    outtextxy(509, 284, "Программист"_cp866);
    outtextxy(509, 294, "Художник"_cp866);
    outtextxy(509, 304, "Консультант"_cp866);
    outtextxy(179, 324, "1989");
    outtextxy(229, 324, "Учебная лаборатория микропроцессорной техники"_cp866);
}

void draw_help() {
    setcolor(15);
    rectangle(144, 64, 479, 254);
    setfillstyle(SOLID_FILL, 2);
    bar(155, 255, 490, 265);
    bar(480, 70, 492, 265);
    setcolor(7);
    rectangle(149, 67, 474, 249);
    outtextxy(277, 72, " HELP");
    line(159, 75, 254, 75);
    line(344, 75, 464, 75);
    outtextxy(184, 84, "elp-с помощью закрашенной буквы"_cp866);
    outtextxy(219, 94, "вызовите информацию по по-       "_cp866);
    outtextxy(219, 104, "льзованию системой;"_cp866);
    outtextxy(184, 114, "uit-выход из ситемы по нажатию"_cp866);
    outtextxy(219, 124, "закрашенной буквы;"_cp866);
    outtextxy(174, 134, "WORK-рабочее состояние системы;"_cp866);
    outtextxy(174, 159, " Esc-выход из подчиненного меню;"_cp866);
    outtextxy(176, 184, "С помощью цифр от 0 до 9 выбе-   "_cp866);
    outtextxy(178, 195, "рете требуемый Вам раздел.                 "_cp866);
    setcolor(12);
    // The first letters of "Help" and "Quit" are printed separately in colour 12 to mark the keys.
    // The strings above begin at x 184 without them, which leaves room for one 8-pixel character.
    outtextxy(175, 84, "H");
    outtextxy(174, 114, "Q");
}

void main() {
    init_graphics();
    // The credits appear on page 1 and stay visible while the title is built on hidden page 0; the
    // flip then shows the title complete.
    setactivepage(1);
    setvisualpage(1);
    draw_credits();
    setactivepage(0);
    cleardevice();
    draw_title();
    setvisualpage(0);
    while (bioskey(1) != 0) bioskey(0);
    // The loop above has emptied the keyboard buffer, so this waits for a new key and the title is
    // not skipped by one pressed earlier.
    bioskey(0);
    cleardevice();
    // The menu is built on page 1 while the cleared page 0 is shown.
    setactivepage(1);
    cleardevice();
    draw_main_menu();
    setvisualpage(1);
    // Page 0 is now hidden and receives the help screen, which run_menu expects there. Drawing
    // then returns to page 1, the visible page, where the lessons run.
    setactivepage(0);
    cleardevice();
    draw_help();
    setactivepage(1);
    setcolor(15);
    // Esc in the top menu makes run_menu return 1 and simply starts it again; the program ends
    // through Q.
    while (run_menu(top_menu_table) == 1) {
    }
}

}  // namespace tutor86

// The function is a member of the namespace and not the global main, so it may return void and has
// to be named with its qualifier here.
DOS_PROGRAM_MAIN(tutor86::main)
