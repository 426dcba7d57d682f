// Randomized hive and service-database files, from fixed seeds. Every case ends, and the file is
// either read whole (what it holds reads the same again from the copy written back, with LF
// lines) or set aside byte for byte while an empty one takes its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "win/testing/emulated_windows.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;
using win::testing::EmulatedWindows;

// Random cases per reader. The fixed ones come on top, which makes 204 for the hive and 201 for
// the service database.
constexpr int kRandomCases = 200;

// Binary mode keeps each CR, which the byte-for-byte checks need. A file that cannot be opened
// reads as an empty string.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the content is in the file
    // before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Puts a file's content back under a new inode, so that the next access reads it again.
void touch_by_copy(const fs::path& path) {
    const fs::path copy = path.string() + ".copy";
    write_file(copy, file_text(path));
    // The copy lies beside the target, so the rename stays within one file system and replaces the
    // file in one step.
    fs::rename(copy, path);
}

// Adds a CR even where one is already present: "a\r\n" becomes "a\r\r\n". Repeated edits in mutate
// can produce such lines.
std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Depth counts the parts of the path: 3 gives d\d\d.
std::string deep_path(std::size_t depth) {
    std::string path = "d";
    for (std::size_t i = 1; i < depth; ++i) path += "\\d";
    return path;
}

// Up to three edits of the kinds a broken disk, a text editor or a hand edit leaves.
std::string mutate(std::mt19937& rng, std::string text, const std::vector<std::string>& pieces) {
    // Gives a number from 0 to n - 1. Zero is handled apart because n - 1 would wrap to the
    // largest size_t.
    auto below = [&rng](std::size_t n) {
        return n == 0 ? std::size_t{0} : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const std::size_t edits = 1 + below(3);
    for (std::size_t e = 0; e < edits; ++e) {
        // May equal the text's length, meaning the very end. Insert, erase and resize accept that
        // position; overwriting a byte does not, so case 0 checks for it.
        const std::size_t at = below(text.size() + 1);
        switch (below(7)) {
            case 0:
                if (at < text.size()) text[at] = static_cast<char>(below(256));
                break;
            case 1:
                // The bound 11 is the number of characters in the literal, so its closing null is
                // never picked.
                text.insert(at, 1, "\r\n[]\"\\=:,x0"[below(11)]);
                break;
            case 2:
                text.erase(at, below(16));
                break;
            case 3:
                text.resize(at);
                break;
            case 4: {
                // Doubles the line that holds this position. The search starts one before it, so a
                // newline at the position counts as the end of its own line. In "ab\ncd\n" with
                // position 4, from is 3 and end is 5, which gives "ab\ncd\ncd\n". A last line
                // without a newline is left alone.
                const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
                const std::size_t from = start == std::string::npos ? 0 : start + 1;
                const std::size_t end = text.find('\n', from);
                if (end != std::string::npos)
                    text.insert(end + 1, text.substr(from, end - from + 1));
                break;
            }
            case 5:
                // Places the piece after the end of the current line so that it starts a line of
                // its own. If no newline follows, it is joined to the end of the text.
                text.insert(text.find('\n', at) == std::string::npos ? text.size()
                                                                     : text.find('\n', at) + 1,
                            pieces[below(pieces.size())]);
                break;
            default:
                text = with_crlf(text);
                break;
        }
    }
    return text;
}

// Random edits may or may not do harm, so they carry either. Only the fixed cases demand one
// outcome.
enum class Reaction { read, set_aside, either };

struct Input {
    std::string content;
    Reaction expected;
};

// The inputs of a reader: the fixed cases first, then random edits of the base file.
std::vector<Input> inputs(const std::string& base, std::vector<Input> fixed,
                          const std::vector<std::string>& pieces, unsigned seed) {
    // One generator runs through all the cases, so an added or removed draw in mutate changes
    // every case after it.
    std::mt19937 rng(seed);
    for (int i = 0; i < kRandomCases; ++i)
        fixed.push_back({mutate(rng, base, pieces), Reaction::either});
    return fixed;
}

// ---- registry hive

const std::string kHive =
    "KIT REGISTRY HIVE 1\n"
    "[]\n"
    "\"\"=sz:\"root \\\"default\\\"\"\n"
    "[Quillet\\user]\n"
    "\"Speeker\"=dword:00000001\n"
    "\"DataControl\"=dword:00000000\n"
    "\"ModalShow\"=dword:00000001\n"
    "[A\\B\\C]\n"
    "\"text\"=sz:\"line\\x0D\\x0Aend\"\n"
    "\"blob\"=hex(3):00,01,FF\n"
    "\"none\"=hex(0):\n";

// The hive text has no sections for A\B and A; they exist only as parents of A\B\C. A key that
// exists without values adds no entry to the list, while a missing one adds a line ending in "-".
const char* const kHiveKeys[] = {"", "Quillet\\user", "A\\B\\C", "A\\B", "A"};

// Every value of the known keys, as name, type and data; "-" for a missing key.
std::vector<std::string> hive_values() {
    std::vector<std::string> out;
    std::vector<char> name(1 << 16);
    std::vector<BYTE> data(1 << 16);
    for (const char* path : kHiveKeys) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
            out.push_back(std::string(path) + " -");
            continue;
        }
        for (DWORD i = 0;; ++i) {
            // The call overwrites both sizes with the actual lengths, so they must be set to the
            // full buffer size again on each pass.
            DWORD name_size = static_cast<DWORD>(name.size());
            DWORD data_size = static_cast<DWORD>(data.size());
            DWORD type = 0;
            if (RegEnumValueA(key, i, name.data(), &name_size, nullptr, &type, data.data(),
                              &data_size) != ERROR_SUCCESS) {
                break;
            }
            // Strings are built from the returned lengths, so zero bytes inside the data take part
            // in the comparison.
            out.push_back(std::string(path) + " " + std::string(name.data(), name_size) + " " +
                          std::to_string(type) + " " +
                          std::string(data.begin(), data.begin() + data_size));
        }
        RegCloseKey(key);
    }
    return out;
}

TEST(HiveReader, RandomizedHivesAreReadWholeOrSetAside) {
    // Mixes lines the reader can take with broken ones: a digit G, a string left open, half a
    // byte, and a type of 4294967296, one more than 32 bits can hold.
    const std::vector<std::string> pieces = {
        "[Quillet\\user]\n",
        "[" + deep_path(512) + "]\n",
        "[" + deep_path(513) + "]\n",
        "\"n\"=dword:0000000G\n",
        "\"n\"=sz:\"open\n",
        "\"n\"=hex(4294967296):00\n",
        "\"n\"=hex(1):0\n",
        "\"Speeker\"=dword:00000000\n",
        "\r\n",
    };
    auto deep = [](std::size_t depth) {
        return "KIT REGISTRY HIVE 1\n[" + deep_path(depth) + "]\n\"v\"=dword:00000001\n";
    };
    // Depths 512 and 513 pin down both sides of the limit; 20000 checks that a path far beyond it
    // is also set aside.
    const std::vector<Input> cases = inputs(kHive,
                                            {{with_crlf(kHive), Reaction::read},
                                             {deep(512), Reaction::read},
                                             {deep(513), Reaction::set_aside},
                                             {deep(20000), Reaction::set_aside}},
                                            pieces, 20);
    int kept = 0, set_aside = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // A new instance for each case; the file is put in place before the first registry call so
        // that this call loads it.
        EmulatedWindows windows;
        const fs::path hive = windows.root() / "registry" / "user.hive";
        const fs::path aside = hive.string() + ".corrupt-1";
        write_file(hive, cases[i].content);
        const std::vector<std::string> first = hive_values();
        // A file set aside must not have been expected to read, and one that was kept must not
        // have been expected to be set aside. The value either differs from both, so it passes
        // both ways.
        EXPECT_NE(cases[i].expected, fs::exists(aside) ? Reaction::read : Reaction::set_aside);
        if (fs::exists(aside)) {
            ++set_aside;
            EXPECT_EQ(file_text(aside), cases[i].content);
            for (const std::string& v : first) EXPECT_EQ(v.back(), '-') << v;
            continue;
        }
        ++kept;
        HKEY key = nullptr;
        // Creating a key makes the registry write the hive back. The name is not among kHiveKeys,
        // so the later comparison is unaffected.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Written", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(file_text(hive).find("\r\n"), std::string::npos);
        // Without this, the second listing could come from memory and prove nothing about the file
        // that was written.
        touch_by_copy(hive);
        EXPECT_EQ(hive_values(), first);
        EXPECT_FALSE(fs::exists(aside)) << "what was written back could not be read";
    }
    // Guards against edits that nearly all end one way, which would leave the other branch
    // untested.
    EXPECT_GT(kept, 10);
    EXPECT_GT(set_aside, 10);
}

// ---- service database

const std::string kDatabase =
    "KIT SERVICE DATABASE 1\n"
    "[Dport]\ndisplay=Dport\ntype=1\nstart=3\nerror=1\n"
    "image=C:\\WINDOWS\\SYSTEM32\\Dport.sys\nstate=running\ndeleted=0\ndevice=\\Device\\Dport\n"
    "[Other]\ndisplay=Other one\ntype=1\nstart=4\nerror=0\nimage=C:\\x.sys\nstate=stopped\n"
    "deleted=0\ndevice=\n";

const char* const kServices[] = {"Dport", "Other"};

// The state of each known service, 0 for a missing one.
std::vector<DWORD> service_states() {
    std::vector<DWORD> out;
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    for (const char* name : kServices) {
        SC_HANDLE service = OpenServiceA(manager, name, SERVICE_ALL_ACCESS);
        SERVICE_STATUS status{};
        // No service state has the value 0, since SERVICE_STOPPED is 1, so 0 can stand for a
        // missing service.
        out.push_back(
            service != nullptr && QueryServiceStatus(service, &status) ? status.dwCurrentState : 0);
        if (service != nullptr) CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return out;
}

TEST(ServiceDatabaseReader, RandomizedDatabasesAreReadWholeOrSetAside) {
    // The pieces can land in either section or before the first, so they may repeat a field,
    // reopen a section or override a state. The type 4294967296 is one past the 32-bit range.
    const std::vector<std::string> pieces = {
        "[Dport]\n",   "state=running\n", "state=paused\n", "type=4294967296\n",
        "deleted=1\n", "start=x\n",       "[]\n",           "\r\n",
    };
    const std::vector<Input> cases =
        inputs(kDatabase, {{with_crlf(kDatabase), Reaction::read}}, pieces, 21);
    int kept = 0, set_aside = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EmulatedWindows windows;
        const fs::path database = windows.root() / "services.db";
        const fs::path aside = database.string() + ".corrupt-1";
        write_file(database, cases[i].content);
        const std::vector<DWORD> first = service_states();
        EXPECT_NE(cases[i].expected, fs::exists(aside) ? Reaction::read : Reaction::set_aside);
        if (fs::exists(aside)) {
            ++set_aside;
            EXPECT_EQ(file_text(aside), cases[i].content);
            // With an empty database in place neither service can be opened, so the list must be
            // two zeros.
            EXPECT_EQ(first, std::vector<DWORD>(std::size(kServices), 0));
            continue;
        }
        ++kept;
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        // Creating a service makes the database be written back. Its name is not in kServices, so
        // the states compared below are those of the services that came from the file.
        SC_HANDLE written =
            CreateServiceA(manager, "Written", "Written", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, "C:\\w.sys", nullptr,
                           nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(written, nullptr);
        if (written != nullptr) CloseServiceHandle(written);
        CloseServiceHandle(manager);
        EXPECT_EQ(file_text(database).find("\r\n"), std::string::npos);
        EXPECT_EQ(service_states(), first);
        EXPECT_FALSE(fs::exists(aside)) << "what was written back could not be read";
    }
    EXPECT_GT(kept, 10);
    EXPECT_GT(set_aside, 10);
}

}  // namespace
