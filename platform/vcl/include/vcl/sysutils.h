// Run-time library: exceptions and conversions.
//
// Differs from the library it stands in for: only the exceptions and conversions the programs
// call.
#pragma once

#include <cstdint>
#include <exception>

#include "vcl/object.h"

// The base exception. Every exception of the library carries its Message.
class Exception : public TObject, public std::exception {
  public:
    explicit Exception(String message) : Message(std::move(message)) {}
    Exception(const Exception& other) : TObject(), std::exception(other), Message(other.Message) {}
    const char* what() const noexcept override { return Message.c_str(); }

    String Message;
};

// The silent exception: the application's guard drops it without a word.
class EAbort : public Exception {
  public:
    using Exception::Exception;
};
[[noreturn]] void Abort();

class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

class EInvalidOperation : public Exception {
  public:
    using Exception::Exception;
};

class EListError : public Exception {
  public:
    using Exception::Exception;
};

class EStreamError : public Exception {
  public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

// Strict conversion: an optional sign and decimal digits, or "$" and up to eight hex digits
// (upper or lower case; eight digits wrap into the negative half). Anything else, an empty text
// included, and values outside the 32-bit range raise EConvertError.
int StrToInt(const String& text);

String IntToStr(std::int64_t value);

// Upper-case hex, at least `digits` digits. A negative value shows as its 32-bit two's
// complement, eight digits.
String IntToHex(int value, int digits);
