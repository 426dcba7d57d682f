#pragma once
// The two front ends of pcdos and what they share: the key script, the PNG writer, the terminal.
//
// Threads: the thread that runs the DOS programs.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/front_end.h"

namespace dos {

class Machine;

// Text a program writes through DOS, for a terminal: control codes stay, code page 866 shows as
// UTF-8. Handle 2 goes to standard error, everything else to standard output.
void write_terminal(int handle, const char* bytes, size_t n);

// Writes the visible screen of the machine as a PNG file. Returns false when it cannot.
bool write_screenshot(const Machine& m, const std::string& file);

// The keys of a script, handed to the programs one at a time as they wait for keys.
class KeyFeed {
  public:
    explicit KeyFeed(std::vector<uint16_t> keys) : keys_(std::move(keys)) {}
    // Puts the next key into the machine's buffer; false when the script is used up.
    bool feed(Machine& m);

  private:
    std::vector<uint16_t> keys_;
    size_t next_ = 0;
};

// What pcdos asks of a front end besides what the machine asks.
class PcdosFrontEnd : public FrontEnd {
  public:
    // A program of the command line starts (its name as typed, without folders).
    virtual void program_starting(const std::string& name) {}
    // The last program has ended: the window keeps its last screen until a key or a close.
    virtual void programs_ended(Machine& m) {}
    // A program could not be run or the machine faulted: the window shows `message` on the
    // screen, as DOS would, before programs_ended keeps it there.
    virtual void program_failed(Machine& m, const std::string& message) {}
};

struct HeadlessOptions {
    std::vector<uint16_t> keys;
    std::string shots_dir;          // a numbered PNG at every key wait, when not empty
    std::FILE* text_log = nullptr;  // the text log, when not null (the caller closes it)
};

// Keys from a script as the programs ask for them; a virtual clock; text that DOS writes goes
// to standard output (code page 866 shown as UTF-8).
class HeadlessFrontEnd : public PcdosFrontEnd {
  public:
    explicit HeadlessFrontEnd(HeadlessOptions options);

    void wait_key(Machine& m) override;
    void poll_key(Machine& m, bool idle) override;
    void delay(Machine& m, uint32_t ms) override;
    void dos_output(Machine& m, int handle, const char* bytes, size_t n) override;
    void text_drawn(Machine& m, const TextRecord& text) override;
    void area_filled(Machine& m, const FillRecord& fill) override;

  private:
    void key_wait(Machine& m);
    HeadlessOptions options_;
    KeyFeed keys_;
    int waits_ = 0;
    std::vector<std::vector<uint8_t>> last_rows_;
};

struct WindowOptions {
    std::vector<uint16_t> keys;  // fed at key waits before the keyboard takes over
    bool any_video = false;      // also on SDL's dummy and offscreen video (tests)
};

// Thrown when there is no display to open a window on.
class NoDisplay : public std::runtime_error {
  public:
    NoDisplay() : std::runtime_error("no display; use --headless") {}
};

// A window: keys from the keyboard, real time, speaker tones as audio. Throws NoDisplay.
std::unique_ptr<PcdosFrontEnd> make_window_front_end(Machine& m, WindowOptions options);

// Thrown when the window is closed: pcdos ends.
struct WindowClosed {};

}  // namespace dos
