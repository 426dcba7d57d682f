// The serial port object behind a COM handle: queues, overlapped requests, events and line
// errors, shared by the simulated UART driver and the host tty backend.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "handle_table.h"
#include "win/comm.h"

namespace win::comm {

// The layer's OVERLAPPED status words (Internal).
inline constexpr ULONG_PTR kStatusSuccess = 0;
inline constexpr ULONG_PTR kStatusCancelled = 0xC0000120;
ULONG_PTR StatusOfError(DWORD error);
DWORD ErrorOfStatus(ULONG_PTR status);

// What every backend checks before it takes a DCB; ERROR_SUCCESS or ERROR_INVALID_PARAMETER.
DWORD CheckFrame(const DCB& dcb);
// The state a port starts with: 9600 baud, 8 data bits, no parity, one stop bit, DTR and RTS on.
DCB DefaultDcb(DWORD in_queue);

// A port's lock, recursive. Work deferred while a thread holds any port's lock (a UART's
// interrupt service) runs once that thread has released the last one, so that one port's
// service never runs inside another port's lock.
class PortLock {
  public:
    void lock();
    void unlock();
    static bool HeldByThisThread();
    static void Defer(std::function<void()> work);

  private:
    std::recursive_mutex mutex_;
};

// Threads: every member may be called from any thread; state is guarded by mutex_.
class CommPort : public KernelObject {
  public:
    using Clock = std::chrono::steady_clock;

    ~CommPort() override;
    HandleKind Kind() const override { return HandleKind::Comm; }

    // Each gives ERROR_SUCCESS or the Windows error.
    DWORD Setup(DWORD in_queue, DWORD out_queue);
    DWORD GetState(DCB& dcb);
    DWORD SetState(const DCB& dcb);
    DWORD GetTimeouts(COMMTIMEOUTS& timeouts);
    DWORD SetTimeouts(const COMMTIMEOUTS& timeouts);
    DWORD SetMask(DWORD mask);
    DWORD GetMask(DWORD& mask);
    // The three requests take a non-null record; ERROR_IO_PENDING when they are pending.
    DWORD WaitEvent(DWORD* mask, OVERLAPPED* overlapped);
    DWORD ClearError(DWORD* errors, COMSTAT* stat);
    DWORD ModemStatus(DWORD& status);
    DWORD Escape(DWORD function);
    DWORD Purge(DWORD flags);
    DWORD Read(BYTE* buffer, DWORD count, OVERLAPPED* overlapped);
    DWORD Write(const BYTE* buffer, DWORD count, OVERLAPPED* overlapped);
    DWORD Result(OVERLAPPED* overlapped, DWORD& transferred, bool wait);
    DWORD Cancel();

  protected:
    explicit CommPort(std::string device);

    // Backend hooks, called with mutex_ held.
    virtual DWORD ApplyState(const DCB& dcb) = 0;  // program the device
    virtual DWORD LineStatus() = 0;                // MS_* bits
    virtual bool HasModemLines() const { return true; }
    virtual DWORD SetLine(DWORD function) = 0;      // SETDTR .. CLRBREAK, SETXON, SETXOFF
    virtual void OutputQueued() = 0;                // writes hold bytes to send, or a hold ended
    virtual void InputDrained() {}                  // the input queue shrank
    virtual void PurgeDevice(DWORD flags) {}        // device buffers (PURGE_TXCLEAR/RXCLEAR)
    virtual void HoldFlags(COMSTAT& stat) {}        // fCtsHold .. fXoffSent
    virtual void TimerDue(Clock::time_point at) {}  // call Expire() at `at` or soon after

    // Called by a backend once it is gone for good (device removed): every pending request
    // and every later call fails with `error`.
    void Fail(DWORD error);
    DWORD Failed() const { return failed_; }

    // Backend services, with mutex_ held.
    // A received byte; line_errors are CE_ bits of this byte (parity, frame, break).
    void Receive(BYTE byte, DWORD line_errors);
    void AddErrors(DWORD errors);  // CE_ bits not tied to a byte (overrun)
    void Raise(DWORD events);
    // Between the two, raised events gather and complete a pending wait once, at the end, as a
    // driver's interrupt service hands them on after it has emptied the chip.
    void HoldEvents() { ++events_held_; }
    void ReleaseEvents();
    std::size_t InputCount() const { return input_.size(); }
    DWORD InputSize() const { return in_size_; }
    // The next bytes to send, at most max; Sent() tells how many the device took.
    std::size_t PeekOutput(BYTE* out, std::size_t max) const;
    void Sent(std::size_t count);
    bool OutputPending() const { return out_count_ > 0; }
    std::size_t OutputCount() const { return out_count_; }
    // Ends requests whose time-outs have passed.
    void Expire();

    const DCB& State() const { return dcb_; }
    const std::string& Device() const { return device_; }

    mutable PortLock mutex_;

  private:
    struct Request {
        OVERLAPPED* overlapped;
        BYTE* buffer;
        DWORD count;
        DWORD done;
        DWORD thread;
        std::optional<Clock::time_point> deadline;
    };
    struct PendingWait {
        OVERLAPPED* overlapped;
        DWORD* mask;
        DWORD thread;
    };

    void Complete(OVERLAPPED* overlapped, ULONG_PTR status, DWORD transferred);
    void ServeReads();
    bool ReadCompletes(const Request& read) const;
    void FinishRead(Request& read, ULONG_PTR status);
    std::optional<Clock::time_point> ReadDeadline(DWORD count) const;
    std::optional<Clock::time_point> WriteDeadline(DWORD count) const;
    void ArmTimer();
    template <class Pick>
    void AbortRequests(Pick pick);

    const std::string device_;
    std::condition_variable_any completed_;
    DCB dcb_;
    COMMTIMEOUTS timeouts_{};
    DWORD in_size_;
    DWORD out_size_;
    std::deque<BYTE> input_;
    std::deque<Request> reads_;
    std::deque<Request> writes_;  // bytes to send: each write from its `done` on
    std::size_t out_count_ = 0;
    std::optional<PendingWait> wait_;
    DWORD mask_ = 0;
    DWORD history_ = 0;
    int events_held_ = 0;
    DWORD errors_ = 0;
    DWORD failed_ = ERROR_SUCCESS;
};

}  // namespace win::comm
