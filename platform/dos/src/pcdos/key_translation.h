#pragma once
// Key presses in the window (SDL events) as BIOS key words, as a PC keyboard gives them: one word
// per key press; the words of dos::pc_key_word for the keys that have their own, and Alt and
// Ctrl with a main-block key by the physical key, whatever the layout; a typed character takes
// the scan code of the key pressed and the character of the layout (Cyrillic letters and the
// Russian layout's punctuation on a Russian one).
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
    uint8_t pressed_scan_ = 0;  // the main-block key whose text is to come
};

}  // namespace dos
