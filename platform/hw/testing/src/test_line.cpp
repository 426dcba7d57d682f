#include "hw/testing/test_line.h"

#include <stdexcept>

#include "hw/bus.h"

namespace hw {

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

Uart16550& TestLine::uart() const {
    std::lock_guard lock(mutex_);
    if (!uart_) throw std::logic_error("test line is not attached to a UART");
    return *uart_;
}

void TestLine::inject_frame(const Frame& frame) {
    uart().send_to_receiver({&frame, 1});
}

// Handed over in one call, so that they go back to back however slow this thread is.
template <class Bytes>
static void inject_bytes(Uart16550& to, const Bytes& bytes) {
    std::vector<Frame> frames;
    frames.reserve(bytes.size());
    for (auto b : bytes) frames.push_back(Frame{static_cast<std::uint8_t>(b)});
    to.send_to_receiver(frames);
}

void TestLine::inject(std::string_view bytes) {
    inject_bytes(uart(), bytes);
}

void TestLine::inject(std::initializer_list<std::uint8_t> bytes) {
    inject_bytes(uart(), bytes);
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
    Frame frame;
    frame.is_break = true;
    inject_frame(frame);
}

void TestLine::set_modem(const ModemInputs& inputs) {
    uart().set_modem_inputs(inputs);
}

template <class Change>
static void change_inputs(Uart16550& uart, Change change) {
    Bus::Lock lock(uart.bus());
    ModemInputs in = uart.modem_inputs_locked();
    change(in);
    uart.set_modem_inputs_locked(in);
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
    // Read before mutex_ is taken, so no call into the bus or clock happens while holding it.
    const Time at = uart.bus().clock().now();
    std::lock_guard lock(mutex_);
    sent_.push_back(Sent{frame, at});
}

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

void TestLine::clear_record() {
    std::lock_guard lock(mutex_);
    // The levels in outputs_ stay, so outputs() still tells the present state after a clear.
    sent_.clear();
    changes_.clear();
}

}  // namespace hw
