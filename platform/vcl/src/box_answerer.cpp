// The answerer the library asks, when one is installed.
#include "vcl/box_answerer.h"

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
