#include "hw/sound_chip.h"

namespace hw {

namespace {

constexpr Duration kTimer1Step{80'000};
constexpr Duration kTimer2Step{320'000};

}  // namespace

SoundChip::SoundChip(Bus& bus) : bus_(bus) {
    bus_.attach(0x388, 2, *this);
}

SoundChip::~SoundChip() {
    bus_.detach(*this);
}

bool SoundChip::expired(const ChipTimer& t, Duration step) const {
    if (!t.running) return false;
    // The timer counts up from count to 256: with 80 us steps, 0xFF expires after 80 us and 0
    // after 20.48 ms.
    return bus_.clock().now() - t.started >= step * (256 - t.count);
}

void SoundChip::latch_flags() const {
    const std::uint8_t control = regs_[4];
    // A set mask bit keeps the flag from being raised but does not clear one already set.
    if (!(control & 0x40) && expired(timer1_, kTimer1Step)) timer1_.flag = true;
    if (!(control & 0x20) && expired(timer2_, kTimer2Step)) timer2_.flag = true;
}

// A running timer overflows again one period after its last overflow.
void SoundChip::restart_period(ChipTimer& t, Duration step) {
    if (!t.running) return;
    const Duration period = step * (256 - t.count);
    const Duration since = bus_.clock().now() - t.started;
    // Moves the start by whole periods to keep the phase: with a period of 80 us and 200 us gone,
    // it moves 160 us and the next overflow is 40 us away.
    t.started += since / period * period;
}

std::uint8_t SoundChip::status() const {
    Bus::Lock lock(bus_);
    return status_locked();
}

std::uint8_t SoundChip::status_locked() const {
    latch_flags();
    std::uint8_t value = kIdleStatus;
    if (timer1_.flag) value |= 0x40;
    if (timer2_.flag) value |= 0x20;
    if (value & 0x60) value |= 0x80;
    return value;
}

std::uint8_t SoundChip::read(std::uint16_t port) {
    if (port == 0x389) return 0xFF;
    return status_locked();
}

void SoundChip::write(std::uint16_t port, std::uint8_t value) {
    if (port == 0x388) {
        index_ = value;
        return;
    }
    latch_flags();
    switch (index_) {
        case 2:
            timer1_.count = value;
            break;
        case 3:
            timer2_.count = value;
            break;
        case 4:
            if (value & 0x80) {  // reset the flags; the other bits are not taken
                timer1_.flag = timer2_.flag = false;
                restart_period(timer1_, kTimer1Step);
                restart_period(timer2_, kTimer2Step);
                return;
            }
            if ((value & 0x01) && !timer1_.running) timer1_.started = bus_.clock().now();
            if ((value & 0x02) && !timer2_.running) timer2_.started = bus_.clock().now();
            timer1_.running = value & 0x01;
            timer2_.running = value & 0x02;
            break;
        default:
            break;
    }
    regs_[index_] = value;
}

}  // namespace hw
