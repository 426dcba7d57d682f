#pragma once
// A loaded program image (the shared object of a DOS program).

#include <string>

#include "dos/kernel.h"

namespace dos {

struct DosKernel::Image {
    void* handle = nullptr;
    std::string copy;  // a private copy of the file, removed on unload
    ~Image();
};

}  // namespace dos
