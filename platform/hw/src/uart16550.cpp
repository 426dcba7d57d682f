#include "hw/uart16550.h"

#include <algorithm>
#include <utility>

#include "hw/serial_line.h"

namespace hw {

namespace {

constexpr std::uint8_t kLcrDlab = 0x80;
constexpr std::uint8_t kLcrBreak = 0x40;
constexpr std::uint8_t kLcrParity = 0x08;
constexpr std::uint8_t kLcrStop = 0x04;

constexpr std::uint8_t kMcrDtr = 0x01;
constexpr std::uint8_t kMcrRts = 0x02;
constexpr std::uint8_t kMcrOut1 = 0x04;
constexpr std::uint8_t kMcrOut2 = 0x08;

constexpr std::uint8_t kLsrDr = 0x01;
constexpr std::uint8_t kLsrOe = 0x02;
constexpr std::uint8_t kLsrPe = 0x04;
constexpr std::uint8_t kLsrFe = 0x08;
constexpr std::uint8_t kLsrBi = 0x10;
constexpr std::uint8_t kLsrThre = 0x20;
constexpr std::uint8_t kLsrTemt = 0x40;
constexpr std::uint8_t kLsrFifoError = 0x80;
constexpr std::uint8_t kLsrErrors = kLsrOe | kLsrPe | kLsrFe | kLsrBi;

constexpr std::uint8_t kIerRx = 0x01;
constexpr std::uint8_t kIerThre = 0x02;
constexpr std::uint8_t kIerLine = 0x04;
constexpr std::uint8_t kIerModem = 0x08;

constexpr unsigned kIirNone = 0x01;
constexpr unsigned kIirLine = 0x06;
constexpr unsigned kIirRx = 0x04;
constexpr unsigned kIirTimeout = 0x0C;
constexpr unsigned kIirThre = 0x02;
constexpr unsigned kIirModem = 0x00;

}  // namespace

Uart16550::Uart16550(Bus& bus, std::uint16_t base) : bus_(bus), base_(base) {
    bus_.attach(base, 8, *this);
    reset();
}

Uart16550::~Uart16550() {
    bus_.detach(*this);
    std::shared_ptr<SerialLine> old;
    {
        Bus::Lock lock(bus_);
        life_.reset();
        handler_ = nullptr;
        if (line_) line_->detached(*this);
        old = std::move(line_);
    }
}

void Uart16550::reset() {
    Bus::Lock lock(bus_);
    reset_chip();
}

void Uart16550::reset_chip() {
    Present present(*this);
    ier_ = fcr_ = lcr_ = mcr_ = 0;
    lsr_errors_ = 0;
    fifo_error_ = false;
    rx_.clear();
    tx_.clear();
    tsr_busy_ = false;
    ++tx_token_;
    thre_pending_ = false;
    timeout_pending_ = false;
    timeout_at_.reset();
    msr_ &= 0xF0;
    outputs_changed();
    update_msr_inputs();
    msr_ &= 0xF0;
    update_interrupt();
}

void Uart16550::write(std::uint16_t port, std::uint8_t value) {
    write_register(static_cast<unsigned>(port - base_) & 7, value);
}

// Inlined into read: the registers that do not show time passing are answered at once, the
// others by calls of their own.
inline std::uint8_t Uart16550::read_register(unsigned reg) {
    const bool dlab = (lcr_ & kLcrDlab) != 0;
    switch (reg) {
        case kRbrThr:
            return dlab ? dll_ : read_rbr();
        case kIer:
            return dlab ? dlm_ : ier_;
        case kIirFcr:
            return read_iir();
        case kLcr:
            return lcr_;
        case kMcr:
            return mcr_;
        case kLsr:
            return read_lsr();
        case kMsr:
            return read_msr();
        default:
            return scr_;
    }
}

std::uint8_t Uart16550::read(std::uint16_t port) {
    return read_register(static_cast<unsigned>(port - base_) & 7);
}

void Uart16550::write_register(unsigned reg, std::uint8_t value) {
    Present present(*this);
    const bool dlab = (lcr_ & kLcrDlab) != 0;
    switch (reg) {
        case kRbrThr:
            if (dlab)
                dll_ = value;
            else
                write_thr(value);
            break;
        case kIer:
            if (dlab) {
                dlm_ = value;
            } else {
                const bool thre_enabled = (value & kIerThre) && !(ier_ & kIerThre);
                ier_ = value & 0x0F;
                if (thre_enabled && tx_.empty()) thre_pending_ = true;
                update_interrupt();
            }
            break;
        case kIirFcr:
            write_fcr(value);
            break;
        case kLcr: {
            const bool break_on = (value & kLcrBreak) && !(lcr_ & kLcrBreak);
            lcr_ = value;
            outputs_changed();
            if (break_on) loop_break_after_frame_time();
            break;
        }
        case kMcr:
            write_mcr(value);
            break;
        case kLsr:
        case kMsr:
            break;  // factory test registers: writes are ignored
        default:
            scr_ = value;
            break;
    }
}

void Uart16550::write_thr(std::uint8_t value) {
    // With the FIFO on and full, the new byte is dropped and the queued ones are kept.
    if (tx_.size() < tx_capacity())
        tx_.push_back(value);
    else if (!fifo_enabled())
        tx_.back() = value;  // the holding register is overwritten
    // Cleared before the transmitter starts, since an idle one takes the byte right away and sets
    // it again. With the shift register busy, it stays clear until the byte moves on.
    thre_pending_ = false;
    start_transmitter();
    update_interrupt();
}

void Uart16550::write_fcr(std::uint8_t value) {
    const bool enable = (value & 0x01) != 0;
    bool clear_rx = false, clear_tx = false;
    if (enable != fifo_enabled()) clear_rx = clear_tx = true;
    if (enable) {
        clear_rx = clear_rx || (value & 0x02);
        clear_tx = clear_tx || (value & 0x04);
        fcr_ = value & 0xC9;
    } else {
        fcr_ = 0;
    }
    if (clear_rx) {
        rx_.clear();
        fifo_error_ = false;
        timeout_pending_ = false;
        timeout_at_.reset();
    }
    if (clear_tx && !tx_.empty()) {
        tx_.clear();
        thre_pending_ = true;
    }
    update_interrupt();
}

void Uart16550::write_mcr(std::uint8_t value) {
    const bool loop_changed = ((value ^ mcr_) & 0x10) != 0;
    mcr_ = value & 0x1F;
    // mcr_ is set first, because loopback() decides both what the line sees and where the modem
    // inputs come from.
    outputs_changed();
    update_msr_inputs();
    // A break already on becomes visible to the receiver only when loopback closes the path.
    if (loop_changed && loopback() && (lcr_ & kLcrBreak)) loop_break_after_frame_time();
    update_interrupt();
}

std::uint8_t Uart16550::read_rbr() {
    Present present(*this);  // the registers that show time passing
    if (rx_.empty()) return last_rbr_;
    last_rbr_ = rx_.front().data;
    rx_.pop_front();
    top_of_fifo_changed();
    timeout_pending_ = false;
    restart_timeout();
    update_interrupt();
    return last_rbr_;
}

std::uint8_t Uart16550::read_iir() {
    Present present(*this);
    const unsigned id = pending_interrupt();
    if (id == kIirThre) {
        thre_pending_ = false;
        update_interrupt();
    }
    return static_cast<std::uint8_t>(id | (fifo_enabled() ? 0xC0 : 0x00));
}

std::uint8_t Uart16550::read_lsr() {
    Present present(*this);
    std::uint8_t value = lsr_errors_;
    if (!rx_.empty()) value |= kLsrDr;
    if (tx_.empty()) value |= kLsrThre;
    if (tx_.empty() && !tsr_busy_) value |= kLsrTemt;
    if (fifo_enabled() && fifo_error_) value |= kLsrFifoError;
    if (fifo_error_)  // else no entry below the top has an error
        fifo_error_ = std::any_of(rx_.size() > 1 ? rx_.begin() + 1 : rx_.end(), rx_.end(),
                                  [](const RxEntry& e) { return e.errors != 0; });
    if (lsr_errors_ == 0) return value;  // the read changes nothing the interrupt depends on
    lsr_errors_ = 0;
    update_interrupt();
    return value;
}

[[gnu::noinline]] std::uint8_t Uart16550::read_msr() {
    Present present(*this);
    const std::uint8_t value = msr_;
    if ((msr_ & 0x0F) == 0) return value;  // no change to clear
    msr_ &= 0xF0;
    update_interrupt();
    return value;
}

void Uart16550::top_of_fifo_changed() {
    // Errors belong to a byte and show in LSR only when it is next to be read, so a driver can
    // tell which byte was bad.
    if (!rx_.empty()) lsr_errors_ |= rx_.front().errors;
}

void Uart16550::push_rx(RxEntry entry) {
    const bool was_empty = rx_.empty();
    rx_.push_back(entry);
    if (entry.errors && fifo_enabled()) fifo_error_ = true;
    if (was_empty) top_of_fifo_changed();
}

void Uart16550::take_frame(const Frame& frame) {
    RxEntry entry;
    entry.data = frame.is_break
                     ? 0
                     : static_cast<std::uint8_t>(frame.data & ((1u << word_length_locked()) - 1));
    entry.errors = static_cast<std::uint8_t>((frame.parity_error ? kLsrPe : 0) |
                                             (frame.framing_error ? kLsrFe : 0) |
                                             (frame.is_break ? kLsrBi : 0));
    if (fifo_enabled()) {
        if (rx_.size() >= kFifoSize)
            lsr_errors_ |= kLsrOe;  // the FIFO keeps its bytes; this one is lost
        else
            push_rx(entry);
    } else {
        if (!rx_.empty()) {
            lsr_errors_ |= kLsrOe;  // the new byte overwrites the unread one
            rx_.clear();
        }
        push_rx(entry);
    }
    timeout_pending_ = false;
    restart_timeout();
    update_interrupt();
}

void Uart16550::receive(const Frame& frame) {
    Bus::Lock lock(bus_);
    receive_locked(frame);
}

void Uart16550::receive_locked(const Frame& frame) {
    Present present(*this);
    if (loopback()) return;  // the receive line is disconnected
    take_frame(frame);
}

void Uart16550::send_to_receiver(std::span<const Frame> frames) {
    Bus::Lock lock(bus_);
    send_to_receiver_locked(frames);
}

void Uart16550::send_to_receiver_locked(std::span<const Frame> frames) {
    Present present(*this);
    if (frames.empty()) return;
    if (incoming_.empty()) incoming_due_ = now() + frame_time_locked();
    incoming_.insert(incoming_.end(), frames.begin(), frames.end());
}

std::size_t Uart16550::frames_on_the_way() const {
    Bus::Lock lock(bus_);
    return frames_on_the_way_locked();
}

std::size_t Uart16550::frames_on_the_way_locked() const {
    Present present(const_cast<Uart16550&>(*this));
    return incoming_.size();
}

void Uart16550::restart_timeout() {
    timeout_at_.reset();
    if (fifo_enabled() && !rx_.empty()) timeout_at_ = now() + 4 * frame_time_locked();
}

Time Uart16550::now() {
    if (!present_read_ && !edge_pending_) {
        present_ = std::max(present_, bus_.clock().now());
        present_read_ = true;
    }
    return present_;
}

// Frames arrive and timeouts fall due in time order (a timeout before a frame due at the same
// moment), up to `to` or up to the first rise of the interrupt output that a handler serves.
void Uart16550::catch_up(Time to) {
    present_read_ = true;  // from here on present_ is the time of the event being applied
    while (!edge_pending_) {
        const bool frame_due = !incoming_.empty() && incoming_due_ <= to;
        const bool timeout_due =
            timeout_at_ && *timeout_at_ <= to && (!frame_due || *timeout_at_ <= incoming_due_);
        if (timeout_due) {
            present_ = std::max(present_, *timeout_at_);
            timeout_at_.reset();
            if (rx_.empty()) continue;
            timeout_pending_ = true;
            update_interrupt();
        } else if (frame_due) {
            present_ = std::max(present_, incoming_due_);
            const Frame frame = incoming_.front();
            incoming_.pop_front();
            if (!incoming_.empty()) incoming_due_ = present_ + frame_time_locked();
            if (!loopback()) take_frame(frame);
        } else {
            present_ = std::max(present_, to);
            return;
        }
    }
}

// The first moment at which time alone may raise the interrupt output: with it low, a frame
// that brings the FIFO to its trigger level, errs or overruns, or a character timeout; with it
// high on a timeout alone, the next frame, which ends that timeout.
std::optional<Time> Uart16550::next_rise() const {
    if (output_high_) {
        if (timeout_pending_ && !incoming_.empty()) return incoming_due_;
        return std::nullopt;
    }
    if (!(ier_ & (kIerRx | kIerLine))) return std::nullopt;
    if (incoming_.empty()) return timeout_at_;
    const Duration frame_time = frame_time_locked();
    std::size_t count = rx_.size();
    std::optional<Time> timeout = timeout_at_;
    Time at = incoming_due_;
    for (const Frame& frame : incoming_) {
        if (timeout && *timeout <= at) return timeout;
        if (!fifo_enabled() || count >= kFifoSize || frame.parity_error || frame.framing_error ||
            frame.is_break || ++count >= rx_trigger())
            return at;
        timeout = at + 4 * frame_time;
        at += frame_time;
    }
    return timeout;
}

void Uart16550::plan_wake() {
    if (edge_pending_ || !handler_ || !(mcr_ & kMcrOut2) || loopback()) return;
    const std::optional<Time> at = next_rise();
    if (!at || (!wakes_.empty() && *wakes_.begin() <= *at)) return;
    wakes_.insert(*at);
    const Time now = bus_.clock().now();
    bus_.schedule_after(*at > now ? *at - now : Duration{0}, life_, [this, at = *at] {
        wakes_.erase(at);
        Present present(*this);
    });
}

// Runs the handler for a rise, then lets time go on; a further rise met on the way is served in
// this loop rather than deferred again, so a long stretch of time never nests handlers.
void Uart16550::serve_edge(Bus& bus, std::weak_ptr<char> life, Uart16550& uart,
                           InterruptHandler handler) {
    for (;;) {
        handler();
        Bus::Lock lock(bus);
        if (life.expired() || uart.time_holds_ > 0) return;
        uart.edge_pending_ = false;
        uart.serving_edge_ = true;
        { Present present(uart); }
        uart.serving_edge_ = false;
        if (!uart.edge_pending_) return;
        handler = uart.handler_;
    }
}

void Uart16550::start_transmitter() {
    if (tsr_busy_ || tx_.empty()) return;
    tsr_ = tx_.front();
    tx_.pop_front();
    tsr_busy_ = true;
    if (tx_.empty()) thre_pending_ = true;
    const auto token = ++tx_token_;
    bus_.schedule_after(frame_time_locked(), life_, [this, token] { transmit_done(token); });
}

void Uart16550::transmit_done(std::uint64_t token) {
    if (token != tx_token_) return;
    Present present(*this);
    tsr_busy_ = false;
    Frame frame;
    frame.data = static_cast<std::uint8_t>(tsr_ & ((1u << word_length_locked()) - 1));
    if (!(lcr_ & kLcrBreak)) {
        if (loopback())
            take_frame(frame);
        else if (line_)
            line_->frame_sent(*this, frame);
    }
    start_transmitter();
    update_interrupt();
}

void Uart16550::loop_break_after_frame_time() {
    if (!loopback()) return;
    bus_.schedule_after(frame_time_locked(), life_, [this] {
        Present present(*this);
        if (!loopback() || !(lcr_ & kLcrBreak)) return;
        Frame frame;
        frame.is_break = true;
        take_frame(frame);
    });
}

void Uart16550::update_msr_inputs() {
    ModemInputs in = line_inputs_;
    // In loopback the chip's own outputs stand in for the pins: RTS for CTS, DTR for DSR, OUT1 for
    // RI and OUT2 for DCD.
    if (loopback()) {
        in.cts = (mcr_ & kMcrRts) != 0;
        in.dsr = (mcr_ & kMcrDtr) != 0;
        in.ri = (mcr_ & kMcrOut1) != 0;
        in.dcd = (mcr_ & kMcrOut2) != 0;
    }
    const std::uint8_t now = static_cast<std::uint8_t>((in.cts ? 0x10 : 0) | (in.dsr ? 0x20 : 0) |
                                                       (in.ri ? 0x40 : 0) | (in.dcd ? 0x80 : 0));
    const std::uint8_t was = msr_ & 0xF0;
    const std::uint8_t changed = now ^ was;
    // Change bits add up until MSR is read. If CTS comes on from an all-zero register, MSR becomes
    // 0x11: the level 0x10 and the change 0x01.
    std::uint8_t deltas = msr_ & 0x0F;
    if (changed & 0x10) deltas |= 0x01;
    if (changed & 0x20) deltas |= 0x02;
    if ((was & 0x40) && !(now & 0x40)) deltas |= 0x04;  // trailing edge of RI
    if (changed & 0x80) deltas |= 0x08;
    msr_ = now | deltas;
}

void Uart16550::set_modem_inputs(const ModemInputs& inputs) {
    Bus::Lock lock(bus_);
    set_modem_inputs_locked(inputs);
}

void Uart16550::set_modem_inputs_locked(const ModemInputs& inputs) {
    Present present(*this);
    line_inputs_ = inputs;
    update_msr_inputs();
    update_interrupt();
}

ModemInputs Uart16550::modem_inputs() const {
    Bus::Lock lock(bus_);
    return line_inputs_;
}

LineOutputs Uart16550::line_outputs() const {
    Bus::Lock lock(bus_);
    return last_outputs_;
}

void Uart16550::outputs_changed() {
    LineOutputs now;
    // In loopback the outputs keep their default values, so the line sees no DTR, RTS or break
    // from MCR and LCR.
    if (!loopback()) {
        now.dtr = (mcr_ & kMcrDtr) != 0;
        now.rts = (mcr_ & kMcrRts) != 0;
        now.brk = (lcr_ & kLcrBreak) != 0;
    }
    if (now.dtr == last_outputs_.dtr && now.rts == last_outputs_.rts &&
        now.brk == last_outputs_.brk)
        return;
    // Stored before the call, so a line that asks line_outputs() from its hook gets the new
    // levels.
    last_outputs_ = now;
    if (line_) line_->outputs_changed(*this, now);
}

unsigned Uart16550::rx_trigger() const {
    static constexpr unsigned kLevels[] = {1, 4, 8, 14};
    // The top two bits choose the level: FCR 0x80 gives index 2, a trigger at 8 bytes.
    return kLevels[fcr_ >> 6];
}

// Tests the sources from highest to lowest priority and returns the first. A lower one stays
// pending and shows once those above it are served.
unsigned Uart16550::pending_interrupt() const {
    if ((ier_ & kIerLine) && (lsr_errors_ & kLsrErrors)) return kIirLine;
    if (ier_ & kIerRx) {
        if (!fifo_enabled() && !rx_.empty()) return kIirRx;
        if (fifo_enabled() && rx_.size() >= rx_trigger()) return kIirRx;
        if (fifo_enabled() && timeout_pending_) return kIirTimeout;
    }
    if ((ier_ & kIerThre) && thre_pending_) return kIirThre;
    if ((ier_ & kIerModem) && (msr_ & 0x0F)) return kIirModem;
    return kIirNone;
}

void Uart16550::update_interrupt() {
    // The OUT2 pin gates the interrupt onto the bus; in loopback the pin is held inactive.
    const bool high = pending_interrupt() != kIirNone && (mcr_ & kMcrOut2) && !loopback();
    if (high && !output_high_ && handler_) {
        if (!serving_edge_)
            bus_.defer([&bus = bus_, life = std::weak_ptr<char>(life_), this, handler = handler_] {
                serve_edge(bus, life, *this, handler);
            });
        edge_pending_ = true;
    }
    output_high_ = high;
}

void Uart16550::hold_time() {
    Bus::Lock lock(bus_);
    ++time_holds_;
}

void Uart16550::release_time() {
    Bus::Lock lock(bus_);
    if (time_holds_ == 0 || --time_holds_ > 0) return;
    edge_pending_ = false;
    Present present(*this);
}

void Uart16550::set_interrupt_handler(InterruptHandler handler) {
    Bus::Lock lock(bus_);
    Present present(*this);
    handler_ = std::move(handler);
    if (output_high_ && handler_) bus_.defer([handler = handler_] { handler(); });
}

bool Uart16550::interrupt_output() const {
    Bus::Lock lock(bus_);
    Present present(const_cast<Uart16550&>(*this));
    return output_high_;
}

void Uart16550::attach_line(std::shared_ptr<SerialLine> line) {
    Bus::Lock lock(bus_);
    attach_line_locked(std::move(line));
}

void Uart16550::attach_line_locked(std::shared_ptr<SerialLine> line) {
    Present present(*this);
    std::shared_ptr<SerialLine> old = std::move(line_);
    if (old) old->detached(*this);
    incoming_.clear();  // frames on the old wire never arrive
    line_inputs_ = ModemInputs{};
    update_msr_inputs();
    line_ = std::move(line);
    if (line_) {
        line_->attached(*this);
        line_->outputs_changed(*this, last_outputs_);
    }
    update_interrupt();
    if (old) bus_.defer([old] {});  // released once the bus is unlocked
}

std::shared_ptr<SerialLine> Uart16550::line() const {
    Bus::Lock lock(bus_);
    return line_;
}

unsigned Uart16550::divisor() const {
    Bus::Lock lock(bus_);
    return divisor_locked();
}

unsigned Uart16550::divisor_locked() const {
    const unsigned d = dll_ | (dlm_ << 8);
    return d ? d : 0x10000;
}

unsigned Uart16550::word_length() const {
    Bus::Lock lock(bus_);
    return word_length_locked();
}

Duration Uart16550::frame_time() const {
    Bus::Lock lock(bus_);
    return frame_time_locked();
}

Duration Uart16550::frame_time_locked() const {
    const unsigned wl = word_length_locked();
    unsigned half_bits = 2 + 2 * wl + ((lcr_ & kLcrParity) ? 2 : 0);
    half_bits += (lcr_ & kLcrStop) ? (wl == 5 ? 3 : 4) : 2;
    const std::uint64_t ns = static_cast<std::uint64_t>(half_bits) * divisor_locked() *
                             1'000'000'000ULL / (2ULL * kBaudClock);
    return Duration{static_cast<Duration::rep>(ns)};
}

}  // namespace hw
