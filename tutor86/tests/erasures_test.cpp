// Erasures: a step that wipes a text off the screen wipes all of it. Checked on the text log of
// the walk through every lesson (each character's box against the bars that erase it) and on
// the screens of the instruction group tables (what the bars leave is the ground colour).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "run_pcdos.h"
#include "text_log.h"

using namespace tutor86_test;

namespace {

std::string spaces(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "{Space}";
    return s;
}

// Every menu and every lesson, each lesson to its last key, then help and Q.
const std::string kEveryLesson =
    "{Space}"
    "11" +
    spaces(11) + "2" + spaces(20) + "{Esc}" + "21" + "1" + spaces(1) + "2" + spaces(1) + "3" +
    spaces(1) + "4" + spaces(1) + "5" + spaces(2) + "6" + spaces(1) + "7" + spaces(1) + "8" +
    spaces(1) + "9" + spaces(2) + "0" + spaces(15) + "{Esc}" + "2" + "1" + spaces(11) + "2" +
    spaces(14) + "3" + spaces(5) + "4" + spaces(8) + "5" + spaces(2) + "6" + spaces(2) +
    "{Esc}{Esc}" + "31" + spaces(71) + "21" + spaces(31) + "2" + spaces(9) + "3" + spaces(2) +
    "{Esc}" + "31" + spaces(24) + "2" + spaces(14) + "{Esc}{Esc}" + "H{Space}Q";
constexpr int kEveryLessonWaits = 292;

constexpr int kWidth = 640, kHeight = 350, kPages = 2;

struct Box {
    int left, top, right, bottom;
    bool empty() const { return left > right || top > bottom; }
    int area() const { return (right - left + 1) * (bottom - top + 1); }
    Box meet(const Box& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
    }
};

// The box of each character that draws something: blanks draw nothing in any font.
std::vector<std::pair<Box, char32_t>> character_boxes(const DrawnText& t) {
    std::vector<std::pair<Box, char32_t>> boxes;
    int s = t.size < 1 ? 1 : t.size;
    int i = 0;
    for (size_t k = 0; k < t.text.size(); ++i) {
        char first = t.text[k];
        size_t n = 1;
        while (k + n < t.text.size() && (uint8_t(t.text[k + n]) & 0xC0) == 0x80) ++n;
        k += n;
        if (first == ' ') continue;
        Box b = Box{t.x + 8 * s * i, t.y, t.x + 8 * s * (i + 1) - 1, t.y + 8 * s - 1}.meet(
            {0, 0, kWidth - 1, kHeight - 1});
        if (!b.empty()) boxes.push_back({b, char32_t(uint8_t(first))});
    }
    return boxes;
}

// One character of a text still on its page.
struct Cell {
    const DrawnText* text;
    int index;  // among the text's drawn characters
    Box box;
    std::vector<int> ground;  // the solid colours filled under it before it was drawn
    std::vector<bool> covered;
    std::vector<int> solid_fills;  // colours of the solid fills that reached it in the step
    bool touched = false;
};

struct Cut {
    int wait;  // the key wait that shows the leftover
    const DrawnText* text;
    std::vector<int> characters;
};

// Plays the texts and fills of a log in order. At every key wait, a character that a solid fill
// reached during the step, in a colour that shows as one of its ground colours, must be covered
// wholly by that step's fills; such characters, and any other that a fill reached, leave the page.
std::vector<Cut> cut_texts(const TextLog& log) {
    struct Event {
        int order;
        const DrawnText* text;
        const FilledArea* fill;
    };
    std::vector<Event> events;
    for (const DrawnText& t : log.texts) events.push_back({t.order, &t, nullptr});
    for (const FilledArea& f : log.fills) events.push_back({f.order, nullptr, &f});
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.order < b.order; });

    std::array<std::vector<int>, kPages> ground;
    for (auto& g : ground) g.assign(size_t(kWidth) * kHeight, 0);
    std::array<std::vector<Cell>, kPages> live;
    std::vector<Cut> cuts;

    auto judge = [&](int wait) {
        for (auto& cells : live) {
            std::vector<Cell> kept;
            for (Cell& c : cells) {
                if (!c.touched) {
                    kept.push_back(std::move(c));
                    continue;
                }
                bool whole =
                    std::all_of(c.covered.begin(), c.covered.end(), [](bool b) { return b; });
                bool erased = false;
                auto shown = log.palettes.find(wait);
                for (int colour : c.solid_fills)
                    for (int g : c.ground)
                        erased |= colour == g ||
                                  (shown != log.palettes.end() &&
                                   shown->second[size_t(colour)] == shown->second[size_t(g)]);
                if (erased && !whole) {
                    if (cuts.empty() || cuts.back().text != c.text || cuts.back().wait != wait)
                        cuts.push_back({wait, c.text, {}});
                    cuts.back().characters.push_back(c.index);
                }
            }
            cells = std::move(kept);
        }
    };

    int wait = 1;
    for (const Event& e : events) {
        int at = e.text ? e.text->wait : e.fill->wait;
        for (; wait < at; ++wait) judge(wait);
        if (e.text) {
            const DrawnText& t = *e.text;
            if (t.font != "default" || t.vertical || t.page < 0 || t.page >= kPages) continue;
            int index = 0;
            for (const auto& [box, ch] : character_boxes(t)) {
                const std::vector<int>& g = ground[size_t(t.page)];
                std::vector<int> colours;
                for (int y = box.top; y <= box.bottom; ++y)
                    for (int x = box.left; x <= box.right; ++x) {
                        int colour = g[size_t(y) * kWidth + size_t(x)];
                        if (colour >= 0 &&
                            std::find(colours.begin(), colours.end(), colour) == colours.end())
                            colours.push_back(colour);
                    }
                live[size_t(t.page)].push_back(
                    {&t, index++, box, colours, std::vector<bool>(size_t(box.area())), {}});
            }
            continue;
        }
        const FilledArea& f = *e.fill;
        if (f.page < 0 || f.page >= kPages) continue;
        Box area = Box{f.left, f.top, f.right, f.bottom}.meet({0, 0, kWidth - 1, kHeight - 1});
        bool solid = f.pattern == 1;
        for (Cell& c : live[size_t(f.page)]) {
            Box m = c.box.meet(area);
            if (m.empty()) continue;
            c.touched = true;
            if (solid) c.solid_fills.push_back(f.colour & 15);
            int w = c.box.right - c.box.left + 1;
            for (int y = m.top; y <= m.bottom; ++y)
                for (int x = m.left; x <= m.right; ++x)
                    c.covered[size_t(y - c.box.top) * size_t(w) + size_t(x - c.box.left)] = true;
        }
        std::vector<int>& g = ground[size_t(f.page)];
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right; ++x)
                g[size_t(y) * kWidth + size_t(x)] = solid ? f.colour : -1;
    }
    for (; wait <= log.waits; ++wait) judge(wait);
    return cuts;
}

// Cuts that the lessons make on purpose.
struct Kept {
    int x, y;
    const char* text;
    const char* why;
};
const char* const kOverFrame =
    "its last character runs onto the panel frame; the bar clears "
    "the whole interior";
const Kept kKept[] = {
    {594, 138, ",OF", "the DEC page of the flags column erases ZF and the comma behind it"},
    {289, 219, "имеет такую же длину.Но с другой сто-", kOverFrame},
    {409, 269, "нения операндов      и реги-", kOverFrame},
    {479, 144, "-аккумулятор,состо-", kOverFrame},
    {462, 203, "C  -регистр счетчика;", kOverFrame},
    {355, 34, "M/IO", kOverFrame},
};

bool kept(const Cut& c) {
    for (const Kept& k : kKept)
        if (c.text->x == k.x && c.text->y == k.y && c.text->text == k.text) return true;
    return false;
}

TEST(Erasures, EveryErasedTextGoesWhole) {
    TextLog log = run_text_log(kEveryLesson);
    ASSERT_EQ(log.status, 0);
    ASSERT_EQ(log.waits, kEveryLessonWaits);
    ASSERT_FALSE(log.fills.empty());
    std::ostringstream faults;
    for (const Cut& c : cut_texts(log)) {
        if (kept(c)) continue;
        faults << "wait " << c.wait << ": \"" << c.text->text << "\" at (" << c.text->x << ", "
               << c.text->y << "), the characters at x";
        auto boxes = character_boxes(*c.text);
        for (int i : c.characters) faults << ' ' << boxes[size_t(i)].first.left;
        faults << '\n';
    }
    EXPECT_TRUE(faults.str().empty()) << faults.str();
}

// The sweep itself: a bar one pixel short of a character is a cut, one that covers it or
// misses it is not; a bar of another colour draws over the text and erases nothing.
TEST(Erasures, TheSweepFindsACharacterCutByOnePixel) {
    auto text = [](int order, int wait, int x, const char* s) {
        return DrawnText{wait, 0, x, 20, 3, s, "default", 1, false, order};
    };
    auto fill = [](int order, int wait, int left, int right, int colour) {
        return FilledArea{wait, 0, left, 16, right, 40, colour, 1, order};
    };
    TextLog log;
    log.waits = 4;
    log.texts = {text(0, 1, 100, "AB C"), text(1, 1, 300, "D")};
    log.fills = {fill(2, 2, 101, 131, 0),  // 'A' cut at its first column
                 fill(3, 2, 300, 307, 5),  // a panel over 'D'
                 fill(4, 3, 100, 131, 0)};
    std::vector<Cut> cuts = cut_texts(log);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].wait, 2);
    EXPECT_EQ(cuts[0].text->text, "AB C");
    EXPECT_EQ(cuts[0].characters, std::vector<int>{0});
}

// Screens of the instruction group tables: inside the table body, everything outside the boxes
// of the page's own texts and the column lines is the ground colour.
struct Body {
    const char* name;
    int first_wait, last_wait;
    Box area;
    std::vector<int> lines;  // x of the column lines
    uint32_t ground;
};

int stray_pixels(const Screen& s, const TextLog& log, int wait, const Body& b) {
    std::vector<bool> text(size_t(kWidth) * kHeight);
    for (const DrawnText& t : log.at(wait))
        for (const auto& [box, ch] : character_boxes(t))
            for (int y = box.top; y <= box.bottom; ++y)
                for (int x = box.left; x <= box.right; ++x)
                    text[size_t(y) * kWidth + size_t(x)] = true;
    int stray = 0;
    for (int y = b.area.top; y <= b.area.bottom; ++y)
        for (int x = b.area.left; x <= b.area.right; ++x)
            if (!text[size_t(y) * kWidth + size_t(x)] &&
                std::find(b.lines.begin(), b.lines.end(), x) == b.lines.end() &&
                s.at(x, y) != b.ground)
                ++stray;
    return stray;
}

TEST(Erasures, TablePagesShowOnlyTheirOwnRows) {
    const std::string keys =
        "{Space}22"
        "1" +
        spaces(11) + "2" + spaces(14) + "3" + spaces(5) + "4" + spaces(8);
    constexpr uint32_t kBackground = 0x5555FF, kBoxFill = 0x0000FF;
    const Body bodies[] = {
        // The transfer table from page 3 (page 2 keeps rows of page 1); above the prompt.
        {"transfer", 7, 15, {9, 58, 629, 247}, {104, 299, 419, 539}, kBackground},
        // The arithmetic table without its flags column, whose leftovers are its own.
        {"arithmetic", 18, 30, {9, 58, 568, 247}, {104, 299, 394, 489}, kBackground},
        {"control transfer", 40, 42, {25, 48, 589, 260}, {80, 351, 423, 516}, kBoxFill},
    };
    RunResult r = run_tutor86(keys);
    TextLog log = run_text_log(keys);
    ASSERT_EQ(r.shots.size(), 46u);
    for (const Body& b : bodies)
        for (int w = b.first_wait; w <= b.last_wait; ++w)
            EXPECT_EQ(stray_pixels(r.shots[size_t(w - 1)], log, w, b), 0)
                << b.name << ", wait " << w;
}

}  // namespace
