#pragma once
// Runs tutor86 in the headless machine in a fresh folder (dos/testing/pcdos_run.h) and collects
// what it showed.

#include <string>
#include <vector>

#include "dos/testing/pcdos_run.h"

namespace tutor86_test {

using dos::testing::count_colour;
using dos::testing::Screen;

struct RunResult {
    int status = -1;
    std::string output;         // standard output of pcdos
    std::vector<Screen> shots;  // the visible screen at every key wait, from wait 1
};

// `keys`: the key script; `driver_file`: EGAVGA.BGI beside the program; `driver_bytes`: when not
// empty, written as EGAVGA.BGI in place of the real one; `egafont`: run egafont first.
RunResult run_tutor86(const std::string& keys, bool driver_file = true,
                      const std::string& driver_bytes = "", bool egafont = true);

}  // namespace tutor86_test
