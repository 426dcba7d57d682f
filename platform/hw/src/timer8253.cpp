#include "hw/timer8253.h"

namespace hw {

namespace {

constexpr unsigned kRwLatch = 0, kRwLow = 1, kRwHigh = 2, kRwBoth = 3;

std::uint64_t ticks_in(Duration d) {
    if (d <= Duration{0}) return 0;
    const auto ns = static_cast<std::uint64_t>(d.count());
    constexpr std::uint64_t kNsPerSecond = 1'000'000'000ULL;
    // Whole seconds and the remainder are converted apart, since multiplying a long run's
    // nanoseconds by the input rate would overflow 64 bits. The result is rounded down.
    return ns / kNsPerSecond * Timer8253::kInputHz +
           ns % kNsPerSecond * Timer8253::kInputHz / kNsPerSecond;
}

}  // namespace

Timer8253::Timer8253(Bus& bus, Speaker& speaker) : bus_(bus), speaker_(speaker) {
    bus_.attach(0x40, 4, *this);
}

Timer8253::~Timer8253() {
    bus_.detach(*this);
}

unsigned Timer8253::mode_of(const Counter& c) const {
    const unsigned mode = (c.control >> 1) & 7;
    // The top mode bit is ignored for modes 2 and 3, so 6 acts as 2 and 7 as 3.
    return mode >= 6 ? mode - 4 : mode;
}

std::uint64_t Timer8253::ticks(const Counter& c) const {
    if (!c.loaded) return 0;
    if (!c.running) return c.paused_ticks;
    return c.paused_ticks + ticks_in(bus_.clock().now() - c.start);
}

std::uint16_t Timer8253::count_of(const Counter& c) const {
    if (!c.loaded) return 0;
    const std::uint64_t t = ticks(c);
    const std::uint64_t n = c.initial;
    std::uint64_t value;
    switch (mode_of(c)) {
        case 2:
            // Runs from n down to 1 and repeats: with n = 18, tick 20 reads 18 - 2 = 16.
            value = n - t % n;
            break;
        case 3: {
            // The count falls by two per clock, once through for each half of the wave. With n = 5
            // the readings are 5, 3, 1 in the high half, then 4, 2 in the low half.
            const std::uint64_t first_half = (n + 1) / 2;
            const std::uint64_t p = t % n;
            // An odd count spends one clock more in the first half.
            value = p < first_half ? n - 2 * p : n - (n & 1) - 2 * (p - first_half);
            break;
        }
        default:  // 0, 1, 4, 5: count down through zero and on
            // Wraps at 16 bits: with n = 3, tick 5 reads 65534.
            value = (n + 0x10000 - t % 0x10000) % 0x10000;
            if ((mode_of(c) == 1 || mode_of(c) == 5) && !c.running && c.paused_ticks == 0)
                value = n;
            break;
    }
    // A full count of 65536 reads as 0 after this cast.
    return static_cast<std::uint16_t>(value);
}

bool Timer8253::output_of(const Counter& c) const {
    const unsigned mode = mode_of(c);
    // After a control write and before the count arrives, mode 0 holds the output low and the
    // other modes hold it high.
    if (!c.loaded) return mode != 0;
    const std::uint64_t t = ticks(c);
    const std::uint64_t n = c.initial;
    switch (mode) {
        case 0:
            return t >= n;
        case 1:
            // High until triggered, low for n ticks, then high again.
            return !(c.running || c.paused_ticks) || t >= n;
        case 2:
            // Low only in the last clock of each period; a low gate forces the output high.
            return !c.gate || t % n != n - 1;
        case 3:
            // High for the longer half when the count is odd: with n = 5, three clocks high and
            // two low.
            return !c.gate || t % n < (n + 1) / 2;
        default:  // 4, 5: one clock low at terminal count
            return t != n;
    }
}

void Timer8253::load(unsigned channel, std::uint32_t value) {
    Counter& c = counters_[channel];
    const bool bcd = (c.control & 1) != 0;
    // A written zero stands for the largest count.
    c.initial = value ? value : (bcd ? 10000u : 0x10000u);
    c.loaded = true;
    c.paused_ticks = 0;
    c.start = bus_.clock().now();
    const unsigned mode = mode_of(c);
    // Modes 1 and 5 wait for a rising gate edge even if the gate is already high; the others start
    // now if the gate allows.
    c.running = (mode == 1 || mode == 5) ? false : c.gate;
    if (channel == 2) update_speaker();
}

void Timer8253::write_control(std::uint8_t value) {
    const unsigned channel = value >> 6;
    if (channel == 3) return;  // no read-back command on this chip
    Counter& c = counters_[channel];
    const unsigned rw = (value >> 4) & 3;
    if (rw == kRwLatch) {
        // A second latch command is ignored until the first latched value has been read out.
        if (!c.latched) {
            c.latch = count_of(c);
            c.latched = true;
            c.latch_high_next = false;
        }
        return;
    }
    // The gate is an input pin and not part of the programming, so it survives while the counts,
    // latch and byte order start over.
    const bool gate_level = c.gate;
    c = Counter{};
    c.gate = gate_level;
    c.control = value & 0x3F;
    if (channel == 2) update_speaker();
}

void Timer8253::write_count(unsigned channel, std::uint8_t value) {
    Counter& c = counters_[channel];
    switch ((c.control >> 4) & 3) {
        case kRwLow:
            load(channel, value);
            break;
        case kRwHigh:
            load(channel, static_cast<std::uint32_t>(value) << 8);
            break;
        case kRwBoth:
            if (!c.write_high_next) {
                c.write_low = value;
                c.write_high_next = true;
            } else {
                c.write_high_next = false;
                // The count loads on the second byte only: 0x34 then 0x12 gives 0x1234. Until then
                // the old count runs on.
                load(channel, c.write_low | (static_cast<std::uint32_t>(value) << 8));
            }
            break;
        default:
            break;  // never programmed
    }
}

std::uint8_t Timer8253::read_count(unsigned channel) {
    Counter& c = counters_[channel];
    const unsigned rw = (c.control >> 4) & 3;
    const std::uint16_t value = c.latched ? c.latch : count_of(c);
    bool high;
    if (rw == kRwBoth) {
        // Latched and live reads keep separate byte positions, so reading a latched value does not
        // upset a live read that is halfway through.
        bool& next = c.latched ? c.latch_high_next : c.read_high_next;
        high = next;
        next = !next;
        // next is false again once the high byte has been taken, and the latch is released then.
        if (c.latched && !next) c.latched = false;
    } else {
        high = rw == kRwHigh;
        c.latched = false;
    }
    return static_cast<std::uint8_t>(high ? value >> 8 : value & 0xFF);
}

std::uint8_t Timer8253::read(std::uint16_t port) {
    const unsigned reg = port & 3;
    if (reg == 3) return 0xFF;  // the control word cannot be read back
    return read_count(reg);
}

void Timer8253::write(std::uint16_t port, std::uint8_t value) {
    const unsigned reg = port & 3;
    if (reg == 3)
        write_control(value);
    else
        write_count(reg, value);
}

void Timer8253::gate(unsigned channel, bool on) {
    Counter& c = counters_[channel];
    if (c.gate == on) return;
    c.gate = on;
    // The level is remembered even without a count; load() uses it later to decide whether to run.
    if (!c.loaded) return;
    const Time now = bus_.clock().now();
    switch (mode_of(c)) {
        case 0:
        case 4:  // counting pauses while the gate is low
            if (on) {
                c.start = now;
                c.running = true;
            } else {
                // Must come before running is cleared, because ticks() returns only the old
                // paused_ticks for a stopped channel.
                c.paused_ticks = ticks(c);
                c.running = false;
            }
            break;
        case 2:
        case 3:  // the gate's rising edge reloads the count
            // ticks() uses start and running, so it is read before either changes. Falling, the
            // count freezes; rising, it begins again from the initial value.
            c.paused_ticks = on ? 0 : ticks(c);
            c.start = now;
            c.running = on;
            break;
        default:  // 1, 5: the rising edge triggers
            // A falling edge is ignored, so a triggered count runs to its end.
            if (on) {
                c.paused_ticks = 0;
                c.start = now;
                c.running = true;
            }
            break;
    }
}

void Timer8253::set_gate2(bool on) {
    Bus::Lock lock(bus_);
    set_gate2_locked(on);
}

void Timer8253::set_gate2_locked(bool on) {
    gate(2, on);
    update_speaker();
}

void Timer8253::set_speaker_data(bool on) {
    Bus::Lock lock(bus_);
    set_speaker_data_locked(on);
}

void Timer8253::set_speaker_data_locked(bool on) {
    speaker_data_ = on;
    update_speaker();
}

void Timer8253::update_speaker() {
    const Counter& c = counters_[2];
    const unsigned mode = mode_of(c);
    // A tone needs the data bit, an open gate, a loaded count and a repeating mode; otherwise the
    // speaker is silent.
    if (speaker_data_ && c.gate && c.loaded && (mode == 2 || mode == 3))
        speaker_.start(c.initial);
    else
        speaker_.stop();
}

std::uint16_t Timer8253::count(unsigned channel) const {
    Bus::Lock lock(bus_);
    return count_of(counters_.at(channel));
}

bool Timer8253::output(unsigned channel) const {
    Bus::Lock lock(bus_);
    return output_locked(channel);
}

unsigned Timer8253::mode(unsigned channel) const {
    Bus::Lock lock(bus_);
    return mode_of(counters_.at(channel));
}

SystemControlPort::SystemControlPort(Bus& bus, Timer8253& timer) : bus_(bus), timer_(timer) {
    bus_.attach(0x61, 1, *this);
}

SystemControlPort::~SystemControlPort() {
    bus_.detach(*this);
}

std::uint8_t SystemControlPort::read(std::uint16_t) {
    // The memory refresh request toggles every 15.085 us.
    const auto refresh = (bus_.clock().now().count() / 15085) & 1;
    return static_cast<std::uint8_t>(value_ | (refresh ? 0x10 : 0) |
                                     (timer_.output_locked(2) ? 0x20 : 0));
}

void SystemControlPort::write(std::uint16_t, std::uint8_t value) {
    value_ = value & 0x0F;
    timer_.set_gate2_locked(value & 0x01);
    timer_.set_speaker_data_locked(value & 0x02);
}

}  // namespace hw
