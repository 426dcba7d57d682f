#include "hw/null_modem_link.h"

#include <memory>
#include <stdexcept>

#include "hw/bus.h"
#include "hw/uart16550.h"
#include "line_wiring.h"

namespace hw {

void NullModemLink::connect(Uart16550& a, Uart16550& b) {
    if (&a.bus() != &b.bus()) throw std::invalid_argument("null-modem link across two buses");
    Bus::Lock lock(a.bus());
    a.attach_line_locked(std::make_shared<NullModemLink>(b));
    b.attach_line_locked(std::make_shared<NullModemLink>(a));
}

void NullModemLink::attached(Uart16550& uart) {
    self_ = &uart;
    if (!peer_) return;
    wire_outputs(*peer_, uart.line_outputs_locked());
    wire_outputs(uart, peer_->line_outputs_locked());
}

void NullModemLink::detached(Uart16550& uart) {
    self_ = nullptr;
    if (!peer_) return;
    // The peer's cable now leads nowhere.
    if (auto* far = dynamic_cast<NullModemLink*>(peer_->line_locked());
        far && far->peer_ == &uart) {
        far->peer_ = nullptr;
        peer_->set_modem_inputs_locked(ModemInputs{});
    }
    peer_ = nullptr;
}

void NullModemLink::frame_sent(Uart16550&, const Frame& frame) {
    if (peer_) peer_->receive_locked(frame);
}

void NullModemLink::outputs_changed(Uart16550&, const LineOutputs& outputs) {
    if (!peer_) return;
    wire_outputs(*peer_, outputs);
    pass_break(*peer_, outputs);
}

}  // namespace hw
