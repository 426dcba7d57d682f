// The serial driver for a simulated 16550A: programs the chip through its registers and
// services its interrupt.
#include <cmath>
#include <memory>

#include "comm_ports.h"
#include "hw/uart16550.h"

namespace win::comm {

namespace {

constexpr BYTE kLcrDlab = 0x80;
constexpr BYTE kLcrBreak = 0x40;
constexpr BYTE kMcrDtr = 0x01;
constexpr BYTE kMcrRts = 0x02;
constexpr BYTE kMcrOut2 = 0x08;
constexpr BYTE kLsrDr = 0x01;
constexpr BYTE kLsrOe = 0x02;
constexpr BYTE kLsrPe = 0x04;
constexpr BYTE kLsrFe = 0x08;
constexpr BYTE kLsrBi = 0x10;
constexpr BYTE kIerAll = 0x0F;
constexpr BYTE kFcrReset = 0x07;     // enable, clear both FIFOs
constexpr BYTE kFcrTrigger8 = 0x81;  // enable, receive trigger at 8 bytes
constexpr unsigned kTxFifo = hw::Uart16550::kFifoSize;

constexpr BYTE kParityBits[] = {0x00, 0x08, 0x18, 0x28, 0x38};

DWORD DtrControl(const DCB& dcb) {
    return (dcb.Flags & dcb::fDtrControlMask) >> dcb::fDtrControlShift;
}

DWORD RtsControl(const DCB& dcb) {
    return (dcb.Flags & dcb::fRtsControlMask) >> dcb::fRtsControlShift;
}

// The divisor for a rate, or 0 when the chip's clock cannot make it within 1%.
unsigned DivisorFor(DWORD baud) {
    const double exact = static_cast<double>(hw::Uart16550::kBaudClock) / baud;
    const long divisor = std::lround(exact);
    if (divisor < 1 || divisor > 0xFFFF) return 0;
    const double actual = static_cast<double>(hw::Uart16550::kBaudClock) / divisor;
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
        hw::Bus::Lock bus(bus_);
        Out(hw::kIer, 0);
        Out(hw::kMcr, 0);
        Out(hw::kLcr, static_cast<BYTE>(lcr_ & ~kLcrBreak));
        Out(hw::kIirFcr, kFcrReset);
    }

    void Begin() {
        std::lock_guard lock(mutex_);
        std::weak_ptr<UartPort> self = weak_from_this();
        uart_.set_interrupt_handler([self] {
            auto service = [self] {
                if (auto port = self.lock()) port->Service();
            };
            if (PortLock::HeldByThisThread())
                PortLock::Defer(service);
            else
                service();
        });
        hw::Bus::Lock bus(bus_);
        Out(hw::kIer, 0);
        Out(hw::kIirFcr, kFcrReset);
        Out(hw::kIirFcr, kFcrTrigger8);
        Program(State());
        In(hw::kLsr);
        In(hw::kRbrThr);
        In(hw::kIirFcr);
        msr_ = In(hw::kMsr) & 0xF0;
        Out(hw::kIer, kIerAll);
    }

  protected:
    DWORD ApplyState(const DCB& dcb) override {
        if (DivisorFor(dcb.BaudRate) == 0) return ERROR_INVALID_PARAMETER;
        hw::Bus::Lock bus(bus_);
        Program(dcb);
        return ERROR_SUCCESS;
    }

    DWORD LineStatus() override { return msr_ & (MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON); }

    DWORD SetLine(DWORD function) override {
        hw::Bus::Lock bus(bus_);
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
                Out(hw::kLcr, lcr_);
                break;
            case CLRBREAK:
                lcr_ &= static_cast<BYTE>(~kLcrBreak);
                Out(hw::kLcr, lcr_);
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
        hw::Bus::Lock bus(bus_);
        Transmit();
    }

    void InputDrained() override {
        if (!input_held_ || InputCount() > State().XonLim) return;
        input_held_ = false;
        hw::Bus::Lock bus(bus_);
        SetMcr(HandshakeMcr(State()));
        if (xoff_sent_) {
            xoff_sent_ = false;
            control_ = static_cast<BYTE>(State().XonChar);
            Transmit();
        }
    }

    void PurgeDevice(DWORD flags) override {
        BYTE fcr = 0;
        if (flags & PURGE_RXCLEAR) fcr |= 0x02;
        if (flags & PURGE_TXCLEAR) fcr |= 0x04;
        if (fcr == 0) return;
        hw::Bus::Lock bus(bus_);
        Out(hw::kIirFcr, static_cast<BYTE>(kFcrTrigger8 | fcr));
        if (flags & PURGE_TXCLEAR) tx_free_ = kTxFifo;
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
        const auto delay = std::max(at - Clock::now(), Clock::duration{0});
        std::weak_ptr<UartPort> self = weak_from_this();
        clock.schedule(clock.now() + std::chrono::duration_cast<hw::Duration>(delay), [self] {
            if (auto port = self.lock()) port->Expire();
        });
    }

  private:
    BYTE In(unsigned reg) { return bus_.in(static_cast<std::uint16_t>(base_ + reg)); }
    void Out(unsigned reg, BYTE value) { bus_.out(static_cast<std::uint16_t>(base_ + reg), value); }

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
        Out(hw::kMcr, mcr_);
    }

    // With the bus locked, so that no interrupt is serviced half-way.
    void Program(const DCB& dcb) {
        const unsigned divisor = DivisorFor(dcb.BaudRate);
        BYTE lcr = static_cast<BYTE>((dcb.ByteSize - 5) | (dcb.StopBits != ONESTOPBIT ? 0x04 : 0) |
                                     kParityBits[dcb.Parity]);
        lcr |= lcr_ & kLcrBreak;
        Out(hw::kLcr, static_cast<BYTE>(lcr | kLcrDlab));
        Out(hw::kRbrThr, static_cast<BYTE>(divisor & 0xFF));
        Out(hw::kIer, static_cast<BYTE>(divisor >> 8));
        Out(hw::kLcr, lcr);
        lcr_ = lcr;
        mcr_ = HandshakeMcr(dcb);
        Out(hw::kMcr, mcr_);
    }

    bool TxHeld() const {
        const DWORD flags = State().Flags;
        if ((flags & dcb::fOutxCtsFlow) && !(msr_ & MS_CTS_ON)) return true;
        if ((flags & dcb::fOutxDsrFlow) && !(msr_ & MS_DSR_ON)) return true;
        if (xoff_received_) return true;
        return (flags & dcb::fInX) && !(flags & dcb::fTXContinueOnXoff) && xoff_sent_;
    }

    void Transmit() {
        if (lcr_ & kLcrBreak) return;
        if (control_ && tx_free_ > 0) {
            Out(hw::kRbrThr, *control_);
            control_.reset();
            --tx_free_;
            tx_busy_ = true;
        }
        if (TxHeld() || tx_free_ == 0 || !OutputPending()) return;
        BYTE bytes[kTxFifo];
        const std::size_t n = PeekOutput(bytes, tx_free_);
        for (std::size_t i = 0; i < n; ++i) Out(hw::kRbrThr, bytes[i]);
        tx_free_ -= static_cast<unsigned>(n);
        tx_busy_ = tx_busy_ || n > 0;
        Sent(n);
        if (RtsControl(State()) == RTS_CONTROL_TOGGLE) SetMcr(HandshakeMcr(State()));
    }

    void TransmitterEmpty() {
        tx_free_ = kTxFifo;
        Transmit();
        if (OutputPending() || control_ || !tx_busy_) return;
        tx_busy_ = false;
        Raise(EV_TXEMPTY);
    }

    void ReceiveAll() {
        const DCB& dcb = State();
        for (unsigned guard = 0; guard < 4 * kTxFifo; ++guard) {
            const BYTE lsr = In(hw::kLsr);
            if (lsr & kLsrOe) AddErrors(CE_OVERRUN);
            if (!(lsr & kLsrDr)) break;
            const BYTE byte = In(hw::kRbrThr);
            const DWORD errors = ((lsr & kLsrPe) ? CE_RXPARITY : 0) |
                                 ((lsr & kLsrFe) ? CE_FRAME : 0) | ((lsr & kLsrBi) ? CE_BREAK : 0);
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
        const DWORD limit = InputSize() > dcb.XoffLim ? InputSize() - dcb.XoffLim : 0;
        if (InputCount() < limit) return;
        const bool wire_handshake =
            DtrControl(dcb) == DTR_CONTROL_HANDSHAKE || RtsControl(dcb) == RTS_CONTROL_HANDSHAKE;
        const bool soft = (dcb.Flags & dcb::fInX) && !xoff_sent_;
        if (!wire_handshake && !soft) return;
        input_held_ = true;
        SetMcr(HandshakeMcr(dcb));
        if (soft) {
            xoff_sent_ = true;
            control_ = static_cast<BYTE>(dcb.XoffChar);
            Transmit();
        }
    }

    void ModemChanged() {
        const BYTE msr = In(hw::kMsr);
        msr_ = msr & 0xF0;
        DWORD events = 0;
        if (msr & 0x01) events |= EV_CTS;
        if (msr & 0x02) events |= EV_DSR;
        if (msr & 0x04) events |= EV_RING;
        if (msr & 0x08) events |= EV_RLSD;
        Raise(events);
        Transmit();
    }

    void Service() {
        std::lock_guard lock(mutex_);
        hw::Bus::Lock bus(bus_);
        for (unsigned guard = 0; guard < 64; ++guard) {
            const BYTE iir = In(hw::kIirFcr);
            if (iir & 0x01) break;
            switch (iir & 0x0E) {
                case 0x06:
                case 0x04:
                case 0x0C:
                    ReceiveAll();
                    break;
                case 0x02:
                    TransmitterEmpty();
                    break;
                default:
                    ModemChanged();
                    break;
            }
        }
    }

    hw::Uart16550& uart_;
    hw::Bus& bus_;
    const std::uint16_t base_;
    BYTE lcr_ = 0x03;
    BYTE mcr_ = 0;
    BYTE msr_ = 0;
    unsigned tx_free_ = kTxFifo;
    bool tx_busy_ = false;  // bytes went out since the last EV_TXEMPTY
    bool xoff_received_ = false;
    bool xoff_sent_ = false;
    bool input_held_ = false;  // handshake lines dropped or XOFF sent for a full input queue
    std::optional<BYTE> control_;
};

}  // namespace

std::shared_ptr<CommPort> OpenUart(const std::string& device, hw::Uart16550& uart) {
    auto port = std::make_shared<UartPort>(device, uart);
    port->Begin();
    return port;
}

}  // namespace win::comm
