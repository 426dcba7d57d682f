/*
 * Fits a 4:3 rectangle into an area and resamples a picture to it in two passes. An AxisScale
 * lists, for each output pixel of one axis, the source pixels it overlaps and their weights.
 * PictureScaler first blends source rows into one accumulator row, then blends that row's columns
 * into output pixels, staying in fixed point until the last shift.
 */
#include "picture_scale.h"

#include <algorithm>

namespace dos {

ScreenRect fit_picture(int w, int h) {
    ScreenRect r;
    // Cross-multiplied w/h > 4/3, in 64 bits against overflow. An area of 1000 x 600 gives 3000 >
    // 2400, so the height limits: 800 x 600 at x = 100.
    if (int64_t(w) * 3 > int64_t(h) * 4) {
        r.h = h;
        r.w = int(int64_t(h) * 4 / 3);
    } else {
        r.w = w;
        r.h = int(int64_t(w) * 3 / 4);
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

AxisScale::AxisScale(int from, int to) : from_(from), to_(to), taps_(size_t(std::max(to, 0))) {
    // Screen pixel i covers source span [i*from, (i+1)*from) in units of 1/to source pixel.
    for (int i = 0; i < to; ++i) {
        int64_t begin = int64_t(i) * from, end = begin + from;
        std::vector<Tap>& taps = taps_[size_t(i)];
        uint32_t given = 0;
        // For from = 3, to = 2, pixel 0 spans [0, 3): source 0 covers 2 units (43690) and source 1
        // covers 1 (21845), one short of kOne, so the last tap becomes 21846.
        for (int64_t s = begin / to; s * to < end; ++s) {
            int64_t covered = std::min(end, (s + 1) * to) - std::max(begin, s * to);
            uint32_t weight = uint32_t(covered * kOne / from);
            taps.push_back({int(s), weight});
            given += weight;
        }
        taps.back().weight += kOne - given;  // rounding goes to the last tap
    }
}

void PictureScaler::scale(const std::vector<uint32_t>& from, int from_w, int from_h,
                          std::vector<uint32_t>& to, int to_w, int to_h) {
    if (columns_.from() != from_w || columns_.to() != to_w) columns_ = AxisScale(from_w, to_w);
    if (rows_.from() != from_h || rows_.to() != to_h) rows_ = AxisScale(from_h, to_h);
    // This clears the output before the source is read, so the two vectors must be different
    // objects.
    to.assign(size_t(std::max(to_w, 0)) * size_t(std::max(to_h, 0)), 0);
    row_.resize(size_t(from_w) * 3);
    for (int y = 0; y < to_h; ++y) {
        std::fill(row_.begin(), row_.end(), 0);
        for (const AxisScale::Tap& t : rows_.taps(y)) {
            const uint32_t* src = &from[size_t(t.source) * size_t(from_w)];
            for (int x = 0; x < from_w; ++x) {
                uint32_t c = src[x];
                uint32_t* acc = &row_[size_t(x) * 3];
                // The row weights sum to kOne, so a channel peaks at 255 * 65536 and fits 32 bits.
                acc[0] += (c >> 16 & 0xFF) * t.weight;
                acc[1] += (c >> 8 & 0xFF) * t.weight;
                acc[2] += (c & 0xFF) * t.weight;
            }
        }
        uint32_t* out = &to[size_t(y) * size_t(to_w)];
        for (int x = 0; x < to_w; ++x) {
            uint64_t r = 0, g = 0, b = 0;
            for (const AxisScale::Tap& t : columns_.taps(x)) {
                const uint32_t* acc = &row_[size_t(t.source) * 3];
                r += uint64_t(acc[0]) * t.weight;
                g += uint64_t(acc[1]) * t.weight;
                b += uint64_t(acc[2]) * t.weight;
            }
            // Both passes together scale by 2^32; adding half of that rounds to nearest, and full
            // white stays exactly 255.
            constexpr uint64_t kHalf = uint64_t(AxisScale::kOne) * AxisScale::kOne / 2;
            auto channel = [&](uint64_t v) { return uint32_t((v + kHalf) >> 32); };
            out[x] = channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
}

}  // namespace dos
