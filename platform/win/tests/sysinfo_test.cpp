/*
 * Checks the version record and the folder paths that an emulated Windows reports for its version
 * setting. The parameterised suite follows a setting through GetVersionExA and GetSystemDirectoryA
 * to the host folder behind the path, and the remaining tests cover the default version and the
 * handling of wrong sizes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "win/testing/emulated_windows.h"
#include "win/windows.h"

namespace {

using win::testing::EmulatedWindows;

// `platform` holds the dwPlatformId value: 0 for Win32s, 1 for the Windows 95 line and 2 for NT.
struct VersionCase {
    const char* setting;
    DWORD platform;
    DWORD major;
    DWORD minor;
    const char* system_directory;
};

class Versions : public testing::TestWithParam<VersionCase> {};

TEST_P(Versions, SettingChoosesVersionAndSystemFolder) {
    const VersionCase& c = GetParam();
    EmulatedWindows windows(c.setting);
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, c.platform);
    EXPECT_EQ(info.dwMajorVersion, c.major);
    EXPECT_EQ(info.dwMinorVersion, c.minor);

    char buffer[MAX_PATH];
    UINT length = GetSystemDirectoryA(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), c.system_directory);
    // On success the length leaves out the terminating zero: "C:\WINNT\SYSTEM32" gives 17.
    EXPECT_EQ(length, std::string(c.system_directory).size());
    EXPECT_TRUE(std::filesystem::is_directory(windows.host(c.system_directory)));
    // Searching backwards from position 0 can match only at the start, so this tests that the host
    // path begins with the instance's root.
    EXPECT_EQ(windows.host(c.system_directory).string().rfind(windows.root().string(), 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(All, Versions,
                         testing::Values(VersionCase{"win32s", 0, 3, 10, "C:\\WINDOWS\\SYSTEM"},
                                         VersionCase{"95", 1, 4, 0, "C:\\WINDOWS\\SYSTEM"},
                                         VersionCase{"98", 1, 4, 10, "C:\\WINDOWS\\SYSTEM"},
                                         VersionCase{"me", 1, 4, 90, "C:\\WINDOWS\\SYSTEM"},
                                         VersionCase{"nt4", 2, 4, 0, "C:\\WINNT\\SYSTEM32"},
                                         VersionCase{"2000", 2, 5, 0, "C:\\WINNT\\SYSTEM32"},
                                         VersionCase{"xp", 2, 5, 1, "C:\\WINDOWS\\SYSTEM32"},
                                         VersionCase{"vista", 2, 6, 0, "C:\\WINDOWS\\SYSTEM32"},
                                         VersionCase{"7", 2, 6, 1, "C:\\WINDOWS\\SYSTEM32"}),
                         [](const testing::TestParamInfo<VersionCase>& info) {
                             return std::string("v") + info.param.setting;
                         });

TEST(Version, DefaultIsTheNt51Family) {
    EmulatedWindows windows;
    ::unsetenv("KIT_WINDOWS_VERSION");
    // The variable is cleared before the first version query, so a value from the surroundings
    // cannot replace the default.
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
}

TEST(Version, RecordOfAnotherSizeIsRefused) {
    EmulatedWindows windows;
    OSVERSIONINFOA info{};
    // The size must equal that of the record exactly. On refusal the other fields stay as they
    // were, here zero.
    info.dwOSVersionInfoSize = 156;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(info.dwMajorVersion, 0u);
}

TEST(Folders, SmallBufferGivesTheNeededSizeAndStaysUntouched) {
    EmulatedWindows windows;
    char buffer[8] = "xxxxxxx";
    // A buffer that is too small gives the size needed with the zero, while success gives the
    // length without it. "D:\" therefore returns 4 for a size of 3, but 3 for a size of 8.
    // GetCurrentDirectoryA takes the size first, unlike the other two.
    EXPECT_EQ(GetSystemDirectoryA(buffer, sizeof buffer), 20u);  // "C:\WINDOWS\SYSTEM32" + zero
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(GetSystemDirectoryA(nullptr, 0), 20u);
    EXPECT_EQ(GetCurrentDirectoryA(3, buffer), 4u);
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 3u);
    EXPECT_STREQ(buffer, "D:\\");
    EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), 11u);
}

}  // namespace
