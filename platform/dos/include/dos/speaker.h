#pragma once
// The PC speaker as programs reach it: timer channel 2 (ports 42h, 43h) and the gate at 61h.
// Tones are recorded on the machine's clock; a front end may also play them.
//
// Threads: the machine's thread only.

#include <cstdint>
#include <functional>
#include <vector>

namespace dos {

class Machine;

struct Tone {
    uint32_t hz = 0;
    uint64_t start_ms = 0;
    uint64_t length_ms = 0;
};

class Speaker {
  public:
    static constexpr uint32_t kTimerHz = 1193180;

    explicit Speaker(Machine& m);

    // Port writes and reads of the timer and the gate.
    void out(uint16_t port, uint8_t value);
    uint8_t in(uint16_t port) const;

    // The frequency sounding now, 0 when silent.
    uint32_t sounding_hz() const;
    // Every tone so far; the one still sounding is included with its length up to now.
    std::vector<Tone> tones() const;

    // Called whenever the sounding frequency changes (0: silent), for audio playback.
    void set_listener(std::function<void(uint32_t hz)> listener) {
        listener_ = std::move(listener);
    }

  private:
    void update();
    Machine& m_;
    uint8_t gate_ = 0;
    uint16_t divisor_ = 0;
    bool low_byte_next_ = true;
    uint8_t low_byte_ = 0;
    uint32_t hz_ = 0;
    uint64_t since_ms_ = 0;
    std::vector<Tone> done_;
    std::function<void(uint32_t)> listener_;
};

}  // namespace dos
