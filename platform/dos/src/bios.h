#pragma once
// The BIOS of the machine: its handlers in segment F000h, ROM fonts and the vector table.

#include <cstdint>

namespace dos {

class Machine;

inline constexpr uint16_t kIretOffset = 0xFF53;
inline constexpr uint16_t kVideoBiosOffset = 0xF065;
inline constexpr uint16_t kKeyboardBiosOffset = 0xE82E;

void install_bios(Machine& m);
void install_video_bios(Machine& m);
void install_keyboard_bios(Machine& m);

// A beep of the BIOS (full key buffer, BEL written to the screen).
void bios_beep(Machine& m);

}  // namespace dos
