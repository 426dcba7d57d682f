/*
 * Accepts a driver file only if it is a regular file of at most 64 KiB that starts with the magic
 * line and names both a kind and a device.
 */
#include "driver_image.h"

#include <sstream>

#include "store.h"

namespace win {

namespace {

constexpr const char* kMagic = "KIT STAND-IN DRIVER 1";
constexpr std::size_t kLargestImage = 64 * 1024;

}  // namespace

std::optional<DriverImage> ReadDriverImage(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    // A failed size query yields the largest possible value and sets ec, so it is refused as well.
    if (std::filesystem::file_size(path, ec) > kLargestImage || ec) return std::nullopt;
    std::optional<std::string> content = ReadWholeFile(path);
    if (!content) return std::nullopt;

    std::istringstream lines(*content);
    std::string line;
    bool header = false;
    std::optional<DriverKind> kind;
    std::string device;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!header) {
            if (line != kMagic) return std::nullopt;
            header = true;
        } else if (line == "kind=kernel") {
            kind = DriverKind::Kernel;
        } else if (line == "kind=vxd") {
            kind = DriverKind::Vxd;
        } else if (line.rfind("device=", 0) == 0) {
            // A repeated key overrides the earlier one, and lines with unknown keys are skipped.
            device = line.substr(7);
        }
    }
    if (!kind || device.empty()) return std::nullopt;
    return DriverImage{*kind, device};
}

}  // namespace win
