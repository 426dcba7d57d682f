#pragma once
// The lessons of the bus menus: bus logic, the pins, the pin tables by mode, and the systems in
// minimum and maximum mode. Each runs on the work page from its menu slot and draws that menu's
// screen again before it returns.

namespace tutor86 {

void lesson_bus_logic();      // bus menu, key 1
void lesson_pins();           // pins menu, key 1
void lesson_min_mode_pins();  // pins menu, key 2
void lesson_max_mode_pins();  // pins menu, key 3
void lesson_min_mode();       // bus-operation menu, key 1
void lesson_max_mode();       // bus-operation menu, key 2

// What a pin lesson leaves: the pins menu screen, cleared and drawn again.
void draw_pins_screen();

// The part from x1 to x2 of a waveform, a polyline {x, y}, in the current colour. Level,
// upright and 45-degree segments are cut at x1 and x2 and cover exactly the pixels of the whole;
// another slanted segment is drawn whole when its middle lies in [x1, x2].
void draw_wave_part(const int (*points)[2], int count, int x1, int x2);

}  // namespace tutor86
