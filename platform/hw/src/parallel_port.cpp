/*
 * Models a printer port of three registers in which nothing is printed: data and control hold what
 * was written, and status is a constant.
 */
#include "hw/parallel_port.h"

namespace hw {

ParallelPort::ParallelPort(Bus& bus, std::uint16_t base) : bus_(bus), base_(base) {
    bus_.attach(base, 3, *this);
}

ParallelPort::~ParallelPort() {
    bus_.detach(*this);
}

std::uint8_t ParallelPort::read(std::uint16_t port) {
    switch (port - base_) {
        case 0:
            return data_;
        case 1:
            return kIdleReadyStatus;
        default:
            // The upper three bits read as ones, so control 0x0C reads back as 0xEC.
            return static_cast<std::uint8_t>(0xE0 | (control_ & 0x1F));
    }
}

void ParallelPort::write(std::uint16_t port, std::uint8_t value) {
    switch (port - base_) {
        case 0:
            data_ = value;
            break;
        case 1:
            break;  // status is read-only
        default:
            control_ = value & 0x1F;
            break;
    }
}

}  // namespace hw
