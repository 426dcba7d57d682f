#include "hw/game_port.h"

#include <algorithm>
#include <stdexcept>

namespace hw {

GamePort::GamePort(Bus& bus) : bus_(bus) {
    bus_.attach(0x201, 1, *this);
}

GamePort::~GamePort() {
    bus_.detach(*this);
}

Duration GamePort::one_shot_time(unsigned ohms) {
    return Duration{24200 + 11LL * std::min(ohms, kMaxOhms)};
}

std::uint8_t GamePort::read(std::uint16_t) {
    std::uint8_t value = static_cast<std::uint8_t>(~(buttons_pressed_ << 4) & 0xF0);
    if (!fired_) return value;
    const Duration since = bus_.clock().now() - fired_at_;
    for (unsigned axis = 0; axis < 4; ++axis)
        if (!connected_[axis] || since < one_shot_time(ohms_[axis])) value |= 1u << axis;
    return value;
}

void GamePort::write(std::uint16_t, std::uint8_t) {
    fired_ = true;
    fired_at_ = bus_.clock().now();
}

void GamePort::set_axis(unsigned axis, unsigned ohms) {
    Bus::Lock lock(bus_);
    ohms_.at(axis) = std::min(ohms, kMaxOhms);
}

void GamePort::set_connected(unsigned axis, bool connected) {
    Bus::Lock lock(bus_);
    connected_.at(axis) = connected;
}

void GamePort::set_button(unsigned button, bool pressed) {
    if (button > 3) throw std::out_of_range("game port button");
    Bus::Lock lock(bus_);
    const auto bit = static_cast<std::uint8_t>(1u << button);
    buttons_pressed_ = pressed ? (buttons_pressed_ | bit) : (buttons_pressed_ & ~bit);
}

}  // namespace hw
