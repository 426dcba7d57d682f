/*
 * Holds at most one registry key open and works on its values through the ANSI Windows calls.
 * Without an open key, ValueExists reports false, ReadString gives an empty string and
 * GetValueNames an empty list, while ReadBool and WriteBool throw. The key is released by
 * CloseKey, by the next successful OpenKey or by the destructor.
 */
#include "Registry.h"

#include <vector>

namespace {

[[noreturn]] void Fail(const String& name) {
    throw ERegistryException("Invalid data type for '" + name + "'");
}

}  // namespace

bool TRegistry::OpenKey(const String& key, bool canCreate) {
    String path = key;
    const bool relative = path.empty() || path[0] != '\\';
    if (!relative) path.erase(0, 1);
    // With "a\b" open, the key "c" becomes "a\b\c", which is then opened from RootKey, not from
    // the open handle.
    if (relative && !path_.empty()) path = path_ + "\\" + path;
    HKEY opened = nullptr;
    LONG result = canCreate ? RegCreateKeyExA(RootKey, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                              nullptr, &opened, nullptr)
                            : RegOpenKeyExA(RootKey, path.c_str(), 0, KEY_ALL_ACCESS, &opened);
    if (result != ERROR_SUCCESS) return false;
    // The old key is given up only once the new one is open, so a failed call leaves it in use.
    // CloseKey clears path_, so the new path is stored after it.
    CloseKey();
    current_ = opened;
    path_ = path;
    return true;
}

void TRegistry::CloseKey() {
    if (current_ != nullptr) RegCloseKey(current_);
    current_ = nullptr;
    path_.clear();
}

bool TRegistry::ValueExists(const String& name) const {
    return current_ != nullptr && RegQueryValueExA(current_, name.c_str(), nullptr, nullptr,
                                                   nullptr, nullptr) == ERROR_SUCCESS;
}

bool TRegistry::ReadBool(const String& name) const {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (current_ == nullptr ||
        RegQueryValueExA(current_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        Fail(name);
    return value != 0;
}

String TRegistry::ReadString(const String& name) const {
    DWORD type = 0;
    DWORD size = 0;
    if (current_ == nullptr) return "";
    if (RegQueryValueExA(current_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return "";
    if (type != REG_SZ && type != REG_EXPAND_SZ) Fail(name);
    // One zero byte more than the data, because a registry string may be stored without its
    // terminator.
    std::vector<BYTE> data(size + 1, 0);
    if (RegQueryValueExA(current_, name.c_str(), nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS)
        Fail(name);
    return String(reinterpret_cast<const char*>(data.data()));
}

void TRegistry::WriteBool(const String& name, bool value) {
    const DWORD data = value ? 1 : 0;
    if (current_ == nullptr ||
        RegSetValueExA(current_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                       sizeof data) != ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::GetValueNames(TStrings* names) const {
    names->Clear();
    if (current_ == nullptr) return;
    for (DWORD index = 0;; ++index) {
        char name[16384];
        // Set again each round: the call takes the buffer size in and gives the name's length
        // back.
        DWORD length = sizeof name;
        if (RegEnumValueA(current_, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names->Add(String(name, length));
    }
}
