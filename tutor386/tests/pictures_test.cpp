// The pictures in pcdos, read from the text log and the screenshots: side pictures in step with
// the paging, the once-drawn panels, the full-screen pictures of F10 and F9 on page 1, pic220's
// animation and the flood fills of the panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"

namespace tutor386_test {
namespace {

// Lesson line y of each text area: left panel, bottom band of D4 and T2, of picture3, and the
// unclipped viewport D7 leaves at the screen's corner.
constexpr int kLeft = 12, kBand = 190, kBand3 = 191, kCorner = 10;

const char* const kD[10] = {nullptr,
                            "общая структура микропроцессора",
                            "программно-доступные регистры",
                            "общие регистры и указатель команд",
                            "РЕЗЕРВ ДЛЯ INTEL",
                            "РЕГИСТРЫ ДЕСКРИПТОРА(загружаются автоматически)",
                            "РЕГИСТР КОНТРОЛЯ",
                            "УПРАВЛЯЮЩИЕ РЕГИСТРЫ 2 И 3",
                            "регистры систeмного адреса и сегмента",
                            "тестовые и отладочные регистры "};

// The diagram of section 11 that goes with page p, and the area of the page's text.
int diagram_of(int p) {
    return p >= 28   ? 9
           : p == 27 ? 8
           : p == 26 ? 7
           : p >= 21 ? 6
           : p >= 18 ? 5
           : p >= 7  ? 4
           : p == 6  ? 3
           : p >= 4  ? 2
                     : 1;
}
int area_of(int p) {
    return p >= 26 ? kCorner : p >= 21 ? kLeft : p >= 7 ? kBand : kLeft;
}

// The diagram drawn before wait w, 0 when none.
int drawn_diagram(const TextLog& log, int w) {
    for (int d = 1; d <= 9; ++d)
        if (log.find(w, kD[d])) return d;
    return 0;
}

class Registers : public testing::TestWithParam<int> {};

// Section 11 forward to page 31 in either mode: each diagram is drawn as its first page comes,
// and the text stands in the area the diagram leaves.
TEST_P(Registers, DiagramsFollowThePagesForward) {
    int mode = GetParam();
    Session s;
    s.all_lessons(744);
    Keys k;
    k.start("Петров", mode).section(11).mark("p1");
    for (int p = 2; p <= 31; ++p) k.add("{PgDn}").mark("p" + std::to_string(p));
    s.run(k);
    TextLog log(s);
    EXPECT_TRUE(log.find(k.wait_of("p1"), kD[1]));
    for (int p = 1; p <= 31; ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p);
        int w = k.wait_of("p" + std::to_string(p));
        int expected = p > 1 && diagram_of(p) != diagram_of(p - 1) ? diagram_of(p) : 0;
        if (p > 1) {
            EXPECT_EQ(drawn_diagram(log, w), expected);
        }
        EXPECT_EQ(log.lesson_y(w), area_of(p));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Registers, testing::Values(0, 1));

// Review mode back from page 28 to page 1: every page gets its own diagram back, also after a
// full-screen picture on page 28.
TEST(Registers, PgUpRestoresTheDiagramOfEachPage) {
    Session s;
    s.all_lessons(744);
    Keys k;
    k.start("Петров", 1).section(11);
    for (int p = 2; p <= 28; ++p) k.add("{PgDn}");
    k.add("{F10}{Space}");
    for (int p = 27; p >= 1; --p) k.add("{PgUp}").mark("p" + std::to_string(p));
    k.add("{PgDn}").mark("again2");
    s.run(k);
    TextLog log(s);
    for (int p = 27; p >= 1; --p) {
        SCOPED_TRACE(testing::Message() << "page " << p);
        int w = k.wait_of("p" + std::to_string(p));
        EXPECT_EQ(drawn_diagram(log, w), diagram_of(p) != diagram_of(p + 1) ? diagram_of(p) : 0);
        EXPECT_EQ(log.lesson_y(w), area_of(p));
    }
    // D8 after the picture: drawn where it shows, in the right panel of page 0.
    const Drawn* d8 = log.find(k.wait_of("p27"), kD[8]);
    ASSERT_TRUE(d8);
    EXPECT_EQ(d8->page, 0);
    EXPECT_EQ(d8->x, 325);
    Picture pic = s.picture(k.wait_of("p27"));
    int white = 0;
    for (int x = 325; x < 600; ++x) white += pic.at(x, 13) == 0xFFFFFF;
    EXPECT_GT(white, 250) << "D8's title underline shows";
    EXPECT_EQ(drawn_diagram(log, k.wait_of("again2")), 0);
}

// Keys that do not page leave the diagram as it is.
TEST(Registers, OtherKeysKeepTheDiagram) {
    Session s;
    s.all_lessons(744);
    Keys k;
    k.start("Петров", 1).section(11).add("{PgDn}{PgDn}{PgDn}").mark("p4");
    k.add("{F9}").mark("f9").add("{F10}").mark("f10").add("{Space}").mark("blank").add("x");
    k.mark("letter");
    s.run(k);
    TextLog log(s);
    EXPECT_EQ(drawn_diagram(log, k.wait_of("p4")), 2);
    for (const char* m : {"f9", "f10", "blank", "letter"}) {
        EXPECT_EQ(drawn_diagram(log, k.wait_of(m)), 0) << m;
        EXPECT_EQ(log.page[size_t(k.wait_of(m))], 0) << m;
    }
}

// Section 18: T1 with pages 1-3, T2 (text in the bottom band) with 4-8, T3 from 9, and back.
TEST(TestRegisters, ThreeDiagramsForwardAndBack) {
    const char* t[4] = {nullptr, "тестовые регистры ", " LEN  R W  LEN  R W  LEN  R W  LEN  R W",
                        "таблица зависимости от значений"};
    auto which = [&](const TextLog& log, int w) {
        for (int d = 1; d <= 3; ++d)
            if (log.find(w, t[d])) return d;
        return 0;
    };
    Session s;
    s.all_lessons(744);
    Keys k;
    k.start("Петров", 1).section(18).mark("f1");
    for (int p = 2; p <= 10; ++p) k.add("{PgDn}").mark("f" + std::to_string(p));
    for (int p = 9; p >= 1; --p) k.add("{PgUp}").mark("b" + std::to_string(p));
    s.run(k);
    TextLog log(s);
    auto of = [](int p) { return p >= 9 ? 3 : p >= 4 ? 2 : 1; };
    for (int p = 1; p <= 10; ++p) {
        SCOPED_TRACE(testing::Message() << "forward page " << p);
        int w = k.wait_of("f" + std::to_string(p));
        EXPECT_EQ(which(log, w), p == 1 || of(p) != of(p - 1) ? of(p) : 0);
        EXPECT_EQ(log.lesson_y(w), of(p) == 2 ? kBand3 : kLeft);
    }
    for (int p = 9; p >= 1; --p) {
        SCOPED_TRACE(testing::Message() << "back to page " << p);
        int w = k.wait_of("b" + std::to_string(p));
        EXPECT_EQ(which(log, w), of(p) != of(p + 1) ? of(p) : 0);
        EXPECT_EQ(log.lesson_y(w), of(p) == 2 ? kBand3 : kLeft);
    }
}

struct Once {
    int section;
    const char* title;
    int x, y;      // where the title stands
    int lesson_y;  // where the lesson text stands
};

void PrintTo(const Once& o, std::ostream* os) {
    *os << "section " << o.section;
}

class OncePerReading : public testing::TestWithParam<Once> {};

// The panels drawn once: once per reading, however many pages, and again on the next reading.
TEST_P(OncePerReading, DrawnOnceAReading) {
    const Once& o = GetParam();
    Session s;
    s.all_lessons(120);
    Keys k;
    k.start("Петров", 1).section(o.section).mark("p1").add("{PgDn}{PgDn}{PgUp}").mark("p2");
    k.add("{Esc}");
    int item = o.section <= 18 ? o.section - 11 : o.section - 21;
    for (int i = 0; i < (o.section <= 18 ? item / 3 : item); ++i) k.add("{Down}");
    for (int i = 0; o.section <= 18 && i < item % 3; ++i) k.add("{Right}");
    k.add("{Enter}").mark("again");
    s.run(k);
    TextLog log(s);
    const Drawn* d = log.find(k.wait_of("p1"), o.title);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->x, o.x);
    EXPECT_EQ(d->y, o.y);
    EXPECT_EQ(log.lesson_y(k.wait_of("p1")), o.lesson_y);
    EXPECT_EQ(log.lesson_y(k.wait_of("p2")), o.lesson_y);
    EXPECT_EQ(log.count(o.title), 2);
    EXPECT_TRUE(log.find(k.wait_of("again"), o.title));
}

INSTANTIATE_TEST_SUITE_P(
    Panels, OncePerReading,
    testing::Values(Once{12, "БАЗОВЫЕ И ИНДЕКСНЫЕ РЕГИСТРЫ В 16-ти И 32-х РАЗРЯДНОЙ АДРЕСАЦИИ", 75,
                         20, kBand3},
                    Once{16, "таблица приоритетов прерываний", 347, 4, kLeft},
                    Once{17, "таблица значений регистров после сброса", 325, 4, kLeft},
                    Once{13, "МИКРОПРОЦЕССОР НОВОГО ПОКОЛЕНИЯ.", 354, 19, kLeft},
                    Once{21, "Адресация в реальной", 339, 7, kLeft},
                    Once{22, "Адресация", 387, 8, kLeft},
                    Once{25, "Справка для пользователя", 374, 209, kLeft}),
    [](const testing::TestParamInfo<Once>& info) {
        return "Section" + std::to_string(info.param.section);
    });

// A full-screen picture: the page it is opened on, its key, and a text it draws (null: none).
struct Shown {
    int page;
    const char* key;
    const char* text;
    int x, y;  // the text's position in the picture's viewport
};

struct Pictures {
    int section;
    std::vector<Shown> shown;
};

void PrintTo(const Pictures& p, std::ostream* os) {
    *os << "section " << p.section;
}

class FullScreen : public testing::TestWithParam<Pictures> {};

// Each picture draws on page 1 at its place in the reading, waits on page 1 and leaves page 0 as
// it was; a key with no picture shows none.
TEST_P(FullScreen, OnPageOneAtItsPage) {
    const Pictures& c = GetParam();
    Session s;
    s.all_lessons(744);
    Keys k;
    k.start("Петров", 1).section(c.section);
    int page = 1;
    for (size_t i = 0; i < c.shown.size(); ++i) {
        const Shown& sh = c.shown[i];
        for (; page < sh.page; ++page) k.add("{PgDn}");
        std::string n = std::to_string(i);
        k.mark("before" + n).add(sh.key).mark("shown" + n);
        if (sh.text) k.add("{Space}").mark("after" + n);
    }
    s.run(k);
    TextLog log(s);
    for (size_t i = 0; i < c.shown.size(); ++i) {
        const Shown& sh = c.shown[i];
        std::string n = std::to_string(i);
        SCOPED_TRACE(testing::Message() << "page " << sh.page << " " << sh.key);
        int w = k.wait_of("shown" + n);
        if (!sh.text) {
            EXPECT_EQ(log.page[size_t(w)], 0);
            for (const Drawn& d : log.before[size_t(w)]) EXPECT_NE(d.page, 1) << d.text;
            continue;
        }
        EXPECT_EQ(log.page[size_t(w)], 1);
        const Drawn* d = log.find(w, sh.text);
        ASSERT_TRUE(d) << sh.text;
        EXPECT_EQ(d->page, 1);
        EXPECT_EQ(d->x, sh.x + 2);
        EXPECT_EQ(d->y, sh.y + 2);
        int after = k.wait_of("after" + n);
        EXPECT_EQ(log.page[size_t(after)], 0);
        Picture a = s.picture(k.wait_of("before" + n)), b = s.picture(after);
        EXPECT_TRUE(a.rgb == b.rgb) << "the lesson page is untouched";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sections, FullScreen,
    testing::Values(
        Pictures{11,
                 {{27, "{F10}", nullptr, 0, 0},
                  {28, "{F10}", "ТАБЛИЦА ИСПОЛЬЗОВАНИЯ РИГИСТРОВ МИКРОПРОЦЕССОРА  intel 80386", 80,
                   10}}},
        Pictures{12,
                 {{4, "{F10}", nullptr, 0, 0},
                  {5, "{F10}", "СЕГМЕНТНЫЕ РЕГИСТРЫ", 10, 8},
                  {6, "{F10}", "ДЕСКРИПТОРЫ РЕГИСТРОВ", 20, 180}}},
        Pictures{13, {{1, "{F10}", nullptr, 0, 0}}},
        Pictures{14,
                 {{1, "{F10}", "ВЫЧИСЛЕНИЕ", 94, 29},
                  {3, "{F10}", "ВЫЧИСЛЕНИЕ", 94, 29},
                  {4, "{F10}", "ТАБЛИЦА ПРАВИЛ ВЫБОРА СЕГМЕНТНОГО РЕГИСТРА", 120, 10}}},
        Pictures{
            16, {{1, "{F10}", "ТАБЛИЦА ВЕКТОРОВ ПРЕРЫВАНИЙ МИКРОПРОЦЕССОРА  intel 80386", 80, 10}}},
        Pictures{
            21, {{2, "{F10}", "ТАБЛИЦА ВЕКТОРОВ ПРЕРЫВАНИЙ МИКРОПРОЦЕССОРА  intel 80386", 80, 10}}},
        Pictures{22, {{2, "{F10}", nullptr, 0, 0}, {4, "{F10}", nullptr, 0, 0}}},
        Pictures{
            23,
            {{3, "{F10}", nullptr, 0, 0},
             {4, "{F10}", "РЕГИСТРЫ  ТАБЛИЦЫ  ДЕСКРИПТОРА.", 150, 320},
             {7, "{F10}", "Байтовый", 530, 40},
             {8, "{F10}", "Байт права", 287, 87},
             {9, "{F10}", "ДЕСКРИПТОР СИСТЕМНОГО СЕГМЕНТА.", 150, 300},
             {16, "{F10}", "ФОРМАТ ДЕСКРИПТОРА ВЕНТИЛЯ     ", 175, 300},
             {18, "{F10}", "Индикаторная", 290, 118},
             {19, "{F10}", "Глобальная", 534, 274},
             {21, "{F10}", "СОСТАВ РЕГИСТРА КШ-ДЕСКРИПТОРА ДЛЯ РЕАЛЬНОЙ АДРЕСАЦИИ.", 109, 4},
             {22, "{F10}",
              "СОСТАВ РЕГИСТРА КШ-ДЕСКРИПТОРА ДЛЯ ВИРТУАЛЬНОГО 8086 ЗАЩИЩЕННОГО РЕЖИМА.", 50, 4},
             {22, "{F9}", "СОСТАВ РЕГИСТРА КШ-ДЕСКРИПТОРА ДЛЯ ЗАЩИЩЕННОГО РЕЖИМА.", 109, 4},
             {23, "{F10}", nullptr, 0, 0}}},
        Pictures{24,
                 {{13, "{F10}", nullptr, 0, 0},
                  {14, "{F10}", "Предел TSS", 549, 294},
                  {15, "{F10}", "Предел TSS", 549, 294},
                  {16, "{F10}", nullptr, 0, 0}}},
        Pictures{25,
                 {{1, "{F10}", nullptr, 0, 0},
                  {2, "{F10}", "Два уровня", 49, 104},
                  {3, "{F10}", "Два уровня", 49, 104},
                  {12, "{F10}", "ФИЗИЧЕСКАЯ ПАМЯТЬ", 419, 4},
                  {13, "{F10}", "ФИЗИЧЕСКАЯ ПАМЯТЬ", 419, 4},
                  {14, "{F10}", nullptr, 0, 0}}}),
    [](const testing::TestParamInfo<Pictures>& info) {
        return "Section" + std::to_string(info.param.section);
    });

// pic220: the static picture, 24250 ms of animation that reads no key, and the static picture
// whole again with the second prompt.
TEST(Pointer, AnimationRestoresTheStaticPicture) {
    Session s;
    s.all_lessons(744);
    Keys k;
    k.start("Петров", 1).section(22).add("{PgDn}{PgDn}{F10}").mark("static");
    k.add("{Space}").mark("final").add("{Space}").mark("back");
    s.run(k);
    TextLog log(s);
    int st = k.wait_of("static"), fin = k.wait_of("final");
    EXPECT_EQ(log.page[size_t(st)], 1);
    EXPECT_EQ(log.page[size_t(fin)], 1);
    EXPECT_EQ(log.clock[size_t(fin)] - log.clock[size_t(st)], 24250);
    // The first prompt is wiped in black, the second drawn in white.
    std::vector<Drawn> prompt = log.all(fin, "-----Нажмите   любую  клавишу-----");
    ASSERT_EQ(prompt.size(), 2u);
    EXPECT_EQ(prompt[0].colour, 0);
    EXPECT_EQ(prompt[1].colour, 15);
    Picture a = s.picture(st), b = s.picture(fin);
    EXPECT_TRUE(a.rgb == b.rgb);
    // The frames are red, the lines to memory green.
    EXPECT_EQ(b.at(87 + 40, 236), 0xAA0000u);
    EXPECT_EQ(b.at(352, 200), 0xAA0000u);
    EXPECT_EQ(b.at(425, 220), 0x00AA00u);
    EXPECT_EQ(log.page[size_t(k.wait_of("back"))], 0);
}

// F10 pressed to leave a descriptor screen gives two console characters: the picture takes the
// first, and the second ends the wait of the next picture at once.
TEST(Descriptors, SecondCharacterOfALeavingKeyEndsTheNextWait) {
    Session s;
    s.all_lessons(744);
    Keys k;
    k.start("Петров", 1).section(23);
    for (int p = 2; p <= 22; ++p) k.add("{PgDn}");
    k.add("{F10}").mark("pic413").add("{F10}").mark("left").add("{F9}").mark("next");
    s.run(k);
    TextLog log(s);
    EXPECT_EQ(log.page[size_t(k.wait_of("pic413"))], 1);
    EXPECT_EQ(log.page[size_t(k.wait_of("left"))], 0);
    const Drawn* d =
        log.find(k.wait_of("next"), "СОСТАВ РЕГИСТРА КШ-ДЕСКРИПТОРА ДЛЯ ЗАЩИЩЕННОГО РЕЖИМА.");
    ASSERT_TRUE(d) << "pic412 was drawn";
    EXPECT_EQ(d->page, 1);
    EXPECT_EQ(log.page[size_t(k.wait_of("next"))], 0) << "and closed without a key wait";
}

// Texts whose look-alike letters and columns matter, as drawn (screen coordinates, colour).
struct Exact {
    const char* name;
    int section;
    std::string keys;  // from the first page
    const char* text;
    int x, y, colour;
};

void PrintTo(const Exact& e, std::ostream* os) {
    *os << e.name;
}

class ExactTexts : public testing::TestWithParam<Exact> {};

TEST_P(ExactTexts, DrawnAtTheirPlace) {
    const Exact& e = GetParam();
    Session s;
    s.all_lessons(744);
    Keys k;
    k.start("Петров", 1).section(e.section).add(e.keys).mark("shot");
    s.run(k);
    TextLog log(s);
    bool found = false;
    for (int w = 1; w <= k.wait_of("shot"); ++w)
        for (const Drawn& d : log.all(w, e.text))
            found |= d.x == e.x && d.y == e.y && d.colour == e.colour;
    EXPECT_TRUE(found) << e.text;
}

std::string pages(int n, const char* then) {
    std::string s;
    for (int i = 1; i < n; ++i) s += "{PgDn}";
    return s + then;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ExactTexts,
    testing::Values(
        // pic411's capital O, pic413's digit 3, each in column 2.
        Exact{"RealCacheLetterO", 23, pages(21, "{F10}"), "O", 436, 211, 8},
        Exact{"VirtualCacheDigit3", 23, pages(22, "{F10}"), "Y  3 Y  B  U Y  Y Y  -  N", 411, 211,
              8},
        Exact{"HelpLatinC", 13, "", "4)Выход в cреду DOS в главном", 339, 254, 9},
        Exact{"ResetLetterO", 17, "", "0000FFFOh", 485, 90, 13},
        Exact{"ResetFootnote", 17, "", "U -- ознаычаетне определены", 332, 289, 13},
        Exact{"PointerLatinC", 22, pages(3, "{F10}"), "Cмещение", 137, 52, 3},
        Exact{"RealLimitCyrillic", 21, "", "МАХ предел", 539, 14, 0},
        Exact{"FlagNames", 11, pages(7, ""), "V R   N IOP O D I T S Z   A   P   C", 239, 40, 13},
        Exact{"DebugRegisterFive", 11, pages(28, ""), "DR5 ", 604, 150, 10},
        Exact{"StoresAsF0", 14, pages(4, "{F10}"), "ПРИЁМНИК КОМАНД", 37, 79, 11},
        Exact{"VectorsLatinC", 16, "{F10}", "ОТСУТСТВИЯ CТРАНИЦЫ", 17, 296, 27 & 15},
        Exact{"BaseSelector", 23, pages(21, "{F10}"), "16б  GS селектоp", 61, 286, 8}),
    [](const testing::TestParamInfo<Exact>& info) { return std::string(info.param.name); });

struct Colour {
    int x, y;
    uint32_t rgb;
};

struct Fills {
    const char* name;
    int section;
    const char* keys;  // from the first page
    std::vector<Colour> at;
};

void PrintTo(const Fills& f, std::ostream* os) {
    *os << f.name;
}

class FloodFills : public testing::TestWithParam<Fills> {};

constexpr uint32_t kBlue = 0x0000AA, kCyan = 0x55FFFF, kGrey = 0xAAAAAA, kLightBlue = 0x5555FF,
                   kMagenta = 0xAA00AA, kYellow = 0xFFFF55, kLightGreen = 0x55FF55;

// Fills bounded by their outlines: inside filled, outside untouched (screen coordinates).
TEST_P(FloodFills, StayInsideTheirOutlines) {
    const Fills& f = GetParam();
    Session s;
    s.all_lessons(120);
    Keys k;
    k.start("Петров", 1).section(f.section).add(f.keys).mark("shot");
    s.run(k);
    Picture p = s.picture(k.wait_of("shot"));
    for (const Colour& c : f.at)
        EXPECT_EQ(p.at(c.x, c.y), c.rgb) << "at (" << c.x << "," << c.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Panels, FloodFills,
    testing::Values(
        // The chip's three faces light cyan, its shadow in the background colour, the panel grey.
        Fills{"Chip",
              13,
              "",
              {{474, 119, kCyan},
               {404, 171, kCyan},
               {521, 149, kCyan},
               {354, 178, kBlue},
               {494, 177, kBlue},
               {330, 100, kGrey},
               {600, 150, kGrey},
               {400, 60, kGrey},
               {400, 280, kLightGreen}}},
        // The adder of pic21 solid blue inside the light cyan panel.
        Fills{"RealAdder", 21, "", {{469, 154, kBlue}, {469, 140, kCyan}, {455, 145, kCyan}}},
        // pic419's adders on page 1, offset by the picture's viewport.
        Fills{"PagingAdders",
              25,
              "{PgDn}{F10}",
              {{198, 264, kCyan},
               {356, 211, kMagenta},
               {502, 166, kBlue},
               {190, 252, kGrey},
               {185, 264, kGrey}}},
        // The hidden part of LDTR in pic43 yellow.
        Fills{"HiddenLdtr", 23, "{PgDn}{PgDn}{PgDn}{F10}", {{305, 50, kYellow}, {290, 50, kGrey}}}),
    [](const testing::TestParamInfo<Fills>& info) { return std::string(info.param.name); });

// The adder of pic401: interleaved lines in light blue inside its circle only.
TEST(ProtectedAdder, PatternInsideTheCircle) {
    Session s;
    s.all_lessons(120);
    Keys k;
    k.start("Петров", 1).section(22).mark("shot");
    s.run(k);
    Picture p = s.picture(k.wait_of("shot"));
    int inside = 0, outside = 0;
    for (int y = 95; y <= 125; ++y)
        for (int x = 455; x <= 495; ++x) {
            bool in = (x - 474) * (x - 474) * 64 + (y - 109) * (y - 109) * 100 < 64 * 100;
            if (p.at(x, y) == kLightBlue) (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace tutor386_test
