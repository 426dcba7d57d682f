// The root of every class of the component library.
//
// Differs from the library it stands in for: String is std::string holding UTF-8, not a code
// page string; objects are C++ objects freed with delete (or by their owner).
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
