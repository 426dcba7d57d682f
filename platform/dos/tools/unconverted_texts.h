#pragma once
// Finds the string and character literals of a C++ source that would put UTF-8 bytes into a
// DOS program: narrow literals holding bytes above 7Fh without the _cp866 suffix. A run of
// adjacent string literals passes when one of them carries the suffix (it applies to the run).
// Comments, wide and Unicode literals (u"", U'', L"", u8"") are not texts of the program.

#include <string>
#include <string_view>
#include <vector>

namespace dos::tools {

struct UnconvertedText {
    int line;             // 1-based line of the literal's opening quote
    std::string literal;  // as written in the source, quotes included
};

std::vector<UnconvertedText> find_unconverted_texts(std::string_view source);

}  // namespace dos::tools
