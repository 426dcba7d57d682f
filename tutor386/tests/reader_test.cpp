// The lesson reader in pcdos: paging in both work modes, the end message, long lessons and long
// lines, a missing lesson file and a missing question file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <dos/cp866.h>

#include "session.h"

namespace tutor386_test {
namespace {

// A step of a reading: the key, then the first and last line the panel shows (-1: the end
// message and no line).
struct Step {
    // Passed to the key script as is, in its braces notation such as {PgDn}.
    const char* key;
    int first, last;
};

struct Reading {
    // Also the suffix of the generated test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // 1 reads in review mode, 0 reads with questions.
    int mode;
    std::string lesson;
    std::vector<Step> steps;
};

// Both ends are included: range(24, 29) gives six numbers, and first above last gives an empty
// list.
std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

// googletest finds this by argument lookup, so it must stay in the namespace of Reading; a failure
// then prints the case name instead of the whole lesson.
void PrintTo(const Reading& r, std::ostream* os) {
    *os << r.name;
}

class Paging : public testing::TestWithParam<Reading> {};

TEST_P(Paging, PanelAfterEveryKey) {
    const Reading& r = GetParam();
    Session s;
    // Section 13 keeps its text in the left panel on every page and has no question file here.
    s.all_lessons(24);
    // Must follow all_lessons, so that this case's text is the one left in text13.txt.
    s.bytes("text13.txt", r.lesson);
    Keys k;
    // step0 marks the page before any key; the key of steps[i] is marked as step i + 1, and the
    // checks below use the same numbering.
    k.start("Петров", r.mode).section(13).mark("step0");
    for (size_t i = 0; i < r.steps.size(); ++i)
        k.add(r.steps[i].key).mark("step" + std::to_string(i + 1));
    s.run(k);

    Panel first = s.panel(k.wait_of("step0"));
    EXPECT_EQ(first.lines(), range(0, 23));
    for (size_t i = 0; i < r.steps.size(); ++i) {
        const Step& st = r.steps[i];
        Panel p = s.panel(k.wait_of("step" + std::to_string(i + 1)));
        SCOPED_TRACE(testing::Message() << "step " << i + 1 << " " << st.key);
        if (st.first < 0) {
            EXPECT_TRUE(p.end_message);
            EXPECT_TRUE(p.rows.empty());
        } else {
            EXPECT_FALSE(p.end_message);
            EXPECT_EQ(p.lines(), range(st.first, st.last));
        }
    }
}

std::string lesson(int lines) {
    // The text must be representable in CP866, since the converted result is dereferenced
    // unchecked.
    return *dos::cp866::from_utf8(coded_lesson(0, lines));
}

// Every line of the lesson given `extra` characters more than a row of the store holds.
std::string long_lines(int lines, int extra) {
    std::string s;
    for (int i = 0; i < lines; ++i)
        s += *dos::cp866::from_utf8(coded_line(0, i)) + std::string(size_t(extra), 'W') + "\n";
    return s;
}

std::string crlf(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i) s += *dos::cp866::from_utf8(coded_line(0, i)) + "\r\n";
    return s;
}

std::vector<Step> pgdn_to(int pages) {
    std::vector<Step> v;
    for (int p = 1; p < pages; ++p) v.push_back({"{PgDn}", 24 * p, 24 * p + 23});
    return v;
}

std::vector<Step> plus(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, Paging,
    testing::Values(
        Reading{"Review100",
                1,
                lesson(100),
                {{"{PgDn}", 24, 47},
                 {"{PgDn}", 48, 71},
                 {"{PgDn}", 72, 95},
                 {"{PgDn}", 96, 99},
                 {"{PgDn}", 96, 99},
                 {"{PgUp}", 52, 75},
                 {"{PgUp}", 28, 51},
                 {"{PgUp}", 4, 27},
                 {"{PgUp}", 0, 23},
                 {"{PgUp}", 0, 23},
                 {"{PgDn}", 24, 47},
                 {"{F1}", 24, 47}}},
        Reading{"Review30",
                1,
                lesson(30),
                {{"{PgDn}", 24, 29}, {"{PgDn}", 24, 29}, {"{PgUp}", 0, 23}, {"{PgUp}", 0, 23}}},
        Reading{"ReviewLastLineWithoutLineEnd",
                1,
                lesson(30) + "unended",
                {{"{PgDn}", 24, 29}, {"{PgDn}", 24, 29}}},
        Reading{"Questions48",
                0,
                lesson(48),
                {{"{PgDn}", 24, 47}, {"{PgDn}", -1, -1}, {"{PgDn}", -1, -1}, {"{PgUp}", -1, -1}}},
        Reading{"Questions30", 0, lesson(30), {{"{PgDn}", -1, -1}, {"{PgDn}", -1, -1}}},
        Reading{"QuestionsPgUpDoesNothing",
                0,
                lesson(72),
                {{"{PgDn}", 24, 47}, {"{PgUp}", 24, 47}, {"{PgDn}", 48, 71}}},
        Reading{"QuestionsStoreFull", 0, lesson(760),
                plus(pgdn_to(31), {{"{PgDn}", 744, 744}, {"{PgDn}", -1, -1}, {"{PgDn}", -1, -1}})},
        Reading{
            "ReviewStoreFull", 1, lesson(760),
            plus(pgdn_to(31), {{"{PgDn}", 744, 744}, {"{PgDn}", 744, 744}, {"{PgUp}", 697, 720}})},
        Reading{"LongLinesAreCut", 1, long_lines(760, 300), {{"{PgDn}", 24, 47}}},
        Reading{"CarriageReturnsDropped", 1, crlf(50), {{"{PgDn}", 24, 47}, {"{PgDn}", 48, 49}}}),
    [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

TEST(Reader, LongLineCutAtTheRowOfTheStore) {
    Session s;
    s.all_lessons(24);
    // 38 characters fit in the panel: a cut line still shows them, the next line follows.
    std::string l0 = *dos::cp866::from_utf8(coded_line(0, 0));
    // The first line is padded to exactly 76 bytes, so the five # are the part beyond the row. The
    // padding needs a coded line of at most 76 bytes, or the unsigned subtraction wraps.
    std::string body = l0 + std::string(76 - l0.size(), 'W') + "#####" + "\n" + lesson(30);
    s.bytes("text11.txt", body);
    Keys k;
    k.start("Петров", 1).section(11).mark("page");
    s.run(k);
    Panel p = s.panel(k.wait_of("page"));
    // lesson(30) starts its numbering again at 0, so the 24 rows read 0, 0, 1 and on to 22. A cut
    // tail taking a row of its own would push 22 off the page.
    std::vector<int> expected = {0};
    for (int i = 0; i < 23; ++i) expected.push_back(i);
    EXPECT_EQ(p.lines(), expected);
}

TEST(Reader, MissingLessonFileEndsTheProgramWithItsMessage) {
    Session s;
    s.all_lessons(24);
    // Removed after all_lessons has written the set, so only this section lacks its text.
    s.remove("text21.txt");
    Keys k;
    k.start("Петров", 0).section(21).add("{Enter}{Enter}");
    EXPECT_EQ(s.run(k), 0);
    const std::string message = "На диске отсутсвует информационный файл(TEXT??.TXT).";
    // Guards the subtraction below, which would wrap if the output were shorter than the message.
    ASSERT_GE(s.output.size(), message.size());
    // The message must be the very last output, with nothing after it, not even a line end.
    EXPECT_EQ(s.output.substr(s.output.size() - message.size()), message);
    // The program must leave without passing through the result screen, so no captured screen may
    // hold its title.
    for (const auto& [wait, rows] : s.screens)
        for (const std::string& row : rows) EXPECT_EQ(row.find("РЕЗУЛЬТАТ"), std::string::npos);
}

TEST(Reader, MissingQuestionFileAsksNothing) {
    Session s;
    // 72 lines make three full pages: the first PgDn shows 24 to 47, the second 48 to 71, and the
    // third brings the end message.
    s.all_lessons(72);
    Keys k;
    k.start("Петров", 0).section(13).add("{PgDn}").mark("page2").add("{PgDn}{PgDn}").mark("end");
    k.add("{PgDn}{Esc}{Esc}{Left}{Enter}").mark("result").add("{Alt+X}");
    ASSERT_EQ(s.run(k), 0);
    EXPECT_EQ(s.panel(k.wait_of("page2")).lines(), range(24, 47));
    EXPECT_TRUE(s.panel(k.wait_of("end")).end_message);
    // With no question asked, the result must say that none were answered instead of giving a
    // percentage. Rows count from 0, so this is the sixteenth.
    EXPECT_EQ(s.screens.at(k.wait_of("result"))[15], "    не отвечали на наши вопросы.");
}

}  // namespace
}  // namespace tutor386_test
