#pragma once
// The keyboard BIOS as the run-time library offers it.
//
// Threads: the machine's thread only.

namespace crt {

// cmd 0: wait for a key and return its key word; 1: the waiting key word without taking it, 0
// when none (-1 for a waiting word 0000h); 2: the shift flags.
int bioskey(int cmd);

}  // namespace crt
