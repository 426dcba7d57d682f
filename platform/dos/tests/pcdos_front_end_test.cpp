// pcdos's window front end without a display: key translation from SDL events, the picture's
// scaling, and keys fed from a script before the keyboard takes over.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dos/kernel.h"
#include "dos/keyboard.h"
#include "dos/machine.h"
#include "dos/video.h"
#include "front_ends.h"
#include "key_translation.h"
#include "picture_scale.h"

namespace {

// A key press as SDL reports it: the scancode names the place on the keyboard, the keycode what
// the layout puts there.
SDL_Event key(SDL_Scancode code, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// SDL's text field is an array of fixed size; SDL_strlcpy cuts longer text and always ends it with
// a zero.
SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

struct KeyCase {
    const char* what;
    std::vector<SDL_Event> events;  // as SDL delivers them for the key presses
    std::vector<uint16_t> words;
};

class KeyTranslation : public testing::TestWithParam<KeyCase> {};

// All events of a case go through one translator, because a typed letter arrives as two events:
// the key press gives the scan code and the text gives the character. X followed by "x" makes the
// single word 0x2D78.
TEST_P(KeyTranslation, OneKeyPressGivesTheWordOfAPcKeyboard) {
    dos::KeyTranslator t;
    std::vector<uint16_t> words;
    for (const SDL_Event& e : GetParam().events)
        for (uint16_t w : t.translate(e)) words.push_back(w);
    EXPECT_EQ(words, GetParam().words);
}

// With a Russian layout the X, Q and H keys type ч, й and р, and SDL reports the letter's Unicode
// value as the keycode.
constexpr SDL_Keycode kCyrillicChe = 0x447, kCyrillicShort = 0x439, kCyrillicEr = 0x440;

// With Alt or Ctrl the place of the key decides, not the letter: Alt and the X key give 0x2D00 in
// both layouts, and the text event that follows must add no second word. A key press whose text
// never comes must not affect the next one. On the keypad NumLock chooses between digit and cursor
// key, so KP_1 is 0x4F31 or 0x4F00, while KP_5 without NumLock gives nothing: four presses, three
// words.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    testing::Values(
        KeyCase{"AltXLatin", {key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), text("x")}, {0x2D00}},
        KeyCase{"AltXRussian", {key(SDL_SCANCODE_X, kCyrillicChe, KMOD_LALT), text("ч")}, {0x2D00}},
        KeyCase{"AltHAndAltQ",
                {key(SDL_SCANCODE_H, SDLK_h, KMOD_RALT), text("h"),
                 key(SDL_SCANCODE_Q, SDLK_q, KMOD_LALT), text("q")},
                {0x2300, 0x1000}},
        KeyCase{"AltDigit", {key(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), text("1")}, {0x7800}},
        KeyCase{"CtrlQLatin", {key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL), text("q")}, {0x1011}},
        KeyCase{
            "CtrlQRussian", {key(SDL_SCANCODE_Q, kCyrillicShort, KMOD_RCTRL), text("й")}, {0x1011}},
        KeyCase{"CtrlDigitGivesNothing", {key(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), text("1")}, {}},
        KeyCase{"CtrlTwoIsNul", {key(SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL)}, {0x0300}},
        KeyCase{"PlainTypingLatin",
                {key(SDL_SCANCODE_X, SDLK_x), text("x"), key(SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT),
                 text("!")},
                {0x2D78, 0x0221}},
        KeyCase{
            "PlainTypingRussian",
            {key(SDL_SCANCODE_H, kCyrillicEr), text("р"), key(SDL_SCANCODE_Z, 0x44F), text("Я")},
            {0x23E0, 0x2C9F}},
        KeyCase{"AKeyWithoutTextDoesNotEatTheNextLetter",
                {key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), key(SDL_SCANCODE_A, SDLK_a), text("a")},
                {0x2D00, 0x1E61}},
        KeyCase{"KeypadDigitsWithNumLock",
                {key(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM), text("1"),
                 key(SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM), text("0"),
                 key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM), text(".")},
                {0x4F31, 0x5230, 0x532E}},
        KeyCase{"KeypadCursorKeysWithoutNumLock",
                {key(SDL_SCANCODE_KP_1, SDLK_KP_1), key(SDL_SCANCODE_KP_8, SDLK_KP_8),
                 key(SDL_SCANCODE_KP_9, SDLK_KP_9), key(SDL_SCANCODE_KP_5, SDLK_KP_5)},
                {0x4F00, 0x4800, 0x4900}},
        KeyCase{"KeypadOperatorsAndEnter",
                {key(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NUM), text("+"),
                 key(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS), text("-"),
                 key(SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY), text("*"),
                 key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)},
                {0x4E2B, 0x4A2D, 0x372A, 0x1C0D}},
        KeyCase{"CtrlArrows",
                {key(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL),
                 key(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_RCTRL),
                 key(SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_LCTRL), key(SDL_SCANCODE_LEFT, SDLK_LEFT)},
                {0x7300, 0x7400, 0x7300, 0x4B00}},
        KeyCase{
            "NamedAndFunctionKeys",
            {key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), key(SDL_SCANCODE_RETURN, SDLK_RETURN),
             text("\r"), key(SDL_SCANCODE_F10, SDLK_F10), key(SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT),
             key(SDL_SCANCODE_SPACE, SDLK_SPACE), text(" ")},
            {0x011B, 0x1C0D, 0x4400, 0x6800, 0x3920}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.what); });

// Every word the window makes for a key of its own, with and without a shift key, against the
// PC keyboard BIOS's (int 16h function 00h; the enhanced keyboard's words where only it has the
// key or the shift state). -1: the PC stores nothing.
struct PcWord {
    SDL_Scancode code;
    Uint16 mod;
    int32_t word;
};

std::vector<PcWord> pc_bios_words() {
    std::vector<PcWord> all;
    const Uint16 kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT;
    // F1-F12 alone, with Shift, with Ctrl, with Alt.
    const int32_t f_keys[12][4] = {
        {0x3B00, 0x5400, 0x5E00, 0x6800}, {0x3C00, 0x5500, 0x5F00, 0x6900},
        {0x3D00, 0x5600, 0x6000, 0x6A00}, {0x3E00, 0x5700, 0x6100, 0x6B00},
        {0x3F00, 0x5800, 0x6200, 0x6C00}, {0x4000, 0x5900, 0x6300, 0x6D00},
        {0x4100, 0x5A00, 0x6400, 0x6E00}, {0x4200, 0x5B00, 0x6500, 0x6F00},
        {0x4300, 0x5C00, 0x6600, 0x7000}, {0x4400, 0x5D00, 0x6700, 0x7100},
        {0x8500, 0x8700, 0x8900, 0x8B00}, {0x8600, 0x8800, 0x8A00, 0x8C00}};
    const SDL_Scancode f_codes[12] = {SDL_SCANCODE_F1,  SDL_SCANCODE_F2,  SDL_SCANCODE_F3,
                                      SDL_SCANCODE_F4,  SDL_SCANCODE_F5,  SDL_SCANCODE_F6,
                                      SDL_SCANCODE_F7,  SDL_SCANCODE_F8,  SDL_SCANCODE_F9,
                                      SDL_SCANCODE_F10, SDL_SCANCODE_F11, SDL_SCANCODE_F12};
    for (int f = 0; f < 12; ++f)
        for (int m = 0; m < 4; ++m)
            all.push_back({f_codes[f],
                           Uint16(m == 0   ? 0
                                  : m == 1 ? kShift
                                  : m == 2 ? kCtrl
                                           : kAlt),
                           f_keys[f][m]});
    // The keypad without Num Lock, with it, with it and Shift, and with Ctrl.
    struct Pad {
        SDL_Scancode code;
        int32_t off, on, on_shift, ctrl;
    };
    for (const Pad& p : {Pad{SDL_SCANCODE_KP_7, 0x4700, 0x4737, 0x4700, 0x7700},
                         Pad{SDL_SCANCODE_KP_8, 0x4800, 0x4838, 0x4800, 0x8D00},
                         Pad{SDL_SCANCODE_KP_9, 0x4900, 0x4939, 0x4900, 0x8400},
                         Pad{SDL_SCANCODE_KP_4, 0x4B00, 0x4B34, 0x4B00, 0x7300},
                         Pad{SDL_SCANCODE_KP_5, -1, 0x4C35, -1, 0x8F00},
                         Pad{SDL_SCANCODE_KP_6, 0x4D00, 0x4D36, 0x4D00, 0x7400},
                         Pad{SDL_SCANCODE_KP_1, 0x4F00, 0x4F31, 0x4F00, 0x7500},
                         Pad{SDL_SCANCODE_KP_2, 0x5000, 0x5032, 0x5000, 0x9100},
                         Pad{SDL_SCANCODE_KP_3, 0x5100, 0x5133, 0x5100, 0x7600},
                         Pad{SDL_SCANCODE_KP_0, 0x5200, 0x5230, 0x5200, 0x9200},
                         Pad{SDL_SCANCODE_KP_PERIOD, 0x5300, 0x532E, 0x5300, 0x9300},
                         Pad{SDL_SCANCODE_KP_DIVIDE, 0x352F, 0x352F, 0x352F, 0x9500},
                         Pad{SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0x372A, 0x9600},
                         Pad{SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0x4A2D, 0x8E00},
                         Pad{SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0x4E2B, 0x9000},
                         Pad{SDL_SCANCODE_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0D, 0x1C0A}}) {
        all.push_back({p.code, 0, p.off});
        all.push_back({p.code, KMOD_NUM, p.on});
        all.push_back({p.code, Uint16(KMOD_NUM | kShift), p.on_shift});
        all.push_back({p.code, Uint16(KMOD_NUM | kCtrl), p.ctrl});
    }
    // Shift with the keypad without Num Lock gives its digits.
    all.push_back({SDL_SCANCODE_KP_7, kShift, 0x4737});
    all.push_back({SDL_SCANCODE_KP_PERIOD, kShift, 0x532E});
    // The grey keys alone, with Shift, with Ctrl, with Alt.
    struct Grey {
        SDL_Scancode code;
        int32_t plain, shift, ctrl, alt;
    };
    for (const Grey& g : {Grey{SDL_SCANCODE_HOME, 0x4700, 0x4700, 0x7700, 0x9700},
                          Grey{SDL_SCANCODE_END, 0x4F00, 0x4F00, 0x7500, 0x9F00},
                          Grey{SDL_SCANCODE_PAGEUP, 0x4900, 0x4900, 0x8400, 0x9900},
                          Grey{SDL_SCANCODE_PAGEDOWN, 0x5100, 0x5100, 0x7600, 0xA100},
                          Grey{SDL_SCANCODE_UP, 0x4800, 0x4800, 0x8D00, 0x9800},
                          Grey{SDL_SCANCODE_DOWN, 0x5000, 0x5000, 0x9100, 0xA000},
                          Grey{SDL_SCANCODE_LEFT, 0x4B00, 0x4B00, 0x7300, 0x9B00},
                          Grey{SDL_SCANCODE_RIGHT, 0x4D00, 0x4D00, 0x7400, 0x9D00},
                          Grey{SDL_SCANCODE_INSERT, 0x5200, 0x5200, 0x9200, 0xA200},
                          Grey{SDL_SCANCODE_DELETE, 0x5300, 0x5300, 0x9300, 0xA300},
                          Grey{SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100},
                          Grey{SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
                          Grey{SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
                          Grey{SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
                          Grey{SDL_SCANCODE_SPACE, 0x3920, 0x3920, 0x3920, 0x3920},
                          Grey{SDL_SCANCODE_PAUSE, -1, -1, 0x0000, -1}}) {
        all.push_back({g.code, 0, g.plain});
        all.push_back({g.code, kShift, g.shift});
        all.push_back({g.code, kCtrl, g.ctrl});
        all.push_back({g.code, kAlt, g.alt});
    }
    // Ctrl and Alt with the main block.
    struct Main {
        SDL_Scancode code;
        int32_t ctrl, alt;
    };
    for (const Main& k :
         {Main{SDL_SCANCODE_A, 0x1E01, 0x1E00}, Main{SDL_SCANCODE_Z, 0x2C1A, 0x2C00},
          Main{SDL_SCANCODE_1, -1, 0x7800}, Main{SDL_SCANCODE_2, 0x0300, 0x7900},
          Main{SDL_SCANCODE_6, 0x071E, 0x7D00}, Main{SDL_SCANCODE_0, -1, 0x8100},
          Main{SDL_SCANCODE_MINUS, 0x0C1F, 0x8200}, Main{SDL_SCANCODE_EQUALS, -1, 0x8300},
          Main{SDL_SCANCODE_LEFTBRACKET, 0x1A1B, 0x1A00},
          Main{SDL_SCANCODE_RIGHTBRACKET, 0x1B1D, 0x1B00},
          Main{SDL_SCANCODE_BACKSLASH, 0x2B1C, 0x2B00}, Main{SDL_SCANCODE_SEMICOLON, -1, 0x2700},
          Main{SDL_SCANCODE_SLASH, -1, 0x3500}}) {
        all.push_back({k.code, kCtrl, k.ctrl});
        all.push_back({k.code, kAlt, k.alt});
    }
    return all;
}

TEST(KeyTranslation, EveryKeyOfItsOwnGivesThePcBiosWord) {
    for (const PcWord& c : pc_bios_words()) {
        dos::KeyTranslator t;
        std::vector<uint16_t> expected;
        if (c.word >= 0) expected.push_back(uint16_t(c.word));
        EXPECT_EQ(t.translate(key(c.code, 0, c.mod)), expected)
            << SDL_GetScancodeName(c.code) << " mod " << std::hex << c.mod;
    }
}

TEST(KeyTranslation, ATypedCharacterTakesTheScanCodeOfTheKeyPressed) {
    struct Typed {
        SDL_Scancode code;
        Uint16 mod;
        const char* text;
        uint16_t word;
    };
    // The Russian layout's punctuation, and the US layout's for comparison.
    for (const Typed& c :
         {Typed{SDL_SCANCODE_SLASH, 0, ".", 0x352E},
          Typed{SDL_SCANCODE_6, KMOD_LSHIFT, ":", 0x073A},
          Typed{SDL_SCANCODE_2, KMOD_LSHIFT, "\"", 0x0322},
          Typed{SDL_SCANCODE_3, KMOD_LSHIFT, "№", 0x04FC},
          Typed{SDL_SCANCODE_GRAVE, 0, "ё", 0x29F1}, Typed{SDL_SCANCODE_PERIOD, 0, "ю", 0x34EE},
          Typed{SDL_SCANCODE_SLASH, KMOD_LSHIFT, "?", 0x353F},
          Typed{SDL_SCANCODE_PERIOD, 0, ".", 0x342E}}) {
        dos::KeyTranslator t;
        std::vector<uint16_t> words = t.translate(key(c.code, 0, c.mod));
        for (uint16_t w : t.translate(text(c.text))) words.push_back(w);
        EXPECT_EQ(words, std::vector<uint16_t>{c.word}) << c.text;
    }
}

TEST(PictureFit, IsTheLargestCentred4To3Rectangle) {
    struct Case {
        int w, h;
        dos::ScreenRect place;
    };
    // The shorter direction sets the size and the rest is split evenly. 1921x1080 allows 1080 * 4
    // / 3 = 1440 columns, and half of the remaining 481 is rounded down to 240. A window of no
    // size gives an empty rectangle.
    for (const Case& c : {Case{640, 480, {0, 0, 640, 480}}, Case{1000, 480, {180, 0, 640, 480}},
                          Case{640, 800, {0, 160, 640, 480}},
                          Case{1921, 1080, {240, 0, 1440, 1080}}, Case{0, 0, {0, 0, 0, 0}}})
        EXPECT_EQ(dos::fit_picture(c.w, c.h), c.place) << c.w << "x" << c.h;
}

// The light that one lit source pixel at `at` gives on screen, summed over the screen pixels.
uint32_t light_of_one_pixel(dos::PictureScaler& s, int from, int to, int at) {
    std::vector<uint32_t> line(size_t(from), 0), out;
    line[size_t(at)] = 0xFFFFFF;
    s.scale(line, 1, from, out, 1, to);  // a column: the rows' axis
    uint32_t sum = 0;
    // The source is black and white, so the three channels are equal and the lowest byte is
    // enough.
    for (uint32_t c : out) sum += c & 0xFF;
    return sum;
}

TEST(PictureScale, EverySourceRowAndColumnCoversTheSameScreenArea) {
    struct Case {
        int from, to;
    };
    // 350 lines and 640 columns at the default 640x480 and in a resized window.
    for (const Case& c : {Case{350, 480}, Case{640, 640}, Case{350, 700}, Case{640, 933}}) {
        dos::PictureScaler s;
        // Scaling must spread each source pixel's light over to / from screen pixels: from 350 to
        // 480 rows that is 255 * 480 / 350, about 349.7. The tolerance of 2 leaves room for
        // rounding in the separate screen pixels.
        double expected = 255.0 * c.to / c.from;
        for (int at = 0; at < c.from; ++at)
            ASSERT_NEAR(light_of_one_pixel(s, c.from, c.to, at), expected, 2.0)
                << c.from << " to " << c.to << " at " << at;
    }
}

TEST(PictureScale, AStrokeIsNeverDrawnTwiceAsThickAsAnother) {
    dos::PictureScaler s;
    // The starting values are the opposite extremes, so the first stroke replaces both.
    int thinnest = 480, thickest = 0;
    for (int at = 0; at < 350; ++at) {
        std::vector<uint32_t> column(350, 0), out;
        column[size_t(at)] = 0xFFFFFF;
        s.scale(column, 1, 350, out, 1, 480);
        // At 480 / 350 a source row is about 1.37 screen rows high, so its light falls on several
        // rows in unequal parts. Counting those with at least 128 of 255 measures how thick the
        // stroke looks: it may be one or two rows, but never none.
        int full = 0;  // screen rows at least half lit
        for (uint32_t c : out) full += (c & 0xFF) >= 128;
        thinnest = std::min(thinnest, full);
        thickest = std::max(thickest, full);
    }
    EXPECT_GE(thinnest, 1);
    EXPECT_LE(thickest, 2);
    EXPECT_LE(thickest - thinnest, 1);
}

TEST(PictureScale, FlatColoursStayExactAndAFullSizePictureIsCopied) {
    dos::PictureScaler s;
    // The three channels differ, so a mix-up between them or a rounding loss in the blending would
    // change the colour.
    std::vector<uint32_t> flat(640 * 350, 0x2A55FF), out;
    s.scale(flat, 640, 350, out, 640, 480);
    ASSERT_EQ(out.size(), 640u * 480u);
    for (uint32_t c : out) ASSERT_EQ(c, 0x2A55FFu);
    std::vector<uint32_t> pattern(64 * 35);
    // The multiplication scatters the colours, so that neighbouring pixels differ and any blending
    // or shift would show. The mask keeps them to 24 bits.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    s.scale(pattern, 64, 35, out, 64, 35);
    EXPECT_EQ(out, pattern);
}

// The window front end on SDL's dummy video: no display needed.
class Window : public testing::Test {
  protected:
    // The machine gets a plain pointer while the caller owns the front end, so the caller must
    // hold the result for as long as keys are read.
    std::unique_ptr<dos::PcdosFrontEnd> open(std::vector<uint16_t> keys = {}) {
        auto f = dos::make_window_front_end(m, dos::WindowOptions{std::move(keys), true});
        m.set_front_end(f.get());
        return f;
    }
    ~Window() override { m.set_front_end(nullptr); }

    // A fresh Regs asks for AH=00h, which waits for a key. Something must be in the script or in
    // SDL's queue before the call, or it does not return.
    uint16_t read_key() {
        dos::Regs r;
        m.interrupt(0x16, r);
        return r.ax;
    }

    dos::Machine m;
};

TEST_F(Window, ALongScriptIsFedAtKeyWaitsThenTheKeyboardTakesOver) {
    std::vector<uint16_t> script;
    // 20 words are more than the 15 that the BIOS buffer holds, so the script cannot be loaded at
    // once. The buffer is empty again after each read, which shows that one word is fed for each
    // wait.
    for (int i = 0; i < 20; ++i) script.push_back(uint16_t(0x1E61 + i));
    auto f = open(script);
    for (uint16_t expected : script) {
        EXPECT_EQ(read_key(), expected);
        EXPECT_TRUE(m.keyboard().empty());
    }
    SDL_Event esc = key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    // The script is used up, so the next wait has to take its key from SDL's event queue.
    ASSERT_EQ(SDL_PushEvent(&esc), 1);
    EXPECT_EQ(read_key(), 0x011B);
}

TEST_F(Window, ClosingItEndsAKeyWait) {
    auto f = open();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // The exception passes through the interrupt to the caller, so a program waiting for a key
    // cannot go on after its window is closed.
    EXPECT_THROW(read_key(), dos::WindowClosed);
}

TEST_F(Window, TheLastScreenStaysUntilAKeyOtherThanAModifier) {
    auto f = open();
    f->program_starting("keytest");
    SDL_Event shift = key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT),
              enter = key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    SDL_Event after = key(SDL_SCANCODE_A, SDLK_a);
    // The order matters: Shift must be passed over, Enter must end the wait, and A must be left
    // alone.
    for (SDL_Event* e : {&shift, &enter, &after}) ASSERT_EQ(SDL_PushEvent(e), 1);
    f->programs_ended(m);
    SDL_Event left{};
    ASSERT_EQ(SDL_PollEvent(&left), 1);  // the key after Enter is still queued
    EXPECT_EQ(left.type, SDL_KEYDOWN);
    EXPECT_EQ(left.key.keysym.scancode, SDL_SCANCODE_A);
}

TEST_F(Window, AProgramThatFailedLeavesItsMessageOnTheScreenUntilAKey) {
    auto f = open();
    m.dos().write_output(1, "C>", 2);
    f->program_failed(m, "Bad command or file name: nosuch");
    std::vector<uint8_t> row = m.video().text_row(0);
    EXPECT_EQ(std::string(row.begin(), row.begin() + 34), "C>Bad command or file name: nosuch");
    EXPECT_EQ(m.video().cursor_row(0), 1);
    SDL_Event enter = key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    ASSERT_EQ(SDL_PushEvent(&enter), 1);
    f->programs_ended(m);  // returns at the key
}

TEST(WindowDisplay, NoDisplayIsRefused) {
    dos::Machine m;
    // Copies the value, since the pointer from getenv may not outlive a later setenv. An unset
    // variable is kept apart from an empty one, so that restore() can unset it again.
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    // Both variables are saved before either is changed, because the environment belongs to the
    // whole process and later tests would see the changes.
    auto display = saved("DISPLAY"), wayland = saved("WAYLAND_DISPLAY");
    ::setenv("DISPLAY", ":77", 1);  // named, but SDL finds only its dummy video
    EXPECT_THROW(dos::make_window_front_end(m, dos::WindowOptions{}), dos::NoDisplay);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // The second way to have no display: neither variable is set. EXPECT_THROW lets the test go on
    // after a failure, so the two restores below still run.
    EXPECT_THROW(dos::make_window_front_end(m, dos::WindowOptions{}), dos::NoDisplay);
    restore("DISPLAY", display);
    restore("WAYLAND_DISPLAY", wayland);
}

}  // namespace
