// The FM sound chip's address/status port 388h and data port 389h: the two timers and the
// status they raise. No sound is made.
#pragma once

#include <array>
#include <cstdint>

#include "hw/bus.h"

namespace hw {

// 388h write selects a register, 389h write sets it. Register 2: timer 1 count (80 us steps),
// 3: timer 2 count (320 us steps), 4: bit 7 resets the flags, bits 6/5 mask timers 1/2,
// bits 0/1 start timers 1/2. 388h read: bit 7 any unmasked flag, bit 6 timer 1, bit 5 timer 2,
// bits 2-1 set (this chip's identity). 389h reads FFh (write-only).
// Threads: read/write are the bus's, with the bus locked; status from any thread that does not
// hold the bus lock.
class SoundChip final : public Device {
  public:
    static constexpr std::uint8_t kIdleStatus = 0x06;

    explicit SoundChip(Bus& bus);
    ~SoundChip() override;
    SoundChip(const SoundChip&) = delete;
    SoundChip& operator=(const SoundChip&) = delete;

    std::uint8_t read(std::uint16_t port) override;
    void write(std::uint16_t port, std::uint8_t value) override;

    std::uint8_t status() const;

  private:
    struct ChipTimer {
        std::uint8_t count = 0;
        bool running = false;
        Time started{0};
        bool flag = false;  // latched expiry
    };
    std::uint8_t status_locked() const;
    bool expired(const ChipTimer& t, Duration step) const;
    void latch_flags() const;
    void restart_period(ChipTimer& t, Duration step);

    Bus& bus_;
    std::uint8_t index_ = 0;
    std::array<std::uint8_t, 256> regs_{};
    mutable ChipTimer timer1_, timer2_;  // flags latch when looked at
};

}  // namespace hw
