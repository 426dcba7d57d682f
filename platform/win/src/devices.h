// Device names behind "\\.\": the port driver's device and its VxD.
#pragma once

#include <string>

#include "win/types.h"

namespace win {

// Opens the device named after "\\.\"; INVALID_HANDLE_VALUE with the last error set when
// there is none. A name with a drive ("C:\...") is left to the caller.
HANDLE OpenDeviceName(const std::string& name);

// Loads the VxD at a Windows path (the 9x kinds).
HANDLE OpenVxdPath(const std::string& windows_path);

}  // namespace win
