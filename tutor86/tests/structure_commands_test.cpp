// The lessons of the structure menu and of the instruction set menus, run in the headless
// machine: key steps and the way back to the menu, texts, fills, erasures and palette leftovers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_pcdos.h"
#include "text_log.h"

using namespace tutor86_test;

namespace {

// The screen colour of an EGA palette value.
constexpr uint32_t ega(int v) {
    // Bits 0 to 2 of the value add 0xAA to blue, green and red, and bits 3 to 5 add 0x55 to the
    // same three. 57 is 111001 in binary: red and green get 0x55 each, blue gets 0xAA + 0x55 =
    // 0xFF, so the result is 0x5555FF.
    return uint32_t(0xAA * (v >> 2 & 1) + 0x55 * (v >> 5 & 1)) << 16 |
           uint32_t(0xAA * (v >> 1 & 1) + 0x55 * (v >> 4 & 1)) << 8 |
           uint32_t(0xAA * (v & 1) + 0x55 * (v >> 3 & 1));
}
// The arguments are palette values, not the colour numbers 0 to 15 that the text tables use. They
// give 0x5555FF, 0x00AAAA, 0xAAAAAA, 0xFFFFFF and 0x0000AA, to be compared directly with the
// pixels of a Screen.
constexpr uint32_t kBackground = ega(57);
constexpr uint32_t kCyan = ega(3);
constexpr uint32_t kGrey = ega(7);
constexpr uint32_t kWhite = ega(63);
constexpr uint32_t kShadow = ega(1);

// `key` is one token of the key script, such as "{Space}", so the result answers n key waits. Zero
// gives an empty string.
std::string repeat(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += key;
    return s;
}

// Keys that mean something on a menu; inside a lesson each only advances one step.
std::string menu_keys(int n) {
    // The list is walked in a circle, so the 9 in the index must stay equal to its length. For n =
    // 11 the script holds all nine keys and then {Esc} and Q again; for n = 0, which the one-key
    // lessons ask for, it is empty.
    static const char* const keys[] = {"{Esc}", "Q", "q", "H", "h", "1", "0", "{Space}", "3"};
    std::string s;
    for (int i = 0; i < n; ++i) s += keys[i % 9];
    return s;
}

// One row ties a lesson to the key waits it must produce. Waits count from 1 at the title and each
// key moves to the next, so menu_wait is the number of keys in `reach` plus one: "{Space}21" has
// three keys and its menu is wait 4.
struct Lesson {
    const char* name;
    const char* reach;  // keys from the title to the lesson's menu
    int menu_wait;      // the wait of that menu
    const char* digit;
    // The lesson occupies waits menu_wait + 1 to menu_wait + keys, and the redrawn menu is the
    // wait after those. For address_forming, 3 and 11 give waits 4 to 14, with the menu at 15.
    int keys;               // key reads from the lesson's start to its menu
    const char* menu_text;  // a text the menu's redraw writes
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Lesson. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Lesson& l, std::ostream* os) {
    *os << l.name;
}

// Each of these stands for a whole menu: the tests take its presence at a wait as the sign that
// the menu was drawn there, and its absence as the sign that the lesson is still running.
const char* const kStructureItem = "ВВЕДЕНИЕ В АРХИТЕКТУРУ МИКРОПРОЦЕССОРА.";
const char* const kAddressingItem = "Форматы команд";
const char* const kGroupsItem = "Команды обработки строк ";

const Lesson kLessons[] = {
    {"address_forming", "{Space}1", 3, "1", 11, kStructureItem},
    {"structure", "{Space}1", 3, "2", 20, kStructureItem},
    {"direct", "{Space}21", 4, "1", 1, kAddressingItem},
    {"register", "{Space}21", 4, "2", 1, kAddressingItem},
    {"register_indirect", "{Space}21", 4, "3", 1, kAddressingItem},
    {"immediate", "{Space}21", 4, "4", 1, kAddressingItem},
    {"stack", "{Space}21", 4, "5", 2, kAddressingItem},
    {"based", "{Space}21", 4, "6", 1, kAddressingItem},
    {"indexed", "{Space}21", 4, "7", 1, kAddressingItem},
    {"based_indexed", "{Space}21", 4, "8", 1, kAddressingItem},
    {"relative", "{Space}21", 4, "9", 2, kAddressingItem},
    {"formats", "{Space}21", 4, "0", 15, kAddressingItem},
    {"transfer_group", "{Space}22", 4, "1", 11, kGroupsItem},
    {"arithmetic_group", "{Space}22", 4, "2", 14, kGroupsItem},
    {"logic_group", "{Space}22", 4, "3", 5, kGroupsItem},
    {"control_group", "{Space}22", 4, "4", 8, kGroupsItem},
    {"processor_group", "{Space}22", 4, "5", 2, kGroupsItem},
    {"string_group", "{Space}22", 4, "6", 2, kGroupsItem},
};

// Has no state of its own; it gives TEST_P the parameter type.
class LessonSteps : public ::testing::TestWithParam<Lesson> {};

// Every key advances one step, Esc, Q, H and digits included; after the last the menu is drawn
// again and its loop takes the next key: Q then ends the program.
TEST_P(LessonSteps, EveryKeyIsOneStepAndTheLastReturnsToTheMenu) {
    const Lesson& l = GetParam();
    std::string start = std::string(l.reach) + l.digit;

    // One key fewer than the lesson reads. For address_forming the script has 3 + 10 = 13 keys, so
    // the run stops at wait 14, the lesson's last, with no key to answer it. A lesson that ended a
    // step early would already show its menu there.
    TextLog inside = run_text_log(start + menu_keys(l.keys - 1));
    EXPECT_EQ(inside.status, 3) << "the script must run out inside the lesson";
    EXPECT_EQ(inside.waits, l.menu_wait + l.keys);
    // The loop starts after menu_wait because the menu is rightly on the screen at that wait,
    // before the digit is pressed.
    for (int w = l.menu_wait + 1; w <= inside.waits; ++w)
        EXPECT_FALSE(inside.has(w, l.menu_text)) << "menu drawn at wait " << w;

    // The other side of the count: now the lesson gets all its keys and Q is left for the menu. A
    // lesson that read one key more would swallow the Q, and the program would not end with status
    // 0. For address_forming Q answers wait 3 + 11 + 1 = 15.
    TextLog back = run_text_log(start + menu_keys(l.keys) + "Q");
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.waits, l.menu_wait + l.keys + 1);
    EXPECT_TRUE(back.has(l.menu_wait + l.keys + 1, l.menu_text));
}

// The names become part of the test names, so they must be unique and made of ASCII letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lessons, LessonSteps, ::testing::ValuesIn(kLessons),
                         [](const auto& info) { return std::string(info.param.name); });

// The texts of whole walks through the lessons, each at its wait, place and colour.
struct Expected {
    // `wait` counts from the start of the program, not of the lesson, so a key added early in a
    // script shifts the rows after it. `colour` is the number the program draws with, not a screen
    // colour such as kGrey.
    int wait, x, y, colour;
    const char* text;
};

// Runs the script once and looks up each row separately, so the rows need no order, and a text
// absent from the table is not an error. A missing text does not stop the check. Status and number
// of waits are not tested here: a walk that goes wrong shows only through the rows it misses.
void expect_texts(const std::string& keys, const std::vector<Expected>& table) {
    TextLog log = run_text_log(keys);
    for (const Expected& e : table)
        EXPECT_TRUE(log.has(e.wait, e.x, e.y, e.colour, e.text))
            << "\"" << e.text << "\" at (" << e.x << ", " << e.y << ") colour " << e.colour
            << ", wait " << e.wait;
}

// The script has 3 + 11 keys: the lesson fills waits 4 to 14 and the last row finds the menu again
// at wait 15.
TEST(LessonTexts, AddressForming) {
    expect_texts("{Space}11" + repeat("{Space}", 11),
                 {
                     {4, 179, 184, 8, "Просмотрите раздел,нажимая любую"},
                     {5, 374, 156, 7, "4 бита"},
                     {5, 194, 56, 7, "Эффективный адрес"},
                     {6, 329, 137, 7, "20    бит"},
                     {7, 187, 194, 7, "кода(64K)"},
                     {7, 73, 152, 14, "Следующая"},
                     {8, 56, 187, 7, "10020"},
                     {11, 289, 230, 7, "CS-сегмент кода,DS-сегмент данных,"},
                     {12, 88, 177, 15, "(SS)"},
                     {12, 284, 139, 15, "Дополнительный сегмент"},
                     {13, 89, 62, 15, "(DS) "},
                     {14, 276, 166, 12, "Другой сегмент всегда начинается"},
                     {14, 55, 173, 12, "граница       "},
                     {15, 198, 105, 7, kStructureItem},
                 });
}

// Twenty steps from wait 4 to wait 23, then the menu's heading at wait 24.
TEST(LessonTexts, ProcessorStructure) {
    expect_texts("{Space}12" + repeat("{Space}", 20),
                 {
                     {4, 82, 71, 7, "AX   ah  al"},
                     {4, 199, 314, 14, "Просмотрите раздел,нажимая на любую клавишу"},
                     {5, 340, 263, 8, "Неправда ли,Вам многое неясно и"},
                     {6, 409, 177, 7, "архитектуры К1810ВМ86 явля-   "},
                     {7, 534, 269, 15, "(RGB)"},
                     {7, 253, 226, 8, "ALU"},
                     {8, 412, 239, 15, "ла (УСК)"},
                     {7, 106, 198, 8, "(8*16)"},
                     {9, 487, 228, 15, "(RI)"},
                     {10, 412, 200, 14, "вишу."},
                     {11, 456, 105, 7, "Нажимая на любую кла-  у"},
                     {12, 249, 184, 15, "AX"},
                     {12, 314, 185, 8, "ah      al"},
                     {19, 267, 255, 15, "SP"},
                     {20, 465, 169, 7, " -дополнительный;"},
                     {21, 266, 134, 15, "IP"},
                     {22, 454, 231, 14, "нажимая на пробел."},
                     {23, 487, 163, 7, "-разрешение пре-й;"},
                     {23, 253, 251, 8, "0"},
                     {24, 199, 153, 7, "СТРУКТУРА МИКРОПРОЦЕССОРА."},
                 });
}

// Each digit is followed by as many spaces as `keys` in that lesson's row of kLessons, so the next
// digit meets the menu. A lesson therefore takes keys + 1 waits: with the menu at 4, lesson 1 is
// wait 5 and lesson 2 is wait 7; the stack lesson takes 13 and 14, and the formats run from 25 to
// 39, with the menu back at 40.
const std::string kAddressingWalk =
    "{Space}21"
    "1{Space}2{Space}3{Space}4{Space}5{Space}{Space}"
    "6{Space}7{Space}8{Space}9{Space}{Space}0" +
    repeat("{Space}", 15);

TEST(LessonTexts, AddressingModesAndFormats) {
    // Cyrillic and Latin letters that look alike are different characters, so a row has to keep
    // the alphabet it is written in.
    expect_texts(kAddressingWalk,
                 {
                     {5, 149, 87, 15, "ЕА"},  // Cyrillic
                     {5, 399, 144, 11, "ПРЯМОЙ"},
                     {5, 279, 164, 3, "16-битный эффективный адрес данного"},
                     {6, 333, 83, 7, kAddressingItem},
                     {7, 122, 67, 15, " Команда       Регистр"},
                     {9, 334, 194, 3, " EA =  (SI)"},  // Latin
                     {11, 274, 159, 3, "Данное длиной 8 или 16 байт является"},
                     {13, 276, 174, 7, "Стековая адресация в МП применяется в          "},
                     {13, 219, 253, 7, "чения и сегментнвми регистрами.              "},
                     {14, 224, 194, 7, "поле reg совместно с полем COP индентифицирует"},
                     {16, 145, 113, 7, "BX/BP"},
                     {16, 218, 197, 7, "одного из регистров (BX или BP) с 8-ми или 16-ти"},
                     {18, 145, 113, 7, "SI/DI"},
                     {20, 299, 74, 15, "ЕА"},
                     {20, 334, 196, 15, "EA="},
                     {22, 184, 109, 7, "IP"},
                     {23, 219, 224, 7, "равное адресу первого байта следующей команд."},
                     {25, 160, 87, 15, "001   reg   110"},
                     {26, 299, 132, 15, "В МП используются почти все извест-"},
                     {28, 234, 72, 15, "EA"},
                     {34, 295, 87, 15, "data  data"},
                     {34, 324, 68, 15, "0 7    0"},
                     {36, 330, 68, 15, "0 7    0"},
                     {39, 266, 111, 15, "BX/SI/DI"},
                     {39, 275, 198, 15, "SI или DI."},
                     {40, 333, 83, 7, kAddressingItem},
                 });
}

// Built like kAddressingWalk, from the second half of kLessons. The lessons start at waits 5, 17,
// 32, 38, 47 and 50, and the menu comes back at 16, 31, 37, 46, 49 and 52.
const std::string kGroupsWalk =
    "{Space}22"
    "1" +
    repeat("{Space}", 11) + "2" + repeat("{Space}", 14) + "3" + repeat("{Space}", 5) + "4" +
    repeat("{Space}", 8) + "5{Space}{Space}6{Space}{Space}";

TEST(LessonTexts, InstructionGroups) {
    // kGroupsItem is looked for after the first lesson, at wait 16, and after the last, at wait
    // 52. If a lesson in between took a different number of keys, the later rows would miss their
    // waits.
    expect_texts(
        kGroupsWalk,
        {
            {5, 19, 69, 3,
             "MOV         Передача операнда из     100010dw       mod reg r/m      2-4"},
            {5, 114, 249, 8, "Для продолжения наж-"},
            {5, 569, 14, 7, "Длина"},
            {6, 115, 77, 3, "регистра сегмента в па-"},
            {15, 115, 115, 3, "порт"},
            {16, 296, 111, 7, kGroupsItem},
            {17, 31, 68, 3, "ADD       Сложение операнда из     000000dw   mod reg r/m   2-4"},
            {17, 579, 28, 7, "Флаги"},
            {21, 594, 138, 3, ",OF"},
            {29, 579, 119, 3, "PF,SP,"},
            {30, 589, 117, 3, "_"},
            {32, 354, 179, 7, "Логические команды можно раз-"},
            {33, 359, 27, 7, "БайтКОП"},
            {33, 539, 146, 7, "2-4"},
            {33, 92, 51, 7, "Инвертирование разрядов операнда"},
            {38, 329, 139, 7, "Команды передачи управления"},
            {40, 114, 54, 7, "Безусловный внутрисегментный"},
            {40, 360, 27, 7, "БайтКОП"},
            {41, 427, 57, 7, "mod 011 r/m    4"},
            {42, 459, 59, 7, "Нет"},
            {42, 552, 59, 7, "2"},
            {43, 309, 164, 7, "Команды условных перехо-"},
            {44, 148, 53, 7, "Передача управления по равенству/"},
            {45, 159, 50, 7, "Передача управления по положитель-"},
            {47, 310, 151, 15, "Команды управления про-"},
            {48, 64, 99, 15, "   CDL        Сброс признака направления          11111100"},
            {48, 464, 190, 15, "11011x"},
            {50, 294, 159, 15, "Все команды обработки строк"},
            {51, 123, 52, 15, "REP "},
            {52, 296, 111, 7, kGroupsItem},
        });
}

// An extended key at the character read of the stack lesson advances one step; the second
// step waits for a fresh key.
TEST(LessonKeys, ExtendedKeyAtTheStackLessonsCharacterRead) {
    // DOS hands an extended key to a character read as two bytes, a zero and then the scan code,
    // yet it must count as one step. The menu is wait 4, the 5 opens the lesson at wait 5, and F1
    // leads to its second screen at wait 6, where the script runs out.
    TextLog one = run_text_log("{Space}215{F1}");
    EXPECT_EQ(one.status, 3);
    EXPECT_EQ(one.waits, 6);
    EXPECT_TRUE(one.has(6, "Команды обмена данными между стеком и памятью"));
    // The second F1 answers wait 6, so the menu is back at wait 7, which agrees with the two keys
    // given for "stack" in kLessons.
    TextLog two = run_text_log("{Space}215{F1}{F1}");
    EXPECT_EQ(two.waits, 7);
    EXPECT_TRUE(two.has(7, kAddressingItem));
}

// Back from a lesson the staircase menus are as first shown but for the line under them: the
// grey separator at y 293 in place of the white line at y 291.
TEST(LessonReturn, StaircaseMenusComeBackWithTheSeparator) {
    // `reach` alone ends on the menu as first shown; with `lesson` added the run ends on the same
    // menu after the lesson. Each lesson string must therefore hold exactly the keys that lesson
    // reads, or the last screen would be another one.
    struct Case {
        const char* reach;
        const char* lesson;  // digit and the keys of the lesson
    } table[] = {
        {"{Space}21", "1{Space}"},
        {"{Space}21",
         "0"
         "{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}"
         "{Space}{Space}{Space}{Space}{Space}{Space}"},
        {"{Space}22", "6{Space}{Space}"},
        {"{Space}22", "3{Space}{Space}{Space}{Space}{Space}"},
    };
    for (const Case& c : table) {
        RunResult first = run_tutor86(c.reach);
        RunResult after = run_tutor86(std::string(c.reach) + c.lesson);
        // The scripts run out at a key wait, so the last shot is the menu waiting for a key.
        // back() on an empty vector is undefined, hence the assertions before it.
        ASSERT_FALSE(first.shots.empty());
        ASSERT_FALSE(after.shots.empty());
        const Screen& a = first.shots.back();
        const Screen& b = after.shots.back();
        int differing = 0;
        // The two separator rows must differ and are tested by themselves below. Differences
        // elsewhere are counted first, so a broken menu gives one message rather than one for
        // every pixel.
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (y != 291 && y != 293) differing += a.at(x, y) != b.at(x, y);
        EXPECT_EQ(differing, 0) << c.lesson;
        // One point in the middle of the 640-pixel width stands for the whole line. Both rows are
        // probed in both screens: the old line has to be gone, not merely joined by the new one.
        EXPECT_EQ(a.at(320, 291), kWhite) << c.lesson;
        EXPECT_EQ(a.at(320, 293), kBackground) << c.lesson;
        EXPECT_EQ(b.at(320, 291), kBackground) << c.lesson;
        EXPECT_EQ(b.at(320, 293), kGrey) << c.lesson;
    }
}

// The structure lessons leave their palette entries on the redrawn menu: address forming its
// shadow entry 17, the structure lesson entry 1 (and so the background) at 25.
TEST(LessonReturn, StructureMenuShowsThePaletteTheLessonLeft) {
    // A palette entry recolours pixels that are already drawn, so a value set by a lesson lives on
    // in the menu until it is set again. 25 turns the background from 0x5555FF into 0x0055FF, and
    // 17 turns the shadow from 0x0000AA into 0x0055AA.
    struct Case {
        const char* keys;
        uint32_t background, shadow;
    } table[] = {
        {"{Space}1", kBackground, kShadow},
        {"{Space}11"
         "{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}"
         "{Space}",
         kBackground, ega(17)},
        {"{Space}12"
         "{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}"
         "{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}",
         ega(25), kShadow},
    };
    for (const Case& c : table) {
        RunResult r = run_tutor86(c.keys);
        ASSERT_FALSE(r.shots.empty());
        const Screen& s = r.shots.back();
        // The points pair an entry that a lesson may change with one it must leave alone: the
        // white at (82, 94) is expected in all three cases.
        EXPECT_EQ(s.at(300, 250), c.background) << c.keys;
        EXPECT_EQ(s.at(100, 125), c.shadow) << c.keys;  // bottom shadow of the first box
        EXPECT_EQ(s.at(82, 94), kWhite) << c.keys;
        EXPECT_EQ(s.at(82, 191), c.background) << c.keys;  // two rows only
    }
    // Address forming after the structure lesson: its background follows entry 1 = 25.
    RunResult r = run_tutor86("{Space}12" + repeat("{Space}", 20) + "1");
    // The lesson's 20 steps end at the menu on wait 24, so the final 1 opens address forming, and
    // the last shot is its first screen, at wait 25.
    ASSERT_FALSE(r.shots.empty());
    EXPECT_EQ(r.shots.back().at(300, 60), ega(25));
}

// The bus fills of the two unit diagrams stay inside their channels and connectors.
TEST(StructureDiagrams, BusFillsStayInTheirRegions) {
    // Ten keys give eleven waits. The two diagrams examined are those at waits 6 and 11; shots
    // count from 0, so wait w is shots[w - 1].
    RunResult r = run_tutor86("{Space}12" + repeat("{Space}", 7));
    ASSERT_EQ(r.shots.size(), 11u);
    // Not kBackground: in this lesson palette entry 1 holds 25.
    const uint32_t background = ega(25);
    struct Region {
        int x1, y1, x2, y2;
    };
    // `filled` lists single points that the cyan must reach, one or more in each stretch tested,
    // and `empty` lists blocks it must not enter. `panel` bounds the diagram. Together they catch
    // both a fill that stops short and one that leaks.
    struct Diagram {
        int wait;
        Region panel;
        std::vector<std::pair<int, int>> filled;  // in colour 3
        std::vector<Region> empty;                // blocks that stay unfilled
    } diagrams[] = {
        {6,
         {30, 25, 393, 278},
         {{361, 188},
          {370, 150},
          {290, 52},
          {159, 87},
          {96, 87},
          {126, 155},
          {126, 172},
          {240, 172},
          {298, 172},
          {301, 206},
          {239, 206},
          {325, 230},
          {200, 164},
          {102, 40}},
         {{78, 59, 181, 81},
          {243, 59, 346, 93},
          {78, 112, 181, 146},
          {243, 124, 346, 146},
          {78, 182, 181, 216},
          {217, 183, 320, 199},
          {217, 220, 320, 242},
          {217, 254, 320, 270}}},
        {11,
         {30, 25, 433, 278},
         {{353, 174},
          {353, 154},
          {322, 92},
          {385, 92},
          {236, 104},
          {236, 165},
          {133, 217},
          {105, 180},
          {161, 180},
          {42, 250},
          {300, 41},
          {350, 46},
          {133, 60}},
         {{68, 74, 186, 132},
          {83, 142, 175, 157},
          {84, 197, 176, 212},
          {84, 248, 176, 263},
          {307, 51, 399, 66},
          {295, 104, 413, 142},
          {295, 185, 413, 263}}},
    };
    for (const Diagram& d : diagrams) {
        const Screen& s = r.shots[size_t(d.wait - 1)];
        for (auto [x, y] : d.filled)
            EXPECT_EQ(s.at(x, y), kCyan) << "(" << x << ", " << y << ") wait " << d.wait;
        for (const Region& b : d.empty) {
            // The count covers the whole block, borders included. The point two pixels inside the
            // corner, (80, 61) for the first block, then shows that the block holds the background
            // and not some third colour.
            EXPECT_EQ(count_colour(s, b.x1, b.y1, b.x2, b.y2, kCyan), 0)
                << "block at (" << b.x1 << ", " << b.y1 << ") wait " << d.wait;
            EXPECT_EQ(s.at(b.x1 + 2, b.y1 + 2), background);
        }
        // The panel lies within the screen, so equal counts mean that no cyan pixel is outside it.
        // This finds a leak at a place that no listed point or block covers.
        int all = count_colour(s, 0, 0, 639, 349, kCyan);
        int inside = count_colour(s, d.panel.x1, d.panel.y1, d.panel.x2, d.panel.y2, kCyan);
        EXPECT_EQ(all, inside) << "fill outside the diagram panel, wait " << d.wait;
    }
}

// The flags column of the arithmetic table keeps and loses entries from page to page.
TEST(RuledTables, FlagsColumnLeftovers) {
    RunResult r = run_tutor86("{Space}222" + repeat("{Space}", 13));
    ASSERT_EQ(r.shots.size(), 18u);
    // Page 1 of the table is wait 5, right after the menu at wait 4, so page n is shots[4 + n -
    // 1]: page 1 is shots[4] and page 14 is shots[17], the last.
    auto page = [&](int n) -> const Screen& { return r.shots[size_t(4 + n - 1)]; };
    // The boxes follow the 8 by 8 character cells: "AF,CF" is five characters, hence 577 to 616
    // across and 104 to 111 down. On page 7 the bar takes ZF and the comma after it; ",OF" starts
    // at 594, so the probe for the surviving OF starts at 594 + 8 = 602.
    struct Probe {
        int page, x1, y1, x2, y2;
        bool drawn;
        const char* what;
    } table[] = {
        {1, 577, 104, 616, 111, true, "ADD: AF,CF beside the second form"},
        {4, 578, 69, 617, 76, true, "AAA: AF,CF"},
        {5, 573, 63, 626, 76, false, "SUB: the AAA entry is gone"},
        {5, 578, 138, 593, 145, true, "SUB: ZF of DAA stays"},
        {5, 594, 138, 617, 145, true, "SUB: ,OF behind it"},
        {6, 594, 138, 617, 145, true, "SBB: unchanged"},
        {7, 576, 138, 600, 145, false, "DEC: ZF, erased"},
        {7, 602, 138, 617, 145, true, "DEC: OF stays"},
        {8, 577, 138, 600, 145, true, "NEG: ZF, again"},
        {10, 573, 130, 626, 146, false, "AAS: the lines below AF,CF erased"},
        {10, 578, 122, 625, 129, true, "AAS: AF,CF, stays"},
        {11, 578, 174, 626, 199, false, "MUL: column erased"},
        {12, 578, 74, 617, 81, true, "DIV: CF,OF of MUL stays"},
        {12, 578, 122, 617, 129, true, "IDIV: CF,OF of IMUL stays"},
        {13, 578, 74, 617, 81, false, "AAM: column erased"},
        {13, 579, 119, 626, 126, true, "AAM: PF,SP,"},
        {14, 579, 129, 626, 136, false, "CBW: column erased"},
    };
    // A drawn entry needs just one cyan pixel in its box, so this shows that something is there,
    // not which letters; the wording is checked in InstructionGroups. An erased entry must leave
    // no cyan pixel at all.
    for (const Probe& p : table) {
        int n = count_colour(page(p.page), p.x1, p.y1, p.x2, p.y2, kCyan);
        if (p.drawn)
            EXPECT_GT(n, 0) << p.what;
        else
            EXPECT_EQ(n, 0) << p.what;
    }
}

// Page 2 of the transfer table replaces only the first row: MOV and the other five forms stay.
TEST(RuledTables, TransferPageTwoKeepsTheOtherRows) {
    RunResult r = run_tutor86("{Space}221{Space}{Space}");
    ASSERT_EQ(r.shots.size(), 7u);
    // The menu is wait 4, so pages 1, 2 and 3 are waits 5, 6 and 7, at indexes 4, 5 and 6.
    const Screen& one = r.shots[4];
    const Screen& two = r.shots[5];
    const Screen& three = r.shots[6];
    EXPECT_GT(count_colour(two, 19, 69, 42, 76, kCyan), 0);      // MOV
    EXPECT_GT(count_colour(two, 315, 229, 378, 236, kCyan), 0);  // sixth form
    // Comparison starts at y 120, below the row that page 2 replaces, and stops short of y 245,
    // where the prompt area begins. ASSERT ends the test at the first differing pixel, which keeps
    // a shifted table from printing thousands of lines.
    for (int y = 120; y < 245; ++y)
        for (int x = 12; x < 626; ++x)
            ASSERT_EQ(one.at(x, y), two.at(x, y)) << "(" << x << ", " << y << ")";
    EXPECT_EQ(count_colour(three, 303, 130, 415, 238, kCyan), 0);  // XCHG: two rows only
    EXPECT_EQ(three.at(114, 255), two.at(114, 255));               // prompt kept
}

// The introduction box of the logic table sticks out of the table box; after it the box, its
// shadow and the background are whole again. The separator takes the colour of the moment.
TEST(BoxedTables, LogicIntroductionMended) {
    RunResult r = run_tutor86("{Space}223{Space}");
    ASSERT_EQ(r.shots.size(), 6u);
    // Wait 5 shows the introduction over the table's place and wait 6 the table after it.
    const Screen& intro = r.shots[4];
    const Screen& table = r.shots[5];
    // The same pixel is read in both shots. The first colour proves that the introduction really
    // covered the point, so the second proves a repair and not a spot that was never touched.
    // ega(9) is 0x0000FF, the fill of the introduction box.
    struct Probe {
        int x, y;
        uint32_t intro, table;
        const char* what;
    } probes[] = {
        {615, 200, kShadow, kBackground, "intro shadow right of the table shadow"},
        {600, 200, ega(9), kShadow, "table shadow under the intro box"},
        {400, 280, kShadow, kBackground, "intro shadow below the table shadow"},
        {400, 270, ega(9), kShadow, "table shadow below the box"},
        {590, 200, ega(9), kGrey, "table frame"},
        {450, 261, ega(9), kGrey, "table frame bottom"},
        {320, 293, kGrey, kGrey, "separator in colour 7"},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(intro.at(p.x, p.y), p.intro) << p.what;
        EXPECT_EQ(table.at(p.x, p.y), p.table) << p.what;
    }
    // kLessons has no lesson 9 on this menu, so that key is spent at wait 4 and the 3 answers wait
    // 5. The introduction is therefore wait 6, shots[5], one later than in the run above.
    RunResult later = run_tutor86("{Space}2293");
    ASSERT_EQ(later.shots.size(), 6u);
    EXPECT_EQ(later.shots[5].at(320, 293), kWhite);  // a key handled first: colour 15
}

// Step 2 of the formats lesson changes only the text; step 3 a new strip.
TEST(Formats, StepTwoKeepsTheStrip) {
    RunResult r = run_tutor86("{Space}210{Space}{Space}");
    ASSERT_EQ(r.shots.size(), 7u);
    // Both corners belong to the region, and the search ends at the first difference.
    auto region_equal = [](const Screen& a, const Screen& b, int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (a.at(x, y) != b.at(x, y)) return false;
        return true;
    };
    const Screen &one = r.shots[4], &two = r.shots[5], &three = r.shots[6];
    // The strip must be the same in steps 1 and 2 while the text area below it differs. Without
    // the second check, a step that changed nothing would pass as well. The third check shows that
    // step 3 does redraw the strip.
    EXPECT_TRUE(region_equal(one, two, 36, 25, 398, 123));
    EXPECT_FALSE(region_equal(one, two, 255, 125, 593, 258));
    EXPECT_FALSE(region_equal(two, three, 36, 25, 398, 123));
    // These points fix what the comparisons cannot: that a strip is there at all. In step 3 the
    // point at x 155 is grey but the one at x 285 already shows the panel fill 0x0000FF, so the
    // strip ends between them.
    EXPECT_EQ(one.at(156, 97), kGrey);  // the strip: grey inside a white frame
    EXPECT_EQ(one.at(154, 90), kWhite);
    EXPECT_EQ(three.at(155, 95), kGrey);
    EXPECT_EQ(three.at(285, 95), ega(9));  // step 3's strip is shorter
}

}  // namespace
