// The kit's simulated PC: a bus with the devices of a standard machine on it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "hw/bus.h"
#include "hw/clock.h"
#include "hw/game_port.h"
#include "hw/keyboard_controller.h"
#include "hw/parallel_port.h"
#include "hw/sound_chip.h"
#include "hw/speaker.h"
#include "hw/timer8253.h"
#include "hw/uart16550.h"

namespace hw {

struct PcOptions {
    bool virtual_clock = false;
    bool audio = false;  // speaker playback through SDL2
    // What each COM line ends in: "none", "loopback", "pty" or "pty:LINK" (a pseudo-terminal,
    // its path published as the symbolic link LINK), "null-modem:N" (cable to COM N).
    std::array<std::string, 4> com_lines{"none", "none", "none", "none"};
    // A line that cannot be attached is said on stderr and the port left without a line,
    // instead of the constructor throwing: for lines a user named in a setting.
    bool lines_from_user = false;

    // Settings from the environment:
    //   KIT_HW_CLOCK=virtual      the virtual clock (default: real time)
    //   KIT_HW_AUDIO=1            speaker playback (default: off)
    //   KIT_HW_COM1..KIT_HW_COM4  line endpoints, as com_lines above
    static PcOptions from_environment();
};

// COM1-COM4 (16550A at 3F8h, 2F8h, 3E8h, 2E8h), LPT1-LPT3 (378h, 3BCh, 278h), the timer at
// 40h-43h with port 61h, the keyboard controller at 60h/64h, the game port at 201h and the sound
// chip at 388h/389h; every other port reads FFh. The timer starts as a BIOS leaves it: channel 0
// in mode 3 with count 65536, channel 1 in mode 2 with count 18.
// Threads: members may be called from any thread; the devices say what theirs allow.
class Pc {
  public:
    // Unless options.lines_from_user, throws std::invalid_argument for a line it does not know,
    // std::system_error when a pseudo-terminal does not open.
    explicit Pc(const PcOptions& options = {});
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    Clock& clock() { return *clock_; }
    // The virtual clock, or nullptr on real time.
    VirtualClock* virtual_clock() { return virtual_clock_; }
    Bus& bus() { return *bus_; }

    Uart16550& com(unsigned n);     // 1..4; throws std::out_of_range
    ParallelPort& lpt(unsigned n);  // 1..3
    Timer8253& timer() { return *timer_; }
    Speaker& speaker() { return *speaker_; }
    KeyboardController& keyboard() { return *keyboard_; }
    GamePort& game_port() { return *game_port_; }
    SoundChip& sound_chip() { return *sound_chip_; }

    static constexpr std::array<std::uint16_t, 4> kComBases{0x3F8, 0x2F8, 0x3E8, 0x2E8};
    static constexpr std::array<std::uint16_t, 3> kLptBases{0x378, 0x3BC, 0x278};

  private:
    void attach_line(unsigned n, const std::string& what);

    std::unique_ptr<Clock> clock_;
    VirtualClock* virtual_clock_ = nullptr;
    std::unique_ptr<Bus> bus_;
    std::unique_ptr<Speaker> speaker_;
    std::unique_ptr<Timer8253> timer_;
    std::unique_ptr<SystemControlPort> port61_;
    std::unique_ptr<KeyboardController> keyboard_;
    std::unique_ptr<GamePort> game_port_;
    std::unique_ptr<SoundChip> sound_chip_;
    std::array<std::unique_ptr<ParallelPort>, 3> lpt_;
    std::array<std::unique_ptr<Uart16550>, 4> com_;
};

// The process's simulated PC, made on first use with PcOptions::from_environment() (which may
// throw as Pc's constructor does) and kept to the end of the process.
Pc& default_pc();
// Replaces the process's PC (tests: a virtual clock, a fresh machine). References to the old
// one die with it; call only while no other thread uses it.
Pc& reset_default_pc(const PcOptions& options);

// The ports the kit's programs use. KIT_HW_PORTS=/dev/port selects the real ports of this
// machine (needs root; never in tests); another absolute path there stands in for that device
// (trials and tests: a missing or refused device). Otherwise, and by default, the bus of
// default_pc() as it is at the call (after reset_default_pc, ask again). Decided on first use, when
// the device is also opened, once: a device that does not open is said on stderr, its ports read
// FFh and take no writes.
PortIo& default_ports();
// default_ports().in(port) and default_ports().out(port, value) in one call (the port driver's
// requests).
std::uint8_t default_ports_in(std::uint16_t port);
void default_ports_out(std::uint16_t port, std::uint8_t value);
// The device KIT_HW_PORTS names, or "" for the simulated PC.
std::string real_ports_device();
// KIT_HW_PORTS=/dev/port: this machine's own ports, and so its own serial ports.
bool real_ports_selected();
// The errno with which the device of the real ports did not open, else 0.
int real_ports_error();
// Tests: the next use decides again from the environment; call while no other thread uses
// the ports.
void reset_default_ports();

}  // namespace hw
