#pragma once
// The keyboard BIOS: the ring buffer of key words in the BIOS data area (0040:001Eh, head at
// 001Ah, tail at 001Ch, 16 slots of which 15 hold keys) and the shift flags at 0040:0017h.
// A key word is the scan code in the high byte and the character in the low byte.
//
// Threads: the machine's thread only.

#include <cstdint>
#include <optional>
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

    uint8_t shift_flags() const;
    void set_shift_flags(uint8_t flags);

  private:
    Machine& m_;
};

// Key words by name, as in key scripts: "Enter", "Esc", "F1".."F12", "Alt+X", "Up", ...
std::optional<uint16_t> key_word_by_name(std::string_view name);
// The key word a typed character gives on a US keyboard or, for Cyrillic letters, on a Russian
// layout (code page 866 character, scan code of the physical key). `cp866` is one character.
std::optional<uint16_t> key_word_for_char(uint8_t cp866);

// A key script: characters stand for themselves (UTF-8), {Name} names a key, {{ is a brace,
// {#hhhh} is a key word in hex. A line end (LF or CR LF) is Enter.
// Throws std::invalid_argument on an unknown name or a character outside code page 866.
std::vector<uint16_t> parse_key_script(std::string_view script);

}  // namespace dos
