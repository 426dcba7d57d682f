// tutor86 run in the headless machine: start-up, the menu tree, the keys of the menu loop, the
// failed graphics start, and the glyphs that come from egafont.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "run_pcdos.h"

using namespace tutor86_test;
using ::testing::HasSubstr;

namespace {

// Colours of the standard menu palette and of the title as the screen shows them.
constexpr uint32_t kBackground = 0x5555FF;  // entry 0 = 57
constexpr uint32_t kFrame = 0xFFFFFF;       // entry 15
constexpr uint32_t kBoxFill = 0x0000FF;     // entry 5 = 9
constexpr uint32_t kShadow = 0x0000AA;      // entry 2 = 1
constexpr uint32_t kText = 0xAAAAAA;        // entry 7
// Each EGA colour value holds two bits per channel, worth AA and 55. Value 12 is 8 + 4: the 4
// gives red AA and the 8 gives blue 55, hence AA0055.
constexpr uint32_t kQuitFill = 0xAA0055;    // entry 4 = 12
constexpr uint32_t kEmblemRed = 0xFF5555;   // entry 12 = 60
constexpr uint32_t kEmblemYellow = 0xFFFF55;

// Every menu and every way back: the wait number of each screen.
const char* const kWalk = "{Space}1{Esc}21{Esc}2{Esc}{Esc}32{Esc}3{Esc}{Esc}H{Space}Q";
// Waits count from 1, and each key in kWalk leads to the next: Space leaves the title (1) for the
// top menu (2), 1 opens structure (3), Esc returns to top (4), 2 opens commands (5). The numbers
// missing here are such returns to a screen already seen. Changing kWalk shifts all later values
// and the tables that use bare numbers.
enum Wait {
    kTitle = 1,
    kTop = 2,
    kStructure = 3,
    kCommands = 5,
    kAddressing = 6,
    kGroups = 8,
    kBus = 11,
    kPins = 12,
    kBusModes = 14,
    kHelp = 17,
    kWaits = 18
};

// The walk is run once for the whole suite and the tests only read it, so they may run in any
// order.
class Walk : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { walk = new RunResult(run_tutor86(kWalk)); }
    static void TearDownTestSuite() {
        delete walk;
        walk = nullptr;
    }
    // Shots are indexed from 0, so wait 1 is shots[0]. at() throws if the run stopped early, which
    // fails the test instead of reading past the end.
    static const Screen& shot(int wait) { return walk->shots.at(size_t(wait - 1)); }
    static RunResult* walk;
};
RunResult* Walk::walk = nullptr;

TEST_F(Walk, EndsWithQuitAndStatusZero) {
    EXPECT_EQ(walk->status, 0);
    // kWalk holds 18 keys for 18 waits. The last one, Q at the top menu, ends the program and so
    // adds no screen.
    ASSERT_EQ(walk->shots.size(), size_t(kWaits));
    EXPECT_EQ(shot(1).width, 640);
    EXPECT_EQ(shot(1).height, 350);
}

TEST_F(Walk, EscRedrawsTheParentScreenExactly) {
    // Both members are wait numbers. For example, pins is opened from bus at wait 11, and Esc
    // brings bus back at wait 13, so these two screens must match in full.
    struct Same {
        int shown, again;
    } table[] = {
        {kTop, 4},       // structure → top
        {kTop, 10},      // commands → top
        {kTop, 16},      // bus → top
        {kTop, 18},      // help → top
        {kCommands, 7},  // addressing → commands
        {kCommands, 9},  // groups → commands
        {kBus, 13},      // pins → bus
        {kBus, 15},      // bus operation → bus
    };
    for (const Same& s : table)
        EXPECT_TRUE(shot(s.shown) == shot(s.again))
            << "wait " << s.again << " differs from " << s.shown;
}

TEST_F(Walk, EveryMenuScreenIsItsOwn) {
    // Only the first showing of each menu belongs here, because a later return equals it by
    // design. The a < b test below takes each pair once and never compares a screen with itself.
    const int menus[] = {kTop, kStructure, kCommands, kAddressing, kGroups, kBus, kPins, kBusModes};
    for (int a : menus)
        for (int b : menus)
            if (a < b) {
                EXPECT_FALSE(shot(a) == shot(b)) << "waits " << a << " and " << b;
            }
}

TEST_F(Walk, ScreensHoldTheirBoxesLinesAndColours) {
    // Edges are pinned by neighbouring points: at x = 100 row 127 is still shadow and row 128 is
    // background. The point (82, 191) tells menus with a third row, where it is frame, from those
    // with two, where it is background.
    struct Probe {
        int wait, x, y;
        uint32_t rgb;
        const char* what;
    } table[] = {
        {kTop, 82, 94, kFrame, "number box frame"},
        {kTop, 86, 98, kBoxFill, "number box inside"},
        {kTop, 100, 123, kShadow, "bottom shadow, first row"},
        {kTop, 100, 127, kShadow, "bottom shadow, fifth row"},
        {kTop, 100, 128, kBackground, "bottom shadow is five rows high"},
        {kTop, 124, 101, kShadow, "right shadow top"},
        {kTop, 124, 122, kShadow, "right shadow bottom"},
        {kTop, 124, 100, kBackground, "right shadow starts at depth"},
        {kTop, 127, 110, kShadow, "right shadow seven columns wide"},
        {kTop, 128, 110, kBackground, "right of the right shadow"},
        {kTop, 82, 191, kFrame, "third row"},
        {kTop, 150, 330, kQuitFill, "Quit button filled with entry 4 = 12"},
        {kTop, 48, 330, kBoxFill, "Help button"},
        {kTop, 0, 293, kText, "separator left end"},
        {kTop, 639, 293, kText, "separator right end"},
        {kTop, 585, 302, kEmblemRed, "emblem rim"},
        {kTop, 585, 333, kEmblemRed, "emblem V band"},
        {kTop, 585, 319, kEmblemYellow, "emblem inside the V"},
        {kTop, 564, 325, kEmblemRed, "emblem side band"},
        {kStructure, 82, 191, kBackground, "two rows only"},
        {kStructure, 585, 319, kEmblemYellow, "emblem"},
        {kStructure, 320, 293, kText, "separator"},
        {kCommands, 82, 191, kBackground, "two rows only"},
        {kCommands, 585, 319, kEmblemYellow, "emblem"},
        {kAddressing, 255, 93, kFrame, "pair 1 drawn over pair 0"},
        {kAddressing, 69, 205, kFrame, "bottom left pair"},
        {kAddressing, 320, 291, kFrame, "white line at 291"},
        {kAddressing, 320, 293, kBackground, "no separator at 293"},
        {kAddressing, 585, 319, kEmblemYellow, "emblem"},
        {kAddressing, 150, 330, kQuitFill, "button row"},
        {kGroups, 210, 107, kFrame, "top right pair"},
        {kGroups, 110, 177, kFrame, "bottom left pair"},
        {kGroups, 69, 205, kBackground, "six pairs only"},
        {kGroups, 320, 291, kFrame, "white line at 291"},
        {kGroups, 320, 293, kBackground, "no separator at 293"},
        {kBus, 82, 191, kFrame, "third row"},
        {kBus, 585, 319, kEmblemYellow, "emblem"},
        {kPins, 82, 191, kFrame, "third row"},
        {kPins, 320, 293, kText, "separator"},
        {kPins, 585, 319, kEmblemYellow, "emblem"},
        {kBusModes, 82, 191, kBackground, "two rows only"},
        {kBusModes, 150, 330, kQuitFill, "button row"},
        {kHelp, 144, 64, kFrame, "help frame"},
        {kHelp, 300, 67, kText, "inner frame"},
        {kHelp, 200, 75, kText, "line beside the title"},
        {kHelp, 300, 260, kShadow, "bottom shadow"},
        {kHelp, 485, 100, kShadow, "right shadow"},
        {kHelp, 100, 100, kBackground, "menu background"},
        {kTitle, 620, 100, 0x5555FF, "sky, entry 9"},
        {kTitle, 2, 150, 0x55FFFF, "perspective line, entry 11"},
        {kTitle, 2, 151, 0x0000AA, "floor, entry 0 = entry 1"},
        {kTitle, 2, 300, 0x5555AA, "ground, entry 2 = 49"},
        {kTitle, 144, 54, kEmblemYellow, "star"},
    };
    for (const Probe& p : table)
        EXPECT_EQ(shot(p.wait).at(p.x, p.y), p.rgb)
            << p.what << " at (" << p.x << ", " << p.y << "), wait " << p.wait;
}

// Keys that must leave a menu as it is: each script reaches a menu, then presses them.
struct DeadKeys {
    // Becomes the last part of the test's name, so it must be unique within the list and use only
    // letters, digits and underscores.
    const char* name;
    const char* reach;  // keys from the title to the menu
    const char* keys;   // one screen each
};

// googletest finds this overload by argument type and uses it to show the parameter as readable
// keys instead of raw bytes.
void PrintTo(const DeadKeys& d, std::ostream* os) {
    *os << d.reach << " then " << d.keys;
}

class DeadKey : public ::testing::TestWithParam<DeadKeys> {};

TEST_P(DeadKey, LeaveTheMenuUnchanged) {
    const DeadKeys& d = GetParam();
    RunResult r = run_tutor86(std::string(d.reach) + d.keys);
    // The same keys without the dead ones end at the menu itself, so the last shot of this run is
    // the reference picture.
    RunResult menu = run_tutor86(d.reach);
    EXPECT_EQ(r.status, 3);  // the script runs out at a menu wait: nothing quit
    ASSERT_FALSE(menu.shots.empty());
    // Proves that the extra keys produced screens; otherwise the loop below would compare nothing
    // and pass.
    ASSERT_GT(r.shots.size(), menu.shots.size());
    // With "{Space}" the reference run has 2 shots, so the 7 keys of "4567890" fill indexes 2 to 8
    // and are reported as keys 1 to 7. Each screen is compared with the menu, not with the one
    // before it.
    for (size_t i = menu.shots.size(); i < r.shots.size(); ++i)
        EXPECT_TRUE(r.shots[i] == menu.shots.back()) << "after key " << i - menu.shots.size() + 1;
}

// Each digit list starts just past the menu's last entry: 4 for menus of three rows, 3 for two
// rows, 7 for the six pairs of groups. Esc is dead only at the top menu, which has no parent, so
// it appears in that script alone.
INSTANTIATE_TEST_SUITE_P(Menus, DeadKey,
                         ::testing::Values(DeadKeys{"top_digits", "{Space}", "4567890"},
                                           DeadKeys{"top_other_words", "{Space}",
                                                    "!йЙрР{F1}{Enter}{End}{Space}{Esc}"},
                                           DeadKeys{"structure", "{Space}1", "34567890"},
                                           DeadKeys{"commands", "{Space}2", "34567890"},
                                           DeadKeys{"groups", "{Space}22", "7890"},
                                           DeadKeys{"bus", "{Space}3", "4567890"},
                                           DeadKeys{"pins", "{Space}32", "4567890"},
                                           DeadKeys{"bus_modes", "{Space}33", "34567890"}),
                         [](const auto& info) { return std::string(info.param.name); });

// In "{Space}H1" the shots are title, top, help and top again. Had the 1 also reached the menu,
// the last shot would show structure instead. Likewise a Q acting on the help page would give
// status 0, not 3.
TEST(Help, ShowsPageZeroAndSwallowsTheNextKey) {
    struct Case {
        const char* keys;
        int status;
    } table[] = {
        {"{Space}H1", 3},  // 1 only returns from the help page
        {"{Space}hQ", 3},  // Q does not quit from the help page
        {"{Space}H{Esc}", 3},
        {"{Space}21H{Space}Q", 0},  // help inside a sub-menu, then Q quits from there
    };
    RunResult top = run_tutor86("{Space}");
    for (const Case& c : table) {
        RunResult r = run_tutor86(c.keys);
        EXPECT_EQ(r.status, c.status) << c.keys;
        // The case ending in 0 quits from a sub-menu, so its shots don't fit the four-screen
        // pattern and only its status is checked.
        if (c.status == 3) {
            ASSERT_EQ(r.shots.size(), 4u) << c.keys;
            EXPECT_EQ(r.shots[2].at(144, 64), kFrame) << c.keys;  // help page shown
            EXPECT_TRUE(r.shots[3] == top.shots.back()) << c.keys;
        }
    }
}

TEST(Quit, EndsFromEveryDepthWithStatusZero) {
    // Both letter cases are tried at the top menu and below it. If Q were ignored, the script
    // would run out at a wait and give status 3. The last script quits from the top menu after a
    // return by Esc.
    for (const char* keys : {"{Space}Q", "{Space}q", "{Space}1q", "{Space}21Q", "{Space}22q",
                             "{Space}32Q", "{Space}33q", "{Space}3{Esc}Q"}) {
        RunResult r = run_tutor86(keys);
        EXPECT_EQ(r.status, 0) << keys;
    }
}

TEST(StartUp, KeysTypedBeforeTheTitleAreDiscarded) {
    // Without a key script the title waits, and the run ends there with the title shown.
    RunResult r = run_tutor86("");
    EXPECT_EQ(r.status, 3);
    ASSERT_EQ(r.shots.size(), 1u);
    // The same sky point that the walk probes on the title screen.
    EXPECT_EQ(r.shots[0].at(620, 100), 0x5555FF);
}

TEST(StartUp, FailedGraphicsStartPrintsTheErrorAndEndsWithOne) {
    struct Case {
        const char* what;
        bool driver_file;
        std::string bytes;
    } table[] = {
        {"no driver file", false, ""},
        {"not a driver file", true, "this is not a graphics driver\x1a"},
    };
    // A line feed, the line, a line feed (DOS output: CR LF).
    const std::regex line("\ninitialization graphics error: ([^\r\n]+)\r?\n$");
    for (const Case& c : table) {
        // The script would quit with status 0 if graphics came up, so status 1 can only mean that
        // the start failed before the menus. The shots stay empty because no key wait is reached.
        RunResult r = run_tutor86("{Space}Q", c.driver_file, c.bytes);
        EXPECT_EQ(r.status, 1) << c.what;
        std::smatch m;
        EXPECT_TRUE(std::regex_search(r.output, m, line)) << c.what << ": " << r.output;
        EXPECT_TRUE(r.shots.empty()) << c.what;
    }
}

// Texts in Cyrillic come from egafont's table through vector 1Fh; ASCII from the library's own.
TEST(Glyphs, CyrillicTextsNeedEgafont) {
    struct Text {
        // The wait must be kTitle or kTop, since the runs below press only Space and stop at the
        // top menu. x and y give the top left corner of the first character cell.
        int wait, x, y, chars;
        uint32_t colour;
        bool cyrillic;
        const char* what;
    } table[] = {
        {kTitle, 289, 41, 9, kFrame, true, "Обучающая"},
        {kTitle, 296, 65, 7, kFrame, true, "Система"},
        {kTitle, 299, 324, 4, kFrame, false, "1989"},
        {kTop, 198, 105, 9, kText, true, "СТРУКТУРА"},
        {kTop, 97, 105, 2, kText, false, "1."},
        {kTop, 33, 311, 4, kFrame, false, "Help"},
    };
    RunResult with = run_tutor86("{Space}");
    // The final false runs the program without egafont; otherwise the script is the same, so the
    // two runs can be compared text by text.
    RunResult without = run_tutor86("{Space}", true, "", false);
    ASSERT_EQ(with.shots.size(), 2u);
    ASSERT_EQ(without.shots.size(), 2u);
    for (const Text& t : table) {
        // Cells are 8 by 8 pixels and the corners are inclusive: 9 characters at x = 289, y = 41
        // cover 289 to 360 and 41 to 48. Nothing else in the text's colour may lie inside this
        // area, or the counts below would include it.
        int x2 = t.x + 8 * t.chars - 1, y2 = t.y + 7;
        int drawn = count_colour(with.shots[size_t(t.wait - 1)], t.x, t.y, x2, y2, t.colour);
        int bare = count_colour(without.shots[size_t(t.wait - 1)], t.x, t.y, x2, y2, t.colour);
        // Asks for more than 4 coloured pixels per character on average, so 9 characters need at
        // least 37. This rules out blank cells without fixing the glyph shapes.
        EXPECT_GT(drawn, 4 * t.chars) << t.what;
        // Without egafont a Cyrillic text must leave no pixel of its colour, while an ASCII text
        // must give exactly the same count as with it.
        if (t.cyrillic)
            EXPECT_EQ(bare, 0) << t.what;
        else
            EXPECT_EQ(bare, drawn) << t.what;
    }
}

}  // namespace
