// How CreateFileA reaches the serial ports.
#pragma once

#include <string_view>

#include "win/types.h"

namespace win::comm {

// "COMn" with n from 1 to 255, any letter case, with or without "\\.\" before it.
bool IsComName(std::string_view name);

// Opens the port a COM name is mapped to (see win/comm.h); INVALID_HANDLE_VALUE with the last
// error set on failure.
HANDLE OpenComPort(std::string_view name);

}  // namespace win::comm
