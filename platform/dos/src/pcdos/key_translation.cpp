/*
 * Turns SDL key and text events into BIOS key words, with the scan code in the high byte and the
 * character in the low one. A key press is tried first against the keypad, the named keys, the
 * function keys and the Alt or Ctrl combinations. When none of these applies, the press gives
 * nothing and the text event that follows supplies the character in the user's layout. The
 * text_taken_ flag links the two events, so one press is not reported twice. Events must therefore
 * arrive in SDL's order.
 */
#include "key_translation.h"

#include <optional>
#include <string>

#include "dos/cp866.h"
#include "dos/keyboard.h"

namespace dos {

namespace {

std::optional<uint16_t> named(const std::string& name) {
    return key_word_by_name(name);
}

// The character of a main-block key on a US keyboard, by its physical place.
char us_character(SDL_Scancode s) {
    // SDL numbers A to Z and 1 to 9 in a row, but 0 comes after 9 and needs its own case below.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return char('a' + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return char('1' + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_0:
            return '0';
        case SDL_SCANCODE_MINUS:
            return '-';
        case SDL_SCANCODE_LEFTBRACKET:
            return '[';
        case SDL_SCANCODE_RIGHTBRACKET:
            return ']';
        case SDL_SCANCODE_BACKSLASH:
            return '\\';
        default:
            // Zero is neither letter nor digit, so with_alt_or_ctrl gives no word for it.
            return 0;
    }
}

// Alt or Ctrl with a main-block key.
std::optional<uint16_t> with_alt_or_ctrl(char us, bool alt) {
    bool letter = us >= 'a' && us <= 'z';
    bool digit = us >= '0' && us <= '9';
    // Alt has words for letters and digits here, and other keys give none.
    if (alt) return letter || digit ? named(std::string("Alt+") + us) : std::nullopt;
    if (letter) return named(std::string("Ctrl+") + us);
    switch (us) {  // Ctrl with the keys that have a control character
        case '2':
            return 0x0300;
        case '6':
            return 0x071E;
        case '-':
            return 0x0C1F;
        case '[':
            // Scan code 0x1A with character 0x1B: Ctrl+[ yields the Escape character but keeps the
            // code of its own key.
            return 0x1A1B;
        case ']':
            return 0x1B1D;
        case '\\':
            return 0x2B1C;
        default:
            return std::nullopt;
    }
}

// A cursor key of the main block or of the keypad (Num Lock off).
std::optional<uint16_t> cursor_key(const char* name, bool ctrl) {
    struct Ctrl {
        const char* name;
        uint16_t word;
    };
    // These words have a zero low byte, as they stand for no character. Up, Down, Ins and Del are
    // not listed, so with Ctrl they give their plain word.
    static constexpr Ctrl kWithCtrl[] = {{"Left", 0x7300}, {"Right", 0x7400}, {"Home", 0x7700},
                                         {"End", 0x7500},  {"PgUp", 0x8400},  {"PgDn", 0x7600}};
    if (ctrl)
        for (const Ctrl& c : kWithCtrl)
            if (std::string(c.name) == name) return c.word;
    return named(name);
}

// The digit word pairs the key's scan code with the character: 0x4737 is key 0x47 and '7', which
// is 0x37. A null cursor means the key gives nothing without Num Lock.
struct KeypadKey {
    SDL_Scancode code;
    uint16_t digit;      // with Num Lock
    const char* cursor;  // without
};
constexpr KeypadKey kKeypad[] = {
    {SDL_SCANCODE_KP_7, 0x4737, "Home"},     {SDL_SCANCODE_KP_8, 0x4838, "Up"},
    {SDL_SCANCODE_KP_9, 0x4939, "PgUp"},     {SDL_SCANCODE_KP_4, 0x4B34, "Left"},
    {SDL_SCANCODE_KP_5, 0x4C35, nullptr},    {SDL_SCANCODE_KP_6, 0x4D36, "Right"},
    {SDL_SCANCODE_KP_1, 0x4F31, "End"},      {SDL_SCANCODE_KP_2, 0x5032, "Down"},
    {SDL_SCANCODE_KP_3, 0x5133, "PgDn"},     {SDL_SCANCODE_KP_0, 0x5230, "Ins"},
    {SDL_SCANCODE_KP_PERIOD, 0x532E, "Del"},
};

struct MainKey {
    SDL_Scancode code;
    const char* name;
    bool cursor;  // Ctrl gives a word of its own
};
constexpr MainKey kMainKeys[] = {
    {SDL_SCANCODE_RETURN, "Enter", false}, {SDL_SCANCODE_KP_ENTER, "Enter", false},
    {SDL_SCANCODE_ESCAPE, "Esc", false},   {SDL_SCANCODE_BACKSPACE, "Bksp", false},
    {SDL_SCANCODE_UP, "Up", true},         {SDL_SCANCODE_DOWN, "Down", true},
    {SDL_SCANCODE_LEFT, "Left", true},     {SDL_SCANCODE_RIGHT, "Right", true},
    {SDL_SCANCODE_PAGEUP, "PgUp", true},   {SDL_SCANCODE_PAGEDOWN, "PgDn", true},
    {SDL_SCANCODE_HOME, "Home", true},     {SDL_SCANCODE_END, "End", true},
    {SDL_SCANCODE_INSERT, "Ins", false},   {SDL_SCANCODE_DELETE, "Del", false},
};

}  // namespace

std::vector<uint16_t> KeyTranslator::translate(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) return key_down(e.key.keysym);
    if (e.type != SDL_TEXTINPUT) return {};
    // Drops one text event and clears the flag, so the next text comes through.
    if (text_taken_) {
        text_taken_ = false;
        return {};
    }
    std::vector<uint16_t> words;
    // One event may carry several characters. Each becomes a word of its own, and those without a
    // key word are left out.
    if (auto bytes = cp866::from_utf8(e.text.text))
        for (char c : *bytes)
            if (auto w = key_word_for_char(uint8_t(c))) words.push_back(*w);
    return words;
}

std::vector<uint16_t> KeyTranslator::key_down(const SDL_Keysym& key) {
    SDL_Scancode s = key.scancode;
    bool alt = key.mod & KMOD_ALT, ctrl = key.mod & KMOD_CTRL, shift = key.mod & KMOD_SHIFT;
    bool num_lock = key.mod & KMOD_NUM;
    auto word = [&]() -> std::optional<uint16_t> {
        for (const KeypadKey& k : kKeypad)
            if (k.code == s) {
                // No word, but the text is still suppressed because Alt is held.
                if (alt) return std::nullopt;
                // Shift reverses Num Lock, and Ctrl always selects the cursor side. With Num Lock
                // on, keypad 7 gives 0x4737, with Shift the word for Home, and with Ctrl 0x7700.
                if (num_lock != shift && !ctrl) return k.digit;
                return k.cursor ? cursor_key(k.cursor, ctrl) : std::nullopt;
            }
        for (const MainKey& k : kMainKeys)
            if (k.code == s) return k.cursor ? cursor_key(k.name, ctrl) : named(k.name);
        // Ctrl and Alt make no difference to Tab.
        if (s == SDL_SCANCODE_TAB) return named(shift ? "Shift+Tab" : "Tab");
        // The keypad operators are answered from the press because their scan codes differ from
        // those of the main block, which a text event could not tell apart.
        switch (s) {
            case SDL_SCANCODE_KP_PLUS:
                return 0x4E2B;
            case SDL_SCANCODE_KP_MINUS:
                return 0x4A2D;
            case SDL_SCANCODE_KP_MULTIPLY:
                return 0x372A;
            case SDL_SCANCODE_KP_DIVIDE:
                return 0x352F;
            default:
                break;
        }
        if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) {
            // F10 is 9 places after F1, and adding 1 gives "F10". When several modifiers are held,
            // Alt goes before Ctrl and Ctrl before Shift.
            std::string n = "F" + std::to_string(s - SDL_SCANCODE_F1 + 1);
            if (alt)
                n = "Alt+" + n;
            else if (ctrl)
                n = "Ctrl+" + n;
            else if (shift)
                n = "Shift+" + n;
            return named(n);
        }
        if (alt || ctrl) return with_alt_or_ctrl(us_character(s), alt);
        // A plain character key ends here and leaves its word to the text event.
        return std::nullopt;
    };
    // A key with a word of its own, or with Alt or Ctrl, types no text.
    std::optional<uint16_t> w = word();
    // Set anew on each press. A key such as F1 that brings no text event leaves the flag true, and
    // the next letter's press clears it before its text arrives.
    text_taken_ = w || alt || ctrl;
    if (w) return {*w};
    return {};
}

}  // namespace dos
