// The registry class over the Windows layer's registry. Main thread only (one object per use).
//
// OpenKey: a key starting with "\" is taken from the root key, any other from the key open now
// (or the root when none is). ReadString of a missing value gives "" without a raise; the
// other reads raise ERegistryException for a missing value or one of another type.
//
// Differs from the library it stands in for: the keys live in the Windows layer's hive files
// of the emulated Windows, not in a system registry.
#pragma once

#include "vcl/classes.h"
#include "vcl/sysutils.h"
#include "win/registry.h"

class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry : public TObject {
  public:
    TRegistry();
    ~TRegistry() override;

    HKEY RootKey() const { return rootKey_; }
    // Closes the key open now.
    void SetRootKey(HKEY root);
    HKEY CurrentKey() const { return currentKey_; }
    String CurrentPath() const { return currentPath_; }
    REGSAM Access = KEY_ALL_ACCESS;

    // False when the key is missing (and not made) or cannot be opened.
    bool OpenKey(const String& key, bool canCreate);
    bool OpenKeyReadOnly(const String& key);
    void CloseKey();
    bool KeyExists(const String& key);

    bool ValueExists(const String& name);
    TRegDataType GetDataType(const String& name);
    // The value names of the open key, in the registry's order.
    void GetValueNames(TStrings* strings);

    bool ReadBool(const String& name);
    int ReadInteger(const String& name);
    String ReadString(const String& name);
    void WriteBool(const String& name, bool value);
    void WriteInteger(const String& name, int value);
    void WriteString(const String& name, const String& value);

  private:
    bool Open(const String& key, bool canCreate, REGSAM access);
    HKEY rootKey_ = HKEY_CURRENT_USER;
    HKEY currentKey_ = nullptr;
    String currentPath_;
};
