// The registry class the main window keeps its settings with, over the Windows layer's registry.
// Main thread only.
#pragma once

#include "vcl/classes.h"
#include "win/registry.h"

class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

class TRegistry : public TObject {
  public:
    TRegistry() = default;
    ~TRegistry() override { CloseKey(); }

    HKEY RootKey = HKEY_CURRENT_USER;

    // A path starting with "\" starts at the root; otherwise it is relative to the open key.
    bool OpenKey(const String& key, bool canCreate);
    void CloseKey();
    bool ValueExists(const String& name) const;
    // Raise ERegistryException for a missing value or one of another type.
    bool ReadBool(const String& name) const;
    String ReadString(const String& name) const;
    void WriteBool(const String& name, bool value);
    void GetValueNames(TStrings* names) const;

  private:
    HKEY current_ = nullptr;
    String path_;
};
