/*
 * Keeps a history of the tones the speaker was told to play and, if playback is on, sounds them
 * through the audio output. The timer calls start() and stop(); each tone is stored with its start
 * time and gets its length when it ends. Only the last tone can be without a length, and that one
 * is sounding now. The mutex guards the list and the audio output.
 */
#include "hw/speaker.h"

#include "audio_out.h"
#include "hw/timer8253.h"

namespace hw {

Speaker::Speaker(Clock& clock) : clock_(clock) {}

Speaker::~Speaker() = default;

std::vector<Tone> Speaker::tones() const {
    std::lock_guard lock(mutex_);
    return tones_;
}

void Speaker::clear_tones() {
    std::lock_guard lock(mutex_);
    tones_.clear();
}

bool Speaker::sounding() const {
    std::lock_guard lock(mutex_);
    return !tones_.empty() && !tones_.back().length;
}

bool Speaker::set_playback(bool on) {
    std::lock_guard lock(mutex_);
    if (!on) {
        audio_.reset();
        return true;
    }
    if (!audio_) audio_ = AudioOut::open();
    if (!audio_) return false;
    const bool sounds = !tones_.empty() && !tones_.back().length;
    // Playback may be switched on in the middle of a tone, so the open one is picked up here.
    audio_->set_frequency(sounds ? tones_.back().frequency_hz : 0);
    return true;
}

bool Speaker::playback() const {
    std::lock_guard lock(mutex_);
    return audio_ != nullptr;
}

void Speaker::start(unsigned divisor) {
    const Time now = clock_.now();
    std::lock_guard lock(mutex_);
    // The timer repeats this call after unrelated changes; the same divisor continues the tone
    // instead of splitting it in two.
    if (!tones_.empty() && !tones_.back().length && tones_.back().divisor == divisor) return;
    end_tone(now);
    const double hz = static_cast<double>(Timer8253::kInputHz) / divisor;
    tones_.push_back(Tone{divisor, hz, now, std::nullopt});
    if (audio_) audio_->set_frequency(hz);
}

void Speaker::stop() {
    const Time now = clock_.now();
    std::lock_guard lock(mutex_);
    if (audio_) audio_->set_frequency(0);
    end_tone(now);
}

void Speaker::end_tone(Time now) {
    // Does nothing when silent already, so stop() may be called repeatedly.
    if (tones_.empty() || tones_.back().length) return;
    const Duration length = now - tones_.back().start;
    // A tone cut off the instant it began (reprogramming an open gate) was never heard.
    if (length == Duration{0})
        tones_.pop_back();
    else
        tones_.back().length = length;
}

}  // namespace hw
