// Wall time of the headless menu walk: `pcdos --headless --keys SCRIPT egafont tutor86` through
// every menu and back, then Q (goal: at most 300 ms).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const kWalk = "{Space}1{Esc}21{Esc}2{Esc}{Esc}32{Esc}3{Esc}{Esc}H{Space}Q";

void BM_Tutor86MenuWalk(benchmark::State& state) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/tutor86-bench-XXXXXX";
    if (!mkdtemp(name)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    fs::path dir = name;
    fs::copy_file(fs::path(KIT_BIN_DIR) / "EGAVGA.BGI", dir / "EGAVGA.BGI");
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before a child starts.
    std::ofstream(dir / "keys") << kWalk;

    // The script's name is relative and is found because the child starts in the temporary folder.
    const char* argv[] = {
        KIT_BIN_DIR "/pcdos", "--headless", "--keys", "keys", "egafont", "tutor86", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The child changes folder before it runs the program, so KIT_BIN_DIR has to be an absolute
    // path. The benchmark's own folder stays as it was.
    posix_spawn_file_actions_addchdir_np(&actions, name);
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("pcdos does not start");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the menu walk did not end with status 0");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    // Each started child has been waited for by now, so none is still using the folder.
    fs::remove_all(dir);
}
BENCHMARK(BM_Tutor86MenuWalk)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
