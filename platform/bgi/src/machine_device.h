#pragma once
// The Device of the DOS machine that is current at each call (dos::machine()).

#include "device.h"

namespace bgi {

// The device the library's public functions draw on.
Device& machine_device();

}  // namespace bgi
