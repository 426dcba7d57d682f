// Settings and paths of the emulated Windows that the layer stands for.
//
//   KIT_WINDOWS_ROOT     the folder that holds its state: drive C: with the system folders,
//                        the registry hives, the service database. Default:
//                        $XDG_DATA_HOME/quillet/windows, else ~/.local/share/quillet/windows.
//   KIT_WINDOWS_VERSION  the version it reports: win32s, 95, 98, me, nt4, 2000, xp (default),
//                        vista, 7.
//
// Both are read at every call, so a test may change them between cases.
//
// Paths: "\" and "/" separate; names match case-insensitively. Drive C: and a path rooted
// without a drive ("\SYSTEM\x") lie in the emulated root; other drive letters too, except D:,
// which is the current directory of the process. A relative path starts at the current
// directory. ".." never climbs above a drive's root, and nothing reaches the real "/".
//
// Threads: any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win::emu {

struct WindowsVersion {
    const char* name;  // as KIT_WINDOWS_VERSION spells it
    DWORD platform_id;
    DWORD major;
    DWORD minor;
    DWORD build;
    const char* service_pack;
};

WindowsVersion Version();
// Every version the setting offers, in the order of the list above.
const std::vector<WindowsVersion>& Versions();
// The NT family (platform id 2) keeps its system files in SYSTEM32, the others in SYSTEM.
bool NtFamily();

std::filesystem::path Root();
// The Windows folder ("C:\WINDOWS", "C:\WINNT" on NT 4 and 2000) and its system folder.
std::string WindowsDirectory();
std::string SystemDirectory();
// The current directory in Windows form: "D:\".
std::string CurrentDirectory();

// The host path of a Windows path, or nothing for a name that cannot be mapped (UNC paths,
// device names, an empty name).
std::optional<std::filesystem::path> HostPath(std::string_view windows_path);

// What COMn (1 to 255) is mapped to by KIT_WINDOWS_COMn (see win/comm.h): "uart:N", a host
// path, or nothing.
std::optional<std::string> ComTarget(unsigned n);
// The COM names that open, in number order: each mapped to a simulated UART or to a host
// device that exists. The machine's list of installed serial ports.
std::vector<std::string> ComPorts();

// How many times the port driver (device or VxD) has been opened in this process.
unsigned long PortDriverOpens();

}  // namespace win::emu
