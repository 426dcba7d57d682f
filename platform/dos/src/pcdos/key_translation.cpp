#include "key_translation.h"

#include <optional>

#include "dos/cp866.h"
#include "dos/keyboard.h"

namespace dos {

namespace {

// The keys with words of their own, by their physical place.
struct OwnKey {
    SDL_Scancode code;
    PcKey key;
};
constexpr OwnKey kOwnKeys[] = {
    {SDL_SCANCODE_ESCAPE, PcKey::esc},
    {SDL_SCANCODE_RETURN, PcKey::enter},
    {SDL_SCANCODE_BACKSPACE, PcKey::backspace},
    {SDL_SCANCODE_TAB, PcKey::tab},
    {SDL_SCANCODE_SPACE, PcKey::space},
    {SDL_SCANCODE_F1, PcKey::f1},
    {SDL_SCANCODE_F2, PcKey::f2},
    {SDL_SCANCODE_F3, PcKey::f3},
    {SDL_SCANCODE_F4, PcKey::f4},
    {SDL_SCANCODE_F5, PcKey::f5},
    {SDL_SCANCODE_F6, PcKey::f6},
    {SDL_SCANCODE_F7, PcKey::f7},
    {SDL_SCANCODE_F8, PcKey::f8},
    {SDL_SCANCODE_F9, PcKey::f9},
    {SDL_SCANCODE_F10, PcKey::f10},
    {SDL_SCANCODE_F11, PcKey::f11},
    {SDL_SCANCODE_F12, PcKey::f12},
    {SDL_SCANCODE_UP, PcKey::up},
    {SDL_SCANCODE_DOWN, PcKey::down},
    {SDL_SCANCODE_LEFT, PcKey::left},
    {SDL_SCANCODE_RIGHT, PcKey::right},
    {SDL_SCANCODE_HOME, PcKey::home},
    {SDL_SCANCODE_END, PcKey::end},
    {SDL_SCANCODE_PAGEUP, PcKey::page_up},
    {SDL_SCANCODE_PAGEDOWN, PcKey::page_down},
    {SDL_SCANCODE_INSERT, PcKey::insert},
    {SDL_SCANCODE_DELETE, PcKey::del},
    {SDL_SCANCODE_PAUSE, PcKey::brk},
    {SDL_SCANCODE_KP_0, PcKey::kp0},
    {SDL_SCANCODE_KP_1, PcKey::kp1},
    {SDL_SCANCODE_KP_2, PcKey::kp2},
    {SDL_SCANCODE_KP_3, PcKey::kp3},
    {SDL_SCANCODE_KP_4, PcKey::kp4},
    {SDL_SCANCODE_KP_5, PcKey::kp5},
    {SDL_SCANCODE_KP_6, PcKey::kp6},
    {SDL_SCANCODE_KP_7, PcKey::kp7},
    {SDL_SCANCODE_KP_8, PcKey::kp8},
    {SDL_SCANCODE_KP_9, PcKey::kp9},
    {SDL_SCANCODE_KP_PERIOD, PcKey::kp_point},
    {SDL_SCANCODE_KP_DIVIDE, PcKey::kp_slash},
    {SDL_SCANCODE_KP_MULTIPLY, PcKey::kp_star},
    {SDL_SCANCODE_KP_MINUS, PcKey::kp_minus},
    {SDL_SCANCODE_KP_PLUS, PcKey::kp_plus},
    {SDL_SCANCODE_KP_ENTER, PcKey::kp_enter},
};

std::optional<PcKey> own_key(SDL_Scancode s) {
    for (const OwnKey& k : kOwnKeys)
        if (k.code == s) return k.key;
    return std::nullopt;
}

// The keys whose shift state Num Lock turns over.
bool locked_by_num_lock(PcKey k) {
    return (k >= PcKey::kp0 && k <= PcKey::kp9) || k == PcKey::kp_point;
}

// The scan code of a main-block key, by the character it has on a US keyboard.
uint8_t main_block_scan(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return scan_code_of(char('a' + (s - SDL_SCANCODE_A)));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return scan_code_of(char('1' + (s - SDL_SCANCODE_1)));
    switch (s) {
        case SDL_SCANCODE_0:
            return scan_code_of('0');
        case SDL_SCANCODE_MINUS:
            return scan_code_of('-');
        case SDL_SCANCODE_EQUALS:
            return scan_code_of('=');
        case SDL_SCANCODE_LEFTBRACKET:
            return scan_code_of('[');
        case SDL_SCANCODE_RIGHTBRACKET:
            return scan_code_of(']');
        case SDL_SCANCODE_BACKSLASH:
            return scan_code_of('\\');
        case SDL_SCANCODE_SEMICOLON:
            return scan_code_of(';');
        case SDL_SCANCODE_APOSTROPHE:
            return scan_code_of('\'');
        case SDL_SCANCODE_GRAVE:
            return scan_code_of('`');
        case SDL_SCANCODE_COMMA:
            return scan_code_of(',');
        case SDL_SCANCODE_PERIOD:
            return scan_code_of('.');
        case SDL_SCANCODE_SLASH:
            return scan_code_of('/');
        case SDL_SCANCODE_NONUSBACKSLASH:
            return 0x56;  // the 102nd key, beside the left Shift
        default:
            return 0;
    }
}

}  // namespace

std::vector<uint16_t> KeyTranslator::translate(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) return key_down(e.key.keysym);
    if (e.type != SDL_TEXTINPUT) return {};
    if (text_taken_) {
        text_taken_ = false;
        return {};
    }
    const uint8_t scan = pressed_scan_;
    pressed_scan_ = 0;
    std::vector<uint16_t> words;
    auto bytes = cp866::from_utf8(e.text.text);
    if (!bytes) return words;
    if (bytes->size() == 1 && scan) {  // the character of the layout on the key pressed
        words.push_back(uint16_t(scan << 8 | uint8_t((*bytes)[0])));
        return words;
    }
    for (char c : *bytes)
        if (auto w = key_word_for_char(uint8_t(c))) words.push_back(*w);
    return words;
}

std::vector<uint16_t> KeyTranslator::key_down(const SDL_Keysym& key) {
    const SDL_Scancode s = key.scancode;
    const bool alt = key.mod & KMOD_ALT, ctrl = key.mod & KMOD_CTRL;
    bool shift = key.mod & KMOD_SHIFT;
    const std::optional<PcKey> own = own_key(s);
    if (own && locked_by_num_lock(*own) && (key.mod & KMOD_NUM)) shift = !shift;
    const KeyShift held = alt     ? KeyShift::alt
                          : ctrl  ? KeyShift::ctrl
                          : shift ? KeyShift::shift
                                  : KeyShift::none;
    pressed_scan_ = 0;
    std::optional<uint16_t> w;
    if (own)
        w = pc_key_word(*own, held);
    else if (uint8_t scan = main_block_scan(s)) {
        if (alt || ctrl)
            w = main_key_word(scan, held);
        else
            pressed_scan_ = scan;
    }
    // A key with a word of its own, or with Alt or Ctrl, types no text.
    text_taken_ = own || alt || ctrl;
    if (w) return {*w};
    return {};
}

}  // namespace dos
