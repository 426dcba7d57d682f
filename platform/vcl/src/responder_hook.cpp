// The library asks the test responder of vcl/testing.h, when one lives, through this pointer;
// the responder itself is in the testing library.
#include "vcl/testing.h"

namespace {
Testing::Responder* current = nullptr;
}

Testing::Responder* Testing::Responder::Current() {
    return current;
}
void Testing::Responder::SetCurrent(Responder* responder) {
    current = responder;
}
