// The game port at 201h: four one-shot axis bits and four buttons.
#pragma once

#include <array>
#include <cstdint>

#include "hw/bus.h"

namespace hw {

// A write starts the four one-shots: each axis bit (0-3) reads 1 until its time is out,
// 24.2 us + 11 ns per ohm of the stick's resistance (0 to 100 kOhm). Button bits (4-7) read 0
// while pressed. Without a stick connected an axis never times out.
// Threads: read/write are the bus's; the setters from any thread that does not hold the bus lock.
class GamePort final : public Device {
  public:
    static constexpr unsigned kMaxOhms = 100000;

    explicit GamePort(Bus& bus);
    ~GamePort() override;
    GamePort(const GamePort&) = delete;
    GamePort& operator=(const GamePort&) = delete;

    std::uint8_t read(std::uint16_t port) override;
    void write(std::uint16_t port, std::uint8_t value) override;

    void set_axis(unsigned axis, unsigned ohms);  // axis 0-3; ohms clamped to kMaxOhms
    void set_connected(unsigned axis, bool connected);
    void set_button(unsigned button, bool pressed);  // button 0-3
    static Duration one_shot_time(unsigned ohms);

  private:
    Bus& bus_;
    std::array<unsigned, 4> ohms_{kMaxOhms / 2, kMaxOhms / 2, kMaxOhms / 2, kMaxOhms / 2};
    std::array<bool, 4> connected_{true, true, true, true};
    std::uint8_t buttons_pressed_ = 0;
    bool fired_ = false;
    Time fired_at_{0};
};

}  // namespace hw
