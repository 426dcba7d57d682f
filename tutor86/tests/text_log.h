#pragma once
// Runs tutor86 in the headless machine with a text log: every text the program draws and every
// area it fills, with the key wait at which it is first seen.

#include <string>

#include "dos/testing/pcdos_run.h"

namespace tutor86_test {

using dos::testing::DrawnText;
using dos::testing::FilledArea;

struct TextLog : dos::testing::TextLog {
    int status = -1;
};

TextLog run_text_log(const std::string& keys);

}  // namespace tutor86_test
