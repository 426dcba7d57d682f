#pragma once
// Key presses in the window (SDL events) as BIOS key words, as a PC keyboard gives them: one word
// per key press; Alt and Ctrl with a letter or digit by the physical key, whatever the layout;
// the keypad's own words (digits with Num Lock, cursor keys without); typed characters by the
// layout (Cyrillic letters on a Russian one).
//
// Threads: the thread that takes the window's events.

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace dos {

class KeyTranslator {
  public:
    // The key words of one event, in order (mostly none or one). A key press whose word comes
    // from the press itself takes the text event that follows it, so that gives nothing.
    std::vector<uint16_t> translate(const SDL_Event& e);

  private:
    std::vector<uint16_t> key_down(const SDL_Keysym& key);
    bool text_taken_ = false;
};

}  // namespace dos
