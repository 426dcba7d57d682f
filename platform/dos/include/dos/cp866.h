#pragma once
// Code page 866 texts from UTF-8 sources. A literal with the _cp866 suffix is converted while
// compiling; a character that code page 866 lacks stops the build:
//
//     using namespace dos::cp866_literals;
//     outtextxy(10, 10, "Процессор К1810ВМ86"_cp866);   // const char*, NUL-terminated bytes
//     char c = dos::cp866::ch(U'я');                      // one byte, checked the same way
//
// ASCII stays as it is (control codes included); the PC's graphic symbols of codes 01h-1Fh and
// 7Fh (☺ ► ◄ ▲ ▼ ⌂ ...) give those codes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dos::cp866 {

// Code page 866 bytes 80h-FFh.
inline constexpr char16_t kHigh[128] = {
    u'А', u'Б', u'В', u'Г', u'Д', u'Е', u'Ж', u'З',      u'И', u'Й', u'К', u'Л', u'М', u'Н', u'О',
    u'П', u'Р', u'С', u'Т', u'У', u'Ф', u'Х', u'Ц',      u'Ч', u'Ш', u'Щ', u'Ъ', u'Ы', u'Ь', u'Э',
    u'Ю', u'Я', u'а', u'б', u'в', u'г', u'д', u'е',      u'ж', u'з', u'и', u'й', u'к', u'л', u'м',
    u'н', u'о', u'п', u'░', u'▒', u'▓', u'│', u'┤',      u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗',
    u'╝', u'╜', u'╛', u'┐', u'└', u'┴', u'┬', u'├',      u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩',
    u'╦', u'╠', u'═', u'╬', u'╧', u'╨', u'╤', u'╥',      u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘',
    u'┌', u'█', u'▄', u'▌', u'▐', u'▀', u'р', u'с',      u'т', u'у', u'ф', u'х', u'ц', u'ч', u'ш',
    u'щ', u'ъ', u'ы', u'ь', u'э', u'ю', u'я', u'Ё',      u'ё', u'Є', u'є', u'Ї', u'ї', u'Ў', u'ў',
    u'°', u'∙', u'·', u'√', u'№', u'¤', u'■', u'\u00A0',
};

// The graphic symbols the PC shows for codes 00h-1Fh (00h shows blank).
inline constexpr char16_t kLow[32] = {
    u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙', u'♂', u'♀', u'♪', u'♫', u'☼',
    u'►', u'◄', u'↕', u'‼', u'¶', u'§', u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼',
};
inline constexpr char16_t kHouse = u'⌂';  // 7Fh

// The byte for a Unicode character, or -1 when code page 866 has none.
constexpr int from_unicode(char32_t c) {
    if (c < 0x80) return int(c);
    if (c == kHouse) return 0x7F;
    for (int i = 1; i < 32; ++i)
        if (kLow[i] == c) return i;
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}

// The character a byte stands for; codes below 20h and 7Fh give their graphic symbols.
constexpr char32_t to_unicode(uint8_t b) {
    if (b < 0x20) return kLow[b];
    if (b == 0x7F) return kHouse;
    if (b < 0x80) return b;
    return kHigh[b - 0x80];
}

// Decodes one UTF-8 character at s[i], advancing i; returns 0xFFFFFFFF on a malformed sequence.
constexpr char32_t decode_utf8(const char* s, size_t n, size_t& i) {
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t b = byte(i);
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    if (extra < 0 || (extra > 0 && i + size_t(extra) >= n)) {
        ++i;
        return 0xFFFFFFFF;
    }
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) {
        uint8_t cont = byte(i + k);
        if ((cont & 0xC0) != 0x80) {
            i += k;
            return 0xFFFFFFFF;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    i += size_t(extra) + 1;
    return c;
}

// Run-time conversions (key scripts, logs): nullopt for a text with a character outside the
// code page or malformed UTF-8.
std::optional<std::string> from_utf8(std::string_view utf8);
std::string to_utf8(std::string_view cp866);

// A string literal as a template argument.
template <size_t N>
struct Literal {
    char text[N]{};
    consteval Literal(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    static constexpr size_t bytes = N - 1;  // without the terminating NUL
};

// Called only when a literal holds a character outside code page 866: not constexpr, so the
// conversion cannot finish at compile time and the build stops here.
void character_outside_code_page_866();
void malformed_utf8_in_literal();

template <Literal L>
consteval size_t converted_length() {
    size_t count = 0;
    for (size_t i = 0; i < L.bytes;) {
        if (decode_utf8(L.text, L.bytes, i) == 0xFFFFFFFF) malformed_utf8_in_literal();
        ++count;
    }
    return count;
}

template <Literal L>
consteval std::array<char, converted_length<L>() + 1> convert() {
    std::array<char, converted_length<L>() + 1> out{};
    size_t o = 0;
    for (size_t i = 0; i < L.bytes;) {
        char32_t c = decode_utf8(L.text, L.bytes, i);
        int b = from_unicode(c);
        if (b < 0) character_outside_code_page_866();
        out[o++] = char(uint8_t(b));
    }
    out[o] = 0;
    return out;
}

template <Literal L>
inline constexpr auto converted = convert<L>();

// One character, checked at compile time.
consteval char ch(char32_t c) {
    int b = from_unicode(c);
    if (b < 0) character_outside_code_page_866();
    return char(uint8_t(b));
}

}  // namespace dos::cp866

namespace dos::cp866_literals {

template <dos::cp866::Literal L>
constexpr const char* operator""_cp866() {
    return dos::cp866::converted<L>.data();
}

}  // namespace dos::cp866_literals
