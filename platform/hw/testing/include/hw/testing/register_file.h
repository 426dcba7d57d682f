// Plain ports that read back what was last written or set: a stand-in device for
// fixtures (target kit_hw_testing).
#pragma once

#include <cstdint>
#include <vector>

#include "hw/bus.h"

namespace hw {

// Threads: read/write are the bus's; set and get from any thread that does not hold the bus lock,
// set_locked from one that does (an access hook).
class RegisterFile final : public Device {
  public:
    // Claims first .. first+count-1 on bus (throws as Bus::attach does).
    RegisterFile(Bus& bus, std::uint16_t first, unsigned count, std::uint8_t initial = 0);
    ~RegisterFile() override;
    RegisterFile(const RegisterFile&) = delete;
    RegisterFile& operator=(const RegisterFile&) = delete;

    std::uint8_t read(std::uint16_t port) override;
    void write(std::uint16_t port, std::uint8_t value) override;

    void set(std::uint16_t port, std::uint8_t value);
    void set_locked(std::uint16_t port, std::uint8_t value);
    std::uint8_t get(std::uint16_t port) const;

  private:
    Bus& bus_;
    const std::uint16_t first_;
    std::vector<std::uint8_t> values_;
};

}  // namespace hw
