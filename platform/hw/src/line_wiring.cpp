#include "line_wiring.h"

#include "hw/uart16550.h"

namespace hw {

void wire_outputs(Uart16550& to, const LineOutputs& from) {
    ModemInputs in;
    in.cts = from.rts;
    in.dsr = from.dtr;
    in.dcd = from.dtr;
    to.set_modem_inputs_locked(in);
}

void pass_break(Uart16550& to, const LineOutputs& from) {
    if (!from.brk) return;
    Frame frame;
    frame.is_break = true;
    to.send_to_receiver_locked({&frame, 1});
}

}  // namespace hw
