// The lessons of the bus menus run in the headless machine: bus logic, pins, pin tables by mode,
// minimum and maximum mode. Each starts from its menu, advances one step a key and ends back at
// its menu; texts are checked through the text log, drawings through the screenshots.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "run_pcdos.h"
#include "text_log.h"

using namespace tutor86_test;

namespace {

// Screen colours: EGA values through the palette of the moment.
constexpr uint32_t kBackground = 0x5555FF;  // 57, entry 0 under the menu palette
constexpr uint32_t kGrey = 0xAAAAAA;        // entry 7
constexpr uint32_t kBlue = 0x0000FF;        // 9, entry 5
constexpr uint32_t kShadow = 0x0000AA;      // 1, entry 2
constexpr uint32_t kCyan = 0x00AAAA;        // 3, entry 3 in the read and write lessons
constexpr uint32_t kStripe = 0x55AA55;      // 42, entry 10 in the read and write lessons
constexpr uint32_t kEmptyBus = 0x5500FF;    // 41, entry 1 inside bus logic
constexpr uint32_t kTrace53 = 0xFF55AA;     // 53, entry 12 after bus logic
constexpr uint32_t kRed = 0xFF5555;         // 60, entry 12 under the default palette
constexpr uint32_t kBrown = 0xAA5500;       // 20, entry 6
constexpr uint32_t kYellow = 0xFFFF55;      // 62, entry 14
constexpr uint32_t kMagenta = 0xFF55FF;     // 61, entry 13
constexpr uint32_t kDarkGrey = 0x555555;    // 56, entry 8

std::string spaces(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "{Space}";
    return s;
}

struct Lesson {
    const char* name;
    const char* menu;  // keys from the title to the lesson's menu
    int menu_waits;    // key waits up to that menu, its own included
    const char* key;   // the digit that starts the lesson
    int keys;          // key presses from entering the lesson to its menu
};

void PrintTo(const Lesson& l, std::ostream* os) {
    *os << l.name;
}

const Lesson kLessons[] = {
    {"bus_logic", "{Space}3", 3, "1", 71},     {"pins", "{Space}32", 4, "1", 31},
    {"min_mode_pins", "{Space}32", 4, "2", 9}, {"max_mode_pins", "{Space}32", 4, "3", 2},
    {"min_mode", "{Space}33", 4, "1", 24},     {"max_mode", "{Space}33", 4, "2", 14},
};

// One run per key script, shared by the tests of this file.
const RunResult& run(const std::string& keys) {
    static std::map<std::string, RunResult> runs;
    auto it = runs.find(keys);
    if (it == runs.end()) it = runs.emplace(keys, run_tutor86(keys)).first;
    return it->second;
}

std::string lesson_keys(const Lesson& l, const std::string& filler) {
    return std::string(l.menu) + l.key + filler;
}

// The screen at key wait `k` of the lesson (1 = its first wait).
const Screen& lesson_shot(const Lesson& l, int k) {
    return run(lesson_keys(l, spaces(l.keys))).shots.at(size_t(l.menu_waits + k - 1));
}

class BusLessonRun : public ::testing::TestWithParam<Lesson> {};

TEST_P(BusLessonRun, TakesItsKeysAndEndsAtItsMenu) {
    const Lesson& l = GetParam();
    const RunResult& menu = run(l.menu);
    const RunResult& full = run(lesson_keys(l, spaces(l.keys)));
    ASSERT_EQ(menu.shots.size(), size_t(l.menu_waits));
    EXPECT_EQ(full.status, 3);  // the script ends at a key wait, nothing quit
    ASSERT_EQ(full.shots.size(), size_t(l.menu_waits + l.keys + 1));
    // The menu screen is drawn again; bus logic leaves entry 12 at 53 (the emblem's red).
    const Screen& before = menu.shots.back();
    const Screen& after = full.shots.back();
    int differ = 0;
    for (size_t i = 0; i < before.rgb.size(); ++i)
        if (before.rgb[i] != after.rgb[i]) {
            ++differ;
            if (std::string(l.name) == "bus_logic") {
                EXPECT_EQ(before.rgb[i], kRed);
                EXPECT_EQ(after.rgb[i], kTrace53);
            }
        }
    if (std::string(l.name) != "bus_logic") {
        EXPECT_EQ(differ, 0);
    }
    // One key fewer leaves the lesson on its last screen.
    const RunResult& short_run = run(lesson_keys(l, spaces(l.keys - 1)));
    ASSERT_EQ(short_run.shots.size(), size_t(l.menu_waits + l.keys));
    EXPECT_FALSE(short_run.shots.back() == after);
}

TEST_P(BusLessonRun, EveryKeyAdvancesOneStep) {
    const Lesson& l = GetParam();
    for (int k = 1; k < l.keys; ++k) {
        bool same = lesson_shot(l, k) == lesson_shot(l, k + 1);
        // Only the pins lesson has a step that draws nothing: its closing prompt takes two keys.
        bool expect_same = std::string(l.name) == "pins" && k == l.keys - 1;
        EXPECT_EQ(same, expect_same) << "between waits " << k << " and " << k + 1;
    }
}

TEST_P(BusLessonRun, MenuKeysOnlyAdvance) {
    const Lesson& l = GetParam();
    static const char* const kMenuKeys[] = {"{Esc}", "Q", "q", "H", "h", "1", "0", "{F1}"};
    std::string filler;
    for (int i = 0; i < l.keys; ++i) filler += kMenuKeys[i % 8];
    if (std::string(l.name) == "max_mode") filler = "QqHh{Esc}1" + spaces(l.keys - 6);
    const RunResult& mixed = run(lesson_keys(l, filler));
    const RunResult& plain = run(lesson_keys(l, spaces(l.keys)));
    EXPECT_EQ(mixed.status, 3);
    ASSERT_EQ(mixed.shots.size(), plain.shots.size());
    EXPECT_TRUE(mixed.shots.back() == plain.shots.back());
}

TEST_P(BusLessonRun, NoFillLeavesItsArea) {
    const Lesson& l = GetParam();
    for (int k = 1; k <= l.keys; ++k) {
        const Screen& s = lesson_shot(l, k);
        EXPECT_EQ(s.at(3, 3), kBackground) << "wait " << k;
        EXPECT_EQ(s.at(636, 3), kBackground) << "wait " << k;
        EXPECT_EQ(s.at(400, 345), kBackground) << "wait " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(BusMenus, BusLessonRun, ::testing::ValuesIn(kLessons),
                         [](const auto& info) { return std::string(info.param.name); });

// Pixels of the drawings at given steps.
struct Probe {
    const char* what;
    int lesson;  // index in kLessons
    int wait;    // key wait of the lesson
    int x, y;
    uint32_t rgb;
};

TEST(BusLessonPixels, StepsDrawFillAndClear) {
    const Probe probes[] = {
        {"bus logic: processor box", 0, 3, 100, 150, kGrey},
        {"bus logic: timing panel", 0, 3, 210, 200, kBlue},
        {"bus logic: odd stripe", 0, 3, 296, 252, kCyan},
        {"bus logic: even stripe, entry 10 = 42", 0, 3, 330, 252, kStripe},
        {"bus logic: address bus empty", 0, 5, 200, 101, kEmptyBus},
        {"bus logic: address bus filled at step 3", 0, 6, 200, 101, kGrey},
        {"bus logic: address branch filled", 0, 6, 261, 120, kGrey},
        {"bus logic: data bus still empty", 0, 6, 200, 78, kEmptyBus},
        {"bus logic: data bus filled at step 6", 0, 9, 200, 78, kGrey},
        {"bus logic: data branch filled", 0, 9, 226, 117, kGrey},
        {"bus logic: address bus cleared at step 12", 0, 15, 200, 101, kEmptyBus},
        {"bus logic: data bus cleared", 0, 15, 200, 78, kEmptyBus},
        {"bus logic: data branch cleared", 0, 15, 226, 117, kEmptyBus},
        {"bus logic: data branch head cleared", 0, 15, 226, 132, kEmptyBus},
        {"bus logic: first progress piece", 0, 4, 296, 318, kGrey},
        {"bus logic: CLK traced through step 1", 0, 4, 295, 219, kTrace53},
        {"bus logic: CLK untraced beyond", 0, 4, 330, 227, 0x55FFFF},
        {"pins: chip top face", 1, 1, 215, 160, kBrown},
        {"pins: star", 1, 1, 140, 68, kYellow},
        {"pins: package body", 1, 6, 170, 100, kBrown},
        {"pins: pin 1 left half", 1, 6, 126, 47, kShadow},
        {"pins: pin 40 right half", 1, 6, 217, 47, kShadow},
        {"pins: address phase filled at the opening", 1, 17, 330, 219, kCyan},
        {"pins: data phase filled at step 2", 1, 19, 460, 219, kCyan},
        {"pins: first status phase at step 4", 1, 21, 330, 214, kShadow},
        {"pins: backdrop", 1, 16, 130, 100, kBlue},
        {"min pins: separator at 289", 2, 1, 320, 289, kGrey},
        {"min pins: no separator at 293", 2, 1, 320, 293, kBackground},
        {"min pins: pop-up cleared", 2, 2, 300, 280, kBackground},
        {"max pins: separator at 293", 3, 1, 320, 293, kGrey},
        {"max pins: pop-up", 3, 1, 300, 240, kBlue},
        {"min mode: processor", 4, 1, 100, 200, kGrey},
        {"min mode: A19-A16 bus filled at T1", 4, 3, 200, 140, kCyan},
        {"min mode: A19-A16 bus emptied", 4, 4, 200, 140, kBackground},
        {"min mode: control bus", 4, 3, 335, 241, kDarkGrey},
        {"min mode: latched address bus at the end", 4, 10, 335, 126, kBlue},
        {"min mode: A19-A16 band cell of T1", 4, 3, 440, 116, kCyan},
        {"min mode: A19-A16 band beyond T1 still empty", 4, 3, 470, 116, kBackground},
        {"min mode: clock traced in T1", 4, 3, 445, 76, kRed},
        {"min mode: clock untraced in T2", 4, 3, 457, 81, kGrey},
        {"max mode: address bus at the first clock", 5, 2, 331, 126, kCyan},
        {"max mode: a19-a16 path at the second clock", 5, 3, 219, 125, kBrown},
        {"max mode: address/data path at the fourth clock", 5, 5, 199, 159, kBlue},
        {"max mode: lower connector at the fourth clock", 5, 5, 329, 244, kBlue},
        {"max mode: table panel", 5, 12, 170, 100, kCyan},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(lesson_shot(kLessons[p.lesson], p.wait).at(p.x, p.y), p.rgb)
            << p.what << " at (" << p.x << ", " << p.y << ")";
}

TEST(BusLessonPixels, MinModeBandsFillWithTheirPatterns) {
    struct Band {
        const char* what;
        int wait;
        int x1, y1, x2, y2;
        uint32_t rgb;
    } bands[] = {
        {"read M/IO band, colour 14", 3, 433, 150, 450, 155, kYellow},
        {"write M/IO band, colour 13", 13, 429, 156, 439, 161, kMagenta},
        {"read AD band, colour 3", 3, 431, 131, 450, 136, kCyan},
    };
    for (const Band& b : bands) {
        const Screen& s = lesson_shot(kLessons[4], b.wait);
        int n = count_colour(s, b.x1, b.y1, b.x2, b.y2, b.rgb);
        int area = (b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1);
        EXPECT_GT(n, area / 4) << b.what;
        EXPECT_LT(n, area) << b.what << " is interleaved";
    }
}

// Texts with their places and colours, and the wait of the lesson at which they show.
struct Text {
    int lesson, wait, x, y, colour;
    const char* text;
};

TEST(BusLessonTexts, AreDrawnWhereAndWhenTheyBelong) {
    const Text texts[] = {
        {0, 1, 198, 135, 7, "логикой дейсвия шины во время"},
        {0, 1, 218, 175, 14, "Ознакомтесь с разделом,"},
        {0, 2, 159, 179, 8, "Ознакомившись разделом,нажмите любую клавишу"},
        {0, 3, 411, 21, 15, "Проследите за логикой чтения"},
        {0, 4, 407, 42, 15, "1.Активизация M/IO и RD;"},
        {0, 15, 401, 160, 15, "12.Конец цикла шины;"},
        {0, 27, 397, 149, 15, " 10.Прекраащение M/IO;"},
        {0, 43, 399, 174, 15, " 12.Прекращение цикла записи;     "},
        {0, 45, 402, 39, 15, "память:"},
        {0, 60, 389, 40, 15, "1.начальная ситуация"},
        {0, 62, 404, 69, 15, "A15-A0 поступает на регистр"},
        {1, 2, 345, 259, 7, "5. ГТИ К1810ГФ84;"},
        {1, 6, 348, 164, 7, "Выводы CND (1 и 20) - земля;"},
        {1, 12, 346, 161, 7, "Выводы A16/s3 - A19/s6 (39-35) -"},
        {1, 13, 228, 142, 7, "rq/gto"},
        {1, 17, 254, 75, 7, "Т1 и шину данных в последующих тактах (Т2,"},
        {1, 29, 227, 258, 7, "GND 1; 20                   ( 0 В)"},
        {1, 30, 243, 256, 1, "Нажимая на любую клавишу, просмотрите раздел"},
        {2, 1, 312, 228, 7, "Определения сигналов"},
        {2, 2, 274, 133, 7, "Cигнал 0 показывает выполнение"},
        {2, 2, 274, 204, 8, "Нажимая на любую клавишу,прос-"},
        {2, 5, 267, 63, 7, "  Тристальбильный вывод сигнала"},
        {2, 9, 274, 109, 7, "HLDA=1"},
        {3, 1, 45, 76, 7, " ST0-ST2    26,27,28   Тристабильные выходы сигналов состоя-"},
        {3, 2, 218, 195, 8, "Для продолжения работы нажмите клавишу"},
        {4, 1, 429, 64, 7, " Т1 Т2 Т3 Tw T4"},
        {4, 2, 424, 22, 15, "Режим ввода в минималь--"},
        {4, 12, 424, 22, 15, "Режим записи в минималь-"},
        {4, 24, 182, 102, 7, "сигнала OP/IP."},
        {5, 1, 401, 74, 7, "и определениями контактов    "},
        {5, 6, 404, 214, 8, "ма,нажмите на любую клавишу"},
        {5, 12, 179, 85, 15, "адреса ячеки памяти,в соответствии с табл."},
        {5, 13, 182, 110, 15, " 0     0     0    Потверждение прерывания"},
        {5, 13, 190, 179, 15, "1     1     0    Запись в  память"},
        {5, 14, 304, 186, 15, "команды"},
    };
    std::map<int, TextLog> logs;
    for (const Text& t : texts) {
        const Lesson& l = kLessons[t.lesson];
        if (!logs.count(t.lesson)) logs[t.lesson] = run_text_log(lesson_keys(l, spaces(l.keys)));
        EXPECT_TRUE(logs[t.lesson].has(l.menu_waits + t.wait, t.x, t.y, t.colour, t.text))
            << l.name << ", wait " << t.wait << ": " << t.text;
    }
}

// getch takes an extended key as two characters; bioskey as one word.
TEST(BusLessonMaxMode, ExtendedKeyAdvancesTwoStepsOnlyInTheOutputPart) {
    const Lesson& l = kLessons[5];
    const RunResult& plain = run(lesson_keys(l, spaces(l.keys)));
    const RunResult& output = run(lesson_keys(l, spaces(6) + "{F1}" + spaces(l.keys - 8)));
    EXPECT_EQ(output.status, 3);
    ASSERT_EQ(output.shots.size(), plain.shots.size() - 1);
    EXPECT_TRUE(output.shots.back() == plain.shots.back());
    const RunResult& input = run(lesson_keys(l, "{F1}" + spaces(l.keys - 1)));
    ASSERT_EQ(input.shots.size(), plain.shots.size());
    EXPECT_TRUE(input.shots.back() == plain.shots.back());
}

}  // namespace
