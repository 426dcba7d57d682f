#pragma once
// Runs tutor86 in the headless machine with a text log: every text the program draws and every
// area it fills, with the key wait at which it is first seen.

#include <array>
#include <map>
#include <string>
#include <vector>

namespace tutor86_test {

struct DrawnText {
    int wait;  // the key wait at which the text is first on screen (1 = the title)
    int page, x, y, colour;
    std::string text;  // UTF-8
    std::string font;  // "default" or "gothic"
    int size = 1;
    bool vertical = false;
    int order = 0;  // place among the texts and fills of the log
};

struct FilledArea {
    int wait;                            // the key wait at which the fill is first on screen
    int page, left, top, right, bottom;  // corners included
    int colour, pattern;
    int order = 0;
};

struct TextLog {
    int status = -1;
    int waits = 0;  // key waits reached, the last one included
    std::vector<DrawnText> texts;
    std::vector<FilledArea> fills;
    std::map<int, std::array<int, 16>> palettes;  // the palette registers shown at each wait

    // The texts first seen at `wait`.
    std::vector<DrawnText> at(int wait) const;
    // Whether `text` was drawn at (x, y) in `colour`, seen first at `wait`.
    bool has(int wait, int x, int y, int colour, const std::string& text) const;
    // Whether `text` was drawn anywhere, seen first at `wait`.
    bool has(int wait, const std::string& text) const;
};

TextLog run_text_log(const std::string& keys);

}  // namespace tutor86_test
