/*
 * Presents the machine's PC speaker as port access and a list of tones in whole milliseconds. Port
 * reads and writes go to an emulated bus, and the tones are read back from the speaker device.
 */
#include "dos/speaker.h"

#include <cmath>

#include "dos/machine.h"
#include "hardware.h"
#include "hw/speaker.h"
#include "hw/timer8253.h"

namespace dos {

// Members are built in declaration order, and the later ones take references to the earlier, so
// the order must stay.
struct Speaker::Hardware {
    hw::Bus& bus;
    hw::Speaker speaker;
    hw::Timer8253 timer;
    hw::SystemControlPort port61;

    explicit Hardware(MachineClock& clock)
        : bus(clock.bus()), speaker(clock.clock()), timer(bus, speaker), port61(bus, timer) {}
};

Speaker::Speaker(Machine& m) : m_(m), hw_(std::make_unique<Hardware>(machine_clock(m))) {}

Speaker::~Speaker() = default;

void Speaker::out(uint16_t port, uint8_t value) {
    hw_->bus.out(port, value);
}

uint8_t Speaker::in(uint16_t port) const {
    return hw_->bus.in(port);
}

namespace {

uint64_t ms(hw::Time t) {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(t).count());
}

}  // namespace

// A last tone without a length is still sounding; otherwise the result is 0.
uint32_t Speaker::sounding_hz() const {
    auto all = hw_->speaker.tones();
    if (all.empty() || all.back().length) return 0;
    return uint32_t(std::lround(all.back().frequency_hz));
}

std::vector<Tone> Speaker::tones() const {
    std::vector<Tone> out;
    uint64_t now = m_.now_ms();
    for (const hw::Tone& t : hw_->speaker.tones()) {
        uint64_t start = ms(t.start);
        // Subtracting rounded-down ends keeps tones aligned: 1.6 ms long from 1.6 ms gives start
        // 1, length 2, ending at 3 as 3.2 does. An unfinished tone runs until now.
        uint64_t length = t.length ? ms(t.start + *t.length) - start : now - start;
        out.push_back(Tone{uint32_t(std::lround(t.frequency_hz)), start, length});
    }
    return out;
}

bool Speaker::set_playback(bool on) {
    return hw_->speaker.set_playback(on);
}

}  // namespace dos
