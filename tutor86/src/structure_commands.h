#pragma once
// Lessons of the structure menu (processor structure, address forming) and of the instruction
// set menus (addressing modes, instruction formats, instruction group tables).

#include "tutor86.h"

namespace tutor86 {

// structure menu
void lesson_address_forming();
void lesson_structure();

// addressing menu
void draw_addressing_frame();
void lesson_direct();
void lesson_register();
void lesson_register_indirect();
void lesson_immediate();
void lesson_stack();
void lesson_based();
void lesson_indexed();
void lesson_based_indexed();
void lesson_relative();
void lesson_formats();

// instruction group menu
void lesson_transfer_group();
void lesson_arithmetic_group();
void lesson_logic_group();
void lesson_control_group();
void lesson_processor_group();
void lesson_string_group();

// Arrows of the diagrams, in the current colour. A double-line connector runs between the lines
// x1 and x2 (or y1 and y2) from `from` to `to`, where its head's point touches; its far end is
// left open. A single arrow is a line with two short head strokes at (x2, y2).
void connector_down(int x1, int x2, int from, int to);
void connector_up(int x1, int x2, int from, int to);
void connector_left(int y1, int y2, int from, int to);
void connector_right(int y1, int y2, int from, int to);
void arrow(int x1, int y1, int x2, int y2);

// The texts of one panel: each line at its own origin.
struct text_line {
    int x, y;
    const char* text;
};
void draw_texts(const text_line* lines, int count);

}  // namespace tutor86
