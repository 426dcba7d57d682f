#pragma once
// Runs tutor86 in the headless machine with a text log: every text the program draws, with the
// key wait at which it is first seen.

#include <string>
#include <vector>

namespace tutor86_test {

struct DrawnText {
    int wait;  // the key wait at which the text is first on screen (1 = the title)
    int page, x, y, colour;
    std::string text;  // UTF-8
};

struct TextLog {
    int status = -1;
    int waits = 0;  // key waits reached, the last one included
    std::vector<DrawnText> texts;

    // The texts first seen at `wait`.
    std::vector<DrawnText> at(int wait) const;
    // Whether `text` was drawn at (x, y) in `colour`, seen first at `wait`.
    bool has(int wait, int x, int y, int colour, const std::string& text) const;
    // Whether `text` was drawn anywhere, seen first at `wait`.
    bool has(int wait, const std::string& text) const;
};

TextLog run_text_log(const std::string& keys);

}  // namespace tutor86_test
