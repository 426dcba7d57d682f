// Goal: a flood fill of the whole 640x350 page takes at most 2 ms.

#include <benchmark/benchmark.h>

#include "bgi/graphics.h"
#include "dos/machine.h"

namespace {

struct Graphics {
    dos::Machine m;
    dos::MachineScope scope{m};
    bool ok = false;
    Graphics() {
        int gd = EGA, gm = EGAHI;
        initgraph(&gd, &gm, BGI_BIN_DIR);
        ok = graphresult() == grOk;
    }
    ~Graphics() { closegraph(); }
};

void WholePage(benchmark::State& state, int pattern) {
    Graphics g;
    if (!g.ok) return state.SkipWithError("graphics did not start");
    setfillstyle(pattern, 9);
    for (auto _ : state) floodfill(320, 175, 15);
    state.SetItemsProcessed(state.iterations() * 640 * 350);
}

BENCHMARK_CAPTURE(WholePage, solid, SOLID_FILL)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WholePage, interleaved, INTERLEAVE_FILL)->Unit(benchmark::kMicrosecond);

// The whole page around a grid of closed boxes: many short runs and islands to go round.
void PageAroundBoxes(benchmark::State& state) {
    Graphics g;
    if (!g.ok) return state.SkipWithError("graphics did not start");
    setcolor(15);
    for (int y = 5; y < 340; y += 20)
        for (int x = 5; x < 630; x += 20) rectangle(x, y, x + 10, y + 10);
    setfillstyle(SOLID_FILL, 2);
    for (auto _ : state) floodfill(1, 1, 15);
}

BENCHMARK(PageAroundBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace
