// egafont run by pcdos, headless, in a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct PcdosRun {
    int status = -1;
    std::string out;
};

PcdosRun pcdos(const std::string& args) {
    fs::path dir = fs::temp_directory_path() / ("egafont-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string command =
        "cd '" + dir.string() + "' && '" KIT_BIN_DIR "/pcdos' --headless " + args + " 2>&1";
    PcdosRun run;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) run.out.append(buf.data(), n);
        int rc = pclose(p);
        run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    fs::remove_all(dir);
    return run;
}

TEST(PcdosEgafont, InstallsAndEndsWithStatus0) {
    PcdosRun r = pcdos("egafont");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("VARNOLIS", 0), 0u) << r.out;
}

TEST(PcdosEgafont, SecondStartSaysAlreadyInstalledAndEndsWithStatus1) {
    PcdosRun r = pcdos("egafont egafont");
    EXPECT_EQ(r.status, 1);
    size_t banner_end = r.out.find("\n\r");
    ASSERT_NE(banner_end, std::string::npos);
    EXPECT_EQ(r.out.substr(banner_end + 2), "VARNOLIS  Driver  for  EGA  already   installed\n\r");
}

TEST(PcdosEgafont, AProgramThatIsMissingOrABadCommandLineEndsWithStatus2) {
    EXPECT_EQ(pcdos("egafont nosuchprogram").status, 2);
    EXPECT_EQ(pcdos("--bogus egafont").status, 2);
    EXPECT_EQ(pcdos("").status, 2);
}

}  // namespace
