// The PC speaker: timer channel 2's output while port 61h opens the gate and the data bit.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "hw/clock.h"

namespace hw {

struct Tone {
    unsigned divisor;                // timer channel 2's count, 1 to 65536
    double frequency_hz;             // 1193182 / divisor
    Time start;                      // on the bus clock
    std::optional<Duration> length;  // empty while the tone still sounds
};

class AudioOut;

// Records every tone. Threads: any thread; the timer calls start/stop with the bus locked.
class Speaker {
  public:
    explicit Speaker(Clock& clock);
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    std::vector<Tone> tones() const;
    void clear_tones();
    bool sounding() const;

    // Plays the tones through SDL2 audio as they sound. Off by default; turning it on fails
    // (returns false) when the kit was built without SDL2 or no audio device opens.
    bool set_playback(bool on);
    bool playback() const;

    // From the timer and port 61h: a square wave of this divisor reaches the speaker, or not.
    void start(unsigned divisor);
    void stop();

  private:
    void end_tone(Time now);

    Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<Tone> tones_;
    std::unique_ptr<AudioOut> audio_;
};

}  // namespace hw
