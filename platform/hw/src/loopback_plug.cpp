#include "hw/loopback_plug.h"

#include <memory>

#include "hw/uart16550.h"
#include "line_wiring.h"

namespace hw {

void LoopbackPlug::plug_into(Uart16550& uart) {
    uart.attach_line(std::make_shared<LoopbackPlug>());
}

void LoopbackPlug::attached(Uart16550& uart) {
    outputs_changed(uart, uart.line_outputs_locked());
}

void LoopbackPlug::frame_sent(Uart16550& uart, const Frame& frame) {
    uart.receive_locked(frame);
}

void LoopbackPlug::outputs_changed(Uart16550& uart, const LineOutputs& outputs) {
    wire_outputs(uart, outputs);
    pass_break(uart, outputs);
}

}  // namespace hw
