/*
 * Tests how Windows paths map to host files, and the file calls built on that mapping. Each test
 * creates its own EmulatedWindows, which supplies a temporary root for drive C: and a temporary
 * current directory for drive D:. Files are set up through put_file() or directly on the host,
 * then the Windows calls run, and results are checked by return value, last error and host file
 * content. SetLastError(0) comes before many failing calls, so that a code left by an earlier call
 * cannot satisfy the check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "win/testing/emulated_windows.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;
using win::testing::EmulatedWindows;

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// One Windows path and the host path expected for it, with rest relative to the chosen base.
struct PathCase {
    const char* windows;
    const char* base;  // "root" (drive C:), "cwd", or "" when the path does not map
    const char* rest;
};

class Paths : public testing::TestWithParam<PathCase> {};

TEST_P(Paths, MapIntoTheEmulatedRootOrTheCurrentDirectory) {
    const PathCase& c = GetParam();
    EmulatedWindows windows;
    std::optional<fs::path> host = win::emu::HostPath(c.windows);
    if (std::string(c.base).empty()) {
        // The streamed value is evaluated only when the expectation fails, that is, when host does
        // hold a path.
        EXPECT_FALSE(host.has_value()) << *host;
        return;
    }
    ASSERT_TRUE(host.has_value());
    // Drive C: is the drive_c folder under the root, not the root itself.
    fs::path base = std::string(c.base) == "cwd" ? windows.cwd() : windows.root() / "drive_c";
    EXPECT_EQ(*host, base / c.rest);
}

// Rooted paths without a drive letter go to C:, relative ones to the current directory. Leading
// ".." steps stop at the base, so "C:\..\..\etc\passwd" becomes etc/passwd under drive_c. Network
// shares, reserved characters, a colon after the drive part and the empty path do not map.
INSTANTIATE_TEST_SUITE_P(
    All, Paths,
    testing::Values(PathCase{"C:\\WINDOWS\\SYSTEM32\\Dport.sys", "root",
                             "WINDOWS/SYSTEM32/Dport.sys"},
                    PathCase{"c:/windows/system32", "root", "WINDOWS/SYSTEM32"},
                    PathCase{"\\SYSTEM\\dport.vxd", "root", "SYSTEM/dport.vxd"},
                    PathCase{"/etc/passwd", "root", "etc/passwd"},
                    PathCase{"C:\\..\\..\\etc\\passwd", "root", "etc/passwd"},
                    PathCase{"Drivers\\Dport.sys", "cwd", "Drivers/Dport.sys"},
                    PathCase{"D:\\Doc\\Tool.txt", "cwd", "Doc/Tool.txt"},
                    PathCase{"D:\\\\Dport.sys", "cwd", "Dport.sys"},
                    PathCase{"..\\..\\..\\etc\\passwd", "cwd", "etc/passwd"},
                    PathCase{".\\a\\.\\b", "cwd", "a/b"}, PathCase{"\\\\server\\share\\x", "", ""},
                    PathCase{"a<b", "", ""}, PathCase{"C:\\x\\y:z", "", ""}, PathCase{"", "", ""}));

TEST(Paths, NamesMatchCaseInsensitively) {
    EmulatedWindows windows;
    fs::create_directories(windows.cwd() / "Drivers");
    std::ofstream(windows.cwd() / "Drivers" / "Dport.sys") << "x";
    // Names that exist take the spelling found on disk. In the next check only the directories
    // exist, so they come out as WINDOWS/SYSTEM32 while new.txt stays as written.
    EXPECT_EQ(windows.host("drivers\\DPORT.SYS"), windows.cwd() / "Drivers" / "Dport.sys");
    EXPECT_EQ(windows.host("c:\\windows\\system32\\new.txt"),
              windows.root() / "drive_c" / "WINDOWS" / "SYSTEM32" / "new.txt");
}

TEST(Files, CopyOverwritesOrRefusesAndReportsMissingPlaces) {
    EmulatedWindows windows;
    windows.put_file("Drivers\\Dport.sys", "new");
    windows.put_file("C:\\WINDOWS\\SYSTEM32\\Dport.sys", "old");
    const char* target = "C:\\WINDOWS\\SYSTEM32\\Dport.sys";

    SetLastError(0);
    // TRUE in the last argument means fail if the target exists; the old content must then be
    // untouched.
    EXPECT_FALSE(CopyFileA("Drivers\\Dport.sys", target, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(read(windows.host(target)), "old");

    EXPECT_TRUE(CopyFileA("Drivers\\Dport.sys", target, FALSE));
    EXPECT_EQ(read(windows.host(target)), "new");

    SetLastError(0);
    EXPECT_FALSE(CopyFileA("Drivers\\missing.sys", target, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    SetLastError(0);
    // The source exists here, so the error concerns the target's directory. A missing directory
    // gives ERROR_PATH_NOT_FOUND, a missing file ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(CopyFileA("Drivers\\Dport.sys", "C:\\NOWHERE\\Dport.sys", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Files, DeleteAndAttributes) {
    EmulatedWindows windows;
    windows.put_file("C:\\WINDOWS\\SYSTEM\\dport.vxd", "x");
    // Looks at the directory bit alone, as a plain file may carry other attributes.
    EXPECT_EQ(GetFileAttributesA("c:\\windows\\system\\DPORT.VXD") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS"), FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_TRUE(DeleteFileA("C:\\WINDOWS\\SYSTEM\\dport.vxd"));
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\SYSTEM\\dport.vxd"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    SetLastError(0);
    EXPECT_FALSE(DeleteFileA("C:\\WINDOWS\\SYSTEM\\dport.vxd"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    SetLastError(0);
    EXPECT_FALSE(DeleteFileA("C:\\NOWHERE\\dport.vxd"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    SetLastError(0);
    // A directory exists but is not a file to delete, so the answer is access denied rather than
    // not found.
    EXPECT_FALSE(DeleteFileA("C:\\WINDOWS"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Files, ReadOnlyFileIsNotDeleted) {
    EmulatedWindows windows;
    const char* name = "C:\\WINDOWS\\SYSTEM32\\Dport.sys";
    windows.put_file(name, "x");
    // The read-only attribute follows the owner's write permission. POSIX would still let the file
    // be unlinked, since that depends on its directory, so the refusal has to come from the
    // Windows layer.
    fs::permissions(windows.host(name), fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(GetFileAttributesA(name) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
    SetLastError(0);
    EXPECT_FALSE(DeleteFileA(name));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::exists(windows.host(name)));

    fs::permissions(windows.host(name), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(DeleteFileA(name));
    EXPECT_FALSE(fs::exists(windows.host(name)));
}

TEST(Files, DriveRootedPathsNeverReachTheRealRoot) {
    EmulatedWindows windows;
    // The host must have this file, or the failed lookups below would prove nothing.
    ASSERT_TRUE(fs::exists("/etc/passwd"));
    const char* paths[] = {"\\etc\\passwd", "C:\\etc\\passwd", "C:\\..\\etc\\passwd", "/etc/passwd",
                           "D:\\..\\..\\..\\..\\etc\\passwd"};
    for (const char* path : paths) {
        EXPECT_EQ(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES) << path;
        EXPECT_EQ(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << path;
    }
}

// The steps share one file and depend on their order: it is missing, then created, then already
// there.
TEST(Files, CreateFileFollowsItsDisposition) {
    EmulatedWindows windows;
    const char* name = "C:\\data.bin";
    SetLastError(0);
    EXPECT_EQ(CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_TRUE(fs::exists(windows.root() / "drive_c" / "data.bin"));

    SetLastError(0);
    EXPECT_EQ(CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

    file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    // Opening an existing file with OPEN_ALWAYS succeeds and still sets a last error, which is
    // read before CloseHandle can change it.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(file));

    SetLastError(0);
    // 0 is not a valid disposition, so the call is refused although the file exists.
    EXPECT_EQ(CreateFileA(name, GENERIC_READ, 0, nullptr, 0, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(CreateFileA("C:\\NOWHERE\\x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Files, UnknownDevicesAreNotFound) {
    EmulatedWindows windows;
    // No driver is put in place here, so device names fail with or without a file extension.
    const char* names[] = {"\\\\.\\Nothing", "\\\\.\\Dport", "\\\\.\\dport.vxd"};
    for (const char* name : names) {
        SetLastError(0);
        EXPECT_EQ(CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << name;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << name;
    }
}

}  // namespace
