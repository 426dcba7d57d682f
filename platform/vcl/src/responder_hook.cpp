// The library asks the test responder of vcl/testing.h, when one lives, through this pointer;
// the responder itself is in the testing library.
#include "vcl/testing.h"

namespace {
Testing::BoxAnswerer* current = nullptr;
}

Testing::BoxAnswerer::~BoxAnswerer() = default;
Testing::BoxAnswerer* Testing::BoxAnswerer::Current() {
    return current;
}
void Testing::BoxAnswerer::SetCurrent(BoxAnswerer* answerer) {
    current = answerer;
}
