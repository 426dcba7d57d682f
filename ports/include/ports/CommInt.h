// The serial port component: one COM port with its line settings, overlapped reads and writes,
// modem-control escapes and nine line events, delivered on the main thread by an event thread.
//
// Threads: Read and Write may be called from any thread (one runs at a time). Everything else,
// the property writers and the event handlers belong to the main thread; the event thread
// touches only its own wait. Every event handler runs on the main thread, one delivery at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "ports/CommObjs.h"
#include "vcl/classes.h"
#include "vcl/sets.h"
#include "vcl/sysutils.h"
#include "vcl/thread.h"
#include "win/windows.h"

enum TBaudrate : std::uint8_t {
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000
};
enum TParity : std::uint8_t { paNone, paOdd, paEven, paMark, paSpace };
enum TStopbits : std::uint8_t { sb10, sb15, sb20 };
enum TDatabits : std::uint8_t { da4, da5, da6, da7, da8 };
enum TFlowControl : std::uint8_t { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };
enum TCommEventType : std::uint8_t {
    evBreak,
    evCts,
    evDsr,
    evError,
    evRing,
    evRlsd,
    evRxChar,
    evRxFlag,
    evTxEmpty
};
enum TCommOption : std::uint8_t {
    coParityCheck,
    coDsrSensitivity,
    coIgnoreXOff,
    coErrorChar,
    coNullStrip
};

using TCommEventTypes = TSet<TCommEventType>;
using TCommOptions = TSet<TCommOption>;

using TCommRxCharEvent = std::function<void(TObject* Sender, int Count)>;
using TCommErrorEvent = std::function<void(TObject* Sender, int Errors)>;

// Raised for every failure of the component; ErrorCode is the Windows error or -1.
class ECommError : public Exception {
  public:
    ECommError(String message, int errorCode)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

class TCustomComm;

// The port's special characters. Writing one reaches an open port at once.
class TCommEventChars : public TPersistent {
  public:
    explicit TCommEventChars(TCustomComm* Owner);

    char XonChar() const { return GetEventChar(1); }
    char XoffChar() const { return GetEventChar(2); }
    char ErrorChar() const { return GetEventChar(3); }
    char EofChar() const { return GetEventChar(4); }
    char EvtChar() const { return GetEventChar(5); }
    void SetXonChar(char Value) { SetEventChar(1, Value); }
    void SetXoffChar(char Value) { SetEventChar(2, Value); }
    void SetErrorChar(char Value) { SetEventChar(3, Value); }
    void SetEofChar(char Value) { SetEventChar(4, Value); }
    void SetEvtChar(char Value) { SetEventChar(5, Value); }

    // Index 1 to 5, in the order above.
    char GetEventChar(int Index) const;
    void SetEventChar(int Index, char Value);

    // From another TCommEventChars: CopyEventChars; anything else: the inherited assignment.
    void Assign(TPersistent* Source) override;

    TCustomComm* CommOwner;

  protected:
    // Copies the five characters and applies nothing.
    void CopyEventChars(const TCommEventChars& Source);

  private:
    char FChars[5] = {17, 19, 0, 0, 0};
};

// Waits for line events on an open port and hands each event mask to the main thread. Made by
// TCustomComm::Open, stopped by Close; frees itself when it ends.
class TCommEventThread : public TThread {
  public:
    using TSignalEvent = std::function<void(TObject* Sender, DWORD EventMask)>;

    // Sets the port's event mask from Events and starts at once, one step above normal.
    TCommEventThread(HANDLE Handle, TCommEventTypes Events);
    ~TCommEventThread() override;

    // Tells the thread to stop and wakes it; does not wait. Any thread.
    void Shutdown();

    // The receiver of each hand-off (main thread); empty: hand-offs fire nothing.
    TSignalEvent OnSignal;

  protected:
    void Execute() override;
    // The thread body: wait, hand over, reset, until told to stop.
    virtual void RunEventLoop();
    // Main thread, inside the hand-off.
    void DeliverSignal();

  private:
    friend class TCustomComm;
    struct StopState {
        std::atomic<bool> finished{false};
        // The port closed its handle itself: the thread must not touch it any more.
        std::atomic<bool> released{false};
        // Shutdown is done with the thread object, which may free itself from then on.
        std::atomic<bool> shut_down{false};
    };

    HANDLE CommHandle;
    TSimpleEvent* WaitEvent;
    DWORD EventMask = 0;
    std::shared_ptr<StopState> FStop = std::make_shared<StopState>();
    bool FDelivering = false;  // main thread
};

class TCustomComm : public TComponent {
  public:
    explicit TCustomComm(TComponent* AOwner);
    ~TCustomComm() override;

    // Raises ECommError. A failure after the device has opened leaves the port open.
    void Open();
    // Never raises; also from inside an event handler of this port.
    void Close();
    bool PortOpened() const { return FHandle != INVALID_HANDLE_VALUE; }

    // The bytes written or read, or -1 when the request did not complete in its time-out.
    // Count must not exceed the buffer.
    int Write(const void* Buffer, int Count);
    int Read(void* Buffer, int Count);

    // Line 1 CTS, 2 DSR, 3 RING, 4 RLSD; False for any other line or a closed port.
    bool ModemSignalOn(int Line);
    void SetDtrLine(bool On);
    void SetRtsLine(bool On);
    // Also discards both queues and every pending read and write.
    void SetBreakState(bool On);
    void SetXonState(bool On);
    // -1 when it cannot be read.
    int ProviderSubType();

    HANDLE Handle() const { return FHandle; }

  protected:
    virtual void CreatePortHandle();

    void CheckClosed();
    void ClosePortHandle();
    void LockIo();
    void UnlockIo();
    bool EscapeCommand(DWORD Function);
    void UpdateDataControlBlock();
    void ApplyFlowControl();
    void ApplyTimeouts();
    [[noreturn]] static void RaiseCommError(const String& Msg, int Code);
    void HandleCommEvent(TObject* Sender, DWORD EventMask);

    const String& DeviceName() const { return FDeviceName; }
    void SetDeviceName(const String& Value);
    int ReadTimeout() const { return FReadTimeout; }
    void SetReadTimeout(int Value) { FReadTimeout = Value; }
    int WriteTimeout() const { return FWriteTimeout; }
    void SetWriteTimeout(int Value) { FWriteTimeout = Value; }
    int ReadBufSize() const { return FReadBufSize; }
    void SetReadBufSize(int Value);
    int WriteBufSize() const { return FWriteBufSize; }
    void SetWriteBufSize(int Value);
    TCommEventTypes MonitorEvents() const { return FMonitorEvents; }
    void SetMonitorEvents(TCommEventTypes Value);
    TBaudrate BaudRate() const { return FBaudRate; }
    void SetBaudRate(TBaudrate Value);
    TParity Parity() const { return FParity; }
    void SetParity(TParity Value);
    TStopbits Stopbits() const { return FStopbits; }
    void SetStopbits(TStopbits Value);
    TDatabits Databits() const { return FDatabits; }
    void SetDatabits(TDatabits Value);
    TCommEventChars* EventChars() const { return FEventChars.get(); }
    TCommOptions Options() const { return FOptions; }
    void SetOptions(TCommOptions Value);
    TFlowControl FlowControl() const { return FFlowControl; }
    void SetFlowControl(TFlowControl Value);

    HANDLE FHandle = INVALID_HANDLE_VALUE;
    DCB FDataControlBlock{};
    String FDeviceName;
    std::unique_ptr<TSimpleEvent> FIoEvent;
    std::unique_ptr<TCriticalSection> FIoLock;
    int FReadTimeout;
    int FWriteTimeout;
    int FReadBufSize;
    int FWriteBufSize;
    TCommEventTypes FMonitorEvents;
    TBaudrate FBaudRate;
    TParity FParity;
    TStopbits FStopbits;
    TDatabits FDatabits;
    TCommEventThread* FEventThread = nullptr;
    std::unique_ptr<TCommEventChars> FEventChars;
    TCommOptions FOptions;
    TFlowControl FFlowControl;

    TNotifyEvent OnBreak;
    TNotifyEvent OnCts;
    TNotifyEvent OnDsr;
    TCommErrorEvent OnError;
    TNotifyEvent OnRing;
    TNotifyEvent OnRlsd;
    TCommRxCharEvent OnRxChar;
    TNotifyEvent OnRxFlag;
    TNotifyEvent OnTxEmpty;

  private:
    friend class TCommEventChars;
    int Transfer(bool Writing, void* Buffer, int Count);
    template <class Value>
    void SetLineSetting(Value& Field, Value NewValue);
    void ForgetEventThread();
};

class TComm : public TCustomComm {
  public:
    using TCustomComm::TCustomComm;

    using TCustomComm::BaudRate;
    using TCustomComm::Databits;
    using TCustomComm::DeviceName;
    using TCustomComm::EventChars;
    using TCustomComm::FlowControl;
    using TCustomComm::MonitorEvents;
    using TCustomComm::Options;
    using TCustomComm::Parity;
    using TCustomComm::ReadBufSize;
    using TCustomComm::ReadTimeout;
    using TCustomComm::SetBaudRate;
    using TCustomComm::SetDatabits;
    using TCustomComm::SetDeviceName;
    using TCustomComm::SetFlowControl;
    using TCustomComm::SetMonitorEvents;
    using TCustomComm::SetOptions;
    using TCustomComm::SetParity;
    using TCustomComm::SetReadBufSize;
    using TCustomComm::SetReadTimeout;
    using TCustomComm::SetStopbits;
    using TCustomComm::SetWriteBufSize;
    using TCustomComm::SetWriteTimeout;
    using TCustomComm::Stopbits;
    using TCustomComm::WriteBufSize;
    using TCustomComm::WriteTimeout;

    using TCustomComm::OnBreak;
    using TCustomComm::OnCts;
    using TCustomComm::OnDsr;
    using TCustomComm::OnError;
    using TCustomComm::OnRing;
    using TCustomComm::OnRlsd;
    using TCustomComm::OnRxChar;
    using TCustomComm::OnRxFlag;
    using TCustomComm::OnTxEmpty;
};

String ProviderSubTypeName(int SubType);
