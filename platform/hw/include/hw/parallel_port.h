// A parallel port with an idle, ready printer on it: data, status, control.
#pragma once

#include <cstdint>

#include "hw/bus.h"

namespace hw {

// Threads: read/write are the bus's.
class ParallelPort final : public Device {
  public:
    // Not busy, no acknowledge, paper present, selected, no error; reserved bits 1.
    static constexpr std::uint8_t kIdleReadyStatus = 0xDF;

    // Claims base .. base+2 on bus.
    ParallelPort(Bus& bus, std::uint16_t base);
    ~ParallelPort() override;
    ParallelPort(const ParallelPort&) = delete;
    ParallelPort& operator=(const ParallelPort&) = delete;

    std::uint8_t read(std::uint16_t port) override;
    void write(std::uint16_t port, std::uint8_t value) override;

  private:
    Bus& bus_;
    const std::uint16_t base_;
    std::uint8_t data_ = 0;
    std::uint8_t control_ = 0x0C;  // initialise high, select in
};

}  // namespace hw
