// What the device side needs to know of the service database.
#pragma once

#include <string>

namespace win {

// True while a kernel driver service that made this device runs.
bool DriverDeviceRunning(const std::string& device);

}  // namespace win
