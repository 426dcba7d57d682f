#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win/testing/emulated_windows.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;
using win::testing::EmulatedWindows;

// A failed creation is recorded without ending the test, so the caller carries on with whatever
// handle was stored, null at first. The caller owns the handle and has to close it. Leave
// `disposition` null when it does not matter whether the key was new.
HKEY create_key(HKEY root, const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
}

// The result goes back unchecked because some callers expect a refusal, such as
// ERROR_ACCESS_DENIED on a key opened for reading.
LONG set_dword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
}

// The terminating zero is stored with the text, so "COM1" takes 5 bytes. `text_of` depends on this
// when it drops the last byte.
LONG set_text(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

// The text of a REG_SZ value, or "<error N>" / "<type N>".
std::string text_of(HKEY root, const char* path, const char* name) {
    HKEY key = nullptr;
    if (LONG e = RegOpenKeyExA(root, path, 0, KEY_READ, &key); e != ERROR_SUCCESS) {
        return "<error " + std::to_string(e) + ">";
    }
    // Text of up to 511 characters plus its zero fits; a longer value comes back as an "<error N>"
    // string instead of being cut.
    char data[512];
    DWORD size = sizeof data;
    DWORD type = 0;
    LONG e = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    // Closing here, ahead of the checks, keeps the early returns from leaking the handle.
    RegCloseKey(key);
    if (e != ERROR_SUCCESS) return "<error " + std::to_string(e) + ">";
    if (type != REG_SZ) return "<type " + std::to_string(type) + ">";
    return std::string(data, size - 1);
}

// Collects the data of a key's values in enumeration order. A missing key and a key without values
// both give an empty list, so a caller that must tell them apart has to open the key itself.
std::vector<std::string> value_data(HKEY root, const char* path) {
    std::vector<std::string> out;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // Both sizes are in-out arguments and must be reset on every pass. Otherwise a short name
        // would shrink the room reported for the next one, and a longer name would end the list
        // early.
        DWORD name_size = sizeof name;
        char data[256];
        DWORD data_size = sizeof data;
        if (RegEnumValueA(key, i, name, &name_size, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                          &data_size) != ERROR_SUCCESS) {
            break;
        }
        // The data is taken up to its first zero byte without asking for the type, so this suits
        // only keys whose values are terminated text.
        out.emplace_back(data);
    }
    RegCloseKey(key);
    return out;
}

// Binary mode lets CR and LF through unchanged, which the line-ending and byte-for-byte
// comparisons need. A file that cannot be opened reads as an empty string.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Registry, ValuesSurviveIntoTheNextRun) {
    EmulatedWindows windows;
    DWORD disposition = 0;
    // The leading backslash makes no difference: the later run reaches the same key as
    // "Quillet\USER", without it and in another case.
    HKEY key = create_key(HKEY_CURRENT_USER, "\\Quillet\\user", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(set_dword(key, "Speeker", 0), ERROR_SUCCESS);
    EXPECT_EQ(set_dword(key, "DataControl", 1), ERROR_SUCCESS);
    // Quotes, backslashes, a line break and two bytes that are not valid UTF-8 all have to survive
    // being stored in a line-based text file.
    const std::string odd = "a \"quoted\" \\back\\ line\r\nend \xC0\xFF";
    EXPECT_EQ(set_text(key, "Odd \"name\"\n", odd), ERROR_SUCCESS);
    // The zero in front shows that the length comes from the stored size, not from a terminator.
    const BYTE blob[] = {0, 1, 2, 0xFF};
    EXPECT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    EXPECT_EQ(set_dword(key, "speeker", 7), ERROR_SUCCESS);  // same value, other case
    RegCloseKey(key);

    // Each failed check returns its own number, so the status alone tells which step went wrong.
    int status = EmulatedWindows::run_later([&] {
        HKEY k = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Quillet\\USER", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k, &disposition) != ERROR_SUCCESS ||
            disposition != REG_OPENED_EXISTING_KEY) {
            return 1;
        }
        DWORD value = 0, size = sizeof value, type = 0;
        // The expected 7 is from the second write, made as "speeker"; finding 0 would mean that
        // the two spellings had become separate values.
        if (RegQueryValueExA(k, "SPEEKER", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                             &size) != ERROR_SUCCESS ||
            type != REG_DWORD || value != 7) {
            return 2;
        }
        if (text_of(HKEY_CURRENT_USER, "Quillet\\user", "Odd \"name\"\n") != odd) return 3;
        BYTE data[8];
        // `size` still holds the 4 from the DWORD read and has to become the capacity of `data`
        // again.
        size = sizeof data;
        if (RegQueryValueExA(k, "Blob", nullptr, &type, data, &size) != ERROR_SUCCESS ||
            type != REG_BINARY || size != 4 || std::memcmp(data, blob, 4) != 0) {
            return 4;
        }
        std::vector<std::string> names;
        for (DWORD i = 0;; ++i) {
            char name[64];
            DWORD name_size = sizeof name;
            if (RegEnumValueA(k, i, name, &name_size, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS) {
                break;
            }
            // After a successful call `name_size` is the length without the terminator.
            names.emplace_back(name, name_size);
        }
        // Names come back in the order of their first writing and not sorted. "Speeker" appears
        // once, in its first spelling, although it was rewritten last.
        if (names != std::vector<std::string>{"Speeker", "DataControl", "Odd \"name\"\n", "Blob"}) {
            return 5;
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(windows.root() / "registry" / "user.hive"));
    // Saving must leave no temporary file beside the hive.
    for (const auto& entry : fs::directory_iterator(windows.root() / "registry")) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    }
}

TEST(Registry, MissingKeysAndValuesAndSmallBuffers) {
    EmulatedWindows windows;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Quillet\\user", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    key = create_key(HKEY_CURRENT_USER, "Quillet\\user");
    // With a null data pointer the call only reports the size needed.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Speeker", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);

    set_text(key, "Text", "COM1");
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    // Three bytes cannot hold the five of "COM1" and its zero. The call must report 5 and leave
    // "xy" alone rather than store a part.
    char small[3] = "xy";
    size = sizeof small;
    EXPECT_EQ(
        RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_STREQ(small, "xy");

    // "Text" needs five bytes with its zero, so index 0 exists but does not fit in three. Index 1
    // is past the single value, which gives a different error.
    char name[3];
    DWORD name_size = sizeof name;
    EXPECT_EQ(RegEnumValueA(key, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    name_size = sizeof name;
    EXPECT_EQ(RegEnumValueA(key, 1, name, &name_size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The variable still holds the closed handle's value, which must now be refused for closing
    // and for writing alike.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(set_dword(key, "x", 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
}

TEST(Registry, AKeyOpenedForReadingCannotBeWritten) {
    EmulatedWindows windows;
    // The key is created with full access and then reopened with KEY_READ, so the refusals below
    // come from the rights of the handle and not from the key.
    RegCloseKey(create_key(HKEY_CURRENT_USER, "Quillet"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Quillet", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(set_dword(key, "x", 1), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(key, "sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

// A full disk: the failed key and values are not kept in memory either, and stderr names what
// was lost, the hive file and the system's reason, once until a save succeeds again.
TEST(Registry, WhatCannotBeSavedIsNotKeptAndSaidOnce) {
    EmulatedWindows windows;
    HKEY key = create_key(HKEY_CURRENT_USER, "Quillet\\user");
    ASSERT_EQ(set_dword(key, "Speeker", 1), ERROR_SUCCESS);
    const fs::path hive = windows.root() / "registry" / "user.hive";
    const std::string saved = file_text(hive);
    win::testing::StderrPipe said;
    {
        win::testing::FullDisk full;
        HKEY made = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Fresh\\Deeper", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &made, nullptr),
                  ERROR_CANTWRITE);
        EXPECT_EQ(set_dword(key, "Speeker", 0), ERROR_CANTWRITE);
        EXPECT_EQ(set_dword(key, "DataControl", 0), ERROR_CANTWRITE);
    }
    const std::string text = said.text();
    EXPECT_NE(text.find("HKEY_CURRENT_USER\\Fresh\\Deeper not saved: " + hive.string() +
                        ": File too large"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("not saved"), text.rfind("not saved")) << "said more than once: " << text;

    HKEY fresh = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Fresh", 0, KEY_READ, &fresh), ERROR_FILE_NOT_FOUND);
    DWORD value = 7, size = sizeof value;
    EXPECT_EQ(
        RegQueryValueExA(key, "Speeker", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "DataControl", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&value), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(file_text(hive), saved);

    // Saved again, then full again: said again.
    EXPECT_EQ(set_dword(key, "ModalShow", 1), ERROR_SUCCESS);
    win::testing::StderrPipe again;
    {
        win::testing::FullDisk full;
        EXPECT_EQ(set_dword(key, "ModalShow", 0), ERROR_CANTWRITE);
    }
    EXPECT_NE(again.text().find("HKEY_CURRENT_USER\\Quillet\\user\\ModalShow not saved: "),
              std::string::npos)
        << again.text();
    RegCloseKey(key);
}

TEST(Registry, CorruptHiveIsKeptAsideAndAnEmptyOneTakesItsPlace) {
    EmulatedWindows windows;
    HKEY key = create_key(HKEY_CURRENT_USER, "Quillet\\user");
    set_dword(key, "Speeker", 1);
    RegCloseKey(key);
    fs::path hive = windows.root() / "registry" / "user.hive";
    // The header and the key line are well formed, but the value name lacks its closing quote. One
    // bad line is enough to reject the whole hive.
    const std::string garbage = "KIT REGISTRY HIVE 1\n[Quillet]\n\"broken=dword:1\n";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next registry call reads it.
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << garbage;

    // The key created above is no longer found, so the call must have gone by the replaced file
    // and not by anything remembered from before.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Quillet\\user", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    fs::path aside = windows.root() / "registry" / "user.hive.corrupt-1";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(file_text(aside), garbage);

    key = create_key(HKEY_CURRENT_USER, "Quillet\\user");
    EXPECT_EQ(set_dword(key, "Speeker", 0), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(EmulatedWindows::run_later([] {
                  HKEY k = nullptr;
                  return RegOpenKeyExA(HKEY_CURRENT_USER, "Quillet\\user", 0, KEY_READ, &k) ==
                                 ERROR_SUCCESS
                             ? 0
                             : 1;
              }),
              0);
}

// What an edit of the hive in a Windows editor leaves: every line ends in CR LF.
TEST(Registry, HiveWithCrLfLinesReadsAsItsLfFormAndIsWrittenBackWithLf) {
    EmulatedWindows windows;
    fs::path hive = windows.root() / "registry" / "user.hive";
    // An output stream does not create missing folders, so the registry folder has to be there
    // first.
    fs::create_directories(hive.parent_path());
    // The `\x0D` in "Name" is an escaped CR inside the data. Removing the CR at the line ends must
    // not touch it, so the value still reads as "a" followed by CR.
    std::ofstream(hive, std::ios::binary) << "KIT REGISTRY HIVE 1\r\n"
                                             "[Quillet\\user]\r\n"
                                             "\"Speeker\"=dword:00000001\r\n"
                                             "\"Name\"=sz:\"a\\x0D\"\r\n"
                                             "\r\n";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Quillet\\user", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(
        RegQueryValueExA(key, "Speeker", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(text_of(HKEY_CURRENT_USER, "Quillet\\user", "Name"), "a\r");
    // Adding a value causes the hive to be rewritten. The comparison below expects LF line ends,
    // the old values in their order, the new one last and no trailing blank line.
    EXPECT_EQ(set_dword(key, "ModalShow", 0), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_FALSE(fs::exists(windows.root() / "registry" / "user.hive.corrupt-1"));
    EXPECT_EQ(file_text(hive),
              "KIT REGISTRY HIVE 1\n"
              "[Quillet\\user]\n"
              "\"Speeker\"=dword:00000001\n"
              "\"Name\"=sz:\"a\\x0D\"\n"
              "\"ModalShow\"=dword:00000000\n");
}

// Joins `depth` components, so a depth of 3 gives "k\k\k". The depth must be at least 1, since 0
// also gives "k".
std::string key_path(std::size_t depth) {
    std::string path = "k";
    for (std::size_t i = 1; i < depth; ++i) path += "\\k";
    return path;
}

// `readable` tells whether a hive with a path of this depth is accepted or set aside.
struct DepthCase {
    std::size_t depth;
    bool readable;
};

class DeepHive : public testing::TestWithParam<DepthCase> {};

// A hive holding one key path `depth` levels deep with a value at its end.
TEST_P(DeepHive, IsReadUpToTheLimitAndRewrittenAtItsOwnSize) {
    const DepthCase& c = GetParam();
    EmulatedWindows windows;
    fs::path hive = windows.root() / "registry" / "user.hive";
    fs::create_directories(hive.parent_path());
    // Only the deepest key has a line of its own; its parents exist merely as parts of that path.
    const std::string content =
        "KIT REGISTRY HIVE 1\n[" + key_path(c.depth) + "]\n\"v\"=dword:00000007\n";
    std::ofstream(hive, std::ios::binary) << content;

    HKEY key = nullptr;
    // Creating an unrelated key makes the hive be both read and rewritten, so the checks that
    // follow see the outcome of each.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Quillet", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const bool set_aside = fs::exists(windows.root() / "registry" / "user.hive.corrupt-1");
    EXPECT_EQ(set_aside, !c.readable);
    const LONG deepest =
        RegOpenKeyExA(HKEY_CURRENT_USER, key_path(c.depth).c_str(), 0, KEY_READ, &key);
    EXPECT_EQ(deepest, c.readable ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    if (deepest == ERROR_SUCCESS) RegCloseKey(key);
    const std::size_t rewritten = file_text(hive).size();
    if (c.readable) {
        // The new "[Quillet]" line adds 10 bytes, within the 16 allowed. Writing a line for each
        // parent at depth 512 would add more than 260,000.
        EXPECT_LE(rewritten, content.size() + 16) << "the keys between are implied";
    } else {
        EXPECT_EQ(file_text(windows.root() / "registry" / "user.hive.corrupt-1"), content);
    }
}

// 512 and 513 sit on either side of the limit, while 20000 goes far past it.
INSTANTIATE_TEST_SUITE_P(All, DeepHive,
                         testing::Values(DepthCase{1, true}, DepthCase{512, true},
                                         DepthCase{513, false}, DepthCase{20000, false}),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                             return "depth" + std::to_string(info.param.depth);
                         });

// Depth counts from the root and not from the handle used: 500 + 13 = 513 levels are refused,
// while 500 + 12 = 512 are accepted.
TEST(Registry, KeysDeeperThanTheLimitAreNotCreated) {
    EmulatedWindows windows;
    HKEY deep = create_key(HKEY_CURRENT_USER, key_path(500).c_str());
    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExA(deep, key_path(13).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_INVALID_PARAMETER);
    // The refused call must not leave the first levels of its path behind.
    EXPECT_EQ(RegOpenKeyExA(deep, "k", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    key = create_key(deep, key_path(12).c_str(), &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    RegCloseKey(deep);
    // What was written is read by the next run.
    EXPECT_EQ(EmulatedWindows::run_later([] {
                  HKEY k = nullptr;
                  return RegOpenKeyExA(HKEY_CURRENT_USER, key_path(512).c_str(), 0, KEY_READ, &k) ==
                                 ERROR_SUCCESS
                             ? 0
                             : 1;
              }),
              0);
}

// `mappings` pairs a COM number with its setting, and ports left out keep their default. `listed`
// holds the names expected in the registry, in order.
struct PortsCase {
    std::vector<std::pair<unsigned, const char*>> mappings;
    std::vector<std::string> listed;  // empty: no key at all
};

class InstalledPorts : public testing::TestWithParam<PortsCase> {};

TEST_P(InstalledPorts, MachineHiveListsTheComNamesThatOpen) {
    const PortsCase& c = GetParam();
    EmulatedWindows windows;
    // "pty": a host pseudo-terminal, which opens as a serial line.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The other end of the pseudo-terminal can be opened only after grantpt and unlockpt, and
    // `master` stays open until the port checks are over.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // Copied into a string because ptsname may return static storage that a later call overwrites.
    const std::string pty = ::ptsname(master);
    for (const auto& [n, mapping] : c.mappings)
        windows.set_com_port(n, std::strcmp(mapping, "pty") == 0 ? pty.c_str() : mapping);
    EXPECT_EQ(value_data(HKEY_LOCAL_MACHINE, "hardware\\devicemap\\serialcomm"), c.listed);
    // `value_data` gives an empty list for a missing key too, so a separate open proves that a
    // machine without ports has no key at all.
    HKEY key = nullptr;
    const LONG opened =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "hardware\\devicemap\\serialcomm", 0, KEY_READ, &key);
    EXPECT_EQ(opened == ERROR_SUCCESS, !c.listed.empty());
    if (opened == ERROR_SUCCESS) RegCloseKey(key);
    // The list and CreateFileA must agree in both directions: a listed name opens, and an unlisted
    // one from COM1 to COM9 does not.
    for (unsigned n = 1; n <= 9; ++n) {
        const std::string name = "COM" + std::to_string(n);
        const bool listed = std::find(c.listed.begin(), c.listed.end(), name) != c.listed.end();
        HANDLE port = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(port != INVALID_HANDLE_VALUE, listed) << name;
        if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
    }
    ::close(master);
}

// In the third case COM1, COM3 and COM4 remain from the defaults, COM2 is removed, and COM5 and
// COM7 are added. COM9 stays out because its device path does not open.
INSTANTIATE_TEST_SUITE_P(
    Machines, InstalledPorts,
    testing::Values(PortsCase{{}, {"COM1", "COM2", "COM3", "COM4"}},
                    PortsCase{{{3, "none"}, {4, "none"}}, {"COM1", "COM2"}},
                    PortsCase{{{2, "none"}, {5, "pty"}, {7, "uart:3"}, {9, "/dev/no-such"}},
                              {"COM1", "COM3", "COM4", "COM5", "COM7"}},
                    PortsCase{{{1, "none"}, {2, "none"}, {3, "none"}, {4, "none"}}, {}}));

// The ports change between reads within one run, so a list built once and kept would fail here:
// four names, then none, then COM2 alone.
TEST(Registry, TheListFollowsAChangeOfTheMachinesPorts) {
    EmulatedWindows windows;
    EXPECT_EQ(value_data(HKEY_LOCAL_MACHINE, "hardware\\devicemap\\serialcomm").size(), 4u);
    for (unsigned n = 1; n <= 4; ++n) windows.set_com_port(n, "none");
    EXPECT_TRUE(value_data(HKEY_LOCAL_MACHINE, "hardware\\devicemap\\serialcomm").empty());
    windows.set_com_port(2, "uart");
    EXPECT_EQ(value_data(HKEY_LOCAL_MACHINE, "hardware\\devicemap\\serialcomm"),
              (std::vector<std::string>{"COM2"}));
}

// The two expectations are results of `text_of`, so "<error 2>" stands for ERROR_FILE_NOT_FOUND.
struct RootCase {
    const char* version;
    const char* windows_key;  // SOFTWARE\Microsoft\Windows\CurrentVersion
    const char* nt_key;       // SOFTWARE\Microsoft\Windows NT\CurrentVersion
};

class SystemRoot : public testing::TestWithParam<RootCase> {};

TEST_P(SystemRoot, FollowsTheConfiguredFamily) {
    const RootCase& c = GetParam();
    EmulatedWindows windows("xp");
    // The result is ignored; the read matters because it happens while the version is still "xp".
    // For "98" the Windows NT entry must then be absent after the switch.
    value_data(HKEY_LOCAL_MACHINE, "");  // a first run on another version
    windows.set_version(c.version);
    EXPECT_EQ(
        text_of(HKEY_LOCAL_MACHINE, "\\Software\\Microsoft\\Windows\\CurrentVersion", "SystemRoot"),
        c.windows_key);
    EXPECT_EQ(text_of(HKEY_LOCAL_MACHINE, "\\Software\\Microsoft\\Windows NT\\CurrentVersion",
                      "SystemRoot"),
              c.nt_key);
}

INSTANTIATE_TEST_SUITE_P(All, SystemRoot,
                         testing::Values(RootCase{"98", "C:\\WINDOWS", "<error 2>"},
                                         RootCase{"me", "C:\\WINDOWS", "<error 2>"},
                                         RootCase{"xp", "<error 2>", "C:\\WINDOWS"},
                                         RootCase{"2000", "<error 2>", "C:\\WINNT"},
                                         RootCase{"nt4", "<error 2>", "C:\\WINNT"}),
                         [](const testing::TestParamInfo<RootCase>& info) {
                             return std::string("v") + info.param.version;
                         });

}  // namespace
