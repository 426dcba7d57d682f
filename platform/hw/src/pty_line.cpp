#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string_view>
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

// ---- the published links

// The links of this process's lines, for removal at exit and on a signal, where only
// async-signal-safe calls may touch them. A link whose path does not fit goes only with its line.
struct PublishedLink {
    enum State { kFree, kFilling, kPublished };
    std::atomic<int> state{kFree};
    char link[PATH_MAX];
    char target[128];
};
PublishedLink g_links[8];

// Removes link when it still points at target.
void remove_if_ours(const char* link, const char* target) noexcept {
    char now[sizeof PublishedLink::target];
    const ssize_t n = ::readlink(link, now, sizeof now);
    if (n > 0 && static_cast<std::size_t>(n) == std::strlen(target) &&
        std::memcmp(now, target, static_cast<std::size_t>(n)) == 0)
        ::unlink(link);
}

void remove_published_links() noexcept {
    for (PublishedLink& l : g_links)
        if (l.state.load(std::memory_order_acquire) == PublishedLink::kPublished)
            remove_if_ours(l.link, l.target);
}

extern "C" void remove_links_and_end(int signal) {
    const int saved = errno;
    remove_published_links();
    errno = saved;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void remove_links_when_the_process_ends() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit(remove_published_links);
        for (int signal : {SIGTERM, SIGINT}) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
                old.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = remove_links_and_end;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

int publish(const std::string& link, const std::string& target) {
    if (link.size() >= sizeof PublishedLink::link || target.size() >= sizeof PublishedLink::target)
        return -1;
    remove_links_when_the_process_ends();
    for (int i = 0; i < static_cast<int>(std::size(g_links)); ++i) {
        PublishedLink& l = g_links[i];
        int free = PublishedLink::kFree;
        if (!l.state.compare_exchange_strong(free, PublishedLink::kFilling)) continue;
        std::memcpy(l.link, link.c_str(), link.size() + 1);
        std::memcpy(l.target, target.c_str(), target.size() + 1);
        l.state.store(PublishedLink::kPublished, std::memory_order_release);
        return i;
    }
    return -1;
}

// A link of ours from an earlier run: a symbolic link to a pseudo-terminal.
bool earlier_link(const std::string& link) {
    char target[sizeof PublishedLink::target];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 && std::string_view(target, static_cast<std::size_t>(n)).starts_with("/dev/pts/");
}

// Makes link point at target; the reason when it cannot be made.
std::string make_link(const std::string& link, const std::string& target) {
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode) || !earlier_link(link))
            return "it exists and is no earlier link to a pseudo-terminal, so it is left as it is";
        if (::unlink(link.c_str()) != 0 && errno != ENOENT) return std::strerror(errno);
    } else if (errno != ENOENT) {
        return std::strerror(errno);
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) return std::strerror(errno);
    return {};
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
        if (const std::string problem = make_link(link_, path_); !problem.empty()) {
            std::fprintf(
                stderr, "%s: pseudo-terminal link %s not made: %s; the line's terminal is %s\n",
                program_invocation_short_name, link_.c_str(), problem.c_str(), path_.c_str());
            link_.clear();
        } else {
            link_slot_ = publish(link_, path_);
        }
    }
    reader_ = std::thread([this] { read_loop(); });
}

PtyLine::~PtyLine() {
    const char stop = 0;
    [[maybe_unused]] auto n = write(wake_[1], &stop, 1);
    if (reader_.joinable()) reader_.join();
    if (link_slot_ >= 0) g_links[link_slot_].state.store(PublishedLink::kFree);
    if (!link_.empty()) remove_if_ours(link_.c_str(), path_.c_str());
    close(wake_[0]);
    close(wake_[1]);
    close(master_);
    close(slave_);
}

void PtyLine::attached(Uart16550& uart) {
    uart_ = &uart;
    ModemInputs in;
    in.cts = in.dsr = in.dcd = true;
    uart.set_modem_inputs_locked(in);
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
    Frame frames[kReadSize];
    for (;;) {
        std::size_t room = sizeof buffer;
        timespec nap{};
        {
            Bus::Lock lock(bus_);
            if (uart_) {
                const Duration frame = uart_->frame_time_locked();
                const std::size_t window = std::clamp<std::size_t>(
                    static_cast<std::size_t>(kLead / frame), kMinFramesOnTheWay, sizeof buffer);
                const std::size_t on_the_way = uart_->frames_on_the_way_locked();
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
        const auto count = static_cast<std::size_t>(n);
        for (std::size_t i = 0; i < count; ++i) frames[i] = Frame{buffer[i]};
        Bus::Lock lock(bus_);
        if (!uart_) continue;
        uart_->send_to_receiver_locked({frames, count});  // the bytes of one read go back to back
    }
}

}  // namespace hw
