// A 16550A UART with its FIFOs, interrupt logic and frame timing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>

#include "hw/bus.h"

namespace hw {

class SerialLine;

// One character on the serial line.
struct Frame {
    std::uint8_t data = 0;
    bool parity_error = false;
    bool framing_error = false;
    bool is_break = false;  // a break condition, received as one zero character
};

// The modem inputs as the chip sees them (true: active).
struct ModemInputs {
    bool cts = false;
    bool dsr = false;
    bool ri = false;
    bool dcd = false;
};

// What the line sees of the chip's outputs (true: active). In loopback all read inactive.
struct LineOutputs {
    bool dtr = false;
    bool rts = false;
    bool brk = false;  // the transmit line held spacing
};

// Register offsets from the base port.
enum UartRegister : std::uint16_t {
    kRbrThr = 0,  // DLL while DLAB
    kIer = 1,     // DLM while DLAB
    kIirFcr = 2,
    kLcr = 3,
    kMcr = 4,
    kLsr = 5,
    kMsr = 6,
    kScr = 7,
};

// Threads: read and write are the bus's calls, made with the bus locked. The members named
// `_locked` are for a thread that already holds the bus lock (a line's callbacks, a Bus::Lock's
// sequence) and take no lock. Every other member may be called from any thread that does not hold
// the bus lock, and takes it. The interrupt handler and the line's callbacks: see their members.
//
// Time: frames arriving on the receive line and the receiver's character timeout are applied in
// time order when something must see them: a read of RBR, IIR, LSR or MSR, any write and any
// call of the line side first bring the chip up to the bus clock's present (the other registers
// do not show time passing), and the clock wakes the chip only at the next moment its interrupt
// output may rise (a frame that fills the FIFO to its trigger level, an errored or overrunning
// frame, a character timeout). What a program reads is what it would read had every frame been
// applied at its own time; from an interrupt's rise until its handler has run, the chip's time
// stands at the rise, so the handler sees the chip as of that moment.
class Uart16550 final : public Device {
  public:
    static constexpr unsigned kFifoSize = 16;
    // The chip's clock of 1.8432 MHz divided by 16.
    static constexpr unsigned kBaudClock = 115200;

    // Claims base .. base+7 on bus.
    Uart16550(Bus& bus, std::uint16_t base);
    ~Uart16550() override;
    Uart16550(const Uart16550&) = delete;
    Uart16550& operator=(const Uart16550&) = delete;

    std::uint16_t base() const { return base_; }
    Bus& bus() const { return bus_; }

    std::uint8_t read(std::uint16_t port) override;
    void write(std::uint16_t port, std::uint8_t value) override;

    // Driver side. The handler runs on every rising edge of the interrupt output (the chip's
    // interrupt gated by the OUT2 pin, which loopback holds inactive), on the thread that caused
    // the edge or brought the chip up to it (the clock's for timed events, unless another thread
    // touched the chip first), after the bus lock is released; it may access the bus. As on a PC's
    // edge-triggered line, a handler must read IIR until bit 0 is set, or the output stays high and
    // no further edge comes. Setting a handler while the output is high calls it once.
    using InterruptHandler = std::function<void()>;
    void set_interrupt_handler(InterruptHandler handler);
    bool interrupt_output() const;
    // A handler that must put its service off (it cannot take its own locks yet) calls
    // hold_time() before it returns and release_time() once the service has run: until then the
    // chip's time keeps standing at the rise, so the late service sees what it would have seen.
    void hold_time();
    void release_time();

    // Line side. The line's callbacks run with the bus locked, so they use the `_locked` members.
    // nullptr: nothing attached (all modem inputs inactive). The line that was attached is
    // released once the bus lock is.
    void attach_line(std::shared_ptr<SerialLine> line);
    void attach_line_locked(std::shared_ptr<SerialLine> line);
    std::shared_ptr<SerialLine> line() const;
    SerialLine* line_locked() const { return line_.get(); }
    // A frame that has just fully arrived on the receive line.
    void receive(const Frame& frame);
    void receive_locked(const Frame& frame);
    // Frames sent towards the receiver: each arrives one frame time after the one before it
    // (the first one frame time from now, or after the frame still on its way). The frames of one
    // call go back to back however long the caller takes to hand them over.
    void send_to_receiver(std::span<const Frame> frames);
    void send_to_receiver_locked(std::span<const Frame> frames);
    std::size_t frames_on_the_way() const;
    std::size_t frames_on_the_way_locked() const;
    void set_modem_inputs(const ModemInputs& inputs);
    void set_modem_inputs_locked(const ModemInputs& inputs);
    ModemInputs modem_inputs() const;
    ModemInputs modem_inputs_locked() const { return line_inputs_; }
    LineOutputs line_outputs() const;
    LineOutputs line_outputs_locked() const { return last_outputs_; }

    // Settings as programmed.
    unsigned divisor() const;  // 0 is taken as 65536
    unsigned word_length() const;
    // Start, data, parity and stop bits of one frame at the divisor's rate.
    Duration frame_time() const;
    Duration frame_time_locked() const;

    // Reset as by the chip's master reset (line and handler stay attached).
    void reset();

  private:
    // On entry, brings timed events up to the present; on leaving the outermost one, plans the
    // clock's next wake. With the bus locked.
    class Present {
      public:
        // With nothing on its way and no timeout to come there is nothing to apply, and the clock
        // is read only when something needs the present (most register reads do not).
        explicit Present(Uart16550& uart) : uart_(uart) {
            if (uart_.present_depth_++ == 0 && (!uart_.incoming_.empty() || uart_.timeout_at_))
                uart_.catch_up(uart_.bus_.clock().now());
        }
        ~Present() {
            if (--uart_.present_depth_ > 0) return;
            uart_.present_read_ = false;
            if (uart_.handler_ && !uart_.edge_pending_) uart_.plan_wake();
        }
        Present(const Present&) = delete;
        Present& operator=(const Present&) = delete;

      private:
        Uart16550& uart_;
    };

    struct RxEntry {
        std::uint8_t data;
        std::uint8_t errors;  // LSR bits PE FE BI
    };

    // With the bus locked, as every private member.
    std::uint8_t read_register(unsigned reg);
    void write_register(unsigned reg, std::uint8_t value);
    void reset_chip();
    unsigned divisor_locked() const;
    unsigned word_length_locked() const { return 5 + (lcr_ & 0x03); }
    void write_fcr(std::uint8_t value);
    void write_mcr(std::uint8_t value);
    void write_thr(std::uint8_t value);
    std::uint8_t read_rbr();
    std::uint8_t read_iir();
    std::uint8_t read_lsr();
    std::uint8_t read_msr();
    void take_frame(const Frame& frame);
    void push_rx(RxEntry entry);
    void top_of_fifo_changed();
    void start_transmitter();
    void transmit_done(std::uint64_t token);
    void restart_timeout();
    void catch_up(Time to);
    Time now();  // the chip's present: the clock's now, or the rise it stands at
    std::optional<Time> next_rise() const;
    void plan_wake();
    static void serve_edge(Bus& bus, std::weak_ptr<char> life, Uart16550& uart,
                           InterruptHandler handler);
    void loop_break_after_frame_time();
    void update_msr_inputs();
    void outputs_changed();
    unsigned pending_interrupt() const;  // IIR bits 3-0
    void update_interrupt();
    bool fifo_enabled() const { return (fcr_ & 0x01) != 0; }
    bool loopback() const { return (mcr_ & 0x10) != 0; }
    unsigned rx_trigger() const;
    std::size_t tx_capacity() const { return fifo_enabled() ? kFifoSize : 1; }

    Bus& bus_;
    const std::uint16_t base_;
    std::shared_ptr<char> life_ = std::make_shared<char>();

    std::uint8_t ier_ = 0, fcr_ = 0, lcr_ = 0, mcr_ = 0, scr_ = 0, dll_ = 0x0C, dlm_ = 0;
    std::uint8_t msr_ = 0;         // inputs in bits 7-4, deltas in bits 3-0
    std::uint8_t lsr_errors_ = 0;  // OE PE FE BI as the LSR shows them
    bool fifo_error_ = false;      // LSR bit 7
    std::uint8_t last_rbr_ = 0;
    std::deque<RxEntry> rx_;       // the receive FIFO (one entry without the FIFO)
    std::deque<std::uint8_t> tx_;  // the transmit FIFO (THR without the FIFO)
    bool tsr_busy_ = false;
    std::uint8_t tsr_ = 0;
    std::uint64_t tx_token_ = 0;
    bool thre_pending_ = false;
    bool timeout_pending_ = false;
    std::optional<Time> timeout_at_;  // when the character timeout is due
    std::deque<Frame> incoming_;      // frames on their way to the receiver
    Time incoming_due_{0};            // when the first of them arrives
    Time present_{0};                 // timed events are applied up to here
    bool present_read_ = false;       // present_ is the clock's now for this access
    int present_depth_ = 0;
    bool edge_pending_ = false;  // the output rose; time stands until its handler has run
    bool serving_edge_ = false;  // serve_edge is catching up: a rise is served in its loop
    int time_holds_ = 0;         // services put off by their handlers
    std::set<Time> wakes_;       // the clock's wakes still to come
    ModemInputs line_inputs_;
    LineOutputs last_outputs_;
    bool output_high_ = false;
    InterruptHandler handler_;
    std::shared_ptr<SerialLine> line_;
};

}  // namespace hw
