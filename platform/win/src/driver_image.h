// The kit's stand-in driver files: a small text format that the service start and the VxD
// loader check.
//
//   KIT STAND-IN DRIVER 1
//   kind=kernel            (or vxd)
//   device=Dport           the device the driver makes, opened as "\\.\Dport"
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace win {

enum class DriverKind { Kernel, Vxd };

struct DriverImage {
    DriverKind kind;
    std::string device;
};

// Nothing when the file is missing or is not a stand-in driver.
std::optional<DriverImage> ReadDriverImage(const std::filesystem::path& path);

}  // namespace win
