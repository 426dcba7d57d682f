#pragma once
// Ends the program through DOS function 4Ch with the given exit code.
//
// Threads: the machine's thread only.

namespace crt {

[[noreturn]] void exit(int status);

}  // namespace crt
