/*
 * Reads and writes registry values through one open key at a time. Open moves the object to
 * another key, and the value methods then work on that key by name. The object owns the handle and
 * closes it when it moves to another key, changes root or is destroyed. Most failures to read or
 * write a value are thrown as ERegistryException, while opening and existence checks report by
 * their result.
 */
#include "vcl/registry.h"

#include <cstring>
#include <vector>

namespace {

// Types without a case here come out as rdUnknown, the same answer GetDataType gives for a missing
// value.
TRegDataType DataTypeOf(DWORD type) {
    switch (type) {
        case REG_SZ:
            return rdString;
        case REG_EXPAND_SZ:
            return rdExpandString;
        case REG_DWORD:
            return rdInteger;
        case REG_BINARY:
            return rdBinary;
        default:
            return rdUnknown;
    }
}

[[noreturn]] void GetDataFailed(const String& name) {
    throw ERegistryException("Failed to get data for '" + name + "'");
}

[[noreturn]] void InvalidType(const String& name) {
    throw ERegistryException("Invalid data type for '" + name + "'");
}

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY root) {
    // Setting the same root again keeps the open key; a different root closes it, since the
    // current path belonged to the old root.
    if (root == rootKey_) return;
    CloseKey();
    rootKey_ = root;
}

// May be called with no key open. Handle and path are cleared together, so a second call does
// nothing.
void TRegistry::CloseKey() {
    if (currentKey_ != nullptr) RegCloseKey(currentKey_);
    currentKey_ = nullptr;
    currentPath_.clear();
}

bool TRegistry::Open(const String& key, bool canCreate, REGSAM access) {
    // A leading backslash means a path from the root, and it is cut off before the call. Other
    // paths start at the current key, or at the root when none is open.
    const bool relative = key.empty() || key[0] != '\\';
    const String path = relative ? key : key.substr(1);
    const HKEY base = (currentKey_ == nullptr || !relative) ? rootKey_ : currentKey_;
    HKEY opened = nullptr;
    LONG result;
    if (canCreate)
        result = RegCreateKeyExA(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                 nullptr, &opened, nullptr);
    else
        result = RegOpenKeyExA(base, path.c_str(), 0, access, &opened);
    // A failed open leaves the earlier key open and current.
    if (result != ERROR_SUCCESS) return false;
    // Built before CloseKey, which clears currentPath_. With "Software\App" current, "Views" gives
    // "Software\App\Views" and "\Other" gives "Other". The old handle also has to stay open until
    // here, as a relative open starts from it.
    const String fullPath = relative && !currentPath_.empty() ? currentPath_ + "\\" + path : path;
    CloseKey();
    currentKey_ = opened;
    currentPath_ = fullPath;
    return true;
}

bool TRegistry::OpenKey(const String& key, bool canCreate) {
    return Open(key, canCreate, Access);
}

bool TRegistry::OpenKeyReadOnly(const String& key) {
    return Open(key, false, KEY_READ);
}

// Resolves the path as Open does but leaves the current key alone. The test is an open for
// reading, so a key the user may not read counts as absent.
bool TRegistry::KeyExists(const String& key) {
    const bool relative = key.empty() || key[0] != '\\';
    const HKEY base = (currentKey_ == nullptr || !relative) ? rootKey_ : currentKey_;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(base, (relative ? key : key.substr(1)).c_str(), 0, KEY_READ, &opened) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

bool TRegistry::ValueExists(const String& name) {
    DWORD size = 0;
    // With no data buffer the call just looks the value up and reports its size, so nothing is
    // copied.
    return RegQueryValueExA(currentKey_, name.c_str(), nullptr, nullptr, nullptr, &size) ==
           ERROR_SUCCESS;
}

TRegDataType TRegistry::GetDataType(const String& name) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return rdUnknown;
    return DataTypeOf(type);
}

void TRegistry::GetValueNames(TStrings* strings) {
    // The list is emptied first, so with no key open the caller gets an empty list and not stale
    // names.
    strings->Clear();
    if (currentKey_ == nullptr) return;
    std::vector<char> name(16384);
    for (DWORD index = 0;; ++index) {
        // The call overwrites length with the name's own length, so the full buffer size must be
        // given again on each pass.
        DWORD length = static_cast<DWORD>(name.size());
        if (RegEnumValueA(currentKey_, index, name.data(), &length, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        strings->Add(String(name.data(), length));
    }
}

bool TRegistry::ReadBool(const String& name) {
    return ReadInteger(name) != 0;
}

int TRegistry::ReadInteger(const String& name) {
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    // The buffer holds four bytes. Longer data makes the call itself fail, so a long string is
    // reported as failed data, while a short value of another type gets as far as the type check.
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type,
                         reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS)
        GetDataFailed(name);
    if (type != REG_DWORD) InvalidType(name);
    return static_cast<int>(value);
}

// A missing or zero-length value reads as an empty string without an exception, unlike
// ReadInteger. A value with data but not of a string type throws. Expandable strings are returned
// with their variables unexpanded.
String TRegistry::ReadString(const String& name) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        size == 0)
        return "";
    // Stored strings need not end in a zero byte, hence the spare one. The length stops at the
    // first zero within the stored size: "ab" stored with its terminator has size 3 and gives 2
    // characters.
    std::vector<char> data(size + 1, '\0');
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type,
                         reinterpret_cast<LPBYTE>(data.data()), &size) != ERROR_SUCCESS)
        GetDataFailed(name);
    if (type != REG_SZ && type != REG_EXPAND_SZ) InvalidType(name);
    return String(data.data(), strnlen(data.data(), size));
}

void TRegistry::WriteBool(const String& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteInteger(const String& name, int value) {
    const auto data = static_cast<DWORD>(value);
    if (RegSetValueExA(currentKey_, name.c_str(), 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&data), sizeof data) != ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::WriteString(const String& name, const String& value) {
    // The terminating zero is stored too, so "abc" is written as 4 bytes.
    if (RegSetValueExA(currentKey_, name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '" + name + "'");
}
