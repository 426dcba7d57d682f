// Test program: counts its runs in a static, leaves a handler behind in its own memory.
#include "crt/crt.h"
#include "dos/machine.h"
#include "dos/program.h"

namespace counter {
KIT_CRT_NAMES

int runs = 0;

int run() {
    ++runs;
    dos::Machine& m = dos::machine();
    dos::FarPtr own{0x0200, dos::this_program().psp};
    m.set_handler(own, [](dos::Regs& r) { r.ax = 0x4242; });
    m.set_vector(0x60, own);
    printf("run %d\n", runs);
    return runs;
}

}  // namespace counter

DOS_PROGRAM_MAIN(counter::run)
