// The 8253 programmable interval timer at 40h-43h and port 61h (timer-2 gate, speaker data).
#pragma once

#include <array>
#include <cstdint>

#include "hw/bus.h"
#include "hw/speaker.h"

namespace hw {

// Three counters clocked at 1.193182 MHz. Channel 2 drives the speaker.
// Threads: read/write are the bus's, with the bus locked; the other public members may be called
// from any thread that does not hold the bus lock, and take it. Port 61h, a device of the same
// bus, uses the private `_locked` ones.
class Timer8253 final : public Device {
  public:
    static constexpr std::uint32_t kInputHz = 1193182;

    // Claims 40h-43h on bus.
    Timer8253(Bus& bus, Speaker& speaker);
    ~Timer8253() override;
    Timer8253(const Timer8253&) = delete;
    Timer8253& operator=(const Timer8253&) = delete;

    std::uint8_t read(std::uint16_t port) override;
    void write(std::uint16_t port, std::uint8_t value) override;

    // The counter's current count (0 stands for 65536 as loaded) and output.
    std::uint16_t count(unsigned channel) const;
    bool output(unsigned channel) const;
    unsigned mode(unsigned channel) const;
    // Channel 2's gate, from port 61h bit 0 (channels 0 and 1 are always gated on).
    void set_gate2(bool on);
    // From port 61h bit 1.
    void set_speaker_data(bool on);

  private:
    friend class SystemControlPort;

    struct Counter {
        std::uint8_t control = 0;   // RW bits 5-4, mode 3-1, BCD 0
        std::uint32_t initial = 0;  // 1..65536 once loaded
        bool loaded = false;
        bool write_high_next = false;
        std::uint8_t write_low = 0;
        bool read_high_next = false;
        bool latched = false;
        std::uint16_t latch = 0;
        bool latch_high_next = false;
        bool gate = true;
        Time start{0};  // when counting (re)started
        std::uint64_t paused_ticks = 0;
        bool running = false;
    };

    std::uint64_t ticks(const Counter& c) const;
    std::uint16_t count_of(const Counter& c) const;
    bool output_of(const Counter& c) const;
    unsigned mode_of(const Counter& c) const;
    void write_control(std::uint8_t value);
    void write_count(unsigned channel, std::uint8_t value);
    std::uint8_t read_count(unsigned channel);
    void load(unsigned channel, std::uint32_t value);
    void gate(unsigned channel, bool on);
    void update_speaker();
    bool output_locked(unsigned channel) const { return output_of(counters_.at(channel)); }
    void set_gate2_locked(bool on);
    void set_speaker_data_locked(bool on);

    Bus& bus_;
    Speaker& speaker_;
    std::array<Counter, 3> counters_;
    bool speaker_data_ = false;
};

// Port 61h: bit 0 timer-2 gate, bit 1 speaker data, bits 2-3 kept as written; reads add the
// refresh toggle (bit 4) and timer 2's output (bit 5).
class SystemControlPort final : public Device {
  public:
    SystemControlPort(Bus& bus, Timer8253& timer);
    ~SystemControlPort() override;
    SystemControlPort(const SystemControlPort&) = delete;
    SystemControlPort& operator=(const SystemControlPort&) = delete;

    std::uint8_t read(std::uint16_t port) override;
    void write(std::uint16_t port, std::uint8_t value) override;

  private:
    Bus& bus_;
    Timer8253& timer_;
    std::uint8_t value_ = 0;
};

}  // namespace hw
