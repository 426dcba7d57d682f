// Sound output of the speaker: a square wave of the current frequency, or silence.
#pragma once

#include <memory>

namespace hw {

class AudioOut {
  public:
    virtual ~AudioOut() = default;
    // nullptr when no audio device opens (or the kit has no audio support).
    static std::unique_ptr<AudioOut> open();
    // 0: silence. Any thread.
    virtual void set_frequency(double hz) = 0;
};

}  // namespace hw
