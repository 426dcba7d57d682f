#include "win/registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "handle_table.h"
#include "store.h"
#include "win/emulation.h"

namespace win {

namespace {

constexpr const char* kMagic = "KIT REGISTRY HIVE 1";

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Windows' own limit: a key lies at most this many levels below its hive's root.
constexpr std::size_t kMaxDepth = 512;

// Each key owns its subkeys through pointers, so a Key* stays valid while the vector of its
// siblings grows. The name index owns nothing and must be changed together with that vector.
struct Key {
    std::string name;
    std::size_t depth = 0;  // levels below the hive's root
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> keys;
    std::unordered_map<std::string, Key*> by_name;  // the keys by their upper-case names

    Key* child(const std::string& wanted) const {
        // Names are matched without regard to case, as the index holds upper-case names.
        auto it = by_name.find(Upper(wanted));
        return it == by_name.end() ? nullptr : it->second;
    }

    // Null when the child would lie deeper than kMaxDepth.
    Key* make_child(const std::string& wanted) {
        // An existing child is returned as it is, so this also serves as find-or-create. The
        // spelling used at creation is the one kept and saved.
        std::string upper = Upper(wanted);
        if (auto it = by_name.find(upper); it != by_name.end()) return it->second;
        if (depth >= kMaxDepth) return nullptr;
        keys.push_back(std::make_unique<Key>());
        Key* made = keys.back().get();
        made->name = wanted;
        made->depth = depth + 1;
        by_name.emplace(std::move(upper), made);
        return made;
    }

    // The result points into the vector, so adding or removing a value may leave it dangling.
    Value* value(const std::string& wanted) {
        for (Value& v : values) {
            if (SameName(v.name, wanted)) return &v;
        }
        return nullptr;
    }
};

// What a hive file looked like when it was last read or written.
struct Stamp {
    // Two missing files compare equal, so a hive that has never been saved is not loaded again on
    // each use. The inode shows a replaced file, size and time one edited in place.
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    long long mtime_ns = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    // Seconds and nanoseconds are joined in one number: 2 s and 5 ns become 2000000005.
    return {true, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

struct Hive {
    std::filesystem::path file;
    const char* name = "";  // of its predefined key
    Key root;
    Stamp stamp;
    bool failure_told = false;  // since the last save that succeeded
};

std::mutex registry_mutex;  // guards every hive and every key in them

std::map<std::string, std::shared_ptr<Hive>>& hives() {
    // Never freed, so the map can still be used while statics are destroyed at exit.
    static auto* instance = new std::map<std::string, std::shared_ptr<Hive>>;
    return *instance;
}

// ---- hive files ---------------------------------------------------------------------------

std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            // Control bytes become a hex escape, so a line break inside a name or text cannot
            // split its line in the file. Byte 0x0A is written as \x0A, and bytes from 0x80 up
            // stay as they are.
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted, escaped text at text[pos]; pos ends after the closing quote.
std::optional<std::string> unquote(const std::string& text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '"') return std::nullopt;
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash at the very end of the text has nothing to escape, so the text is rejected.
        if (++pos >= text.size()) return std::nullopt;
        c = text[pos];
        if (c == '\\' || c == '"') {
            out += c;
        } else if (c == 'x' && pos + 2 < text.size() && hex_digit(text[pos + 1]) >= 0 &&
                   hex_digit(text[pos + 2]) >= 0) {
            // For \x41 this gives 4 * 16 + 1 = 65, the letter A. The position then rests on the
            // last digit, and the loop steps past it.
            out += static_cast<char>(hex_digit(text[pos + 1]) * 16 + hex_digit(text[pos + 2]));
            pos += 2;
        } else {
            return std::nullopt;
        }
    }
    // The text ran out before a closing quote.
    return std::nullopt;
}

// True only when the data has exactly one zero byte, at its end. The text form drops that byte and
// parse_value adds it back, so data of another shape would not survive the round trip.
bool plain_text(const Value& v) {
    if ((v.type != REG_SZ && v.type != REG_EXPAND_SZ) || v.data.empty() || v.data.back() != 0) {
        return false;
    }
    return std::memchr(v.data.data(), 0, v.data.size() - 1) == nullptr;
}

// Picks the most readable form that parse_value can turn back into the same bytes. A REG_DWORD
// that is not four bytes long, or a text with a stray zero, falls through to the hex form.
std::string format_value(const Value& v) {
    std::string out = "\"";
    out += escape(v.name);
    out += "\"=";
    char buffer[16];
    if (v.type == REG_DWORD && v.data.size() == 4) {
        // Bytes are stored low first, so 78 56 34 12 is written as dword:12345678. The cast keeps
        // a high bit in the last byte from overflowing a signed shift.
        DWORD d =
            v.data[0] | v.data[1] << 8 | v.data[2] << 16 | static_cast<DWORD>(v.data[3]) << 24;
        std::snprintf(buffer, sizeof buffer, "dword:%08X", d);
        return out + buffer;
    }
    if (v.type == REG_SZ && plain_text(v)) {
        return out + "sz:\"" + escape(std::string(v.data.begin(), v.data.end() - 1)) + "\"";
    }
    // Type 3 with the bytes 01 and FF becomes hex(3):01,FF. Empty data leaves nothing after the
    // colon.
    out += "hex(" + std::to_string(v.type) + "):";
    for (std::size_t i = 0; i < v.data.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, i == 0 ? "%02X" : ",%02X", v.data[i]);
        out += buffer;
    }
    return out;
}

// Every key with values or without subkeys gets a head line with its whole path; the keys
// between them are implied by their subkeys' paths. Iterative, so depth costs no stack.
std::string format_hive(const Key& root) {
    std::string out = kMagic;
    out += '\n';
    struct Visit {
        const Key* key;
        std::size_t next_child;
        std::size_t path_length;  // of the parent's path
    };
    std::string path;
    std::vector<Visit> stack{{&root, 0, 0}};
    auto write_key = [&](const Key& key) {
        if (key.values.empty() && !key.keys.empty()) return;
        out += '[';
        out += path;
        out += "]\n";
        for (const Value& v : key.values) {
            out += format_value(v);
            out += '\n';
        }
    };
    // The root has an empty path, so its head line is [], which parse_hive reads back as the root
    // itself.
    write_key(root);
    while (!stack.empty()) {
        Visit& top = stack.back();
        if (top.next_child == top.key->keys.size()) {
            // Cuts the path back to the parent's once a key has no children left: after A\B is
            // done, length 1 leaves A.
            path.resize(top.path_length);
            stack.pop_back();
            continue;
        }
        // The child index is advanced before the push below, which may move the stack's storage
        // and leave top dangling.
        const Key& child = *top.key->keys[top.next_child++];
        const std::size_t parent_length = path.size();
        if (!path.empty()) path += '\\';
        path += child.name;
        write_key(child);
        stack.push_back({&child, 0, parent_length});
    }
    return out;
}

std::optional<DWORD> parse_hex_number(const std::string& text) {
    // Eight digits fill 32 bits, so the shift below cannot push any out.
    if (text.empty() || text.size() > 8) return std::nullopt;
    DWORD value = 0;
    for (char c : text) {
        int digit = hex_digit(c);
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<DWORD>(digit);
    }
    return value;
}

// The inverse of format_value. A line that fits none of its three forms gives no value, and
// parse_hive then rejects the whole file.
std::optional<Value> parse_value(const std::string& line) {
    std::size_t pos = 0;
    std::optional<std::string> name = unquote(line, pos);
    if (!name || pos >= line.size() || line[pos] != '=') return std::nullopt;
    std::string data = line.substr(pos + 1);
    Value v;
    v.name = *name;
    if (data.rfind("dword:", 0) == 0) {
        std::optional<DWORD> d = parse_hex_number(data.substr(6));
        // The prefix takes 6 characters and the number 8, so exactly 14 are required and shortened
        // numbers are refused.
        if (!d || data.size() != 14) return std::nullopt;
        v.type = REG_DWORD;
        v.data = {BYTE(*d), BYTE(*d >> 8), BYTE(*d >> 16), BYTE(*d >> 24)};
        return v;
    }
    if (data.rfind("sz:", 0) == 0) {
        std::size_t at = 3;
        std::optional<std::string> text = unquote(data, at);
        // Text after the closing quote makes the line invalid.
        if (!text || at != data.size()) return std::nullopt;
        v.type = REG_SZ;
        v.data.assign(text->begin(), text->end());
        v.data.push_back(0);
        return v;
    }
    if (data.rfind("hex(", 0) != 0) return std::nullopt;
    std::size_t close = data.find("):");
    if (close == std::string::npos) return std::nullopt;
    std::string type = data.substr(4, close - 4);
    // Ten digits at most keep stoull from overflowing and throwing. The check that follows refuses
    // what exceeds 32 bits, such as 4294967296.
    if (type.empty() || type.size() > 10 || type.find_first_not_of("0123456789") != type.npos) {
        return std::nullopt;
    }
    unsigned long long number = std::stoull(type);
    if (number > 0xFFFFFFFFull) return std::nullopt;
    v.type = static_cast<DWORD>(number);
    std::string bytes = data.substr(close + 2);
    // Each step covers two digits and a comma, so in 01,FF the pairs start at 0 and 3. A lone
    // digit at the end is an error.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        if (i + 2 > bytes.size() || hex_digit(bytes[i]) < 0 || hex_digit(bytes[i + 1]) < 0) {
            return std::nullopt;
        }
        if (i + 2 < bytes.size() && bytes[i + 2] != ',') return std::nullopt;
        v.data.push_back(static_cast<BYTE>(hex_digit(bytes[i]) * 16 + hex_digit(bytes[i + 1])));
    }
    return v;
}

std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t cut = path.find('\\', start);
        if (cut == std::string::npos) cut = path.size();
        if (cut > start) parts.push_back(path.substr(start, cut - start));
        start = cut + 1;
    }
    return parts;
}

// On failure the root may already be partly filled, so the caller has to discard it.
bool parse_hive(std::string_view content, Key& root) {
    std::size_t pos = 0;
    std::string_view line;
    if (!NextLine(content, pos, line) || line != kMagic) return false;
    Key* current = nullptr;
    // Each key's values by upper-case name, so that a later line of a name replaces the first.
    std::unordered_map<const Key*, std::unordered_map<std::string, std::size_t>> seen;
    while (NextLine(content, pos, line)) {
        if (line.empty()) continue;
        if (line.front() == '[') {
            // A line of just one bracket also fails here, so the length taken below cannot go
            // under zero.
            if (line.back() != ']') return false;
            current = &root;
            for (const std::string& part :
                 split_path(std::string(line.substr(1, line.size() - 2)))) {
                current = current->make_child(part);
                if (current == nullptr) return false;
            }
            continue;
        }
        std::optional<Value> v = parse_value(std::string(line));
        // A value line ahead of the first head line belongs to no key and spoils the file.
        if (!v || current == nullptr) return false;
        // Remembers where each name went. With "a" followed by "A", the second finds the first
        // one's index and takes over its place, so the order of the values does not change.
        auto [at, fresh] = seen[current].try_emplace(Upper(v->name), current->values.size());
        if (fresh) {
            current->values.push_back(std::move(*v));
        } else {
            current->values[at->second] = std::move(*v);
        }
    }
    return true;
}

std::shared_ptr<Hive> load_hive(const std::filesystem::path& file, const char* name) {
    auto hive = std::make_shared<Hive>();
    hive->file = file;
    hive->name = name;
    if (std::optional<std::string> content = ReadWholeFile(file)) {
        if (!parse_hive(*content, hive->root)) {
            SetAside(file);
            hive->root = Key{};
        }
    }
    hive->stamp = stamp_of(file);
    return hive;
}

// A save that fails for what the program asked (what: the key or value) is said on stderr,
// once until a save succeeds again; the system's own values are kept quietly.
bool save_hive(Hive& hive, const std::string& what = {}) {
    int error = 0;
    const bool saved = ReplaceFile(hive.file, format_hive(hive.root), &error);
    hive.stamp = stamp_of(hive.file);
    if (saved) {
        hive.failure_told = false;
    } else if (!what.empty() && !hive.failure_told) {
        hive.failure_told = true;
        std::fprintf(stderr,
                     "%s: %s not saved: %s: %s (no change to %s is kept while this lasts)\n",
                     program_invocation_short_name, what.c_str(), hive.file.c_str(),
                     std::strerror(error), hive.name);
    }
    return saved;
}

// ---- the running system's own values --------------------------------------------------------

std::vector<BYTE> text_data(const std::string& text) {
    std::vector<BYTE> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

// Returns null at the first missing part and creates nothing. An empty path is the root itself.
Key* find_path(Key& root, const std::string& path) {
    Key* k = &root;
    for (const std::string& part : split_path(path)) {
        k = k->child(part);
        if (k == nullptr) return nullptr;
    }
    return k;
}

Key& make_path(Key& root, const std::string& path) {
    Key* k = &root;
    for (const std::string& part : split_path(path)) k = k->make_child(part);
    return *k;  // the system's own paths lie a few levels deep
}

// Sets the text value, or removes it when text is null; true when something changed.
bool put_system_text(Key& root, const std::string& path, const std::string& name,
                     const std::string* text) {
    if (text == nullptr) {
        Key* k = find_path(root, path);
        if (k == nullptr) return false;
        auto gone =
            std::erase_if(k->values, [&](const Value& v) { return SameName(v.name, name); });
        return gone != 0;
    }
    Key& k = make_path(root, path);
    Value wanted{name, REG_SZ, text_data(*text)};
    Value* v = k.value(name);
    // Reporting no change for an equal value spares current_hive a file write on each use of the
    // machine root.
    if (v != nullptr && v->type == wanted.type && v->data == wanted.data) return false;
    if (v != nullptr) {
        *v = wanted;
    } else {
        k.values.push_back(wanted);
    }
    return true;
}

// Keys the system removed from a hive; a handle may still hold one.
std::vector<std::unique_ptr<Key>>& retired_keys() {
    // Key objects hold plain pointers, so a removed key is parked here and not destroyed.
    static std::vector<std::unique_ptr<Key>> keys;
    return keys;
}

// The installed serial ports; a machine without any has no such key.
bool apply_serial_ports(Key& root) {
    const std::vector<std::string> names = emu::ComPorts();
    if (names.empty()) {
        Key* map = find_path(root, "HARDWARE\\DEVICEMAP");
        if (map == nullptr) return false;
        auto serial = std::find_if(map->keys.begin(), map->keys.end(),
                                   [](const auto& k) { return SameName(k->name, "SERIALCOMM"); });
        if (serial == map->keys.end()) return false;
        // The index entry goes first, because its name is read from the key and the next line
        // moves the key away.
        map->by_name.erase(Upper((*serial)->name));
        retired_keys().push_back(std::move(*serial));
        map->keys.erase(serial);
        return true;
    }
    Key& serial = make_path(root, "HARDWARE\\DEVICEMAP\\SERIALCOMM");
    std::vector<Value> ports;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The number is the position in the list, not the port's own: COM1 and COM3 would be
        // listed under \Device\Serial0 and \Device\Serial1.
        ports.push_back({"\\Device\\Serial" + std::to_string(i), REG_SZ, text_data(names[i])});
    }
    auto same = [](const Value& a, const Value& b) {
        return a.name == b.name && a.type == b.type && a.data == b.data;
    };
    if (std::equal(serial.values.begin(), serial.values.end(), ports.begin(), ports.end(), same))
        return false;
    // Replaces everything under the key, including values a program has added there.
    serial.values = ports;
    return true;
}

// The system root is kept under one of two keys, depending on the emulated family, and removed
// from the other, so a hive last used with the other family is put right. The |= runs both
// updates, where || could skip the second.
bool apply_system_values(Key& root) {
    bool changed = apply_serial_ports(root);
    const std::string windows = emu::WindowsDirectory();
    bool nt = emu::NtFamily();
    changed |= put_system_text(root, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "SystemRoot",
                               nt ? nullptr : &windows);
    changed |= put_system_text(root, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                               "SystemRoot", nt ? &windows : nullptr);
    return changed;
}

// The hive of a predefined key, read again when its file changed behind our back.
std::shared_ptr<Hive> current_hive(bool machine) {
    std::filesystem::path file =
        emu::Root() / "registry" / (machine ? "machine.hive" : "user.hive");
    std::shared_ptr<Hive>& hive = hives()[file.string()];
    if (!hive || hive->stamp != stamp_of(file))
        hive = load_hive(file, machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER");
    if (machine && apply_system_values(hive->root)) save_hive(*hive);
    return hive;
}

// ---- handles ----------------------------------------------------------------------------

class KeyObject final : public KernelObject {
  public:
    KeyObject(std::shared_ptr<Hive> hive, Key* key, REGSAM access, std::string path)
        : hive(std::move(hive)), key(key), access(access), path(std::move(path)) {}
    HandleKind Kind() const override { return HandleKind::RegistryKey; }

    std::shared_ptr<Hive> hive;
    Key* key;
    REGSAM access;
    std::string path;  // from the predefined key, for messages
};

struct Target {
    std::shared_ptr<Hive> hive;
    Key* key = nullptr;
    REGSAM access = 0;
    std::string path;
};

std::optional<Target> resolve(HKEY handle) {
    if (handle == HKEY_CURRENT_USER || handle == HKEY_LOCAL_MACHINE) {
        std::shared_ptr<Hive> hive = current_hive(handle == HKEY_LOCAL_MACHINE);
        Key* root = &hive->root;
        std::string path = hive->name;
        return Target{std::move(hive), root, KEY_ALL_ACCESS, std::move(path)};
    }
    auto object = LookupHandleAs<KeyObject>(reinterpret_cast<HANDLE>(handle));
    if (!object) return std::nullopt;
    return Target{object->hive, object->key, object->access, object->path};
}

bool predefined(HKEY key) {
    // Only the low 32 bits count, so a sign-extended constant such as 0xFFFFFFFF80000002 is
    // recognised as well.
    auto value = static_cast<ULONG_PTR>(reinterpret_cast<LONG_PTR>(key)) & 0xFFFFFFFFu;
    return value >= 0x80000000u && value <= 0x80000006u;
}

// Key paths go into the head lines of the hive file unescaped, so a line break in one would make
// the file unreadable.
bool valid_key_path(const std::string& path) {
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

LONG open_or_create(HKEY hKey, LPCSTR lpSubKey, REGSAM samDesired, bool create, PHKEY phkResult,
                    LPDWORD lpdwDisposition) {
    if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
    std::string path = lpSubKey != nullptr ? lpSubKey : "";
    if (!valid_key_path(path)) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(registry_mutex);
    std::optional<Target> target = resolve(hKey);
    if (!target) return ERROR_INVALID_HANDLE;
    Key* key = target->key;
    const std::vector<std::string> parts = split_path(path);
    if (key->depth + parts.size() > kMaxDepth) {
        return create ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND;
    }
    Key* first_made_in = nullptr;  // the parent of the first key made, which holds the rest
    std::string key_path = target->path;
    for (const std::string& part : parts) {
        Key* next = key->child(part);
        if (next == nullptr) {
            if (!create) return ERROR_FILE_NOT_FOUND;
            if ((target->access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
            if (first_made_in == nullptr) first_made_in = key;
            next = key->make_child(part);
        }
        key = next;
        key_path += '\\';
        key_path += part;
    }
    const bool created = first_made_in != nullptr;
    if (created && !save_hive(*target->hive, key_path)) {
        // Nothing of a key that could not be kept stays behind.
        first_made_in->by_name.erase(Upper(first_made_in->keys.back()->name));
        first_made_in->keys.pop_back();
        return ERROR_CANTWRITE;
    }
    HANDLE handle = InsertHandle(
        std::make_shared<KeyObject>(target->hive, key, samDesired, std::move(key_path)));
    if (handle == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    *phkResult = reinterpret_cast<HKEY>(handle);
    if (lpdwDisposition != nullptr) {
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return ERROR_SUCCESS;
}

// Copies a value's data out as the query functions do.
LONG copy_data(const Value& v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
    if (lpType != nullptr) *lpType = v.type;
    // With no size pointer the caller only wanted the type, or just to know that the value exists.
    if (lpcbData == nullptr) return ERROR_SUCCESS;
    auto size = static_cast<DWORD>(v.data.size());
    // For 12 bytes of data and a buffer of 8, the size becomes 12 and nothing is copied, so the
    // caller can retry. A null buffer gets the size together with success.
    if (lpData != nullptr && *lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (lpData != nullptr && size != 0) std::memcpy(lpData, v.data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

}  // namespace

}  // namespace win

using namespace win;

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    return open_or_create(hKey, lpSubKey, samDesired, false, phkResult, nullptr);
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
    return open_or_create(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition);
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
    std::lock_guard lock(registry_mutex);
    std::optional<Target> target = resolve(hKey);
    if (!target) return ERROR_INVALID_HANDLE;
    if ((target->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    // A null name and an empty one find the same value.
    Value* v = target->key->value(lpValueName != nullptr ? lpValueName : "");
    if (v == nullptr) return ERROR_FILE_NOT_FOUND;
    return copy_data(*v, lpType, lpData, lpcbData);
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
    if (lpData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(registry_mutex);
    std::optional<Target> target = resolve(hKey);
    if (!target) return ERROR_INVALID_HANDLE;
    if ((target->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    std::string name = lpValueName != nullptr ? lpValueName : "";
    Value fresh{name, dwType, std::vector<BYTE>(lpData, lpData + cbData)};
    std::optional<Value> before;
    if (Value* v = target->key->value(name)) {
        before = *v;
        v->type = fresh.type;
        v->data = std::move(fresh.data);
    } else {
        target->key->values.push_back(std::move(fresh));
    }
    if (save_hive(*target->hive, target->path + "\\" + name)) return ERROR_SUCCESS;
    // A value that could not be kept leaves the key as it was.
    if (before) {
        *target->key->value(name) = std::move(*before);
    } else {
        target->key->values.pop_back();
    }
    return ERROR_CANTWRITE;
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpValueName == nullptr || lpcchValueName == nullptr) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(registry_mutex);
    std::optional<Target> target = resolve(hKey);
    if (!target) return ERROR_INVALID_HANDLE;
    if ((target->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    // The index is the position in the key's list, so callers count up from 0 until this error.
    // New values are added at the end.
    if (dwIndex >= target->key->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& v = target->key->values[dwIndex];
    // The buffer needs room for the closing zero too: a name of 5 characters takes 6. The length
    // given back leaves the zero out.
    if (*lpcchValueName <= v.name.size()) return ERROR_MORE_DATA;
    std::memcpy(lpValueName, v.name.c_str(), v.name.size() + 1);
    *lpcchValueName = static_cast<DWORD>(v.name.size());
    return copy_data(v, lpType, lpData, lpcbData);
}

LONG RegCloseKey(HKEY hKey) {
    // Predefined keys were never in the table, so closing one succeeds without effect.
    if (predefined(hKey)) return ERROR_SUCCESS;
    // Only registry keys are accepted, so an event or file handle passed here by mistake stays
    // open.
    bool closed = RemoveHandleOfKind(reinterpret_cast<HANDLE>(hKey), [](HandleKind kind) {
                      return kind == HandleKind::RegistryKey;
                  }) != nullptr;
    return closed ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
