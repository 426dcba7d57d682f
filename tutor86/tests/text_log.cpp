/*
 * Runs tutor86 once with shots, tones and final screen off, then assigns only the log's base part
 * so the status survives.
 */
#include "text_log.h"

namespace tutor86_test {

TextLog run_text_log(const std::string& keys) {
    dos::testing::PcdosRun pcdos;
    pcdos.copy_from_kit("EGAVGA.BGI");
    dos::testing::PcdosRun::Record record;
    record.shots = record.tones = record.final_screen = false;
    TextLog log;
    log.status = pcdos.run("egafont tutor86", keys, record);
    static_cast<dos::testing::TextLog&>(log) = pcdos.text_log();
    return log;
}

}  // namespace tutor86_test
