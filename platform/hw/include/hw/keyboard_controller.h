// The keyboard controller at 60h (output buffer) and 64h (status, commands).
#pragma once

#include <cstdint>
#include <deque>

#include "hw/bus.h"

namespace hw {

// Status bits: 0 output buffer full, 1 input buffer full (never: writes are taken at once),
// 2 system flag (set after self-test), 3 last write was a command, 4 keyboard not inhibited.
// Commands at 64h: 20h reads the command byte, 60h writes it (next byte at 60h), AAh self-test
// (answers 55h), ABh interface test (00h), ADh/AEh disable/enable the keyboard. A byte written
// to 60h otherwise goes to the keyboard, which acknowledges it with FAh.
// Threads: read/write are the bus's, with the bus locked; put_output and status from any thread
// that does not hold the bus lock.
class KeyboardController final : public Device {
  public:
    explicit KeyboardController(Bus& bus);
    ~KeyboardController() override;
    KeyboardController(const KeyboardController&) = delete;
    KeyboardController& operator=(const KeyboardController&) = delete;

    std::uint8_t read(std::uint16_t port) override;
    void write(std::uint16_t port, std::uint8_t value) override;

    // A byte from the keyboard (a scan code) into the output buffer queue.
    void put_output(std::uint8_t byte);
    std::uint8_t status() const;

  private:
    std::uint8_t status_locked() const;

    Bus& bus_;
    std::deque<std::uint8_t> output_;
    std::uint8_t last_output_ = 0;
    std::uint8_t command_byte_ = 0x45;
    bool last_was_command_ = false;
    bool expect_command_byte_ = false;
};

}  // namespace hw
