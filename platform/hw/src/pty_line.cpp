#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "hw/pty_line.h"
#include "hw/uart16550.h"

namespace hw {

namespace {

constexpr std::size_t kMaxFramesOnTheWay = 32;

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::shared_ptr<PtyLine> PtyLine::attach_to(Uart16550& uart, const std::string& link) {
    auto line = std::make_shared<PtyLine>(uart.bus(), link);
    uart.attach_line(line);
    return line;
}

PtyLine::PtyLine(Bus& bus, const std::string& link) : bus_(bus), link_(link) {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) fail("openpty");
    path_ = name;
    termios raw{};
    if (tcgetattr(slave_, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (pipe2(wake_, O_CLOEXEC) != 0) {
        const int err = errno;
        close(master_);
        close(slave_);
        throw std::system_error(err, std::generic_category(), "pipe2");
    }
    if (!link_.empty()) {
        unlink(link_.c_str());
        if (symlink(path_.c_str(), link_.c_str()) != 0) link_.clear();
    }
    reader_ = std::thread([this] { read_loop(); });
}

PtyLine::~PtyLine() {
    const char stop = 0;
    [[maybe_unused]] auto n = write(wake_[1], &stop, 1);
    if (reader_.joinable()) reader_.join();
    if (!link_.empty()) unlink(link_.c_str());
    close(wake_[0]);
    close(wake_[1]);
    close(master_);
    close(slave_);
}

void PtyLine::attached(Uart16550& uart) {
    uart_ = &uart;
    ModemInputs in;
    in.cts = in.dsr = in.dcd = true;
    uart.set_modem_inputs(in);
}

void PtyLine::detached(Uart16550&) {
    uart_ = nullptr;
}

void PtyLine::frame_sent(Uart16550&, const Frame& frame) {
    // Nobody reading and the terminal's buffer full: the byte is lost, as on a line.
    [[maybe_unused]] auto n = write(master_, &frame.data, 1);
}

void PtyLine::read_loop() {
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {master_, POLLIN, 0}};
    for (;;) {
        int timeout_ms = -1;
        {
            Bus::Lock lock(bus_);
            if (uart_ && uart_->frames_on_the_way() >= kMaxFramesOnTheWay) timeout_ms = 5;
        }
        fds[1].events = timeout_ms < 0 ? POLLIN : 0;
        if (poll(fds, 2, timeout_ms) < 0 && errno != EINTR) return;
        if (fds[0].revents) return;
        if (!(fds[1].revents & POLLIN)) continue;
        std::uint8_t buffer[kMaxFramesOnTheWay];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) continue;
        Bus::Lock lock(bus_);
        if (!uart_) continue;
        for (ssize_t i = 0; i < n; ++i) {
            Frame frame;
            frame.data = buffer[i];
            uart_->send_to_receiver(frame);
        }
    }
}

}  // namespace hw
