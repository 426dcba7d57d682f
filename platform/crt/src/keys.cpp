/*
 * Passes a bioskey command to keyboard interrupt 16h in AH and turns the resulting flags and
 * registers into one int.
 */
#include "crt/bios.h"
#include "dos/machine.h"

namespace crt {

int bioskey(int cmd) {
    dos::Regs r;
    r.set_ah(uint8_t(cmd));
    dos::machine().interrupt(0x16, r);
    if (cmd == 1) {
        if (r.zero()) return 0;
        return r.ax ? r.ax : -1;
    }
    return cmd == 2 ? r.al() : r.ax;
}

}  // namespace crt
