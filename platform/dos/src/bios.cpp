#include "bios.h"

#include <chrono>

#include "hardware.h"

#include <cstring>

#include "bda.h"
#include "dos/fonts.h"
#include "dos/machine.h"
#include "dos/speaker.h"

namespace dos {

namespace rom {
extern const unsigned char rom_font_8x8[2048];
extern const unsigned char rom_font_8x14[3584];
}  // namespace rom

void install_bios(Machine& m) {
    m.write_bytes(rom::kFont8x8, rom::rom_font_8x8, sizeof rom::rom_font_8x8);
    m.write_bytes(rom::kFont8x14, rom::rom_font_8x14, sizeof rom::rom_font_8x14);
    m.write16(rom::kAltFont9x14, 0);  // an empty alternate table: its end marker only

    FarPtr iret{kIretOffset, Machine::kBiosSegment};
    m.write8(iret, 0xCF);
    m.set_handler(iret, [](Regs&) {});
    for (int n = 0; n < 256; ++n) m.set_vector(uint8_t(n), iret);
    m.set_vector(0x1F, FarPtr{});
    m.set_vector(0x43, rom::kFont8x8);
    m.set_vector(0x44, rom::kFont8x8);

    m.write16(bda::at(0x10), 0x0026);            // equipment: 80-column colour, keyboard
    m.write16(bda::at(0x13), 640);               // memory size in KB
    m.write8(bda::at(bda::kEgaInfo), 0x60);      // 256 KB on the adapter
    m.write8(bda::at(bda::kEgaSwitches), 0x09);  // enhanced colour display
    install_video_bios(m);
    install_keyboard_bios(m);
}

void bios_beep(Machine& m) {
    // The tone stops on the machine's clock: a beep never waits, so a key pressed into a full
    // buffer from inside a wait cannot nest another wait.
    Speaker& s = m.speaker();
    s.out(0x43, 0xB6);
    s.out(0x42, 0x33);  // 1331: about 896 Hz
    s.out(0x42, 0x05);
    s.out(0x61, uint8_t(s.in(0x61) | 3));
    hw::VirtualClock& clock = machine_clock(m).clock();
    clock.schedule(clock.now() + std::chrono::milliseconds(125),
                   [&s] { s.out(0x61, uint8_t(s.in(0x61) & ~3)); });
}

}  // namespace dos
