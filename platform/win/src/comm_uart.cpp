// The serial driver for a simulated 16550A: programs the chip through its registers and
// services its interrupt.
#include <cmath>
#include <memory>

#include "comm_ports.h"
#include "hw/uart16550.h"

namespace win::comm {

namespace {

// The 16550A as the driver knows it: its registers, offsets from the base port, and their bits.
constexpr unsigned kData = 0;  // receive buffer (read), transmit holding (write); DLL with DLAB
constexpr unsigned kIer = 1;   // DLM with DLAB
constexpr unsigned kIir = 2;   // read
constexpr unsigned kFcr = 2;   // write
constexpr unsigned kLcr = 3;
constexpr unsigned kMcr = 4;
constexpr unsigned kLsr = 5;
constexpr unsigned kMsr = 6;

constexpr BYTE kIerReceived = 0x01;
constexpr BYTE kIerTransmitterEmpty = 0x02;
constexpr BYTE kIerLineStatus = 0x04;
constexpr BYTE kIerModemStatus = 0x08;
constexpr BYTE kIerAll = kIerReceived | kIerTransmitterEmpty | kIerLineStatus | kIerModemStatus;

constexpr BYTE kIirNonePending = 0x01;
constexpr BYTE kIirCause = 0x0E;
constexpr BYTE kIirModemStatus = 0x00;
constexpr BYTE kIirTransmitterEmpty = 0x02;
constexpr BYTE kIirReceived = 0x04;
constexpr BYTE kIirLineStatus = 0x06;
constexpr BYTE kIirReceiveTimeout = 0x0C;

constexpr BYTE kFcrEnable = 0x01;
constexpr BYTE kFcrClearReceive = 0x02;
constexpr BYTE kFcrClearTransmit = 0x04;
constexpr BYTE kFcrTrigger8 = 0x80;  // receive interrupt at 8 bytes
constexpr BYTE kFcrReset = kFcrEnable | kFcrClearReceive | kFcrClearTransmit;

constexpr BYTE kLcrTwoStopBits = 0x04;  // 1.5 with 5 data bits
constexpr BYTE kLcrParity = 0x08;
constexpr BYTE kLcrEvenParity = 0x10;
constexpr BYTE kLcrStickParity = 0x20;
constexpr BYTE kLcrBreak = 0x40;
constexpr BYTE kLcrDlab = 0x80;
constexpr BYTE kLcrEightBits = 0x03;
// By the DCB's parity: none, odd, even, mark, space.
constexpr BYTE kParityBits[] = {0, kLcrParity, kLcrParity | kLcrEvenParity,
                                kLcrParity | kLcrStickParity,
                                kLcrParity | kLcrEvenParity | kLcrStickParity};

constexpr BYTE kMcrDtr = 0x01;
constexpr BYTE kMcrRts = 0x02;
constexpr BYTE kMcrOut2 = 0x08;  // lets the interrupt out to the PC

constexpr BYTE kLsrDataReady = 0x01;
constexpr BYTE kLsrOverrun = 0x02;
constexpr BYTE kLsrParity = 0x04;
constexpr BYTE kLsrFraming = 0x08;
constexpr BYTE kLsrBreak = 0x10;

constexpr BYTE kMsrDeltaCts = 0x01;
constexpr BYTE kMsrDeltaDsr = 0x02;
constexpr BYTE kMsrRingEnded = 0x04;
constexpr BYTE kMsrDeltaDcd = 0x08;
// CTS, DSR, RI, DCD: bits 4-7, the same bits as MS_CTS_ON .. MS_RLSD_ON.
constexpr BYTE kMsrLines = 0xF0;

constexpr unsigned kFifoDepth = 16;
constexpr unsigned kDivisorClock = 115200;  // the rate of divisor 1

DWORD DtrControl(const DCB& dcb) {
    return (dcb.Flags & dcb::fDtrControlMask) >> dcb::fDtrControlShift;
}

DWORD RtsControl(const DCB& dcb) {
    return (dcb.Flags & dcb::fRtsControlMask) >> dcb::fRtsControlShift;
}

// The divisor for a rate, or 0 when the chip's clock cannot make it within 1%.
unsigned DivisorFor(DWORD baud) {
    // For 9600 the quotient is exactly 12. For 56000 it is about 2.06, which rounds to 2 and gives
    // 57600; that is 1600 off where 560 is allowed, so the rate is refused.
    const double exact = static_cast<double>(kDivisorClock) / baud;
    const long divisor = std::lround(exact);
    // The divisor latch holds two bytes, so 65535 is the largest divisor. Refusing 0 here also
    // keeps the next division valid.
    if (divisor < 1 || divisor > 0xFFFF) return 0;
    const double actual = static_cast<double>(kDivisorClock) / divisor;
    if (std::fabs(actual - baud) > baud / 100.0) return 0;
    return static_cast<unsigned>(divisor);
}

class UartPort final : public CommPort, public std::enable_shared_from_this<UartPort> {
  public:
    UartPort(std::string device, hw::Uart16550& uart)
        : CommPort(std::move(device)), uart_(uart), bus_(uart.bus()), base_(uart.base()) {}

    ~UartPort() override {
        std::lock_guard lock(mutex_);
        uart_.set_interrupt_handler(nullptr);
        Locked bus(*this);
        Out(kIer, 0);
        Out(kMcr, 0);
        Out(kLcr, static_cast<BYTE>(lcr_ & ~kLcrBreak));
        Out(kFcr, kFcrReset);
    }

    void Begin() {
        std::lock_guard lock(mutex_);
        std::weak_ptr<UartPort> self = weak_from_this();
        uart_.set_interrupt_handler([self, &uart = uart_] {
            auto service = [self] {
                if (auto port = self.lock()) port->Service();
            };
            if (!PortLock::HeldByThisThread()) return service();
            // Served once this thread has let go of its port locks; the chip waits for it.
            uart.hold_time();
            PortLock::Defer([service, &uart] {
                service();
                uart.release_time();
            });
        });
        Locked bus(*this);
        Out(kIer, 0);
        Out(kFcr, kFcrReset);
        Out(kFcr, kFcrEnable | kFcrTrigger8);
        Program(State());
        In(kLsr);
        In(kData);
        In(kIir);
        msr_ = In(kMsr) & kMsrLines;
        Out(kIer, kIerAll);
    }

  protected:
    DWORD ApplyState(const DCB& dcb) override {
        if (DivisorFor(dcb.BaudRate) == 0) return ERROR_INVALID_PARAMETER;
        Locked bus(*this);
        Program(dcb);
        return ERROR_SUCCESS;
    }

    // Answers from the last value read. Reading the register here would clear the delta bits that
    // ModemChanged() turns into events.
    DWORD LineStatus() override { return msr_ & (MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON); }

    DWORD SetLine(DWORD function) override {
        Locked bus(*this);
        switch (function) {
            case SETDTR:
                SetMcr(static_cast<BYTE>(mcr_ | kMcrDtr));
                break;
            case CLRDTR:
                SetMcr(static_cast<BYTE>(mcr_ & ~kMcrDtr));
                break;
            case SETRTS:
                SetMcr(static_cast<BYTE>(mcr_ | kMcrRts));
                break;
            case CLRRTS:
                SetMcr(static_cast<BYTE>(mcr_ & ~kMcrRts));
                break;
            case SETBREAK:
                lcr_ |= kLcrBreak;
                Out(kLcr, lcr_);
                break;
            case CLRBREAK:
                lcr_ &= static_cast<BYTE>(~kLcrBreak);
                Out(kLcr, lcr_);
                Transmit();
                break;
            case SETXOFF:
                xoff_received_ = true;
                break;
            case SETXON:
                xoff_received_ = false;
                Transmit();
                break;
        }
        return ERROR_SUCCESS;
    }

    void OutputQueued() override {
        Locked bus(*this);
        // An interrupt that has risen but whose service has not run yet (the thread that met it
        // is late) is served first, so that the bytes go as the line has said: an XOFF that came
        // before them holds them.
        Service();
        Transmit();
    }

    void InputDrained() override {
        if (!input_held_ || InputCount() > State().XonLim) return;
        input_held_ = false;
        Locked bus(*this);
        SetMcr(HandshakeMcr(State()));
        if (xoff_sent_) {
            xoff_sent_ = false;
            control_ = static_cast<BYTE>(State().XonChar);
            Transmit();
        }
    }

    void PurgeDevice(DWORD flags) override {
        BYTE fcr = 0;
        if (flags & PURGE_RXCLEAR) fcr |= kFcrClearReceive;
        if (flags & PURGE_TXCLEAR) fcr |= kFcrClearTransmit;
        if (fcr == 0) return;
        Locked bus(*this);
        Out(kFcr, static_cast<BYTE>(kFcrEnable | kFcrTrigger8 | fcr));
        if (flags & PURGE_TXCLEAR) tx_free_ = kFifoDepth;
    }

    void HoldFlags(COMSTAT& stat) override {
        const DWORD flags = State().Flags;
        stat.fCtsHold = (flags & dcb::fOutxCtsFlow) && !(msr_ & MS_CTS_ON);
        stat.fDsrHold = (flags & dcb::fOutxDsrFlow) && !(msr_ & MS_DSR_ON);
        stat.fXoffHold = xoff_received_;
        stat.fXoffSent = xoff_sent_;
    }

    void TimerDue(Clock::time_point at) override {
        hw::Clock& clock = bus_.clock();
        // Only the remaining time is carried over, as the deadline belongs to another clock than
        // the bus. A deadline already past becomes a delay of zero.
        const auto delay = std::max(at - Clock::now(), Clock::duration{0});
        std::weak_ptr<UartPort> self = weak_from_this();
        clock.schedule(clock.now() + std::chrono::duration_cast<hw::Duration>(delay), [self] {
            if (auto port = self.lock()) port->Expire();
        });
    }

  private:
    // The bus lock for a sequence of register accesses, under mutex_. A sequence that runs inside
    // another (an input drained while the service receives) uses the outer one's lock: the bus
    // lock does not nest.
    class Locked {
      public:
        explicit Locked(UartPort& port) : port_(port) {
            if (port_.bus_lock_) return;
            lock_.emplace(port_.bus_);
            port_.bus_lock_ = &*lock_;
        }
        ~Locked() {
            if (lock_) port_.bus_lock_ = nullptr;
        }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

      private:
        UartPort& port_;
        std::optional<hw::Bus::Lock> lock_;
    };

    // Within a Locked sequence.
    BYTE In(unsigned reg) { return bus_lock_->in(static_cast<std::uint16_t>(base_ + reg)); }
    void Out(unsigned reg, BYTE value) {
        bus_lock_->out(static_cast<std::uint16_t>(base_ + reg), value);
    }

    // Builds the whole modem control value from the DCB and input_held_, so callers update that
    // flag first. With DTR enabled and RTS on handshake the result is 0x0B, or 0x09 while input is
    // held.
    BYTE HandshakeMcr(const DCB& dcb) const {
        BYTE mcr = kMcrOut2;
        const DWORD dtr = DtrControl(dcb);
        const DWORD rts = RtsControl(dcb);
        if (dtr == DTR_CONTROL_ENABLE || (dtr == DTR_CONTROL_HANDSHAKE && !input_held_))
            mcr |= kMcrDtr;
        if (rts == RTS_CONTROL_ENABLE || (rts == RTS_CONTROL_HANDSHAKE && !input_held_) ||
            (rts == RTS_CONTROL_TOGGLE && OutputPending()))
            mcr |= kMcrRts;
        return mcr;
    }

    void SetMcr(BYTE mcr) {
        if (mcr == mcr_) return;
        mcr_ = mcr;
        Out(kMcr, mcr_);
    }

    // With the bus locked, so that no interrupt is serviced half-way.
    void Program(const DCB& dcb) {
        // Needs a rate that DivisorFor() accepts, a byte size from 5 to 8 and a parity from 0 to
        // 4. Eight bits, even parity and one stop bit give 0x03 | 0x18 = 0x1B.
        const unsigned divisor = DivisorFor(dcb.BaudRate);
        BYTE lcr = static_cast<BYTE>((dcb.ByteSize - 5) |
                                     (dcb.StopBits != ONESTOPBIT ? kLcrTwoStopBits : 0) |
                                     kParityBits[dcb.Parity]);
        // A break in force survives a change of settings.
        lcr |= lcr_ & kLcrBreak;
        // While DLAB is set, offsets 0 and 1 reach the divisor latch: 9600 writes 0x0C and then
        // 0x00. The later write of lcr must clear it again before data or interrupt enables are
        // written.
        Out(kLcr, static_cast<BYTE>(lcr | kLcrDlab));
        Out(kData, static_cast<BYTE>(divisor & 0xFF));
        Out(kIer, static_cast<BYTE>(divisor >> 8));
        Out(kLcr, lcr);
        lcr_ = lcr;
        mcr_ = HandshakeMcr(dcb);
        // Written without the comparison in SetMcr(), so the chip agrees with mcr_ whatever it
        // held before.
        Out(kMcr, mcr_);
    }

    // Holds back queued data but not control_, which Transmit() sends before asking here.
    bool TxHeld() const {
        const DWORD flags = State().Flags;
        if ((flags & dcb::fOutxCtsFlow) && !(msr_ & MS_CTS_ON)) return true;
        if ((flags & dcb::fOutxDsrFlow) && !(msr_ & MS_DSR_ON)) return true;
        if (xoff_received_) return true;
        return (flags & dcb::fInX) && !(flags & dcb::fTXContinueOnXoff) && xoff_sent_;
    }

    // Callers hold the bus lock. The byte in control_ goes first and ignores the flow control of
    // the other side, since two ends that hold each other could otherwise never exchange an XON.
    void Transmit() {
        if (lcr_ & kLcrBreak) return;
        if (control_ && tx_free_ > 0) {
            Out(kData, *control_);
            control_.reset();
            --tx_free_;
            tx_busy_ = true;
        }
        if (TxHeld() || tx_free_ == 0 || !OutputPending()) return;
        BYTE bytes[kFifoDepth];
        // tx_free_ never exceeds 16, so the buffer is large enough.
        const std::size_t n = PeekOutput(bytes, tx_free_);
        for (std::size_t i = 0; i < n; ++i) Out(kData, bytes[i]);
        tx_free_ -= static_cast<unsigned>(n);
        tx_busy_ = tx_busy_ || n > 0;
        Sent(n);
        if (RtsControl(State()) == RTS_CONTROL_TOGGLE) SetMcr(HandshakeMcr(State()));
    }

    void TransmitterEmpty() {
        // The chip does not tell how many places are free, so tx_free_ counts down as bytes are
        // written and returns to 16 here or on a transmit purge.
        tx_free_ = kFifoDepth;
        Transmit();
        if (OutputPending() || control_ || !tx_busy_) return;
        tx_busy_ = false;
        Raise(EV_TXEMPTY);
    }

    void ReceiveAll() {
        const DCB& dcb = State();
        // At most 64 rounds, so a steady stream of input cannot keep the interrupt loop in here.
        for (unsigned guard = 0; guard < 4 * kFifoDepth; ++guard) {
            // Read before the data: the parity, framing and break bits describe the byte at the
            // head of the FIFO, and reading that byte moves on to the next. An overrun concerns a
            // lost byte, so it counts even when no data is ready.
            const BYTE lsr = In(kLsr);
            if (lsr & kLsrOverrun) AddErrors(CE_OVERRUN);
            if (!(lsr & kLsrDataReady)) break;
            const BYTE byte = In(kData);
            const DWORD errors = ((lsr & kLsrParity) ? CE_RXPARITY : 0) |
                                 ((lsr & kLsrFraming) ? CE_FRAME : 0) |
                                 ((lsr & kLsrBreak) ? CE_BREAK : 0);
            // A damaged byte may match XON or XOFF by accident, so it goes to the queue as data
            // with its errors. Intact control characters are consumed here.
            if (errors == 0 && (dcb.Flags & dcb::fOutX)) {
                if (byte == static_cast<BYTE>(dcb.XoffChar)) {
                    xoff_received_ = true;
                    continue;
                }
                if (byte == static_cast<BYTE>(dcb.XonChar)) {
                    xoff_received_ = false;
                    Transmit();
                    continue;
                }
            }
            Receive(byte, errors);
            InputRising();
        }
    }

    void InputRising() {
        const DCB& dcb = State();
        // With a queue of 4096 and XoffLim 1024 the hold begins at 3072 bytes. A XoffLim larger
        // than the queue gives 0 instead of wrapping round.
        const DWORD limit = InputSize() > dcb.XoffLim ? InputSize() - dcb.XoffLim : 0;
        if (InputCount() < limit) return;
        const bool wire_handshake =
            DtrControl(dcb) == DTR_CONTROL_HANDSHAKE || RtsControl(dcb) == RTS_CONTROL_HANDSHAKE;
        const bool soft = (dcb.Flags & dcb::fInX) && !xoff_sent_;
        if (!wire_handshake && !soft) return;
        // Set before the next line, because HandshakeMcr() reads it to drop the lines.
        input_held_ = true;
        SetMcr(HandshakeMcr(dcb));
        if (soft) {
            xoff_sent_ = true;
            control_ = static_cast<BYTE>(dcb.XoffChar);
            Transmit();
        }
    }

    void ModemChanged() {
        // Reading this register clears its delta bits, so one read has to supply both the line
        // states and the events.
        const BYTE msr = In(kMsr);
        msr_ = msr & kMsrLines;
        DWORD events = 0;
        if (msr & kMsrDeltaCts) events |= EV_CTS;
        if (msr & kMsrDeltaDsr) events |= EV_DSR;
        if (msr & kMsrRingEnded) events |= EV_RING;
        if (msr & kMsrDeltaDcd) events |= EV_RLSD;
        Raise(events);
        // CTS or DSR may just have come on and released waiting output.
        Transmit();
    }

    void Service() {
        std::lock_guard lock(mutex_);
        Locked bus(*this);
        HoldEvents();
        for (unsigned guard = 0; guard < 64; ++guard) {
            const BYTE iir = In(kIir);
            if (iir & kIirNonePending) break;
            switch (iir & kIirCause) {
                case kIirLineStatus:
                case kIirReceived:
                case kIirReceiveTimeout:
                    ReceiveAll();
                    break;
                case kIirTransmitterEmpty:
                    TransmitterEmpty();
                    break;
                case kIirModemStatus:
                default:
                    ModemChanged();
                    break;
            }
        }
        ReleaseEvents();
    }

    hw::Uart16550& uart_;
    hw::Bus& bus_;
    hw::Bus::Lock* bus_lock_ = nullptr;  // the Locked sequence's, under mutex_
    const std::uint16_t base_;
    BYTE lcr_ = kLcrEightBits;
    BYTE mcr_ = 0;
    BYTE msr_ = 0;
    unsigned tx_free_ = kFifoDepth;
    bool tx_busy_ = false;  // bytes went out since the last EV_TXEMPTY
    bool xoff_received_ = false;
    bool xoff_sent_ = false;
    bool input_held_ = false;  // handshake lines dropped or XOFF sent for a full input queue
    // An XON or XOFF waiting to go out ahead of the queue; there is room for one, and a newer one
    // replaces it.
    std::optional<BYTE> control_;
};

}  // namespace

std::shared_ptr<CommPort> OpenUart(const std::string& device, hw::Uart16550& uart) {
    auto port = std::make_shared<UartPort>(device, uart);
    port->Begin();
    return port;
}

}  // namespace win::comm
