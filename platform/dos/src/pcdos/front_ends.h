#pragma once
// The two front ends of pcdos and the PNG writer they share.

#include <cstdint>
#include <cstdio>
#include <memory>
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

struct HeadlessOptions {
    std::vector<uint16_t> keys;
    std::string shots_dir;  // a numbered PNG at every key wait, when not empty
    std::string text_log;   // file of the text log, when not empty
};

// Keys from a script as the programs ask for them; a virtual clock; text that DOS writes goes
// to standard output (code page 866 shown as UTF-8).
class HeadlessFrontEnd : public FrontEnd {
  public:
    explicit HeadlessFrontEnd(HeadlessOptions options);
    ~HeadlessFrontEnd() override;

    void wait_key(Machine& m) override;
    void poll_key(Machine& m, bool idle) override;
    void delay(Machine& m, uint32_t ms) override;
    void dos_output(Machine& m, int handle, const char* bytes, size_t n) override;
    void text_drawn(Machine& m, const TextRecord& text) override;

  private:
    void key_wait(Machine& m);
    HeadlessOptions options_;
    size_t next_key_ = 0;
    int waits_ = 0;
    std::FILE* log_ = nullptr;
    std::vector<std::vector<uint8_t>> last_rows_;
};

// A window: keys from the keyboard, real time, speaker tones as audio.
std::unique_ptr<FrontEnd> make_window_front_end(Machine& m);

// Thrown when the window is closed: pcdos ends.
struct WindowClosed {};

}  // namespace dos
