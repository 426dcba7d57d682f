/*
 * Puts the requested driver file into a PcdosRun, replays the keys and returns status, output and
 * screens; non-empty driver bytes win over the kit's copy, and with neither no driver is added.
 */
#include "run_pcdos.h"

namespace tutor86_test {

RunResult run_tutor86(const std::string& keys, bool driver_file, const std::string& driver_bytes,
                      bool egafont) {
    dos::testing::PcdosRun pcdos;
    if (!driver_bytes.empty())
        pcdos.write("EGAVGA.BGI", driver_bytes);
    else if (driver_file)
        pcdos.copy_from_kit("EGAVGA.BGI");
    dos::testing::PcdosRun::Record record;
    record.text_log = record.tones = record.final_screen = false;
    RunResult r;
    r.status = pcdos.run(egafont ? "egafont tutor86" : "tutor86", keys, record);
    r.output = pcdos.output;
    r.shots = pcdos.shots();
    return r;
}

}  // namespace tutor86_test
