#include "dos/speaker.h"

#include "dos/machine.h"

namespace dos {

Speaker::Speaker(Machine& m) : m_(m) {}

void Speaker::out(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x43:
            if ((value & 0xC0) == 0x80) low_byte_next_ = true;  // channel 2: low byte comes first
            break;
        case 0x42:
            if (low_byte_next_) {
                low_byte_ = value;
                low_byte_next_ = false;
            } else {
                divisor_ = uint16_t(low_byte_ | value << 8);
                low_byte_next_ = true;
            }
            break;
        case 0x61:
            gate_ = value;
            break;
        default:
            return;
    }
    update();
}

uint8_t Speaker::in(uint16_t port) const {
    return port == 0x61 ? gate_ : 0xFF;
}

uint32_t Speaker::sounding_hz() const {
    return hz_;
}

void Speaker::update() {
    uint32_t hz = 0;
    if ((gate_ & 3) == 3) hz = kTimerHz / (divisor_ ? divisor_ : 0x10000u);
    if (hz == hz_) return;
    uint64_t now = m_.now_ms();
    if (hz_) done_.push_back(Tone{hz_, since_ms_, now - since_ms_});
    hz_ = hz;
    since_ms_ = now;
    if (listener_) listener_(hz_);
}

std::vector<Tone> Speaker::tones() const {
    std::vector<Tone> all = done_;
    if (hz_) all.push_back(Tone{hz_, since_ms_, m_.now_ms() - since_ms_});
    return all;
}

}  // namespace dos
