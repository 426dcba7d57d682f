// Test program: waits for each key in a busy loop of its own, with no delay, then prints it.
#include "crt/crt.h"
#include "dos/program.h"

namespace busypoll {
KIT_CRT_NAMES

int run() {
    for (;;) {
        while (!kbhit()) {
        }
        int c = getch();
        printf("got %c\n", c);
        if (c == 'q') return 0;
    }
}

}  // namespace busypoll

DOS_PROGRAM_MAIN(busypoll::run)
