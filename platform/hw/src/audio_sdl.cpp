/*
 * Synthesises a mono square wave in SDL's audio callback. open() hands the object out only once
 * start() has a device running. From then on set_frequency() just stores an atomic value, which
 * fill() reads once per buffer on SDL's audio thread.
 */
#include <SDL.h>

#include <atomic>

#include "audio_out.h"

namespace hw {

namespace {

class SdlAudioOut final : public AudioOut {
  public:
    bool start() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        initialised_ = true;
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &SdlAudioOut::fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    ~SdlAudioOut() override {
        // The device is closed first because that ends the callback, which uses this object's
        // members.
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void set_frequency(double hz) override { frequency_.store(hz); }

  private:
    static constexpr int kRate = 44100;
    static constexpr Sint16 kLevel = 6000;

    static void fill(void* self, Uint8* stream, int len) {
        auto& out = *static_cast<SdlAudioOut*>(self);
        auto* samples = reinterpret_cast<Sint16*>(stream);
        const double hz = out.frequency_.load();
        for (int i = 0; i < len / 2; ++i) {
            if (hz <= 0 || hz > kRate / 2) {
                samples[i] = 0;
                continue;
            }
            // phase_ is the position within one cycle and carries over between buffers, so a
            // change of pitch causes no jump. At 441 Hz each sample adds 0.01, giving about 50
            // samples high, then 50 low.
            out.phase_ += hz / kRate;
            if (out.phase_ >= 1.0) out.phase_ -= static_cast<int>(out.phase_);
            samples[i] = out.phase_ < 0.5 ? kLevel : static_cast<Sint16>(-kLevel);
        }
    }

    std::atomic<double> frequency_{0};
    double phase_ = 0;  // audio thread only
    bool initialised_ = false;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioOut> AudioOut::open() {
    auto out = std::make_unique<SdlAudioOut>();
    if (!out->start()) return nullptr;
    return out;
}

}  // namespace hw
