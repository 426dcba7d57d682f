// How a plug or a cable carries a UART's outputs to the inputs at its far end.
#pragma once

namespace hw {

class Uart16550;
struct LineOutputs;

// RTS to CTS, DTR to DSR and DCD. Bus locked.
void wire_outputs(Uart16550& to, const LineOutputs& from);
// A receiver sees a break once the line has been spacing for a whole frame. Bus locked.
void pass_break(Uart16550& to, const LineOutputs& from);

}  // namespace hw
