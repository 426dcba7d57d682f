// Wall time of a whole headless run: `pcdos --headless egafont` (goal: median at most 50 ms).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <cstdlib>

extern char** environ;

namespace {

void BM_PcdosHeadlessEgafont(benchmark::State& state) {
    const char* argv[] = {KIT_BIN_DIR "/pcdos", "--headless", "egafont", nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Descriptor 1 alone is redirected, so the child's error output stays visible. The same
    // actions serve every spawn and are destroyed after the loop.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("pcdos does not start");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // The exit status has a meaning only after a normal exit, so WIFEXITED is tested first; a
        // child killed by a signal fails here too.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("pcdos egafont did not end with status 0");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}
// Real time includes the wait for the child, whose processor time is not this process's own.
BENCHMARK(BM_PcdosHeadlessEgafont)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
