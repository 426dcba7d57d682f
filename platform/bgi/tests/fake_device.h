#pragma once
// A PC for the library without the DOS machine: two 640x350 pages in one buffer with guard
// bytes around them, palette registers, and an optional upper-half glyph table.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "device.h"

namespace bgi::testing {

class FakeDevice : public Device {
  public:
    static constexpr int kWidth = 640, kHeight = 350, kPages = 2;
    static constexpr size_t kPageSize = size_t(kWidth) * kHeight;
    static constexpr size_t kGuard = 4096;
    static constexpr uint8_t kGuardByte = 0xA5;

    FakeDevice() : memory_(kGuard + kPages * kPageSize + kGuard, kGuardByte) {}

    bool has_ega() override { return ega; }
    int video_mode() override { return mode; }
    bool set_video_mode(int m) override {
        if (m != 0x10 && m != 0x03) return false;
        mode = m;
        ++mode_sets;
        return true;
    }
    Surface page(int n) override {
        if (mode != 0x10 || n < 0 || n >= kPages) return {};
        return {pixels(n), kWidth, kHeight};
    }
    void set_palette(int entry, uint8_t value) override { palette.at(size_t(entry)) = value; }
    void set_visible_page(int n) override { visible = n; }
    void set_active_page(int n) override { active = n; }
    bool upper_glyph(uint8_t code, uint8_t rows[8]) override {
        if (!upper) return false;
        for (int r = 0; r < 8; ++r) rows[r] = upper[(code - 0x80) * 8 + r];
        return true;
    }
    void changed() override { ++changes; }
    void text_drawn(const DrawnText& t) override {
        texts.push_back(t);
        texts.back().bytes = text_bytes.emplace_back(t.bytes);
    }

    uint8_t* pixels(int n) { return memory_.data() + kGuard + size_t(n) * kPageSize; }
    uint8_t at(int n, int x, int y) { return pixels(n)[size_t(y) * kWidth + size_t(x)]; }
    bool guards_intact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (memory_[i] != kGuardByte || memory_[memory_.size() - 1 - i] != kGuardByte)
                return false;
        return true;
    }
    // Pixels of page n that hold colour c.
    long count(int n, uint8_t c) {
        long k = 0;
        for (size_t i = 0; i < kPageSize; ++i) k += pixels(n)[i] == c;
        return k;
    }

    bool ega = true;
    int mode = 3;
    int mode_sets = 0;
    std::array<uint8_t, 16> palette{};
    int visible = 0, active = 0;
    const uint8_t* upper = nullptr;  // 128 glyphs of 8 rows, or none
    long changes = 0;
    std::vector<DrawnText> texts;
    std::deque<std::string> text_bytes;  // the bytes the records point to

  private:
    std::vector<uint8_t> memory_;
};

}  // namespace bgi::testing
