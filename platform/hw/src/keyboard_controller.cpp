#include "hw/keyboard_controller.h"

namespace hw {

namespace {

constexpr std::uint8_t kStatusOutputFull = 0x01;
constexpr std::uint8_t kStatusSystem = 0x04;
constexpr std::uint8_t kStatusCommand = 0x08;
constexpr std::uint8_t kStatusNotInhibited = 0x10;

constexpr std::uint8_t kCommandByteKeyboardOff = 0x10;

}  // namespace

KeyboardController::KeyboardController(Bus& bus) : bus_(bus) {
    bus_.attach(0x60, 1, *this);
    bus_.attach(0x64, 1, *this);
}

KeyboardController::~KeyboardController() {
    bus_.detach(*this);
}

std::uint8_t KeyboardController::status() const {
    Bus::Lock lock(bus_);
    return status_locked();
}

std::uint8_t KeyboardController::status_locked() const {
    std::uint8_t value = kStatusSystem | kStatusNotInhibited;
    if (!output_.empty()) value |= kStatusOutputFull;
    if (last_was_command_) value |= kStatusCommand;
    return value;
}

void KeyboardController::put_output(std::uint8_t byte) {
    Bus::Lock lock(bus_);
    output_.push_back(byte);
}

std::uint8_t KeyboardController::read(std::uint16_t port) {
    if (port == 0x64) return status_locked();
    if (!output_.empty()) {
        last_output_ = output_.front();
        output_.pop_front();
    }
    return last_output_;
}

void KeyboardController::write(std::uint16_t port, std::uint8_t value) {
    if (port == 0x64) {
        last_was_command_ = true;
        expect_command_byte_ = false;
        switch (value) {
            case 0x20:
                output_.push_back(command_byte_);
                break;
            case 0x60:
                expect_command_byte_ = true;
                break;
            case 0xAA:
                output_.push_back(0x55);
                break;
            case 0xAB:
                output_.push_back(0x00);
                break;
            case 0xAD:
                command_byte_ |= kCommandByteKeyboardOff;
                break;
            case 0xAE:
                command_byte_ &= static_cast<std::uint8_t>(~kCommandByteKeyboardOff);
                break;
            default:
                break;
        }
        return;
    }
    last_was_command_ = false;
    if (expect_command_byte_) {
        command_byte_ = value;
        expect_command_byte_ = false;
        return;
    }
    output_.push_back(0xFA);  // the keyboard acknowledges
}

}  // namespace hw
