#pragma once
// How the window shows the machine's picture: at the monitor's 4:3 aspect, centred with black
// bars, every source pixel the same size on screen. Each screen pixel is the area-weighted mean of
// the source pixels it covers, so a stroke one source pixel thick is equally thick wherever it
// lies (only its edges blend into their neighbours).
//
// Threads: any; a scaler is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dos {

struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The largest 4:3 rectangle centred in an area of `w` x `h` pixels.
ScreenRect fit_picture(int w, int h);

// Resampling of one axis from `from` to `to` pixels. Weights are in 1/kOne.
class AxisScale {
  public:
    static constexpr uint32_t kOne = 1 << 16;
    struct Tap {
        int source;
        uint32_t weight;
    };

    AxisScale() = default;
    AxisScale(int from, int to);
    int from() const { return from_; }
    int to() const { return to_; }
    // The source pixels that make screen pixel `i`; their weights sum to kOne.
    const std::vector<Tap>& taps(int i) const { return taps_[size_t(i)]; }

  private:
    int from_ = 0, to_ = 0;
    std::vector<std::vector<Tap>> taps_;
};

// Scales 0xRRGGBB pictures; keeps the weights while the sizes stay the same.
class PictureScaler {
  public:
    void scale(const std::vector<uint32_t>& from, int from_w, int from_h, std::vector<uint32_t>& to,
               int to_w, int to_h);

  private:
    AxisScale columns_, rows_;
    std::vector<uint32_t> row_;  // one source-wide row, three channels in 16.16
};

}  // namespace dos
