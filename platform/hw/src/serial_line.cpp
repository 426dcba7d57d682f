/*
 * Holds the simple things that can be plugged into a UART: a loopback plug, a null-modem cable and
 * a recording line for tests. A UART calls the hooks when a line is attached or detached, when a
 * frame has been sent and when DTR, RTS or break change; the lines answer through
 * set_modem_inputs(), receive() and send_to_receiver(). receive() delivers at once, while
 * send_to_receiver() queues a frame for its time on the wire. TestLine guards its record with its
 * own mutex, which is taken inside the bus lock and never held while calling into a UART.
 */
#include "hw/serial_line.h"

#include <stdexcept>

namespace hw {

namespace {

Frame break_frame() {
    Frame frame;
    frame.is_break = true;
    return frame;
}

// A receiver sees a break once the line has been spacing for a whole frame.
void break_after_frame_time(Uart16550& to, const LineOutputs& from) {
    // The wait is the receiving UART's frame time, and the break also queues behind frames already
    // on that wire.
    if (from.brk) to.send_to_receiver(break_frame());
}

}  // namespace

void LoopbackPlug::plug_into(Uart16550& uart) {
    uart.attach_line(std::make_shared<LoopbackPlug>());
}

void LoopbackPlug::attached(Uart16550& uart) {
    outputs_changed(uart, uart.line_outputs());
}

void LoopbackPlug::frame_sent(Uart16550& uart, const Frame& frame) {
    // The transmitter has already spent the frame time, so the frame is delivered at once;
    // queueing it would charge that time twice.
    uart.receive(frame);
}

void LoopbackPlug::outputs_changed(Uart16550& uart, const LineOutputs& outputs) {
    ModemInputs in;
    // The plug ties RTS to CTS, and DTR to both DSR and DCD. RI is not driven.
    in.cts = outputs.rts;
    in.dsr = outputs.dtr;
    in.dcd = outputs.dtr;
    uart.set_modem_inputs(in);
    break_after_frame_time(uart, outputs);
}

void NullModemLink::connect(Uart16550& a, Uart16550& b) {
    // One lock has to cover both UARTs, because each link calls straight into the other one.
    if (&a.bus() != &b.bus()) throw std::invalid_argument("null-modem link across two buses");
    Bus::Lock lock(a.bus());
    a.attach_line(std::make_shared<NullModemLink>(b));
    // This attach first clears b's modem inputs; the new link's attached() then sets them again
    // from a's outputs.
    b.attach_line(std::make_shared<NullModemLink>(a));
}

void NullModemLink::wire(Uart16550& to, const LineOutputs& from) {
    ModemInputs in;
    in.cts = from.rts;
    in.dsr = from.dtr;
    in.dcd = from.dtr;
    to.set_modem_inputs(in);
}

void NullModemLink::attached(Uart16550& uart) {
    self_ = &uart;
    if (!peer_) return;
    wire(*peer_, uart.line_outputs());
    // The peer reports only changes, so its present levels have to be fetched here; otherwise this
    // side would see them off until the peer next moved a pin.
    wire(uart, peer_->line_outputs());
}

// Also runs from the UART's destructor. The two ends hold plain pointers to each other's UART, so
// the far pointer must be cleared before this UART goes away.
void NullModemLink::detached(Uart16550& uart) {
    self_ = nullptr;
    if (!peer_) return;
    // The peer's cable now leads nowhere.
    if (auto* far = dynamic_cast<NullModemLink*>(peer_->line().get()); far && far->peer_ == &uart) {
        far->peer_ = nullptr;
        // With the cable cut, the peer sees CTS, DSR and DCD drop, as if unplugged.
        peer_->set_modem_inputs(ModemInputs{});
    }
    peer_ = nullptr;
}

void NullModemLink::frame_sent(Uart16550&, const Frame& frame) {
    if (peer_) peer_->receive(frame);
}

void NullModemLink::outputs_changed(Uart16550&, const LineOutputs& outputs) {
    if (!peer_) return;
    wire(*peer_, outputs);
    break_after_frame_time(*peer_, outputs);
}

std::shared_ptr<TestLine> TestLine::attach_to(Uart16550& uart) {
    auto line = std::make_shared<TestLine>();
    uart.attach_line(line);
    return line;
}

void TestLine::attached(Uart16550& uart) {
    std::lock_guard lock(mutex_);
    uart_ = &uart;
}

void TestLine::detached(Uart16550&) {
    std::lock_guard lock(mutex_);
    uart_ = nullptr;
}

// The mutex is released on return, so callers can take the bus lock next. Taking the bus lock with
// mutex_ held would reverse the order used by the hooks and could deadlock. Throws when no UART is
// attached.
Uart16550& TestLine::uart() const {
    std::lock_guard lock(mutex_);
    if (!uart_) throw std::logic_error("test line is not attached to a UART");
    return *uart_;
}

void TestLine::inject_frame(const Frame& frame) {
    uart().send_to_receiver(frame);
}

// One bus lock spans the loop, so no other thread can slip a frame in between. On an idle wire
// "abc" arrives after one, two and three frame times.
void TestLine::inject(std::string_view bytes) {
    Uart16550& to = uart();
    Bus::Lock lock(to.bus());
    for (char c : bytes) {
        Frame frame;
        frame.data = static_cast<std::uint8_t>(c);
        to.send_to_receiver(frame);
    }
}

void TestLine::inject(std::initializer_list<std::uint8_t> bytes) {
    Uart16550& to = uart();
    Bus::Lock lock(to.bus());
    for (std::uint8_t b : bytes) {
        Frame frame;
        frame.data = b;
        to.send_to_receiver(frame);
    }
}

void TestLine::inject_parity_error(std::uint8_t data) {
    Frame frame;
    frame.data = data;
    frame.parity_error = true;
    inject_frame(frame);
}

void TestLine::inject_framing_error(std::uint8_t data) {
    Frame frame;
    frame.data = data;
    frame.framing_error = true;
    inject_frame(frame);
}

void TestLine::inject_break() {
    inject_frame(break_frame());
}

void TestLine::set_modem(const ModemInputs& inputs) {
    uart().set_modem_inputs(inputs);
}

template <class Change>
static void change_inputs(Uart16550& uart, Change change) {
    // Held from the read to the write, so two setters on different threads cannot undo each
    // other's change. The calls below lock again, so Bus::Lock has to nest.
    Bus::Lock lock(uart.bus());
    ModemInputs in = uart.modem_inputs();
    change(in);
    uart.set_modem_inputs(in);
}

void TestLine::set_cts(bool on) {
    change_inputs(uart(), [on](ModemInputs& in) { in.cts = on; });
}
void TestLine::set_dsr(bool on) {
    change_inputs(uart(), [on](ModemInputs& in) { in.dsr = on; });
}
void TestLine::set_ri(bool on) {
    change_inputs(uart(), [on](ModemInputs& in) { in.ri = on; });
}
void TestLine::set_dcd(bool on) {
    change_inputs(uart(), [on](ModemInputs& in) { in.dcd = on; });
}

void TestLine::frame_sent(Uart16550& uart, const Frame& frame) {
    const Time at = uart.bus().clock().now();
    std::lock_guard lock(mutex_);
    sent_.push_back(Sent{frame, at});
}

// attach_line() calls this once right after attached(), so the first entry records the levels
// found at that moment, not a change.
void TestLine::outputs_changed(Uart16550& uart, const LineOutputs& outputs) {
    const Time at = uart.bus().clock().now();
    std::lock_guard lock(mutex_);
    outputs_ = outputs;
    changes_.push_back(OutputChange{outputs, at});
}

std::vector<TestLine::Sent> TestLine::sent_frames() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

// Gives the data bytes alone; flags and times are only in sent_frames().
std::string TestLine::sent() const {
    std::lock_guard lock(mutex_);
    std::string bytes;
    for (const auto& s : sent_) bytes.push_back(static_cast<char>(s.frame.data));
    return bytes;
}

LineOutputs TestLine::outputs() const {
    std::lock_guard lock(mutex_);
    return outputs_;
}

std::vector<TestLine::OutputChange> TestLine::output_changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

// outputs_ is kept, so outputs() still reports the current levels after the record is cleared.
void TestLine::clear_record() {
    std::lock_guard lock(mutex_);
    sent_.clear();
    changes_.clear();
}

}  // namespace hw
