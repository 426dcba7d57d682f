// Questions at the checkpoints: how a block of the question file is read, how the typed answer is
// taken and checked, and the title tune heard before it all.
#include <gtest/gtest.h>

#include <string>

#include "session.h"

namespace tutor386_test {
namespace {

// One row of the table: a question file, the keys typed at its checkpoint, and whether the program
// should count the answer as right. The typed text is a key script, so {Bksp} and {Left} in it are
// key presses, not characters.
struct AnswerCase {
    const char* name;
    std::string file;  // vopr15.txt, UTF-8
    const char* typed;
    bool right;
};

// googletest calls this for a failing case, so the report shows the short name instead of the
// bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class Answer : public testing::TestWithParam<AnswerCase> {};

// Section 15 has one checkpoint, at the first PgDn.
TEST_P(Answer, CheckedAgainstTheBlock) {
    const AnswerCase& c = GetParam();
    Session s;
    s.all_lessons(48);
    // The lessons have 48 lines, two pages of 24, so the first PgDn meets the checkpoint and this
    // file is read there.
    s.file("vopr15.txt", c.file);
    Keys k;
    // Mode 0 is the work with questions. Enter hands in the answer and Space leaves the verdict;
    // without that Space the first Esc would be spent on the verdict.
    k.start("Петров", 0).section(15).add("{PgDn}").add(c.typed).add("{Enter}{Space}");
    k.add("{Esc}{Esc}{Left}{Enter}").mark("result").add("{Alt+X}");
    ASSERT_EQ(s.run(k), 0);
    // Screens are stored by key wait, and wait_of turns the mark into that index. The verdict
    // itself is not read: the count of right answers on the result screen stands for it.
    const auto& r = s.screens.at(k.wait_of("result"));
    EXPECT_EQ(r[15], "    вам было предложено ответить на 1 вопросов.");
    EXPECT_EQ(r[16], std::string("    Вы ответили правильно на ") + (c.right ? "1" : "0") +
                         " вопросов,что составляет");
}

const std::string kQ = "Вопрос?\n";

// The comparison runs over the length of the stored answer: "123" passes against "12", "1" does
// not, and an empty answer accepts "7". Blanks and points are dropped from the file's answer, so
// "$1.5$" is stored as 15 and a typed "1.5" fails. The box holds nine characters, so a ten-digit
// answer cannot be matched, while a nine-digit one can.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Answer,
    testing::Values(AnswerCase{"Exact", kQ + "$12$\n", "12", true},
                    AnswerCase{"LongerTyped", kQ + "$12$\n", "123", true},
                    AnswerCase{"ShorterTyped", kQ + "$12$\n", "1", false},
                    AnswerCase{"Reversed", kQ + "$12$\n", "21", false},
                    AnswerCase{"BlanksDropped", kQ + "$ 1 2 $\n", "12", true},
                    AnswerCase{"PointDroppedFromFile", kQ + "$1.5$\n", "1.5", false},
                    AnswerCase{"PointDroppedTyped", kQ + "$1.5$\n", "15", true},
                    AnswerCase{"EmptyAnswerEmptyBox", kQ + "$$\n", "", true},
                    AnswerCase{"EmptyAnswerAnything", kQ + "$$\n", "7", true},
                    AnswerCase{"Cyrillic", kQ + "$ДА$\n", "ДА", true},
                    AnswerCase{"CaseMatters", kQ + "$ДА$\n", "да", false},
                    AnswerCase{"CyrillicHighHalf", kQ + "$рост$\n", "рост", true},
                    AnswerCase{"BoxTakesNine", kQ + "$1234567890$\n", "1234567890", false},
                    AnswerCase{"BoxNinthCounts", kQ + "$123456789$\n", "123456789", true},
                    AnswerCase{"AnswerCutAtFourteen", kQ + "$12345678901234567890$\n", "123456789",
                               false},
                    AnswerCase{"FileEndsInAnswer", kQ + "$12", "12", true},
                    AnswerCase{"FileEndsInAnswerWrong", kQ + "$12", "1", false},
                    AnswerCase{"NoBlockAtAll", "", "5", true},
                    AnswerCase{"FortyCharacterLine", std::string(40, 'A') + "\n$7$\n", "9", true},
                    AnswerCase{"TextBeforeDollar", "Вопрос? $12$\n", "12", true},
                    AnswerCase{"Backspace", kQ + "$12$\n", "13{Bksp}2", true},
                    AnswerCase{"LeftErases", kQ + "$12$\n", "{Left}{Bksp}15{Left}2", true},
                    AnswerCase{"BlankIgnored", kQ + "$12$\n", "1 2", true},
                    AnswerCase{"CarriageReturns", "Вопрос?\r\n$12$\r\n", "12", true}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// Question lines are drawn one under the other from the top of the panel; the line end after a
// block's closing "$" is the first, empty, line of the next question.
TEST(Questions, LinesOfEachBlock) {
    Session s;
    s.all_lessons(72);
    s.file("vopr13.txt", coded_line(5, 100) + "\n" + coded_line(5, 101) + "\n$1$\n" +
                             coded_line(5, 200) + "\n$2$\n");
    Keys k;
    // The second checkpoint comes at the PgDn after page 2, so the two marks show one question
    // each.
    k.start("Петров", 0).section(13).add("{PgDn}").mark("q1").add("1{Enter}{Space}");
    k.add("{PgDn}").mark("q2").add("2{Enter}{Space}").mark("page3");
    s.run(k);
    Panel q1 = s.panel(k.wait_of("q1"));
    EXPECT_EQ(q1.lines(), (std::vector<int>{100, 101}));
    EXPECT_EQ(q1.first_row, 0);
    Panel q2 = s.panel(k.wait_of("q2"));
    EXPECT_EQ(q2.lines(), (std::vector<int>{200}));
    // Row 0 is the rest of the line holding "$1$", which is read as an empty line; the text of the
    // second question therefore starts at row 1.
    EXPECT_EQ(q2.first_row, 1);
    EXPECT_EQ(s.panel(k.wait_of("page3")).rows.front().line, 48);
}

TEST(Title, TuneOfThirtyNotesBeforeTheGreeting) {
    // Pairs of frequency in hertz and length in milliseconds, in playing order.
    const uint64_t notes[30][2] = {
        {1175, 675}, {1111, 225}, {1175, 675}, {1111, 225}, {1175, 675}, {1111, 225},
        {1319, 225}, {1175, 225}, {1111, 225}, {1175, 225}, {988, 675},  {934, 225},
        {988, 675},  {934, 225},  {988, 675},  {934, 225},  {1111, 225}, {988, 225},
        {934, 225},  {988, 225},  {659, 450},  {742, 450},  {784, 450},  {988, 450},
        {934, 1800}, {659, 450},  {742, 450},  {784, 450},  {1175, 450}, {1111, 1800}};
    Session s;
    s.all_lessons(24);
    Keys k;
    k.mark("greeting");
    // The script holds a mark and no key, so it runs out at the first key wait, which gives status
    // 3.
    EXPECT_EQ(s.run(k), 3);
    auto tones = s.tones();
    ASSERT_EQ(tones.size(), 30u);
    // Start times are compared relative to the first tone, so the time spent before the tune does
    // not matter.
    uint64_t at = tones[0][1];
    for (size_t i = 0; i < 30; ++i) {
        // The timer divisor rounds the frequency.
        EXPECT_NEAR(double(tones[i][0]), double(notes[i][0]), notes[i][0] * 0.002) << i;
        // Each note must start exactly when the one before it ends: the first lasts 675 ms, so the
        // second starts at 675 ms after it, and a pause between notes would fail here.
        EXPECT_EQ(tones[i][1], at) << i;
        EXPECT_EQ(tones[i][2], notes[i][1]) << i;
        at += notes[i][1];
    }
    // The thirty lengths add up to 14400 ms, which guards the table above as well as the tune.
    EXPECT_EQ(at - tones[0][1], 14400u);
    // The greeting comes when the tune has ended, without a key.
    EXPECT_EQ(s.modes.at(k.wait_of("greeting")), 0x03);
    EXPECT_EQ(s.screens.at(k.wait_of("greeting"))[1],
              std::string(19, ' ') + "ВАС ПРИВЕТСТВУЕТ ОБУЧАЮЩАЯ ПРОГРАММА,");
}

}  // namespace
}  // namespace tutor386_test
