/*
 * Converts integers to and from decimal and hexadecimal text. Malformed or out-of-range input
 * throws EConvertError, and Abort throws EAbort for its caller.
 */
#include "vcl/sysutils.h"

#include <algorithm>
#include <charconv>

namespace {

[[noreturn]] void NotAnInteger(const String& text) {
    throw EConvertError("'" + text + "' is not a valid integer value");
}

// Returns -1 for a character that is not a hexadecimal digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void Abort() {
    throw EAbort("Operation aborted");
}

// Accepts decimal with an optional sign, or hexadecimal after '$'. Spaces are refused.
int StrToInt(const String& text) {
    if (text.empty()) NotAnInteger(text);
    if (text[0] == '$') {
        if (text.size() == 1) NotAnInteger(text);
        std::uint64_t value = 0;
        for (std::size_t i = 1; i < text.size(); ++i) {
            const int digit = HexDigit(text[i]);
            if (digit < 0) NotAnInteger(text);
            value = value * 16 + static_cast<std::uint64_t>(digit);
            // Checked at each digit, so the 64-bit value cannot overflow. All 32 bits are allowed:
            // "$FFFFFFFF" gives -1.
            if (value > 0xFFFFFFFFull) NotAnInteger(text);
        }
        return static_cast<int>(static_cast<std::uint32_t>(value));
    }
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) NotAnInteger(text);
    // The negative side reaches one further: "-2147483648" is accepted and "2147483648" is not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') NotAnInteger(text);
        value = value * 10 + (c - '0');
        if (value > limit) NotAnInteger(text);
    }
    return static_cast<int>(negative ? -value : value);
}

String IntToStr(std::int64_t value) {
    return std::to_string(value);
}

// digits is a minimum, so longer values are not cut: 255 with 4 gives "00FF", and -1 with 2 gives
// "FFFFFFFF".
String IntToHex(int value, int digits) {
    char buffer[8];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<unsigned>(value), 16).ptr;
    for (char* c = buffer; c != end; ++c)
        if (*c >= 'a') *c = static_cast<char>(*c - 'a' + 'A');
    const auto length = static_cast<int>(end - buffer);
    String text(static_cast<std::size_t>(std::max(digits - length, 0)), '0');
    text.append(buffer, end);
    return text;
}
