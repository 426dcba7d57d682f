// A COM port on a host tty: termios for the line, an I/O thread for data and line events.
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "comm_ports.h"

namespace win::comm {

namespace {

constexpr std::size_t kChunk = 4096;
// How often modem lines and the end of sending are looked at, since the poll in Run does not
// report either.
constexpr int kLinePollMs = 10;

DWORD ErrorOfErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EBUSY:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// A tty without modem control, such as a pseudo-terminal, refuses the line calls this way. Callers
// take that as success, so a program that sets DTR still works there.
bool NoModemLines(int error) {
    return error == ENOTTY || error == EINVAL;
}

// A single I/O thread in Run polls the tty and an eventfd. Calls from other threads work on the
// shared state under mutex_ and write straight to the tty from Flush; when they change what the
// thread should wait for, they call Wake so that it builds its poll set anew. The object owns both
// descriptors.
class TtyPort final : public CommPort {
  public:
    TtyPort(std::string path, int fd, int wake) : CommPort(std::move(path)), fd_(fd), wake_(wake) {
        int lines = 0;
        has_modem_ = ::ioctl(fd_, TIOCMGET, &lines) == 0;
        lines_ = has_modem_ ? lines : 0;
        serial_icounter_struct counts{};
        has_counts_ = has_modem_ && ::ioctl(fd_, TIOCGICOUNT, &counts) == 0;
        // The starting point for WatchLines, so that changes counted before the open are not
        // reported as events.
        counts_ = counts;
    }

    // The order matters: the flag is set before the wake-up, so the woken thread sees it, and the
    // join comes before the closes, since the thread uses both descriptors. The join must also
    // come before the base class goes, whose state the thread works on.
    ~TtyPort() override {
        stop_.store(true);
        Wake();
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
        ::close(wake_);
    }

    DWORD Begin() {
        {
            std::lock_guard lock(mutex_);
            // The line is set up before the thread starts, so no input is read under the tty's
            // former settings. On failure there is no thread, which the destructor allows for.
            if (DWORD error = ApplyState(State())) return error;
        }
        thread_ = std::thread([this] { Run(); });
        return ERROR_SUCCESS;
    }

  protected:
    DWORD ApplyState(const DCB& dcb) override {
        termios tio{};
        if (::tcgetattr(fd_, &tio) != 0) return ErrorOfErrno(errno);
        // Assigned, not added, so that all other input processing is off. PARMRK makes the tty
        // send a bad byte x as FF 00 x, a break as FF 00 00 and a real FF as FF FF; Feed undoes
        // this.
        tio.c_iflag = PARMRK;
        if (dcb.Flags & dcb::fParity) tio.c_iflag |= INPCK;
        if (dcb.Flags & dcb::fOutX) tio.c_iflag |= IXON;
        if (dcb.Flags & dcb::fInX) tio.c_iflag |= IXOFF;
        tio.c_oflag = 0;
        tio.c_lflag = 0;
        static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        // CheckFrame lets only 5 to 8 through and the default is 8, so the index stays within 0 to
        // 3. CLOCAL keeps the port usable without a carrier.
        tio.c_cflag = CREAD | CLOCAL | HUPCL | kSizes[dcb.ByteSize - 5];
        // The one flag covers both longer settings; CheckFrame has already tied one and a half
        // stop bits to 5 data bits.
        if (dcb.StopBits != ONESTOPBIT) tio.c_cflag |= CSTOPB;
        switch (dcb.Parity) {
            case ODDPARITY:
                tio.c_cflag |= PARENB | PARODD;
                break;
            case EVENPARITY:
                tio.c_cflag |= PARENB;
                break;
            case MARKPARITY:
                // CMSPAR makes the parity bit constant: 1 with PARODD, 0 without it.
                tio.c_cflag |= PARENB | PARODD | CMSPAR;
                break;
            case SPACEPARITY:
                tio.c_cflag |= PARENB | CMSPAR;
                break;
        }
        const DWORD rts = (dcb.Flags & dcb::fRtsControlMask) >> dcb::fRtsControlShift;
        // The tty has one switch for both directions, so asking for either turns on both.
        if ((dcb.Flags & dcb::fOutxCtsFlow) || rts == RTS_CONTROL_HANDSHAKE) tio.c_cflag |= CRTSCTS;
        // With both at zero, a read with no input returns at once instead of waiting.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        tio.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
        tio.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
        // Only a placeholder, because this call takes just the fixed rates; SetTtySpeed puts in
        // the real one, such as 250000, right after.
        cfsetspeed(&tio, B9600);
        if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return ERROR_INVALID_PARAMETER;
        if (!SetTtySpeed(fd_, dcb.BaudRate)) return ERROR_INVALID_PARAMETER;
        const DWORD dtr = (dcb.Flags & dcb::fDtrControlMask) >> dcb::fDtrControlShift;
        SetLines(TIOCM_DTR, dtr != DTR_CONTROL_DISABLE);
        // Under handshake the driver runs RTS, so it is left alone.
        if (rts != RTS_CONTROL_HANDSHAKE) SetLines(TIOCM_RTS, rts != RTS_CONTROL_DISABLE);
        return ERROR_SUCCESS;
    }

    bool HasModemLines() const override { return has_modem_; }

    DWORD LineStatus() override {
        int lines = 0;
        // If the query fails, the last known lines are reported.
        if (has_modem_ && ::ioctl(fd_, TIOCMGET, &lines) == 0) lines_ = lines;
        DWORD status = 0;
        if (lines_ & TIOCM_CTS) status |= MS_CTS_ON;
        if (lines_ & TIOCM_DSR) status |= MS_DSR_ON;
        if (lines_ & TIOCM_RNG) status |= MS_RING_ON;
        if (lines_ & TIOCM_CAR) status |= MS_RLSD_ON;
        return status;
    }

    DWORD SetLine(DWORD function) override {
        switch (function) {
            case SETDTR:
            case CLRDTR:
                return SetLines(TIOCM_DTR, function == SETDTR);
            case SETRTS:
            case CLRRTS:
                return SetLines(TIOCM_RTS, function == SETRTS);
            case SETBREAK:
            case CLRBREAK:
                if (::ioctl(fd_, function == SETBREAK ? TIOCSBRK : TIOCCBRK) != 0 &&
                    !NoModemLines(errno))
                    return ErrorOfErrno(errno);
                return ERROR_SUCCESS;
            case SETXOFF:
            case SETXON:
                ::tcflow(fd_, function == SETXOFF ? TCOOFF : TCOON);
                return ERROR_SUCCESS;
        }
        return ERROR_INVALID_PARAMETER;
    }

    void OutputQueued() override { Flush(); }
    // Run stops asking for input while the queue is full, so it must be woken to start again.
    void InputDrained() override { Wake(); }

    void PurgeDevice(DWORD flags) override {
        if (flags & PURGE_RXCLEAR) ::tcflush(fd_, TCIFLUSH);
        if (flags & PURGE_TXCLEAR) ::tcflush(fd_, TCOFLUSH);
        parse_ = 0;
    }

    // Only ever moves the wake-up earlier. If the request it was set for has ended meanwhile,
    // Expire finds nothing due and sets the next time.
    void TimerDue(Clock::time_point at) override {
        if (!deadline_ || at < *deadline_) deadline_ = at;
        Wake();
    }

  private:
    DWORD SetLines(int bits, bool on) {
        if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 || NoModemLines(errno))
            return ERROR_SUCCESS;
        return ErrorOfErrno(errno);
    }

    // The result can be ignored: the eventfd refuses a write only when its counter is full, and
    // then the thread has a wake-up waiting anyway.
    void Wake() {
        const std::uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
    }

    // Writes what the device takes now; the rest waits for the thread's POLLOUT.
    void Flush() {
        BYTE bytes[kChunk];
        // A short write is fine: Sent moves on by what was taken, and the next round peeks from
        // there. Failed is tested because the backend may already have given up on the device.
        while (OutputPending() && !Failed()) {
            const std::size_t n = PeekOutput(bytes, sizeof bytes);
            const ssize_t written = ::write(fd_, bytes, n);
            if (written > 0) {
                // Makes WatchLines look for the moment the device has sent everything.
                tx_busy_ = true;
                Sent(static_cast<std::size_t>(written));
                continue;
            }
            if (written < 0 && errno == EINTR) continue;
            // EAGAIN means the device is full. The wake-up then makes Run ask for POLLOUT, which
            // it may not be doing when this is called from another thread.
            if (written < 0 && errno != EAGAIN)
                Fail(ErrorOfErrno(errno));
            else
                Wake();
            return;
        }
    }

    // Undoes the PARMRK marking. The bytes 41 FF FF 42 FF 00 00 give 41, a plain FF, 42 and then a
    // break. The position is kept in parse_, because a sequence may be split between two reads.
    void Feed(const BYTE* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const BYTE b = bytes[i];
            switch (parse_) {
                case 0:
                    if (b == 0xFF)
                        parse_ = 1;
                    else
                        Receive(b, 0);
                    break;
                case 1:
                    parse_ = b == 0x00 ? 2 : 0;
                    if (b == 0xFF) Receive(0xFF, 0);
                    break;
                default:
                    parse_ = 0;
                    // With counters, WatchLines reports the errors, so only the byte is passed on
                    // here. A zero is taken for a break and dropped.
                    if (has_counts_) {
                        if (b != 0) Receive(b, 0);  // errors come from the counters
                    } else if (b == 0) {
                        Receive(0, CE_BREAK);
                    } else {
                        // The mark does not tell parity from framing errors, so the parity setting
                        // decides which one is reported.
                        Receive(b, (State().Flags & dcb::fParity) ? CE_RXPARITY : CE_FRAME);
                    }
                    break;
            }
        }
    }

    void ReadInput() {
        BYTE bytes[kChunk];
        for (;;) {
            // Reads no more than the queue can hold; Feed yields at most one byte for each one
            // read, so it always fits. The rest stays in the tty, where flow control can hold back
            // the sender, instead of being lost as CE_RXOVER.
            const std::size_t room = InputSize() > InputCount() ? InputSize() - InputCount() : 0;
            if (room == 0) return;
            const ssize_t got = ::read(fd_, bytes, std::min(room, sizeof bytes));
            if (got > 0) {
                Feed(bytes, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno != EAGAIN) Fail(ErrorOfErrno(errno));
            return;
        }
    }

    void WatchLines() {
        // Counters also show a pulse shorter than the polling interval: a line that went on and
        // off again has a higher count, though its level looks unchanged.
        if (has_counts_) {
            serial_icounter_struct now{};
            if (::ioctl(fd_, TIOCGICOUNT, &now) == 0) {
                DWORD events = 0;
                if (now.cts != counts_.cts) events |= EV_CTS;
                if (now.dsr != counts_.dsr) events |= EV_DSR;
                if (now.rng != counts_.rng) events |= EV_RING;
                if (now.dcd != counts_.dcd) events |= EV_RLSD;
                DWORD errors = 0;
                if (now.frame != counts_.frame) errors |= CE_FRAME;
                if (now.parity != counts_.parity) errors |= CE_RXPARITY;
                if (now.overrun != counts_.overrun) errors |= CE_OVERRUN;
                if (now.buf_overrun != counts_.buf_overrun) errors |= CE_RXOVER;
                if (now.brk != counts_.brk) {
                    errors |= CE_BREAK;
                    events |= EV_BREAK;
                }
                counts_ = now;
                if (errors) AddErrors(errors);
                Raise(events);
            }
        } else if (has_modem_) {
            const int was = lines_;
            LineStatus();
            const int changed = was ^ lines_;
            DWORD events = 0;
            if (changed & TIOCM_CTS) events |= EV_CTS;
            if (changed & TIOCM_DSR) events |= EV_DSR;
            // Ring is reported when the signal ends, while the other lines report both edges.
            if ((was & TIOCM_RNG) && !(lines_ & TIOCM_RNG)) events |= EV_RING;
            if (changed & TIOCM_CAR) events |= EV_RLSD;
            Raise(events);
        }
        // EV_TXEMPTY needs both the port's own queue and the tty's to be empty. A tty that cannot
        // tell its count is taken as empty. Clearing tx_busy_ gives one event for each burst of
        // output.
        if (tx_busy_ && !OutputPending()) {
            int queued = 0;
            if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0) {
                tx_busy_ = false;
                Raise(EV_TXEMPTY);
            }
        }
    }

    // Builds the poll set anew on each turn from the state under the lock, but polls without the
    // lock, so that other threads can use the port meanwhile.
    void Run() {
        while (!stop_.load()) {
            pollfd fds[2] = {{wake_, POLLIN, 0}, {fd_, 0, 0}};
            int timeout = -1;
            {
                std::lock_guard lock(mutex_);
                if (!Failed()) {
                    // Left out while the queue is full, or poll would return at once again and
                    // again for input nobody can take.
                    if (InputCount() < InputSize()) fds[1].events |= POLLIN;
                    if (OutputPending()) fds[1].events |= POLLOUT;
                    // Without modem lines, unsent output in the tty or a deadline, the thread
                    // sleeps until the tty or a wake-up rouses it.
                    if (has_modem_ || tx_busy_) timeout = kLinePollMs;
                    if (deadline_) {
                        // Rounded up so as not to wake just before the deadline: 2.3 ms left gives
                        // 3, and a time already past gives 0.
                        const auto left =
                            std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
                        const int ms = static_cast<int>(std::max<long>(left.count(), 0));
                        timeout = timeout < 0 ? ms : std::min(timeout, ms);
                    }
                } else {
                    // A negative descriptor is skipped by poll. A dead tty would otherwise report
                    // its hang-up at once on every turn, and the thread would spin.
                    fds[1].fd = -1;
                }
            }
            if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return;
            if (fds[0].revents & POLLIN) {
                // One read empties the counter, however many wake-ups have piled up.
                std::uint64_t count = 0;
                (void)!::read(wake_, &count, sizeof count);
            }
            std::lock_guard lock(mutex_);
            if (Failed()) continue;
            const short got = fds[1].revents;
            // Input is read before a hang-up is acted on, so bytes that arrived ahead of it still
            // reach the program.
            if (got & (POLLIN | POLLHUP | POLLERR)) ReadInput();
            if (!Failed() && (got & (POLLHUP | POLLERR | POLLNVAL))) Fail(ERROR_GEN_FAILURE);
            if (!Failed() && (got & POLLOUT)) Flush();
            if (!Failed()) WatchLines();
            if (deadline_ && *deadline_ <= Clock::now()) {
                // Cleared before Expire, which sets the next time through TimerDue: that keeps the
                // earlier of two times, so the old one would stand in the way.
                deadline_.reset();
                Expire();
            }
        }
    }

    const int fd_;
    const int wake_;
    bool has_modem_ = false;
    bool has_counts_ = false;
    int lines_ = 0;
    serial_icounter_struct counts_{};
    int parse_ = 0;  // PARMRK: 1 after FF, 2 after FF 00
    bool tx_busy_ = false;
    std::optional<Clock::time_point> deadline_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

std::shared_ptr<CommPort> OpenTty(const std::string& path, DWORD& error) {
    // O_NOCTTY keeps the tty from becoming the process's controlling terminal. O_NONBLOCK avoids
    // waiting for a carrier here, and later keeps reads and writes made under the lock from
    // blocking.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = ErrorOfErrno(errno);
        return nullptr;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        ::close(fd);
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    // From here on the port owns both descriptors, so the failure return below closes them through
    // its destructor.
    auto port = std::make_shared<TtyPort>(path, fd, wake);
    error = port->Begin();
    if (error != ERROR_SUCCESS) return nullptr;
    return port;
}

}  // namespace win::comm
