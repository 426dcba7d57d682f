// A log grows for a whole run: Lines.Add of 100,000 lines must take at most a second and grow
// linearly with the number of lines.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vcl/sysutils.h"

namespace {

void LinesAdd(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* form = new TForm(Application);
        auto* log = new TRichEdit(form);
        log->SetParent(form);
        form->Show();
        state.ResumeTiming();
        for (int i = 0; i < lines; ++i)
            log->Lines()->Add(" 12:34:56   $41      0 1 0 0 0 0 0 1      [ " + IntToStr(i) +
                              " ]     65");
        // The lines are in the document and on the screen.
        const String last = log->Lines()->Get(lines - 1);
        Application->ProcessMessages();
        state.PauseTiming();
        if (log->Lines()->Count() != lines || last.find(IntToStr(lines - 1)) == String::npos)
            state.SkipWithError("lines lost");
        delete form;
        state.ResumeTiming();
    }
    state.SetComplexityN(lines);
}

BENCHMARK(LinesAdd)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
