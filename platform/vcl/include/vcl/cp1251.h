// Code page 1251, the byte form of every text that leaves or enters the program (files, serial
// data). Thread-safe.
//
// No counterpart in the library it stands in for, whose strings are code page bytes: here
// strings are UTF-8 and this is the conversion at the byte boundaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vcl/object.h"

String Cp1251ToUtf8(std::string_view bytes);
// A character outside the code page becomes '?'.
String Utf8ToCp1251(const String& text);
// The same conversion, appended to bytes.
void AppendCp1251(std::string& bytes, const String& text);
// Number of characters of a UTF-8 text.
std::size_t Utf8Length(const String& text);
