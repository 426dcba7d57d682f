// Test program: empties the key buffer, then waits for keys in a loop of its own with delays.
#include "crt/crt.h"
#include "dos/program.h"

namespace blinker {
KIT_CRT_NAMES

int run() {
    while (bioskey(1)) bioskey(0);
    for (;;) {
        delay(30);
        if (kbhit()) {
            int c = getch();
            printf("got %c\n", c);
            if (c == 'q') return 0;
        }
    }
}

}  // namespace blinker

DOS_PROGRAM_MAIN(blinker::run)
