// A test's end of a UART's line (target kit_hw_testing).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "hw/clock.h"
#include "hw/serial_line.h"
#include "hw/uart16550.h"

namespace hw {

// The test's end of the line: injects frames and modem-line changes, records what the UART
// sent and its DTR, RTS and break. Every member may be called from any thread that does not
// hold the bus lock (each takes it; the line's callbacks are the UART's, with it held); injecting
// while not attached throws std::logic_error.
class TestLine final : public SerialLine {
  public:
    struct Sent {
        Frame frame;
        Time time;  // when the frame had fully left
    };
    struct OutputChange {
        LineOutputs outputs;
        Time time;
    };

    static std::shared_ptr<TestLine> attach_to(Uart16550& uart);

    // Frames go to the receiver back to back, one frame time each.
    void inject(std::string_view bytes);
    void inject(std::initializer_list<std::uint8_t> bytes);
    void inject_frame(const Frame& frame);
    void inject_parity_error(std::uint8_t data);
    void inject_framing_error(std::uint8_t data);
    void inject_break();
    // Modem-line changes apply at once.
    void set_modem(const ModemInputs& inputs);
    void set_cts(bool on);
    void set_dsr(bool on);
    void set_ri(bool on);
    void set_dcd(bool on);

    std::vector<Sent> sent_frames() const;
    std::string sent() const;  // the data bytes
    LineOutputs outputs() const;
    std::vector<OutputChange> output_changes() const;
    void clear_record();

    void attached(Uart16550& uart) override;
    void detached(Uart16550& uart) override;
    void frame_sent(Uart16550& uart, const Frame& frame) override;
    void outputs_changed(Uart16550& uart, const LineOutputs& outputs) override;

  private:
    Uart16550& uart() const;
    mutable std::mutex mutex_;  // taken after the bus lock, never before it
    Uart16550* uart_ = nullptr;
    std::vector<Sent> sent_;
    std::vector<OutputChange> changes_;
    LineOutputs outputs_;
};

}  // namespace hw
