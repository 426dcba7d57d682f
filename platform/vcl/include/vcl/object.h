// The root of every class of the component library.
#pragma once

#include <string>

// Texts of the library are UTF-8; byte boundaries (files, serial data) convert through code
// page 1251 (see vcl/cp1251.h).
using String = std::string;

class TObject {
  public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};
