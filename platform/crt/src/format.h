#pragma once
// printf-style formatting into a string of any length.

#include <cstdarg>
#include <cstdio>
#include <string>

namespace crt {

inline std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(n));
    return out;
}

}  // namespace crt
