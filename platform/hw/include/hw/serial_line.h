// A UART's serial line as the chip sees it: what hangs on the line (nothing, a loopback plug,
// a null-modem link, a host pseudo-terminal, a test line) implements this interface.
#pragma once

namespace hw {

class Uart16550;
struct Frame;
struct LineOutputs;

// A line endpoint. The UART calls these with the bus locked, so they use the UART's `_locked`
// members and take no bus lock.
class SerialLine {
  public:
    virtual ~SerialLine() = default;
    virtual void attached(Uart16550& uart) {}
    virtual void detached(Uart16550& uart) {}
    // A frame has fully left the transmitter (it took its frame time).
    virtual void frame_sent(Uart16550& uart, const Frame& frame) = 0;
    // DTR, RTS or break changed.
    virtual void outputs_changed(Uart16550& uart, const LineOutputs& outputs) {}
};

}  // namespace hw
