// The null-modem link: a cable between two simulated UARTs.
#pragma once

#include "hw/serial_line.h"

namespace hw {

// Null-modem cable: TX to the other's RX, RTS to CTS, DTR to DSR and DCD, both ways. Both UARTs
// must be on the same bus and outlive the link; attaching another line to either end leaves
// the other end holding a dead cable (modem inputs inactive, sent frames lost).
class NullModemLink final : public SerialLine {
  public:
    static void connect(Uart16550& a, Uart16550& b);

    explicit NullModemLink(Uart16550& peer) : peer_(&peer) {}
    void attached(Uart16550& uart) override;
    void detached(Uart16550& uart) override;
    void frame_sent(Uart16550& uart, const Frame& frame) override;
    void outputs_changed(Uart16550& uart, const LineOutputs& outputs) override;

  private:
    Uart16550* peer_;
    Uart16550* self_ = nullptr;
};

}  // namespace hw
