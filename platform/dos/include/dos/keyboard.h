#pragma once
// The keyboard BIOS: the ring buffer of key words in the BIOS data area (0040:001Eh, head at
// 001Ah, tail at 001Ch, 16 slots of which 15 hold keys) and the shift flags at 0040:0017h.
// A key word is the scan code in the high byte and the character in the low byte.
//
// Threads: the machine's thread only.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

class Machine;

class Keyboard {
  public:
    static constexpr int kCapacity = 15;

    explicit Keyboard(Machine& m);
    void reset();

    // Puts a key word at the tail. A full buffer drops the key (and beeps); returns false then.
    bool push(uint16_t key);
    // Takes the word at the head, if any.
    std::optional<uint16_t> pop();
    std::optional<uint16_t> peek() const;
    int count() const;
    bool empty() const { return count() == 0; }

    // A key pressed: its word at the tail. Ctrl+Break (word 0000h) first empties the buffer and
    // sets the break flag (bit 7 of 0040:0071h), and after it calls int 1Bh, as the keyboard
    // interrupt of a PC does. Returns false when a full buffer dropped the key.
    bool press(uint16_t key);

    uint8_t shift_flags() const;
    void set_shift_flags(uint8_t flags);

  private:
    Machine& m_;
};

// The keys of a PC keyboard whose words do not come from the layout's characters.
enum class PcKey : uint8_t {
    esc,
    enter,
    backspace,
    tab,
    space,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    brk,  // Pause, with Ctrl: Ctrl+Break
    kp0,
    kp1,
    kp2,
    kp3,
    kp4,
    kp5,
    kp6,
    kp7,
    kp8,
    kp9,
    kp_point,
    kp_slash,
    kp_star,
    kp_minus,
    kp_plus,
    kp_enter,
};
// The shift key held with a key, the strongest one when several are (Alt, then Ctrl, then
// Shift). On the keypad's digits and point Num Lock counts as Shift, and Shift then undoes it.
enum class KeyShift : uint8_t { none, shift, ctrl, alt };

// The word the PC's keyboard BIOS stores for `key` with `shift`, none where the PC stores
// nothing. The buffer keeps one word per key for both int 16h read functions (00h and 10h):
// keys that an 84-key keyboard also has give its words (the grey cursor keys as the keypad's,
// keypad / as 352Fh, keypad Enter as 1C0Dh); the keys and shift states only the enhanced
// keyboard has give their enhanced words (F11, F12, Ctrl+Up 8D00h, Alt+Home 9700h, ...).
std::optional<uint16_t> pc_key_word(PcKey key, KeyShift shift);
// The word of Ctrl or Alt with a key of the main block, by its scan code (01h-35h): Ctrl with a
// letter gives its control character, Ctrl with 2 6 - [ ] \ theirs; Alt gives the scan code
// alone (digits, - and = their own codes 78h-83h). None for the others.
std::optional<uint16_t> main_key_word(uint8_t scan, KeyShift shift);
// The scan code of the main-block key that has `c` on a US keyboard without Shift; 0 if none.
uint8_t scan_code_of(char c);

// Key words by name, as in key scripts: the keys above as "Esc", "Enter", "Bksp", "Tab",
// "Space", "F1".."F12", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins",
// "Del", "Break", "Kp0".."Kp9", "Kp.", "Kp/", "Kp*", "Kp-", "Kp+", "KpEnter", each alone or after
// "Shift+", "Ctrl+" or "Alt+"; "Ctrl+" and "Alt+" with a main-block key's US character ("Alt+x",
// "Ctrl+6"); "#" and one to four hex digits for any word.
std::optional<uint16_t> key_word_by_name(std::string_view name);
// The key word a typed character gives on a US keyboard or, for Cyrillic letters, on a Russian
// layout (code page 866 character, scan code of the physical key). `cp866` is one character.
std::optional<uint16_t> key_word_for_char(uint8_t cp866);

// A fault in a key script, at a line and column (from 1; a column counts characters).
class KeyScriptError : public std::invalid_argument {
  public:
    KeyScriptError(int line, int column, const std::string& reason);
    int line() const { return line_; }
    int column() const { return column_; }
    const std::string& reason() const { return reason_; }

  private:
    int line_, column_;
    std::string reason_;
};

// A key script: characters stand for themselves (UTF-8), {Name} names a key, {{ is a brace,
// {#hhhh} is a key word in hex. A line end (LF or CR LF) is Enter.
// Throws KeyScriptError on an unknown name or a character outside code page 866.
std::vector<uint16_t> parse_key_script(std::string_view script);

}  // namespace dos
