// Test program: a short tone before every key wait, each key word printed, Esc ends with 7.
#include "crt/crt.h"
#include "dos/program.h"

namespace keytest {
KIT_CRT_NAMES

void run() {
    for (;;) {
        sound(440);
        delay(100);
        nosound();
        int key = bioskey(0);
        printf("key %04X\n", key);
        if (key == 0x011B) exit(7);
    }
}

}  // namespace keytest

DOS_PROGRAM_MAIN(keytest::run)
