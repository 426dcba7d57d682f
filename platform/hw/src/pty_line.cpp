#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "hw/pty_line.h"
#include "hw/uart16550.h"

namespace hw {

namespace {

// The reader keeps the frames of kLead of line time on the way (at least kMinFramesOnTheWay),
// so the line never runs dry while it sleeps; with the queue full it sleeps until half of it
// has arrived, or kLongestNap when the line is slow.
constexpr std::size_t kMinFramesOnTheWay = 32;
constexpr Duration kLead = std::chrono::milliseconds(20);
constexpr Duration kLongestNap = std::chrono::milliseconds(10);
constexpr std::size_t kReadSize = 4096;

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
    pthread_setname_np(pthread_self(), "pty line");
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {master_, POLLIN, 0}};
    std::uint8_t buffer[kReadSize];
    for (;;) {
        std::size_t room = sizeof buffer;
        timespec nap{};
        {
            Bus::Lock lock(bus_);
            if (uart_) {
                const Duration frame = uart_->frame_time();
                const std::size_t window = std::clamp<std::size_t>(
                    static_cast<std::size_t>(kLead / frame), kMinFramesOnTheWay, sizeof buffer);
                const std::size_t on_the_way = uart_->frames_on_the_way();
                room = on_the_way < window ? window - on_the_way : 0;
                if (room == 0) {
                    const auto until_half = std::min<Duration>(
                        frame * static_cast<long>(on_the_way - window / 2), kLongestNap);
                    nap.tv_sec = static_cast<time_t>(until_half.count() / 1000000000);
                    nap.tv_nsec = static_cast<long>(until_half.count() % 1000000000);
                }
            }
        }
        fds[1].events = room > 0 ? POLLIN : 0;
        if (ppoll(fds, 2, room > 0 ? nullptr : &nap, nullptr) < 0 && errno != EINTR) return;
        if (fds[0].revents) return;
        if (!(fds[1].revents & POLLIN)) continue;
        const ssize_t n = ::read(master_, buffer, room);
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
