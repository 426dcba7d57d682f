/*
 * Maps the emulated Windows system onto the host: its version, its folders, its paths and its COM
 * ports. The settings come from environment variables that are read again on each call, so a
 * change takes effect at once. HostPath() ties the parts together: it splits a Windows path into a
 * drive and components, picks the host folder for the drive, and then matches the components one
 * by one against what is on disk.
 */
#include "win/emulation.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "hw/pc.h"
#include "store.h"

namespace win::emu {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultVersion = "xp";

const std::vector<WindowsVersion> kVersions = {
    {"win32s", 0, 3, 10, 0, ""},
    {"95", 1, 4, 0, 0x040003B6, ""},
    {"98", 1, 4, 10, 0x040A07CE, ""},
    {"me", 1, 4, 90, 0x045A0BB8, ""},
    {"nt4", 2, 4, 0, 1381, "Service Pack 6"},
    {"2000", 2, 5, 0, 2195, "Service Pack 4"},
    {"xp", 2, 5, 1, 2600, "Service Pack 2"},
    {"vista", 2, 6, 0, 6002, "Service Pack 2"},
    {"7", 2, 6, 1, 7601, "Service Pack 1"},
};

char fold(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool valid_component(std::string_view name) {
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32 || std::strchr("<>:\"|?*", c) != nullptr) {
            return false;
        }
    }
    return true;
}

// The entry of dir whose name matches name case-insensitively; name itself when none does.
fs::path match_entry(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    fs::path exact = dir / name;
    // An exact match wins over one that differs in case. The status of the link itself is used, so
    // a dangling link counts as present.
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    // A missing or unreadable folder ends the loop at once and the name is kept as given, which
    // lets callers create new entries.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (SameName(it->path().filename().string(), name)) return it->path();
    }
    return exact;
}

std::string windows_folder_name() {
    WindowsVersion v = Version();
    // Versions 4.0 and 5.0 of the NT family use WINNT; 5.1 and later use WINDOWS, as the 9x kinds
    // do.
    bool winnt = v.platform_id == 2 && (v.major == 4 || (v.major == 5 && v.minor == 0));
    return winnt ? "WINNT" : "WINDOWS";
}

std::string system_folder_name() {
    return NtFamily() ? "SYSTEM32" : "SYSTEM";
}

fs::path drive_folder(char letter) {
    return Root() / (std::string("drive_") + fold(letter));
}

// Drive C: with the Windows folder and the system folder of the configured family.
void ensure_system_folders() {
    std::error_code ec;
    fs::create_directories(drive_folder('C') / windows_folder_name() / system_folder_name(), ec);
}

}  // namespace

const std::vector<WindowsVersion>& Versions() {
    return kVersions;
}

WindowsVersion Version() {
    const char* setting = std::getenv("KIT_WINDOWS_VERSION");
    std::string_view wanted = setting != nullptr && *setting != '\0' ? setting : kDefaultVersion;
    for (const WindowsVersion& v : kVersions) {
        if (SameName(v.name, wanted)) return v;
    }
    // The warning appears once per process, although Version() runs for many calls.
    static bool warned = false;
    if (!warned) {
        warned = true;
        std::fprintf(stderr, "KIT_WINDOWS_VERSION=%s is unknown; using %s\n",
                     std::string(wanted).c_str(), kDefaultVersion);
    }
    for (const WindowsVersion& v : kVersions) {
        if (SameName(v.name, kDefaultVersion)) return v;
    }
    return kVersions.back();
}

bool NtFamily() {
    return Version().platform_id == 2;
}

fs::path Root() {
    // An explicit root is taken as it stands, while the two fallbacks below count only when they
    // are absolute paths.
    if (const char* root = std::getenv("KIT_WINDOWS_ROOT"); root != nullptr && *root != '\0') {
        return fs::path(root);
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return fs::path(data) / "quillet" / "windows";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return fs::path(home) / ".local" / "share" / "quillet" / "windows";
    }
    return fs::temp_directory_path() / ("quillet-windows-" + std::to_string(::getuid()));
}

std::string WindowsDirectory() {
    // The folder is created before its name is handed out, so a caller can use it at once. A
    // failure to create it is ignored.
    ensure_system_folders();
    return "C:\\" + windows_folder_name();
}

std::string SystemDirectory() {
    return WindowsDirectory() + "\\" + system_folder_name();
}

std::string CurrentDirectory() {
    // HostPath() maps drive D: to the current directory of the host process.
    return "D:\\";
}

std::optional<fs::path> HostPath(std::string_view windows_path) {
    if (windows_path.empty()) return std::nullopt;
    std::string path(windows_path);
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    // Network and device names start with two backslashes and have no host path here.
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return std::nullopt;

    // A plain relative name belongs to D:, but one that starts with a single backslash belongs to
    // C:. After a drive letter the rest counts from the root of that drive, with or without a
    // backslash.
    char drive = 'D';
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        rest.remove_prefix(2);
    } else if (path[0] == '\\') {
        drive = 'C';
    }

    std::vector<std::string> parts;
    while (!rest.empty()) {
        std::size_t cut = rest.find('\\');
        std::string_view part = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root of the drive a ".." is dropped, so "C:\..\..\Temp" becomes just Temp on
            // C:.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        // Drive letters are already removed, so a colon left in a component makes the whole path
        // invalid.
        if (!valid_component(part)) return std::nullopt;
        parts.emplace_back(part);
    }

    std::error_code ec;
    fs::path host;
    if (drive == 'D') {
        host = fs::current_path(ec);
        if (ec) return std::nullopt;
    } else {
        if (drive == 'C') ensure_system_folders();
        host = drive_folder(drive);
    }
    // Components are matched in order because each lookup needs the real spelling of the folder
    // above it. After the first one that does not exist, the rest keep the case of the caller.
    for (const std::string& part : parts) host = match_entry(host, part);
    return host;
}

std::optional<std::string> ComTarget(unsigned n) {
    const std::string variable = "KIT_WINDOWS_COM" + std::to_string(n);
    const char* raw = std::getenv(variable.c_str());
    std::string value = raw != nullptr ? raw : "";
    if (value.empty() || value == "uart") {
        // Without a setting, only COM1 to COM4 exist. COM1 becomes /dev/ttyS0 with real ports
        // selected and "uart:1" otherwise.
        if (n > 4) return std::nullopt;
        if (hw::real_ports_selected()) return "/dev/ttyS" + std::to_string(n - 1);
        return "uart:" + std::to_string(n);
    }
    if (value == "none") return std::nullopt;
    if (value.size() == 6 && value.compare(0, 5, "uart:") == 0 && value[5] >= '1' &&
        value[5] <= '4')
        return value;
    if (value.front() == '/') return value;
    return std::nullopt;
}

std::vector<std::string> ComPorts() {
    std::vector<std::string> names;
    for (unsigned n = 1; n <= 255; ++n) {
        const std::optional<std::string> target = ComTarget(n);
        if (!target) continue;
        std::error_code ec;
        // A host device is listed only if it exists; simulated ports have no file to look for.
        if (target->front() == '/' && !fs::exists(*target, ec)) continue;
        names.push_back("COM" + std::to_string(n));
    }
    return names;
}

}  // namespace win::emu
