#pragma once
// The fill patterns 0-11 as 8x8 bitmaps: one byte a row, bit 7 the leftmost pixel. A set bit
// takes the fill colour, a clear bit the background (index 0). Patterns are anchored to the
// screen: pixel (x, y) uses row y & 7, bit 7 - (x & 7).

#include <array>
#include <cstddef>
#include <cstdint>

namespace bgi {

using Pattern = std::array<uint8_t, 8>;

inline constexpr int kPatternCount = 12;

extern const std::array<Pattern, kPatternCount> kFillPatterns;

inline bool pattern_bit(const Pattern& p, long long x, long long y) {
    return (p[std::size_t(y & 7)] >> (7 - (x & 7))) & 1;
}

}  // namespace bgi
