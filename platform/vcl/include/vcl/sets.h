// Sets of enumeration values, as the library's properties use them (font styles, border icons,
// event kinds). Values 0 to 63.
//
// Differs from the library it stands in for: a set is this class template, not a language
// set; << adds, >> removes, + * - as union, intersection, difference.
#pragma once

#include <cstdint>
#include <initializer_list>

template <class E>
class TSet {
  public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> values) {
        for (E value : values) bits_ |= Bit(value);
    }

    constexpr bool Contains(E value) const { return (bits_ & Bit(value)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TSet& operator<<(E value) {
        bits_ |= Bit(value);
        return *this;
    }
    constexpr TSet& operator>>(E value) {
        bits_ &= ~Bit(value);
        return *this;
    }
    constexpr TSet operator+(TSet other) const { return FromBits(bits_ | other.bits_); }
    constexpr TSet operator*(TSet other) const { return FromBits(bits_ & other.bits_); }
    constexpr TSet operator-(TSet other) const { return FromBits(bits_ & ~other.bits_); }
    constexpr bool operator==(const TSet&) const = default;
    constexpr std::uint64_t Bits() const { return bits_; }
    static constexpr TSet FromBits(std::uint64_t bits) {
        TSet set;
        set.bits_ = bits;
        return set;
    }

  private:
    static constexpr std::uint64_t Bit(E value) {
        return std::uint64_t{1} << static_cast<unsigned>(value);
    }
    std::uint64_t bits_ = 0;
};
