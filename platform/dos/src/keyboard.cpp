/*
 * Keeps the BIOS key ring in machine memory and translates key names, characters and whole scripts
 * into the words stored there. A key word has the scan code in its high byte and the code page 866
 * character, or 0, in its low byte. Head and tail live only in the BIOS data area, so a program
 * that changes them there changes what push(), peek() and pop() see. The translation functions
 * touch no machine state; the words they return enter the ring only through push().
 */
#include "dos/keyboard.h"

#include <cctype>
#include <stdexcept>
#include <string>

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

struct NamedKey {
    const char* name;
    uint16_t word;
};
// Names match exactly, including case. Keys with no character have a low byte of 0.
constexpr NamedKey kNamed[] = {
    {"Enter", 0x1C0D}, {"Esc", 0x011B},  {"Space", 0x3920}, {"Bksp", 0x0E08},  {"Tab", 0x0F09},
    {"Up", 0x4800},    {"Down", 0x5000}, {"Left", 0x4B00},  {"Right", 0x4D00}, {"PgUp", 0x4900},
    {"PgDn", 0x5100},  {"Home", 0x4700}, {"End", 0x4F00},   {"Ins", 0x5200},   {"Del", 0x5300},
};

// Returns 0 when no unshifted key gives the character; real scan codes start at 1. The test for 0
// keeps a NUL from matching the placeholder entries.
int scan_of_plain(char c) {
    for (int i = 0; i < kLayoutKeys; ++i)
        if (kPlain[i] == c && c != 0) return i + 1;
    return 0;
}

// Accepts F1 to F12 in either case; F0, F13 and anything with a non-digit give no value.
std::optional<int> function_key(std::string_view s) {
    if (s.size() < 2 || s.size() > 3 || (s[0] != 'F' && s[0] != 'f')) return std::nullopt;
    int n = 0;
    for (char c : s.substr(1)) {
        if (!std::isdigit(uint8_t(c))) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 12) return std::nullopt;
    return n;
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

// Tries plain names, function keys, a raw # word and then the modifier prefixes. An unknown name
// gives no value, and a modifier prefix must be spelled as shown.
std::optional<uint16_t> key_word_by_name(std::string_view name) {
    for (const auto& k : kNamed)
        if (name == k.name) return k.word;
    // F11 and F12 are not contiguous with the first ten: F1 gives 3B00h, F10 4400h and F11 8500h.
    if (auto f = function_key(name)) return uint16_t((*f <= 10 ? 0x3A + *f : 0x85 + *f - 11) << 8);
    // A raw key word in hex, so #3920 is Space. At least two digits are needed; a single one falls
    // through and ends as unknown.
    if (name.size() > 2 && name[0] == '#') {
        unsigned v = 0;
        for (char c : name.substr(1)) {
            if (!std::isxdigit(uint8_t(c))) return std::nullopt;
            v = v * 16 + unsigned(std::isdigit(uint8_t(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
            // Checked after each digit, so a long run of digits is refused before v can overflow.
            if (v > 0xFFFF) return std::nullopt;
        }
        return uint16_t(v);
    }
    auto modified = [&](std::string_view prefix) -> std::optional<std::string_view> {
        if (name.substr(0, prefix.size()) == prefix) return name.substr(prefix.size());
        return std::nullopt;
    };
    // Alt words carry no character: Alt+F1 is 6800h, Alt+1 is 7800h and Alt+A is 1E00h, the plain
    // scan code of the letter.
    if (auto rest = modified("Alt+")) {
        if (auto f = function_key(*rest))
            return uint16_t((*f <= 10 ? 0x67 + *f : 0x8B + *f - 11) << 8);
        if (rest->size() == 1) {
            char c = char(std::tolower(uint8_t((*rest)[0])));
            if (c >= '1' && c <= '9') return uint16_t((0x77 + (c - '0')) << 8);
            if (c == '0') return uint16_t(0x81 << 8);
            if (int scan = scan_of_plain(c); scan && std::isalpha(uint8_t(c)))
                return uint16_t(scan << 8);
        }
        return std::nullopt;
    }
    if (auto rest = modified("Ctrl+")) {
        if (auto f = function_key(*rest))
            return uint16_t((*f <= 10 ? 0x5D + *f : 0x89 + *f - 11) << 8);
        if (rest->size() == 1 && std::isalpha(uint8_t((*rest)[0]))) {
            char c = char(std::tolower(uint8_t((*rest)[0])));
            // The low byte is the control code, 1 for A to 26 for Z: Ctrl+C gives 2E03h.
            return uint16_t(scan_of_plain(c) << 8 | (c - 'a' + 1));
        }
        return std::nullopt;
    }
    if (auto rest = modified("Shift+")) {
        if (auto f = function_key(*rest))
            return uint16_t((*f <= 10 ? 0x53 + *f : 0x87 + *f - 11) << 8);
        if (*rest == "Tab") return 0x0F00;
    }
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

// Text stands for itself, {Name} for a named key and {{ for a literal brace. Any error throws
// std::invalid_argument, so the caller never gets a partial list.
std::vector<uint16_t> parse_key_script(std::string_view script) {
    std::vector<uint16_t> keys;
    size_t i = 0;
    while (i < script.size()) {
        if (script[i] == '{') {
            if (i + 1 < script.size() && script[i + 1] == '{') {
                // The dereference relies on '{' being in the shifted layout.
                keys.push_back(*key_word_for_char('{'));
                i += 2;
                continue;
            }
            size_t end = script.find('}', i);
            if (end == std::string_view::npos)
                throw std::invalid_argument("unclosed { in key script");
            std::string_view name = script.substr(i + 1, end - i - 1);
            auto word = key_word_by_name(name);
            if (!word) throw std::invalid_argument("unknown key {" + std::string(name) + "}");
            keys.push_back(*word);
            i = end + 1;
            continue;
        }
        if (script.substr(i, 2) == "\r\n") ++i;  // a line end written on Windows is one Enter
        // decode_utf8 moves i, so the start is kept to quote the whole character in the error
        // message.
        size_t start = i;
        char32_t u = cp866::decode_utf8(script.data(), script.size(), i);
        int b = u == 0xFFFFFFFF ? -1 : cp866::from_unicode(u);
        std::optional<uint16_t> word;
        if (b >= 0) word = key_word_for_char(uint8_t(b));
        if (!word)
            throw std::invalid_argument("no key for \"" +
                                        std::string(script.substr(start, i - start)) +
                                        "\" in key script");
        keys.push_back(*word);
    }
    return keys;
}

}  // namespace dos
