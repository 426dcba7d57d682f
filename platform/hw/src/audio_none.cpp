/*
 * Makes opening audio fail every time, so callers get nullptr.
 */
#include "audio_out.h"

namespace hw {

std::unique_ptr<AudioOut> AudioOut::open() {
    return nullptr;
}

}  // namespace hw
