#pragma once
// What the machine asks of the program that shows it: keys when a program waits for one, time
// when it delays, and a look at the screen. Two front ends exist: a window and a headless one.
//
// Threads: called on the machine's thread only.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace dos {

class Machine;

// Headless: the key script is used up while a program waits for a key.
class ScriptEnd : public std::runtime_error {
  public:
    // `wait`: the key wait that found no key, counted from 1 (0: not counted).
    explicit ScriptEnd(int wait = 0)
        : std::runtime_error("key script used up at a key wait"), wait_(wait) {}
    int wait() const { return wait_; }

  private:
    int wait_;
};

// One text put on the screen, for the text log: where, in which colour and font.
struct TextRecord {
    int page = 0;
    int x = 0, y = 0;  // pixels in graphics modes, column and row (from 0) in text modes
    int colour = 0;    // colour index, or the attribute byte in text modes
    std::string font;  // "bios", "conio", "dos", or the graphics library's font name
    int size = 1;      // the graphics library's character size
    bool vertical = false;
    std::string bytes;  // code page 866
};

// One area filled in a graphics mode (a bar, or a whole page cleared), for the text log.
struct FillRecord {
    int page = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // pixels, corners included
    int colour = 0;                                // colour index
    int pattern = 1;                               // the graphics library's fill pattern
};

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // A program waits for a key and the BIOS buffer is empty: put at least one key word into
    // machine.keyboard() before returning, or throw (ScriptEnd, or a window closed: ProgramEnd).
    virtual void wait_key(Machine& m) = 0;
    // A program looked for a key and found the buffer empty (int 16h AH=01h, DOS 0Bh). `idle` is
    // true when the previous look found none too and the clock moved since, or when a long run
    // of looks found none: the program is waiting for a key in a loop of its own.
    virtual void poll_key(Machine& m, bool idle) = 0;
    // The program waits `ms` milliseconds: advance the machine's clock by that much.
    virtual void delay(Machine& m, uint32_t ms) = 0;
    // The picture may have changed (mode set, page shown, palette, a finished drawing call).
    virtual void refresh(Machine& m) {}
    // Text that a program writes through DOS to standard output or to the error device.
    virtual void dos_output(Machine& m, int handle, const char* bytes, size_t n) {}
    // A text was drawn (for the text log).
    virtual void text_drawn(Machine& m, const TextRecord& text) {}
    // An area was filled (for the text log).
    virtual void area_filled(Machine& m, const FillRecord& fill) {}
};

// Hands a drawn text to the current machine's front end, if it has one.
void log_text(const TextRecord& text);
// Hands a filled area to the current machine's front end, if it has one.
void log_fill(const FillRecord& fill);

}  // namespace dos
