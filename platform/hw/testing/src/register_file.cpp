#include "hw/testing/register_file.h"

#include <stdexcept>

namespace hw {

RegisterFile::RegisterFile(Bus& bus, std::uint16_t first, unsigned count, std::uint8_t initial)
    : bus_(bus), first_(first), values_(count, initial) {
    bus_.attach(first, count, *this);
}

RegisterFile::~RegisterFile() {
    bus_.detach(*this);
}

std::uint8_t RegisterFile::read(std::uint16_t port) {
    return values_[port - first_];
}

void RegisterFile::write(std::uint16_t port, std::uint8_t value) {
    values_[port - first_] = value;
}

void RegisterFile::set(std::uint16_t port, std::uint8_t value) {
    Bus::Lock lock(bus_);
    set_locked(port, value);
}

void RegisterFile::set_locked(std::uint16_t port, std::uint8_t value) {
    values_.at(static_cast<std::size_t>(port - first_)) = value;
}

std::uint8_t RegisterFile::get(std::uint16_t port) const {
    Bus::Lock lock(bus_);
    return values_.at(static_cast<std::size_t>(port - first_));
}

}  // namespace hw
