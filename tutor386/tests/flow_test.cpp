// tutor386 in pcdos: the mode with questions from the surname to the result screen, the grade,
// the name fields, the work mode and the menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session.h"

namespace tutor386_test {
namespace {

const std::string kSpaces4 = "    ";

// n question blocks whose answers are "1".
std::string ones(int n) {
    // With "1" as the answer to each block, a test makes a reply right by typing "1" and wrong by
    // typing "2". The number in the text has no effect on the answer.
    std::string s;
    for (int i = 1; i <= n; ++i) s += "Вопрос номер " + std::to_string(i) + "?\n$1$\n";
    return s;
}

// How many questions a section asks when it is read to its end, given enough pages. A section not
// listed, such as 11 or 12, asks none. Grade sizes both the lesson and the question file from this
// number, so a wrong value here changes the total on the result screen.
int checkpoints(int s) {
    switch (s) {
        case 13:
            return 2;
        case 14:
            return 6;
        case 15:
            return 1;
        case 16:
            return 12;
        case 17:
            return 1;
        case 18:
            return 2;
        case 21:
            return 5;
        case 22:
            return 2;
        case 23:
            return 21;
        case 24:
            return 9;
        case 25:
            return 6;
    }
    return 0;
}

// From the main menu to the result screen, which is left with Alt+X.
Keys& to_result(Keys& k) {
    // Must be called with the main menu showing and its first item chosen: Left then wraps round
    // to the last item, the result screen. Closing a section menu puts the choice back on the
    // first item, so this also works after visits to sections.
    return k.add("{Left}{Enter}").mark("result").add("{Alt+X}");
}

TEST(Flow, QuestionModeFromSurnameToResult) {
    Session s;
    s.all_lessons(24);
    // The three pages of section 13 hold its two checkpoints and the two pages of section 15 its
    // single one, which makes three questions in all.
    s.file("text13.txt", coded_lesson(section_index(13), 72));
    s.file("text15.txt", coded_lesson(section_index(15), 48));
    s.file("vopr13.txt", "Сколько бит в байте?\n$8$\nНаибольший байт со знаком?\n$127$\n");
    s.file("vopr15.txt", "Регистр номера порта?\n$DX$\n");

    Keys k;
    k.start("Петров", 0).mark("menu").section(13).mark("page1");
    k.add("{PgDn}").mark("question1").add("8{Enter}").mark("verdict1").add("{Space}").mark("page2");
    // "12" is shorter than the stored "127", so this answer is wrong. With "8" and "DX" right, the
    // run ends with 2 of 3.
    k.add("{PgDn}12{Enter}").mark("verdict2").add("{Space}").mark("page3");
    // PgDn on the last page brings the end message instead of a page. The first Esc then leaves
    // the section for its menu, the second returns to the main menu.
    k.add("{PgDn}").mark("end").add("{Esc}{Esc}");
    k.section(15).answer("DX").add("{Esc}{Esc}");
    to_result(k);

    // Status 0 means that Alt+X ended the program; a script that ran out of keys would give 3.
    ASSERT_EQ(s.run(k), 0) << s.output;
    // 0x10 is the 640 by 350 EGA graphics mode, in which the menus and lessons are drawn.
    EXPECT_EQ(s.modes.at(k.wait_of("menu")), 0x10);

    // Both ends are included, so range(0, 23) is one page of 24 lines.
    auto range = [](int first, int last) {
        std::vector<int> v;
        for (int i = first; i <= last; ++i) v.push_back(i);
        return v;
    };
    Panel p1 = s.panel(k.wait_of("page1"));
    EXPECT_EQ(p1.lines(), range(0, 23));
    EXPECT_EQ(p1.rows.front().section, section_index(13));
    EXPECT_EQ(s.panel(k.wait_of("page2")).lines(), range(24, 47));
    EXPECT_EQ(s.panel(k.wait_of("page3")).lines(), range(48, 71));
    Panel end = s.panel(k.wait_of("end"));
    EXPECT_TRUE(end.end_message);
    // The panel lists coded lesson lines, so no rows means that the last page was wiped before the
    // message was drawn. The check on question1 below relies on the same thing.
    EXPECT_TRUE(end.rows.empty());
    EXPECT_TRUE(s.panel(k.wait_of("question1")).rows.empty());

    // The wrong verdict is the longer text: it reaches past x 230 on its line.
    auto long_verdict = [&](const char* mark) {
        // One white pixel in the 40 by 8 area is enough, since the shorter verdict ends to the
        // left of it.
        Picture p = s.picture(k.wait_of(mark));
        for (int y = 180; y < 188; ++y)
            for (int x = 240; x < 280; ++x)
                if (p.at(x, y) == 0xFFFFFF) return true;
        return false;
    };
    EXPECT_FALSE(long_verdict("verdict1"));
    EXPECT_TRUE(long_verdict("verdict2"));

    const auto& r = s.screens.at(k.wait_of("result"));
    EXPECT_EQ(r[4], std::string(29, ' ') + "РЕЗУЛЬТАТ РАБОТЫ.");
    EXPECT_EQ(r[14], kSpaces4 + "Товарищ Петров,в процессе работы с программой");
    EXPECT_EQ(r[15], kSpaces4 + "вам было предложено ответить на 3 вопросов.");
    EXPECT_EQ(r[16], kSpaces4 + "Вы ответили правильно на 2 вопросов,что составляет");
    // 2 * 100 / 3 is 66 in integers: the fraction is cut off, not rounded up to 67.
    EXPECT_EQ(r[17], kSpaces4 + "66% от общего их числа.");
    EXPECT_EQ(r[21], std::string(34, ' ') + "Вы получили оценку: ХОРОШО.");
    // Alt+X leaves a blank screen (the cursor stays below the grade line).
    Picture last = read_png(s.folder() / "final.png");
    // The grade is on row 21 counted from 0, so 22 rows of 14 pixels, 308 pixel lines, must be
    // black. Counting stops there because the cursor may be lit further down.
    auto rows_0_to_21 = last.rgb.begin() + 22 * 14 * last.width;
    EXPECT_EQ(std::count(last.rgb.begin(), rows_0_to_21, 0u), rows_0_to_21 - last.rgb.begin());
}

// The sections are read in the order given, and the first "good" questions over all of them are
// answered right, the rest wrong. The percentage and the grade word, with its full stop, are
// compared as text.
struct GradeCase {
    std::vector<int> sections;
    int good;
    const char* percent;
    const char* grade;
};

void PrintTo(const GradeCase& c, std::ostream* os) {
    *os << c.good << " right, " << c.percent << "%";
}

class Grade : public testing::TestWithParam<GradeCase> {};

TEST_P(Grade, PercentageInIntegersAndGradeWord) {
    const GradeCase& c = GetParam();
    Session s;
    s.all_lessons(24);
    Keys k;
    k.start("Иванова", 0);
    int asked = 0, right = 0;
    for (int sec : c.sections) {
        int n = checkpoints(sec);
        // These files replace the ones from all_lessons. n checkpoints need n + 1 pages: section
        // 13 has 2, so it gets 72 lines.
        s.file(file_of("text", sec), coded_lesson(section_index(sec), 24 * (n + 1)));
        s.file(file_of("vopr", sec), ones(n));
        k.section(sec);
        // Here "right" counts the questions answered so far, across sections, and goes up for
        // wrong replies too. For sections 13 and 15 with good = 2, both questions of 13 get "1"
        // and the one of 15 gets "2".
        for (int i = 0; i < n; ++i, ++asked) k.answer(right++ < c.good ? "1" : "2");
        k.add("{Esc}{Esc}");
    }
    to_result(k);
    ASSERT_EQ(s.run(k), 0);
    const auto& r = s.screens.at(k.wait_of("result"));
    EXPECT_EQ(r[15],
              kSpaces4 + "вам было предложено ответить на " + std::to_string(asked) + " вопросов.");
    EXPECT_EQ(r[16], kSpaces4 + "Вы ответили правильно на " + std::to_string(c.good) +
                         " вопросов,что составляет");
    EXPECT_EQ(r[17], kSpaces4 + c.percent + "% от общего их числа.");
    EXPECT_EQ(r[21], std::string(34, ' ') + "Вы получили оценку: " + c.grade);
}

// The cases close in on the grade limits: 33 fails and 40 passes, 58 is still a pass and 66 is
// good, 80 is excellent. The five-section rows ask 21 + 12 + 9 + 6 + 2 = 50 questions. 29 of 50 is
// exactly 58, but in double arithmetic 0.58 * 100 falls just below 58 and would be cut to 57.
INSTANTIATE_TEST_SUITE_P(
    Results, Grade,
    testing::Values(GradeCase{{13, 15}, 2, "66", "ХОРОШО."}, GradeCase{{21}, 4, "80", "ОТЛИЧНО."},
                    GradeCase{{21}, 2, "40", "УДОЛЕТВОРИТЕЛЬНО."},
                    GradeCase{{13, 15}, 1, "33", "НЕУДОЛЕТВОРИТЕЛЬНО."},
                    GradeCase{{13, 15}, 0, "0", "НЕУДОЛЕТВОРИТЕЛЬНО."},
                    GradeCase{{23, 16, 24, 14, 18}, 29, "58", "УДОЛЕТВОРИТЕЛЬНО."},
                    GradeCase{{23, 16, 24, 14, 18}, 50, "100", "ОТЛИЧНО."}));

TEST(Flow, ReviewModeOnlyAsksNothing) {
    Session s;
    s.all_lessons(48);
    s.file("vopr13.txt", ones(2));
    Keys k;
    // Mode 1 is review. The question file is there and three PgDn go past the end of the two
    // pages, so any question would have had its chance to appear.
    k.start("Сидоров", 1).section(13).add("{PgDn}{PgDn}{PgDn}{Esc}{Esc}");
    to_result(k);
    ASSERT_EQ(s.run(k), 0);
    const auto& r = s.screens.at(k.wait_of("result"));
    EXPECT_EQ(r[14], kSpaces4 + "Товарищ Сидоров,нам очень жаль,что вы");
    EXPECT_EQ(r[15], kSpaces4 + "не отвечали на наши вопросы.");
    // With no question asked there is no percentage to grade, and the grade row stays empty.
    EXPECT_EQ(r[21], "");
}

// The keys typed into the surname field, and what the field should keep of them.
struct NameCase {
    const char* typed;
    const char* surname;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.typed;
}

class NameField : public testing::TestWithParam<NameCase> {};

TEST_P(NameField, KeepsWhatTheRulesLetThrough) {
    Session s;
    s.all_lessons(24);
    Keys k;
    k.add(GetParam().typed).add("{Enter}").mark("name").add("Иван{Enter}Ильич{Enter}");
    // Enter takes the work mode chosen at first, and the two Spaces pass the screens before the
    // main menu. No question is answered, so the surname is read from the apology line of the
    // result screen.
    k.add("{Enter}{Space}{Space}");
    to_result(k);
    ASSERT_EQ(s.run(k), 0);
    EXPECT_EQ(s.screens.at(k.wait_of("result"))[14],
              kSpaces4 + "Товарищ " + GetParam().surname + ",нам очень жаль,что вы");
}

// Left erases just as Backspace does, and erasing in an empty field is harmless. Blanks, "0", "-"
// and "." are dropped, while the "9" stays. The field holds 19 characters: of the 22 letters typed
// in the long case, the last three are lost. An empty surname is accepted.
INSTANTIATE_TEST_SUITE_P(Surnames, NameField,
                         testing::Values(NameCase{"Петров", "Петров"},
                                         NameCase{"Петро{Bksp}{Bksp}в", "Петв"},
                                         NameCase{"Ли{Left}", "Л"},
                                         NameCase{"{Bksp}{Left}Ли", "Ли"},
                                         NameCase{" 0-.Ив анов", "Иванов"}, NameCase{"", ""},
                                         NameCase{"АБВГДЕЖЗИЙКЛМНОПРСТУФХ", "АБВГДЕЖЗИЙКЛМНОПРСТ"},
                                         NameCase{"рест9", "рест9"}));

// The keys pressed in the work mode window, and the mode they should choose: 0 with questions, 1
// for review.
struct ModeCase {
    const char* keys;
    int met;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.keys;
}

class WorkMode : public testing::TestWithParam<ModeCase> {};

// In review mode PgUp goes back a page; with questions it does nothing.
TEST_P(WorkMode, ArrowsChooseAndEnterKeeps) {
    Session s;
    s.all_lessons(72);
    Keys k;
    k.add("Петров{Enter}{Enter}{Enter}").add(GetParam().keys).add("{Space}{Space}");
    // Section 11 has no checkpoints, so PgDn reaches page 2 in both modes. The mode then shows in
    // what PgUp does: the top line is 0 after going back a page, or 24 when the key was ignored.
    k.section(11).add("{PgDn}{PgUp}").mark("after");
    s.run(k);
    Panel p = s.panel(k.wait_of("after"));
    ASSERT_FALSE(p.rows.empty());
    EXPECT_EQ(p.rows.front().line, GetParam().met == 1 ? 0 : 24);
}

// The choice stops at both ends instead of wrapping: two Downs stay on the second mode and Up
// stays on the first. Right and Esc do nothing, and Esc does not close the window.
INSTANTIATE_TEST_SUITE_P(Choices, WorkMode,
                         testing::Values(ModeCase{"{Enter}", 0}, ModeCase{"{Down}{Down}{Enter}", 1},
                                         ModeCase{"{Down}{Up}{Enter}", 0},
                                         ModeCase{"{Up}{Enter}", 0},
                                         ModeCase{"{Right}{Esc}{Down}{Enter}", 1}));

TEST(Flow, WorkModeWindowColours) {
    Session s;
    s.all_lessons(24);
    Keys k;
    k.add("Петров{Enter}{Enter}{Enter}").mark("first").add("{Down}").mark("second");
    s.run(k);
    // Background of the first cell of each mode text (8x14 cells): black when chosen, cyan not.
    auto background = [&](const char* mark, int row) {
        // Column 31 is where both mode texts begin, and rows 14 and 16 are their lines, so this is
        // the top left pixel of the first letter's cell.
        return s.picture(k.wait_of(mark)).at(31 * 8, row * 14);
    };
    EXPECT_EQ(background("first", 14), 0x000000u);
    EXPECT_EQ(background("first", 16), 0x00AAAAu);
    EXPECT_EQ(background("second", 14), 0x00AAAAu);
    EXPECT_EQ(background("second", 16), 0x000000u);
    // The window and its shadow.
    EXPECT_EQ(s.picture(k.wait_of("first")).at(25 * 8, 7 * 14), 0x00AAAAu);
    EXPECT_EQ(s.picture(k.wait_of("first")).at(48 * 8, 20 * 14), 0x0000AAu);
    const auto& text = s.screens.at(k.wait_of("first"));
    EXPECT_EQ(text[9], std::string(30, ' ') + "Как вы желаете");
    EXPECT_EQ(text[16], std::string(31, ' ') + "Без контроля");
}

// Keys pressed from the main menu with its first item chosen, and the section whose lesson they
// should open.
struct MenuCase {
    const char* keys;
    int section;  // 0: the result screen
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.keys;
}

class Menus : public testing::TestWithParam<MenuCase> {};

TEST_P(Menus, KeysReachTheirItem) {
    Session s;
    s.all_lessons(48);
    Keys k;
    k.start("Петров", 1).add(GetParam().keys).mark("seen");
    // The result screen is the one place here where Alt+X is pressed and the status tested; in a
    // lesson the script just runs out at the next key wait.
    if (GetParam().section == 0) k.add("{Alt+X}");
    int status = s.run(k);
    if (GetParam().section == 0) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(s.screens.at(k.wait_of("seen"))[4], std::string(29, ' ') + "РЕЗУЛЬТАТ РАБОТЫ.");
    } else {
        Panel p = s.panel(k.wait_of("seen"));
        ASSERT_FALSE(p.rows.empty());
        // Each coded line carries the index of its section, so the first row tells which lesson
        // file was opened.
        EXPECT_EQ(p.rows.front().section, section_index(GetParam().section));
    }
}

// The main menu is a ring of three items: sections 11 to 18, sections 21 to 25, and the result.
// The first section menu is a grid of three by three that wraps within its rows and columns: Up
// from 11 gives 17, and Left from there gives the ninth cell, which also opens the result. The
// second menu is a single column, where Up from 21 gives 25. Both menus open on their first item
// again after a return, as the last case shows.
INSTANTIATE_TEST_SUITE_P(
    Items, Menus,
    testing::Values(MenuCase{"{Enter}{Enter}", 11}, MenuCase{"{Enter}{Right}{Enter}", 12},
                    MenuCase{"{Enter}{Up}{Enter}", 17}, MenuCase{"{Enter}{Left}{Enter}", 13},
                    MenuCase{"{Enter}{Right}{Right}{Right}{Enter}", 11},
                    MenuCase{"{Enter}{Down}{Down}{Down}{Enter}", 11},
                    MenuCase{"{Enter}{Down}{Right}{Right}{Enter}", 16},
                    MenuCase{"{Enter}{Up}{Left}{Down}{Enter}", 13},
                    MenuCase{"{Enter}{Up}{Left}{Enter}", 0}, MenuCase{"{Left}{Enter}", 0},
                    MenuCase{"{Right}{Left}{Left}{Enter}", 0},
                    MenuCase{"{Left}{Right}{Right}{Enter}{Enter}", 21},
                    MenuCase{"{Esc}{Up}{Right}{Enter}{Up}{Enter}", 25},
                    MenuCase{"{Right}{Enter}{Up}{Down}{Enter}", 21},
                    MenuCase{"{Right}{Enter}{Down}{Down}{Down}{Enter}", 24},
                    MenuCase{"{Right}{Enter}{Left}{Esc}{Right}{Right}{Enter}", 0},
                    MenuCase{"{Enter}{Esc}{Right}{Enter}{Enter}", 21},
                    MenuCase{"{Enter}{Right}{Enter}{Esc}{Enter}", 11}));

TEST(Flow, SectionReadAgainStartsItsQuestionsAgain) {
    Session s;
    s.all_lessons(72);
    s.file("vopr13.txt", "Первый?\n$1$\nВторой?\n$2$\n");
    Keys k;
    // Esc returns to the section menu with 11 chosen, so two Rights and Enter open 13 again. The
    // second "1" is right only if the first question is asked again, because the answer to the
    // next one is "2". Both replies count, which gives 2 of 2.
    k.start("Петров", 0).section(13).answer("1").add("{Esc}{Right}{Right}{Enter}");
    k.answer("1").add("{Esc}{Esc}");
    to_result(k);
    ASSERT_EQ(s.run(k), 0);
    const auto& r = s.screens.at(k.wait_of("result"));
    EXPECT_EQ(r[16], kSpaces4 + "Вы ответили правильно на 2 вопросов,что составляет");
    EXPECT_EQ(r[17], kSpaces4 + "100% от общего их числа.");
}

TEST(Flow, ManyVisitsInOneRun) {
    Session s;
    s.all_lessons(24);
    s.file("vopr14.txt", ones(6));
    Keys k;
    k.start("Петров", 0).add("{Enter}");
    // Down from 11 opens section 14, and Esc returns to the menu with 11 chosen again, so each
    // round opens the same section. Anything a visit keeps and does not give back adds up over the
    // 150 rounds.
    for (int i = 0; i < 150; ++i) k.add("{Down}{Enter}{Esc}");
    k.add("{Esc}");
    // These rounds open and close the second section menu without entering a lesson. Each Esc puts
    // the main menu back on its first item; otherwise the second Right would land on the result
    // screen.
    for (int i = 0; i < 50; ++i) k.add("{Right}{Enter}{Esc}");
    to_result(k);
    ASSERT_EQ(s.run(k), 0);
    EXPECT_EQ(s.screens.at(k.wait_of("result"))[14],
              kSpaces4 + "Товарищ Петров,нам очень жаль,что вы");
}

}  // namespace
}  // namespace tutor386_test
