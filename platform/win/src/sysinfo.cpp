/*
 * Answers version and folder queries from the emulated Windows' settings rather than the host's.
 * The folder calls share copy_out and so the same rule for lengths.
 */
#include "win/sysinfo.h"

#include <cstring>
#include <string>

#include "win/emulation.h"
#include "win/kernel.h"

namespace {

// Copies text with its zero when it fits; gives the length, or the size the buffer needs.
DWORD copy_out(const std::string& text, LPSTR buffer, DWORD size) {
    auto length = static_cast<DWORD>(text.size());
    // For "C:\WINDOWS", 10 characters, a size of 10 copies nothing and gives 11; a size of 11
    // copies the text with its zero and gives 10. A result below size thus means success.
    if (buffer == nullptr || size <= length) return length + 1;
    std::memcpy(buffer, text.c_str(), length + 1);
    return length;
}

}  // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
    if (lpVersionInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The size must match exactly, so the larger OSVERSIONINFOEXA is refused.
    if (lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    win::emu::WindowsVersion v = win::emu::Version();
    lpVersionInformation->dwMajorVersion = v.major;
    lpVersionInformation->dwMinorVersion = v.minor;
    lpVersionInformation->dwBuildNumber = v.build;
    lpVersionInformation->dwPlatformId = v.platform_id;
    // Clearing the field first leaves a closing zero even when strncpy fills the rest.
    std::memset(lpVersionInformation->szCSDVersion, 0, sizeof lpVersionInformation->szCSDVersion);
    std::strncpy(lpVersionInformation->szCSDVersion, v.service_pack,
                 sizeof lpVersionInformation->szCSDVersion - 1);
    return TRUE;
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return copy_out(win::emu::SystemDirectory(), lpBuffer, uSize);
}

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return copy_out(win::emu::WindowsDirectory(), lpBuffer, uSize);
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    return copy_out(win::emu::CurrentDirectory(), lpBuffer, nBufferLength);
}
