// What may hang on a UART's serial line: nothing (no line attached), a loopback plug, a
// null-modem link to another UART, a host pseudo-terminal, or a test endpoint.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hw/uart16550.h"

namespace hw {

// A line endpoint. The UART calls these with the bus locked.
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

// Plug wired TX to RX, RTS to CTS, DTR to DSR and DCD.
class LoopbackPlug final : public SerialLine {
  public:
    static void plug_into(Uart16550& uart);

    void attached(Uart16550& uart) override;
    void frame_sent(Uart16550& uart, const Frame& frame) override;
    void outputs_changed(Uart16550& uart, const LineOutputs& outputs) override;
};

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
    static void wire(Uart16550& to, const LineOutputs& from);
    Uart16550* peer_;
    Uart16550* self_ = nullptr;
};

// A host pseudo-terminal as the far end: what the UART sends comes out of path(), what a
// program writes there arrives at the line's pace. Its modem inputs read CTS, DSR and DCD on.
// The reader runs on its own thread; other members may be called from any thread.
class PtyLine final : public SerialLine {
  public:
    // Opens a pseudo-terminal, attaches it to uart and, when link is not empty, publishes the
    // terminal's path as a symbolic link there (replacing an old link). Throws std::system_error.
    static std::shared_ptr<PtyLine> attach_to(Uart16550& uart, const std::string& link = {});

    PtyLine(Bus& bus, const std::string& link);
    ~PtyLine() override;
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    const std::string& path() const { return path_; }

    void attached(Uart16550& uart) override;
    void detached(Uart16550& uart) override;
    void frame_sent(Uart16550& uart, const Frame& frame) override;

  private:
    void read_loop();

    Bus& bus_;
    std::string path_;
    std::string link_;
    int master_ = -1;
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    Uart16550* uart_ = nullptr;  // under the bus lock
    std::thread reader_;
};

// The test's end of the line: injects frames and modem-line changes, records what the UART
// sent and its DTR, RTS and break. Every member may be called from any thread (each takes the
// bus lock); injecting while not attached throws std::logic_error.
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
