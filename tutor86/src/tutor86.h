#pragma once
// The 8086 tutorial: what the shell, the menu screens and the lessons share.
// Everything runs on the machine's thread, one screen after another.

#include <bgi/graphics.h>
#include <crt/crt.h>
#include <dos/cp866.h>

namespace tutor86 {

KIT_CRT_NAMES
using namespace dos::cp866_literals;

typedef void (*entry)();
typedef entry menu_table[10];  // slot k answers digit k+1, slot 9 the digit 0

// shell
void init_graphics();
int run_menu(menu_table table);
void empty_entry();
void draw_credits();
void draw_title();
void draw_help();
void draw_box3d(int x1, int y1, int x2, int y2, int depth, int frame, int fill, int shadow);
void draw_emblem();
void set_menu_palette();
void draw_button_row();
void draw_separator();

// Lines {x1, y1, x2, y2} in the current colour; flood fills from seeds {x, y} in the fill style.
void draw_lines(const int (*lines)[4], int count);
void fill_seeds(const int (*seeds)[2], int count, int border);
#define COUNT(a) (int)(sizeof(a) / sizeof(a[0]))

extern menu_table top_menu_table;
extern menu_table structure_menu_table;
extern menu_table commands_menu_table;
extern menu_table bus_menu_table;
extern menu_table addressing_menu_table;
extern menu_table groups_menu_table;
extern menu_table pins_menu_table;
extern menu_table bus_modes_menu_table;

// menu screens
void draw_main_menu();
void draw_structure_menu();
void draw_commands_menu();
void draw_bus_menu();
void draw_addressing_menu();
void draw_groups_menu();
void draw_pins_menu();
void draw_bus_modes_menu();

void open_structure_menu();
void open_commands_menu();
void open_bus_menu();
void open_addressing_menu();
void open_groups_menu();
void open_pins_menu();
void open_bus_modes_menu();

}  // namespace tutor86
