#include "dos/keyboard.h"

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "bda.h"
#include "bios.h"
#include "dos/cp866.h"
#include "dos/machine.h"

namespace dos {

namespace {

// Steps one word and wraps at the end: 3Ch is followed by 1Eh.
uint16_t next_slot(uint16_t off) {
    off = uint16_t(off + 2);
    return off >= bda::kKeyBufferEnd ? bda::kKeyBuffer : off;
}

// Scan codes of the US keyboard: characters without and with Shift.
constexpr const char* kPlain =
    "\x1b"
    "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./";
// Index i is scan code i + 1 in both strings, so they must stay the same length and order. The \0
// entries hold the places of keys that give no character.
constexpr const char* kShifted =
    "\x1b"
    "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?";
// A fixed count, because the embedded \0 entries would stop a string length early.
constexpr int kLayoutKeys = 0x35;  // scan codes 01h..35h

// The Russian layout on the same keys (lower case; upper case is the capital letter).
struct RussianKey {
    char32_t small;
    char32_t capital;
    uint8_t scan;
};
constexpr RussianKey kRussian[] = {
    {U'й', U'Й', 0x10}, {U'ц', U'Ц', 0x11}, {U'у', U'У', 0x12}, {U'к', U'К', 0x13},
    {U'е', U'Е', 0x14}, {U'н', U'Н', 0x15}, {U'г', U'Г', 0x16}, {U'ш', U'Ш', 0x17},
    {U'щ', U'Щ', 0x18}, {U'з', U'З', 0x19}, {U'х', U'Х', 0x1A}, {U'ъ', U'Ъ', 0x1B},
    {U'ф', U'Ф', 0x1E}, {U'ы', U'Ы', 0x1F}, {U'в', U'В', 0x20}, {U'а', U'А', 0x21},
    {U'п', U'П', 0x22}, {U'р', U'Р', 0x23}, {U'о', U'О', 0x24}, {U'л', U'Л', 0x25},
    {U'д', U'Д', 0x26}, {U'ж', U'Ж', 0x27}, {U'э', U'Э', 0x28}, {U'ё', U'Ё', 0x29},
    {U'я', U'Я', 0x2C}, {U'ч', U'Ч', 0x2D}, {U'с', U'С', 0x2E}, {U'м', U'М', 0x2F},
    {U'и', U'И', 0x30}, {U'т', U'Т', 0x31}, {U'ь', U'Ь', 0x32}, {U'б', U'Б', 0x33},
    {U'ю', U'Ю', 0x34},
};

// The PC's words for the keys of PcKey: alone, with Shift, with Ctrl, with Alt; kNone where it
// stores nothing.
constexpr int32_t kNone = -1;
struct PcKeyRow {
    PcKey key;
    const char* name;
    int32_t words[4];
};
constexpr PcKeyRow kPcKeys[] = {
    {PcKey::esc, "Esc", {0x011B, 0x011B, 0x011B, 0x0100}},
    {PcKey::enter, "Enter", {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},
    {PcKey::backspace, "Bksp", {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},
    {PcKey::tab, "Tab", {0x0F09, 0x0F00, 0x9400, 0xA500}},
    {PcKey::space, "Space", {0x3920, 0x3920, 0x3920, 0x3920}},
    {PcKey::f1, "F1", {0x3B00, 0x5400, 0x5E00, 0x6800}},
    {PcKey::f2, "F2", {0x3C00, 0x5500, 0x5F00, 0x6900}},
    {PcKey::f3, "F3", {0x3D00, 0x5600, 0x6000, 0x6A00}},
    {PcKey::f4, "F4", {0x3E00, 0x5700, 0x6100, 0x6B00}},
    {PcKey::f5, "F5", {0x3F00, 0x5800, 0x6200, 0x6C00}},
    {PcKey::f6, "F6", {0x4000, 0x5900, 0x6300, 0x6D00}},
    {PcKey::f7, "F7", {0x4100, 0x5A00, 0x6400, 0x6E00}},
    {PcKey::f8, "F8", {0x4200, 0x5B00, 0x6500, 0x6F00}},
    {PcKey::f9, "F9", {0x4300, 0x5C00, 0x6600, 0x7000}},
    {PcKey::f10, "F10", {0x4400, 0x5D00, 0x6700, 0x7100}},
    {PcKey::f11, "F11", {0x8500, 0x8700, 0x8900, 0x8B00}},
    {PcKey::f12, "F12", {0x8600, 0x8800, 0x8A00, 0x8C00}},
    {PcKey::up, "Up", {0x4800, 0x4800, 0x8D00, 0x9800}},
    {PcKey::down, "Down", {0x5000, 0x5000, 0x9100, 0xA000}},
    {PcKey::left, "Left", {0x4B00, 0x4B00, 0x7300, 0x9B00}},
    {PcKey::right, "Right", {0x4D00, 0x4D00, 0x7400, 0x9D00}},
    {PcKey::home, "Home", {0x4700, 0x4700, 0x7700, 0x9700}},
    {PcKey::end, "End", {0x4F00, 0x4F00, 0x7500, 0x9F00}},
    {PcKey::page_up, "PgUp", {0x4900, 0x4900, 0x8400, 0x9900}},
    {PcKey::page_down, "PgDn", {0x5100, 0x5100, 0x7600, 0xA100}},
    {PcKey::insert, "Ins", {0x5200, 0x5200, 0x9200, 0xA200}},
    {PcKey::del, "Del", {0x5300, 0x5300, 0x9300, 0xA300}},
    {PcKey::brk, "Break", {kNone, kNone, 0x0000, kNone}},
    {PcKey::kp0, "Kp0", {0x5200, 0x5230, 0x9200, kNone}},
    {PcKey::kp1, "Kp1", {0x4F00, 0x4F31, 0x7500, kNone}},
    {PcKey::kp2, "Kp2", {0x5000, 0x5032, 0x9100, kNone}},
    {PcKey::kp3, "Kp3", {0x5100, 0x5133, 0x7600, kNone}},
    {PcKey::kp4, "Kp4", {0x4B00, 0x4B34, 0x7300, kNone}},
    {PcKey::kp5, "Kp5", {kNone, 0x4C35, 0x8F00, kNone}},
    {PcKey::kp6, "Kp6", {0x4D00, 0x4D36, 0x7400, kNone}},
    {PcKey::kp7, "Kp7", {0x4700, 0x4737, 0x7700, kNone}},
    {PcKey::kp8, "Kp8", {0x4800, 0x4838, 0x8D00, kNone}},
    {PcKey::kp9, "Kp9", {0x4900, 0x4939, 0x8400, kNone}},
    {PcKey::kp_point, "Kp.", {0x5300, 0x532E, 0x9300, kNone}},
    {PcKey::kp_slash, "Kp/", {0x352F, 0x352F, 0x9500, 0xA400}},
    {PcKey::kp_star, "Kp*", {0x372A, 0x372A, 0x9600, 0x3700}},
    {PcKey::kp_minus, "Kp-", {0x4A2D, 0x4A2D, 0x8E00, 0x4A00}},
    {PcKey::kp_plus, "Kp+", {0x4E2B, 0x4E2B, 0x9000, 0x4E00}},
    {PcKey::kp_enter, "KpEnter", {0x1C0D, 0x1C0D, 0x1C0A, 0xA600}},
};

std::optional<uint16_t> word_of(const PcKeyRow& row, KeyShift shift) {
    int32_t w = row.words[int(shift)];
    if (w == kNone) return std::nullopt;
    return uint16_t(w);
}

// Ctrl with the main-block keys that have a control character besides the letters.
struct CtrlKey {
    char c;
    uint16_t word;
};
constexpr CtrlKey kCtrlKeys[] = {{'2', 0x0300}, {'6', 0x071E}, {'-', 0x0C1F},
                                 {'[', 0x1A1B}, {']', 0x1B1D}, {'\\', 0x2B1C}};

// Returns 0 when no unshifted key gives the character; real scan codes start at 1. The test for 0
// keeps a NUL from matching the placeholder entries.
int scan_of_plain(char c) {
    for (int i = 0; i < kLayoutKeys; ++i)
        if (kPlain[i] == c && c != 0) return i + 1;
    return 0;
}

std::optional<uint16_t> hex_word(std::string_view digits) {
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    unsigned v = 0;
    for (char c : digits) {
        if (!std::isxdigit(uint8_t(c))) return std::nullopt;
        v = v * 16 + unsigned(std::isdigit(uint8_t(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    return uint16_t(v);
}

}  // namespace

Keyboard::Keyboard(Machine& m) : m_(m) {}

// Equal head and tail mean an empty ring, so this also discards keys not yet read.
void Keyboard::reset() {
    m_.write16(bda::at(bda::kKeyHead), bda::kKeyBuffer);
    m_.write16(bda::at(bda::kKeyTail), bda::kKeyBuffer);
    m_.write16(bda::at(bda::kKeyBufferStart), bda::kKeyBuffer);
    m_.write16(bda::at(bda::kKeyBufferStop), bda::kKeyBufferEnd);
    m_.write8(bda::at(bda::kShiftFlags), 0);
}

// One slot stays unused, since a completely filled ring would have head equal to tail and look
// empty. It therefore holds 15 keys; the next one is refused with a beep and the ring is
// unchanged.
bool Keyboard::push(uint16_t key) {
    uint16_t tail = m_.read16(bda::at(bda::kKeyTail));
    uint16_t next = next_slot(tail);
    if (next == m_.read16(bda::at(bda::kKeyHead))) {
        bios_beep(m_);
        return false;
    }
    // The word is stored before the tail moves over it, so the ring never covers an unwritten
    // slot.
    m_.write16(bda::at(tail), key);
    m_.write16(bda::at(bda::kKeyTail), next);
    return true;
}

bool Keyboard::press(uint16_t key) {
    constexpr uint16_t kBreakFlag = 0x71;
    if (key != 0x0000) return push(key);
    m_.write16(bda::at(bda::kKeyHead), m_.read16(bda::at(bda::kKeyTail)));
    m_.write8(bda::at(kBreakFlag), uint8_t(m_.read8(bda::at(kBreakFlag)) | 0x80));
    bool kept = push(key);
    Regs r;
    m_.interrupt(0x1B, r);
    return kept;
}

std::optional<uint16_t> Keyboard::peek() const {
    uint16_t head = m_.read16(bda::at(bda::kKeyHead));
    if (head == m_.read16(bda::at(bda::kKeyTail))) return std::nullopt;
    return m_.read16(bda::at(head));
}

std::optional<uint16_t> Keyboard::pop() {
    auto key = peek();
    if (key) m_.write16(bda::at(bda::kKeyHead), next_slot(m_.read16(bda::at(bda::kKeyHead))));
    return key;
}

// Adding the slot count before the remainder handles a wrapped ring: head 3Ah and tail 20h give
// -13 + 16 = 3 keys.
int Keyboard::count() const {
    int head = m_.read16(bda::at(bda::kKeyHead)), tail = m_.read16(bda::at(bda::kKeyTail));
    int slots = (bda::kKeyBufferEnd - bda::kKeyBuffer) / 2;
    return ((tail - head) / 2 + slots) % slots;
}

uint8_t Keyboard::shift_flags() const {
    return m_.read8(bda::at(bda::kShiftFlags));
}
void Keyboard::set_shift_flags(uint8_t flags) {
    m_.write8(bda::at(bda::kShiftFlags), flags);
}

std::optional<uint16_t> pc_key_word(PcKey key, KeyShift shift) {
    for (const PcKeyRow& row : kPcKeys)
        if (row.key == key) return word_of(row, shift);
    return std::nullopt;
}

std::optional<uint16_t> main_key_word(uint8_t scan, KeyShift shift) {
    if (scan < 1 || scan > kLayoutKeys || (shift != KeyShift::ctrl && shift != KeyShift::alt))
        return std::nullopt;
    const char c = kPlain[scan - 1];
    const bool letter = c >= 'a' && c <= 'z';
    if (shift == KeyShift::ctrl) {
        if (letter) return uint16_t(scan << 8 | (c - 'a' + 1));
        for (const CtrlKey& k : kCtrlKeys)
            if (k.c == c) return k.word;
        return std::nullopt;
    }
    if (scan >= 0x02 && scan <= 0x0D) return uint16_t((scan + 0x76) << 8);  // 1..0 - =
    if (letter || (c && std::strchr("[];'`\\,./", c))) return uint16_t(scan << 8);
    return std::nullopt;
}

uint8_t scan_code_of(char c) {
    return uint8_t(scan_of_plain(c));
}

std::optional<uint16_t> key_word_by_name(std::string_view name) {
    if (name.size() > 1 && name[0] == '#') return hex_word(name.substr(1));
    KeyShift shift = KeyShift::none;
    for (auto [prefix, s] : {std::pair{std::string_view("Shift+"), KeyShift::shift},
                             std::pair{std::string_view("Ctrl+"), KeyShift::ctrl},
                             std::pair{std::string_view("Alt+"), KeyShift::alt}})
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            shift = s;
            break;
        }
    for (const PcKeyRow& row : kPcKeys)
        if (name == row.name) return word_of(row, shift);
    if (name.size() == 1)
        if (int scan = scan_of_plain(char(std::tolower(uint8_t(name[0])))))
            return main_key_word(uint8_t(scan), shift);
    return std::nullopt;
}

// The low byte stays the character itself while the high byte names its key, so 'a' is 1E61h and
// 'A' is 1E41h. Space is handled apart because the layout strings lack it. Control codes found on
// no key give no value.
std::optional<uint16_t> key_word_for_char(uint8_t c) {
    if (c == '\n') c = '\r';
    if (c == ' ') return 0x3920;
    for (int i = 0; i < kLayoutKeys; ++i) {
        if (kPlain[i] == char(c) && c) return uint16_t((i + 1) << 8 | c);
        if (kShifted[i] == char(c) && c) return uint16_t((i + 1) << 8 | c);
    }
    // Russian letters are compared as Unicode but stored as their code page byte: й is A9h there,
    // giving 10A9h.
    char32_t u = cp866::to_unicode(c);
    for (const auto& k : kRussian) {
        if (k.small == u || k.capital == u) return uint16_t(k.scan << 8 | c);
    }
    if (c >= 0x80) return uint16_t(c);  // typed on the keypad with Alt
    return std::nullopt;
}

KeyScriptError::KeyScriptError(int line, int column, const std::string& reason)
    : std::invalid_argument(std::to_string(line) + ":" + std::to_string(column) + ": " + reason),
      line_(line),
      column_(column),
      reason_(reason) {}

std::vector<uint16_t> parse_key_script(std::string_view script) {
    std::vector<uint16_t> keys;
    size_t i = 0, line_start = 0;
    int line = 1;
    auto fault = [&](size_t at, const std::string& reason) {
        int column = 1;
        for (size_t j = line_start; j < at; ++column) cp866::decode_utf8(script.data(), at, j);
        return KeyScriptError(line, column, reason);
    };
    while (i < script.size()) {
        if (script[i] == '{') {
            if (i + 1 < script.size() && script[i + 1] == '{') {
                keys.push_back(*key_word_for_char('{'));
                i += 2;
                continue;
            }
            size_t end = script.find('}', i);
            size_t line_end = script.find('\n', i);
            if (end == std::string_view::npos || end > line_end) throw fault(i, "unclosed {");
            std::string_view name = script.substr(i + 1, end - i - 1);
            auto word = key_word_by_name(name);
            if (!word) throw fault(i, "unknown key {" + std::string(name) + "}");
            keys.push_back(*word);
            i = end + 1;
            continue;
        }
        if (script.substr(i, 2) == "\r\n") ++i;  // a line end written on Windows is one Enter
        size_t start = i;
        char32_t u = cp866::decode_utf8(script.data(), script.size(), i);
        int b = u == 0xFFFFFFFF ? -1 : cp866::from_unicode(u);
        std::optional<uint16_t> word;
        if (b >= 0) word = key_word_for_char(uint8_t(b));
        if (!word)
            throw fault(start,
                        "no key for \"" + std::string(script.substr(start, i - start)) + "\"");
        keys.push_back(*word);
        if (u == U'\n') {
            ++line;
            line_start = i;
        }
    }
    return keys;
}

}  // namespace dos
