/*
 * Performs port accesses on a device file, with the port number as the file offset. Failure to
 * open throws, whereas a failed access only records errno, and a failed read yields FFh.
 */
#include "hw/dev_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace hw {

DevPortIo::DevPortIo(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), path);
}

DevPortIo::~DevPortIo() {
    if (fd_ >= 0) ::close(fd_);
}

std::uint8_t DevPortIo::in(std::uint16_t port) {
    std::uint8_t value = 0xFF;
    if (::pread(fd_, &value, 1, port) != 1) {
        last_error_ = errno;
        return 0xFF;
    }
    return value;
}

void DevPortIo::out(std::uint16_t port, std::uint8_t value) {
    if (::pwrite(fd_, &value, 1, port) != 1) last_error_ = errno;
}

}  // namespace hw
