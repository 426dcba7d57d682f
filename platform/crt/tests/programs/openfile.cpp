// Test program: opens the file its command tail names and ends without closing it, the way the
// tail's second word says: "exit" (exit(2)), "key" (waits for a key) or "return" (returns 0).
#include <sstream>
#include <string>

#include "crt/crt.h"
#include "dos/program.h"

namespace openfile {
KIT_CRT_NAMES

int run() {
    std::istringstream tail(dos::this_program().command_tail);
    std::string name, how;
    tail >> name >> how;
    if (!fopen(name.c_str(), "r")) return 1;
    if (how == "exit") exit(2);
    if (how == "key") getch();
    return 0;
}

}  // namespace openfile

DOS_PROGRAM_MAIN(openfile::run)
