// egafont run by pcdos, headless, in a temporary folder.
#include <gtest/gtest.h>

#include <string>

#include "dos/testing/pcdos_run.h"

namespace {

struct PcdosRun {
    // Stays -1 unless a run fills it in, so it cannot pass for one of the exit codes tested here.
    int status = -1;
    std::string out;
};

PcdosRun pcdos(const std::string& args) {
    dos::testing::PcdosRun run;
    run.run_args(args);
    return {run.status, run.output};
}

TEST(PcdosEgafont, InstallsAndEndsWithStatus0) {
    PcdosRun r = pcdos("egafont");
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the very start, so nothing may be
    // printed before the banner.
    EXPECT_EQ(r.out.rfind("VARNOLIS", 0), 0u) << r.out;
}

TEST(PcdosEgafont, SecondStartSaysAlreadyInstalledAndEndsWithStatus1) {
    // Both names run in one session, so the second start finds the first copy resident.
    PcdosRun r = pcdos("egafont egafont");
    EXPECT_EQ(r.status, 1);
    size_t banner_end = r.out.find("\n\r");
    ASSERT_NE(banner_end, std::string::npos);
    // Skips the two line-end characters of the first copy's banner; what follows must be the
    // refusal and nothing more.
    EXPECT_EQ(r.out.substr(banner_end + 2), "VARNOLIS  Driver  for  EGA  already   installed\n\r");
}

TEST(PcdosEgafont, AProgramThatIsMissingOrABadCommandLineEndsWithStatus2) {
    EXPECT_EQ(pcdos("egafont nosuchprogram").status, 2);
    EXPECT_EQ(pcdos("--bogus egafont").status, 2);
    EXPECT_EQ(pcdos("").status, 2);
}

}  // namespace
