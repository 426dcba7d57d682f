// The menu screens and the handlers that open them.

#include "tutor86.h"

namespace tutor86 {

// Up to three rows of a number box and a title box; t3 null for two rows.
static void draw_list(const char* t1, const char* t2, const char* t3) {
    // Rows start at y 94, 142 and 191, with the text 11 pixels below the top edge, 105 for the
    // first; to move a row, change its boxes and text together. The boxes come first so that they
    // cannot cover the text.
    draw_box3d(82, 94, 120, 122, 7, 15, 5, 2);
    draw_box3d(179, 94, 557, 122, 7, 15, 5, 2);
    draw_box3d(82, 142, 120, 170, 7, 15, 5, 2);
    draw_box3d(179, 142, 557, 170, 7, 15, 5, 2);
    if (t3) {
        draw_box3d(82, 191, 120, 219, 7, 15, 5, 2);
        draw_box3d(179, 191, 557, 219, 7, 15, 5, 2);
    }
    setcolor(7);
    outtextxy(97, 105, "1.");
    outtextxy(198, 105, t1);
    outtextxy(97, 153, "2.");
    outtextxy(199, 153, t2);
    if (t3) {
        outtextxy(97, 202, "3.");
        outtextxy(199, 202, t3);
    }
}

void draw_main_menu() {
    set_menu_palette();
    draw_button_row();
    draw_separator();
    draw_list("СТРУКТУРА МИКРОПРОЦЕССОРА."_cp866, "СИСТЕМА КОМАНД МИКРОПРОЦЕССОРА."_cp866,
              "СТРУКТУРА ШИН МИКРОПРОЦЕССОРА."_cp866);
    draw_emblem();
}

// Draws only the separator and the list. The caller has to clear the screen, set the palette and
// add the button row and emblem, as open_structure_menu does.
void draw_structure_menu() {
    draw_separator();
    draw_list("ВВЕДЕНИЕ В АРХИТЕКТУРУ МИКРОПРОЦЕССОРА."_cp866, "СТРУКТУРА МИКРОПРОЦЕССОРА."_cp866,
              0);
}

// Draws the whole screen, emblem included, but does not clear it, so a handler that returns to
// this menu needs only cleardevice before the call.
void draw_commands_menu() {
    set_menu_palette();
    draw_button_row();
    draw_separator();
    draw_list("РЕЖИМЫ АДРЕСАЦИИ И ФОРМАТЫ КОМАНД."_cp866, "КОМАНДЫ МИКРОПРОЦЕССОРА."_cp866, 0);
    draw_emblem();
}

// Leaves out the emblem; the handlers that show this screen add it themselves, before or after the
// call.
void draw_bus_menu() {
    set_menu_palette();
    draw_button_row();
    draw_separator();
    draw_list("ЛОГИКА ДЕЙСТВИЯ ШИН "_cp866, "ОПИСАНИЕ ВЫВОДОВ МИКРОПРОЦЕССОРА"_cp866,
              "РАБОТА ШИН МИКРОПРОЦЕССОРА"_cp866);
}

void draw_pins_menu() {
    draw_separator();
    draw_list("Выводы микропроцессора."_cp866, "Выводы МП для минимального режима."_cp866,
              "Выводы МП для максимального режима."_cp866);
}

void draw_bus_modes_menu() {
    draw_separator();
    draw_list("Работа МП в минимальном режиме."_cp866, "Работа МП в максимальном режиме."_cp866, 0);
}

// A staircase of n pairs, each 14 pixels lower and 20 further left than the one before; pair 0
// is the top right one. Items are listed from key 1 (the bottom left pair) on.
struct stair_item {
    // Text positions are absolute screen coordinates, separate from the box positions that
    // draw_staircase computes. Adding an item or moving the stairs means changing both.
    int nx, ny;
    const char* number;
    int tx, ty;
    const char* title;
};

static const stair_item addressing_items[] = {
    {92, 209, "1", 159, 209, "Прямая адресация"_cp866},
    {112, 195, "2", 178, 194, "Регистровая "_cp866},
    {132, 181, "3", 196, 181, "Регистровая косвенная"_cp866},
    {153, 167, "4", 217, 167, "Непосредственная"_cp866},
    {173, 153, "5", 235, 153, "Стековая"_cp866},
    {193, 139, "6", 258, 139, "Базовая"_cp866},
    {214, 125, "7", 274, 125, "Индексная"_cp866},
    {234, 111, "8", 296, 111, "Базово-индексная"_cp866},
    {254, 97, "9", 313, 97, "Относительная"_cp866},
    {274, 83, "0", 333, 83, "Форматы команд"_cp866},
};

static const stair_item groups_items[] = {
    {132, 181, "1", 196, 181, "Команды передачи данных "_cp866},
    {153, 167, "2", 217, 167, "Арифметические команды "_cp866},
    {173, 153, "3", 235, 153, "Логические команды "_cp866},
    {193, 139, "4", 258, 139, "Команды передачи управления "_cp866},
    {214, 125, "5", 274, 125, "Команды управления процессором "_cp866},
    {234, 111, "6", 296, 111, "Команды обработки строк "_cp866},
};

// Boxes run from the top right down and items from the bottom left up; only the coordinates tie
// them together. With ten pairs from (249, 79), the last number box, i = 9, starts at x 249 - 180
// = 69 and y 79 + 126 = 205, and holds items[0] at (92, 209).
static void draw_staircase(int x, int y, const stair_item* items, int n) {
    int i;
    setfillstyle(SOLID_FILL, 5);
    setcolor(7);
    for (i = 0; i < n; i++) {
        // Boxes are 25 pixels high but only 14 apart, so each overlaps the one before. The text
        // follows in a second pass, 4 pixels below the top of its box, in the strip that the next
        // box leaves free.
        draw_box3d(x - 20 * i, y + 14 * i, x + 36 - 20 * i, y + 25 + 14 * i, 7, 15, 5, 2);
        draw_box3d(x + 65 - 20 * i, y + 14 * i, x + 331 - 20 * i, y + 25 + 14 * i, 7, 15, 5, 2);
    }
    for (i = 0; i < n; i++) {
        outtextxy(items[i].nx, items[i].ny, items[i].number);
        outtextxy(items[i].tx, items[i].ty, items[i].title);
    }
}

void draw_addressing_menu() {
    draw_staircase(249, 79, addressing_items, COUNT(addressing_items));
}

void draw_groups_menu() {
    draw_staircase(210, 107, groups_items, COUNT(groups_items));
}

void open_structure_menu() {
    cleardevice();
    set_menu_palette();
    draw_button_row();
    draw_structure_menu();
    draw_emblem();
    // Once run_menu returns, the handler puts the parent screen back, here the main menu.
    run_menu(structure_menu_table);
    cleardevice();
    draw_main_menu();
}

void open_commands_menu() {
    cleardevice();
    draw_commands_menu();
    run_menu(commands_menu_table);
    cleardevice();
    draw_main_menu();
}

void open_bus_menu() {
    cleardevice();
    draw_bus_menu();
    draw_emblem();
    run_menu(bus_menu_table);
    cleardevice();
    draw_main_menu();
}

void open_addressing_menu() {
    cleardevice();
    set_menu_palette();
    draw_button_row();
    setcolor(15);
    // The staircase menus draw this line directly, in the colour just set, where the list menus
    // call draw_separator.
    line(0, 291, 640, 291);
    draw_addressing_menu();
    draw_emblem();
    run_menu(addressing_menu_table);
    cleardevice();
    draw_commands_menu();
}

void open_groups_menu() {
    cleardevice();
    set_menu_palette();
    draw_button_row();
    setcolor(15);
    line(0, 291, 640, 291);
    draw_groups_menu();
    draw_emblem();
    run_menu(groups_menu_table);
    // The parent of this menu is the commands menu, so that screen is restored, not the main menu.
    cleardevice();
    draw_commands_menu();
}

void open_pins_menu() {
    cleardevice();
    set_menu_palette();
    draw_button_row();
    draw_pins_menu();
    draw_emblem();
    run_menu(pins_menu_table);
    cleardevice();
    // The emblem is drawn here because draw_bus_menu omits it; the palette and button row come
    // with that call.
    draw_emblem();
    draw_bus_menu();
}

void open_bus_modes_menu() {
    cleardevice();
    set_menu_palette();
    draw_button_row();
    draw_bus_modes_menu();
    draw_emblem();
    run_menu(bus_modes_menu_table);
    cleardevice();
    draw_emblem();
    draw_bus_menu();
}

}  // namespace tutor86
