#pragma once
// The PC speaker as programs reach it: timer channel 2 (ports 42h, 43h) and the gate at 61h,
// on the machine's own simulated timer. Tones are recorded on the machine's clock; a window
// front end may also play them.
//
// Threads: the machine's thread only.

#include <cstdint>
#include <memory>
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
    ~Speaker();

    // Port writes and reads of the timer and the gate.
    void out(uint16_t port, uint8_t value);
    uint8_t in(uint16_t port) const;

    // The frequency sounding now, 0 when silent.
    uint32_t sounding_hz() const;
    // Every tone so far; the one still sounding is included with its length up to now.
    std::vector<Tone> tones() const;

    // Plays the tones as audio; false when no audio device opens.
    bool set_playback(bool on);

  private:
    struct Hardware;
    Machine& m_;
    std::unique_ptr<Hardware> hw_;
};

}  // namespace dos
