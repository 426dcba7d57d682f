/*
 * Converts whole strings between UTF-8 and code page 866, one character at a time through Unicode.
 * Going to the code page can fail and then yields no string at all; going to UTF-8 has no failure
 * path.
 */
#include "dos/cp866.h"

namespace dos::cp866 {

std::optional<std::string> from_utf8(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        // decode_utf8 moves i past the character, which is why the loop has no step.
        char32_t c = decode_utf8(utf8.data(), utf8.size(), i);
        int b = c == 0xFFFFFFFF ? -1 : from_unicode(c);
        if (b < 0) return std::nullopt;
        out.push_back(char(uint8_t(b)));
    }
    return out;
}

std::string to_utf8(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        char32_t c = to_unicode(uint8_t(ch));
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            // Two bytes: U+0439 becomes D0 B9.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            // Three bytes: U+2500 becomes E2 94 80.
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace dos::cp866
