// Real ports of the host machine through /dev/port (root only). Never used by tests.
#pragma once

#include <atomic>
#include <string>

#include "hw/bus.h"

namespace hw {

// Threads: any thread. A failed access reads FFh or drops the write; last_error() keeps errno.
class DevPortIo final : public PortIo {
  public:
    // Throws std::system_error when the device does not open.
    explicit DevPortIo(const std::string& path = "/dev/port");
    ~DevPortIo() override;
    DevPortIo(const DevPortIo&) = delete;
    DevPortIo& operator=(const DevPortIo&) = delete;

    std::uint8_t in(std::uint16_t port) override;
    void out(std::uint16_t port, std::uint8_t value) override;
    int last_error() const { return last_error_.load(); }

  private:
    int fd_ = -1;
    std::atomic<int> last_error_{0};
};

}  // namespace hw
