// The loopback plug: a UART's line wired back into itself.
#pragma once

#include "hw/serial_line.h"

namespace hw {

// Plug wired TX to RX, RTS to CTS, DTR to DSR and DCD.
class LoopbackPlug final : public SerialLine {
  public:
    static void plug_into(Uart16550& uart);

    void attached(Uart16550& uart) override;
    void frame_sent(Uart16550& uart, const Frame& frame) override;
    void outputs_changed(Uart16550& uart, const LineOutputs& outputs) override;
};

}  // namespace hw
