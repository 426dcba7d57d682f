/*
 * Drives one serial port with overlapped I/O. Open creates the handle and starts an event thread,
 * whose WaitCommEvent results go through Synchronize to HandleCommEvent and on to the user's
 * handlers; it then applies time-outs, line settings and queue sizes. Read and Write both run
 * through Transfer, which shares one lock and one event, so a single request is outstanding at a
 * time. Close has to detach and stop the thread before the handle is closed, and the shared
 * StopState lets it watch a thread object that frees itself.
 */
#include "ports/CommInt.h"

#include <chrono>
#include <thread>

namespace {

// Indexed by TBaudrate, so the order must follow the enum: br9600 is 6 and picks 9600.
constexpr DWORD kBaudRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                19200, 38400, 56000, 57600, 115200, 128000, 256000};

// Windows event masks in the order of TCommEventType.
constexpr DWORD kEventMasks[] = {EV_BREAK, EV_CTS,    EV_DSR,    EV_ERR,    EV_RING,
                                 EV_RLSD,  EV_RXCHAR, EV_RXFLAG, EV_TXEMPTY};

// DCB flag bits in the order of TCommOption.
constexpr DWORD kOptionFlags[] = {dcb::fParity, dcb::fDsrSensitivity, dcb::fTXContinueOnXoff,
                                  dcb::fErrorChar, dcb::fNull};

constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;

constexpr TCommEventTypes kAllEvents{evBreak, evCts,    evDsr,    evError,  evRing,
                                     evRlsd,  evRxChar, evRxFlag, evTxEmpty};

}  // namespace

// ---- TCommEventChars

TCommEventChars::TCommEventChars(TCustomComm* Owner) : CommOwner(Owner) {}

char TCommEventChars::GetEventChar(int Index) const {
    return Index >= 1 && Index <= 5 ? FChars[Index - 1] : '\0';
}

// An index outside 1 to 5 is ignored. Otherwise the character is stored first and then the whole
// DCB is sent, which does nothing while the port is closed.
void TCommEventChars::SetEventChar(int Index, char Value) {
    if (Index < 1 || Index > 5) return;
    FChars[Index - 1] = Value;
    if (CommOwner != nullptr) CommOwner->UpdateDataControlBlock();
}

// Copied characters reach an open port only with the next UpdateDataControlBlock, for example when
// a line setting changes.
void TCommEventChars::Assign(TPersistent* Source) {
    if (auto* chars = dynamic_cast<TCommEventChars*>(Source)) {
        CopyEventChars(*chars);
        return;
    }
    TPersistent::Assign(Source);
}

void TCommEventChars::CopyEventChars(const TCommEventChars& Source) {
    for (int i = 0; i < 5; ++i) FChars[i] = Source.FChars[i];
}

// ---- TCommEventThread

TCommEventThread::TCommEventThread(HANDLE Handle, TCommEventTypes Events) : CommHandle(Handle) {
    SetPriority(tpHigher);
    FreeOnTerminate = true;
    DWORD mask = 0;
    // Each chosen event adds its bit: evBreak and evRxChar give EV_BREAK | EV_RXCHAR, 0x41.
    for (int type = evBreak; type <= evTxEmpty; ++type)
        if (Events.Contains(static_cast<TCommEventType>(type))) mask |= kEventMasks[type];
    SetCommMask(CommHandle, mask);
    // Must exist before Start, because the loop takes its handle at once.
    WaitEvent = new TSimpleEvent;
    Start();
}

TCommEventThread::~TCommEventThread() {
    delete WaitEvent;
}

// Terminate comes before Signal so that the woken thread sees the stop request. Once shut_down is
// true the thread may free this object, so the last two steps work on a local copy of the shared
// state and touch no member.
void TCommEventThread::Shutdown() {
    std::shared_ptr<StopState> stop = FStop;
    Terminate();
    WaitEvent->Signal();
    stop->shut_down.store(true);
    stop->shut_down.notify_all();
}

void TCommEventThread::DeliverSignal() {
    if (!OnSignal) return;
    // Tells Close that it is being called from inside this hand-off. The guard clears the flag
    // even when a handler throws, and the object is still there for it because its thread is
    // blocked in Synchronize until this method returns.
    FDelivering = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FDelivering};
    OnSignal(this, EventMask);
}

// The guard reports the end on every way out, exceptions included, since Close polls finished and
// would otherwise wait forever.
void TCommEventThread::Execute() {
    struct Finished {
        StopState& stop;
        ~Finished() { stop.finished.store(true); }
    } finished{*FStop};
    RunEventLoop();
}

// WaitCommEvent either completes at once or stays pending until WaitEvent is signalled. EventMask
// is filled in by the driver and read by DeliverSignal on the main thread; Synchronize blocks this
// thread meanwhile, so no new wait can overwrite the mask during a delivery.
void TCommEventThread::RunEventLoop() {
    OVERLAPPED overlapped{};
    overlapped.hEvent = WaitEvent->Handle();
    const TThreadMethod deliver = [this] { DeliverSignal(); };
    while (!Terminated()) {
        bool complete = false;
        if (WaitCommEvent(CommHandle, &EventMask, &overlapped))
            complete = true;
        else if (GetLastError() == ERROR_IO_PENDING)
            complete = WaitEvent->Wait(INFINITE) == WaitSignalled;
        // Shutdown signals the same event as a finished wait, so the stop flag decides which of
        // the two it was; without this test a stop would be delivered as a line event.
        if (Terminated()) break;
        if (complete) {
            Synchronize(deliver);
            WaitEvent->Reset();
        }
    }
    // Terminated turns true before Shutdown signals WaitEvent. Running on to the end here could
    // free that event while Shutdown still needs it.
    FStop->shut_down.wait(false);  // until Shutdown has left this object
    // After a Close from inside a handler the handle is already closed, and its value may belong
    // to something else by now.
    if (FStop->released.load()) return;
    // The pending wait still refers to the OVERLAPPED on this stack. Setting an empty mask makes
    // it complete, and the blocking GetOverlappedResult makes sure of that before the frame goes
    // away.
    if (!HasOverlappedIoCompleted(&overlapped)) {
        SetCommMask(CommHandle, 0);
        DWORD transferred = 0;
        GetOverlappedResult(CommHandle, &overlapped, &transferred, TRUE);
    }
    PurgeComm(CommHandle, kPurgeAll);
}

// ---- TCustomComm

TCustomComm::TCustomComm(TComponent* AOwner)
    : TComponent(AOwner),
      FDeviceName("Com2"),
      FIoEvent(std::make_unique<TSimpleEvent>()),
      FIoLock(std::make_unique<TCriticalSection>()),
      FReadTimeout(1000),
      FWriteTimeout(1000),
      FReadBufSize(4096),
      FWriteBufSize(2048),
      FMonitorEvents(kAllEvents),
      FBaudRate(br9600),
      FParity(paNone),
      FStopbits(sb10),
      FDatabits(da8),
      FEventChars(std::make_unique<TCommEventChars>(this)),
      FOptions(),
      FFlowControl(fcDefault) {}

// Close comes first because the thread's OnSignal holds a pointer to this object.
TCustomComm::~TCustomComm() {
    Close();
    FEventChars.reset();
    FIoEvent.reset();
    FIoLock.reset();
}

// The code appears both in the text and in ErrorCode: "Read error" with 5 becomes "Read error
// (Error: 5) ".
void TCustomComm::RaiseCommError(const String& Msg, int Code) {
    throw ECommError(Msg + " (Error: " + IntToStr(Code) + ") ", Code);
}

void TCustomComm::CheckClosed() {
    if (PortOpened()) RaiseCommError("Port already assigned (open)", -1);
}

void TCustomComm::CreatePortHandle() {
    // Share mode 0 gives this port sole use of the device. The overlapped flag is required by
    // Transfer and by the event thread, which both pass an OVERLAPPED.
    FHandle = CreateFileA(FDeviceName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (FHandle == INVALID_HANDLE_VALUE)
        RaiseCommError("Error accessing specified device", static_cast<int>(GetLastError()));
    // A device name can also open an ordinary file; only character devices are accepted. The
    // handle is closed before raising, so the port counts as closed afterwards.
    if (GetFileType(FHandle) != FILE_TYPE_CHAR) {
        ClosePortHandle();
        RaiseCommError("Invalid device handle, access denied", -1);
    }
}

void TCustomComm::ClosePortHandle() {
    CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
}

void TCustomComm::Open() {
    CheckClosed();
    CreatePortHandle();
    // CreatePortHandle is virtual, and an override may return without a handle; Open then ends
    // quietly.
    if (!PortOpened()) return;
    FEventThread = new TCommEventThread(FHandle, FMonitorEvents);
    // Setting this after the thread has started loses no event: DeliverSignal reads it on the main
    // thread, which is busy here until Open returns.
    FEventThread->OnSignal = [this](TObject* Sender, DWORD EventMask) {
        HandleCommEvent(Sender, EventMask);
    };
    ApplyTimeouts();
    UpdateDataControlBlock();
    if (!SetupComm(FHandle, static_cast<DWORD>(FReadBufSize), static_cast<DWORD>(FWriteBufSize)))
        RaiseCommError("Error initializing Read/Write Buffers", static_cast<int>(GetLastError()));
}

// Clearing FEventThread makes a running HandleCommEvent skip its remaining handlers, and clearing
// OnSignal turns a hand-off still in the queue into a no-op. The copy of FStop stays valid after
// the thread has freed itself.
void TCustomComm::Close() {
    if (!PortOpened()) return;
    if (TCommEventThread* thread = FEventThread) {
        FEventThread = nullptr;
        thread->OnSignal = nullptr;
        std::shared_ptr<TCommEventThread::StopState> stop = thread->FStop;
        if (thread->FDelivering) {
            // Called from inside this thread's hand-off: the thread waits for us, and its last
            // wait has completed, so nothing is pending on the port. It ends once we return.
            stop->released.store(true);
            // released must be set before this call, since the thread reads it as soon as
            // shut_down is true. Waiting for finished here would deadlock, as the thread is itself
            // waiting for this hand-off to return.
            thread->Shutdown();
            PurgeComm(FHandle, kPurgeAll);
        } else {
            thread->Shutdown();
            SetCommMask(FHandle, 0);  // also ends a wait the thread is just starting
            // The thread may be blocked in Synchronize, which needs the main thread to run the
            // queued call; a plain wait there would never end, so the main thread keeps serving
            // the queue.
            while (!stop->finished.load()) {
                if (IsMainThread())
                    CheckSynchronize(std::chrono::milliseconds(1));
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    ClosePortHandle();
}

// Lets go of the thread without stopping it or waiting for it. The port stays open, and a later
// Close then only closes the handle.
void TCustomComm::ForgetEventThread() {
    if (FEventThread == nullptr) return;
    FEventThread->OnSignal = nullptr;
    FEventThread->FStop->released.store(true);
    FEventThread = nullptr;
}

void TCustomComm::LockIo() {
    FIoLock->Lock();
}

void TCustomComm::UnlockIo() {
    FIoLock->Unlock();
}

int TCustomComm::Transfer(bool Writing, void* Buffer, int Count) {
    const char* failure = Writing ? "Write error" : "Read error";
    // Checked before the cast to DWORD, which would turn -1 into 4294967295 bytes.
    if (Count < 0) RaiseCommError(failure, static_cast<int>(ERROR_INVALID_PARAMETER));
    LockIo();
    // Releases the lock on the raising paths too.
    struct Unlock {
        TCustomComm& comm;
        ~Unlock() { comm.UnlockIo(); }
    } unlock{*this};
    OVERLAPPED overlapped{};
    overlapped.hEvent = FIoEvent->Handle();
    DWORD count = 0;
    const BOOL started =
        Writing ? WriteFile(FHandle, Buffer, static_cast<DWORD>(Count), &count, &overlapped)
                : ReadFile(FHandle, Buffer, static_cast<DWORD>(Count), &count, &overlapped);
    if (!started) {
        const DWORD error = GetLastError();
        // ERROR_IO_PENDING is the normal answer for a request still under way; any other error
        // means nothing was started and there is nothing to cancel.
        if (error != ERROR_IO_PENDING) RaiseCommError(failure, static_cast<int>(error));
    }
    const int timeout = Writing ? FWriteTimeout : FReadTimeout;
    int result;
    // A time-out of -1 becomes 0xFFFFFFFF, which is INFINITE.
    if (FIoEvent->Wait(static_cast<DWORD>(timeout)) == WaitSignalled) {
        GetOverlappedResult(FHandle, &overlapped, &count, FALSE);
        result = static_cast<int>(count);
    } else {
        // CancelIo ends only requests issued by this thread, so the event thread's wait goes on.
        // The blocking GetOverlappedResult then holds until the driver has let go of the caller's
        // buffer and the local OVERLAPPED. Bytes moved before the cancellation are not reported.
        CancelIo(FHandle);
        GetOverlappedResult(FHandle, &overlapped, &count, TRUE);
        result = -1;
    }
    FIoEvent->Reset();
    return result;
}

int TCustomComm::Write(const void* Buffer, int Count) {
    return Transfer(true, const_cast<void*>(Buffer), Count);
}

int TCustomComm::Read(void* Buffer, int Count) {
    return Transfer(false, Buffer, Count);
}

bool TCustomComm::ModemSignalOn(int Line) {
    // The leading 0 lets Line index the table directly; it is also the bit for unknown lines, so
    // the final test yields false for them.
    static constexpr DWORD kLines[] = {0, MS_CTS_ON, MS_DSR_ON, MS_RING_ON, MS_RLSD_ON};
    const DWORD bit = Line >= 1 && Line <= 4 ? kLines[Line] : 0;
    DWORD status = 0;
    if (!PortOpened() || !GetCommModemStatus(FHandle, &status)) return false;
    return (status & bit) != 0;
}

bool TCustomComm::EscapeCommand(DWORD Function) {
    if (!PortOpened()) RaiseCommError("Port not open, unable to complete operation", -1);
    if (!EscapeCommFunction(FHandle, Function))
        RaiseCommError("EscapeCommFunction failure", static_cast<int>(GetLastError()));
    return true;
}

void TCustomComm::SetDtrLine(bool On) {
    EscapeCommand(On ? SETDTR : CLRDTR);
}

void TCustomComm::SetRtsLine(bool On) {
    EscapeCommand(On ? SETRTS : CLRRTS);
}

void TCustomComm::SetBreakState(bool On) {
    EscapeCommand(On ? SETBREAK : CLRBREAK);
    if (PortOpened()) PurgeComm(FHandle, kPurgeAll);
}

void TCustomComm::SetXonState(bool On) {
    EscapeCommand(On ? SETXON : SETXOFF);
}

int TCustomComm::ProviderSubType() {
    COMMCONFIG config{};
    DWORD size = sizeof config;
    if (!GetCommConfig(FHandle, &config, &size)) return -1;
    return static_cast<int>(config.dwProviderSubType);
}

void TCustomComm::UpdateDataControlBlock() {
    if (!PortOpened()) return;
    // Starts from the driver's current state, so DCB members not set below keep their values.
    GetCommState(FHandle, &FDataControlBlock);
    DCB& dcb = FDataControlBlock;
    dcb.BaudRate = kBaudRates[FBaudRate];
    // The parity and stop bit enums have the same values as the Windows constants (paEven is 2,
    // like EVENPARITY), so a plain cast is enough and their order must not change.
    dcb.Parity = static_cast<BYTE>(FParity);
    dcb.StopBits = static_cast<BYTE>(FStopbits);
    // TDatabits starts at four bits: da8 is 4, giving 8.
    dcb.ByteSize = static_cast<BYTE>(4 + FDatabits);
    dcb.XonChar = FEventChars->XonChar();
    dcb.XoffChar = FEventChars->XoffChar();
    dcb.ErrorChar = FEventChars->ErrorChar();
    dcb.EofChar = FEventChars->EofChar();
    dcb.EvtChar = FEventChars->EvtChar();
    // With the default 4096 bytes both limits are 1024: the sender is held off when fewer than
    // 1024 bytes are free and let go again when fewer than 1024 are waiting.
    dcb.XonLim = static_cast<WORD>(FReadBufSize / 4);
    dcb.XoffLim = static_cast<WORD>(FReadBufSize / 4);
    // Must run before the option loop, because it may rewrite all the flags and would wipe the
    // option bits.
    ApplyFlowControl();
    for (int option = coParityCheck; option <= coNullStrip; ++option) {
        if (FOptions.Contains(static_cast<TCommOption>(option)))
            dcb.Flags |= kOptionFlags[option];
        else
            dcb.Flags &= ~kOptionFlags[option];
    }
    if (!SetCommState(FHandle, &dcb))
        RaiseCommError("Error updating DataControlBlock", static_cast<int>(GetLastError()));
}

void TCustomComm::ApplyFlowControl() {
    DWORD& flags = FDataControlBlock.Flags;
    // fcDefault keeps the flags read from the driver. Every other mode starts again from fBinary
    // alone, so handshake bits of an earlier mode do not linger; fcNone adds nothing to that.
    if (FFlowControl == fcDefault) return;
    flags = dcb::fBinary;
    switch (FFlowControl) {
        case fcCTS:
            flags |= dcb::fOutxCtsFlow | (RTS_CONTROL_HANDSHAKE << dcb::fRtsControlShift);
            break;
        case fcDTR:
            flags |= dcb::fOutxDsrFlow | (DTR_CONTROL_HANDSHAKE << dcb::fDtrControlShift);
            break;
        case fcSoftware:
            flags |= dcb::fOutX | dcb::fInX;
            break;
        default:
            break;
    }
}

void TCustomComm::ApplyTimeouts() {
    // An interval of MAXDWORD with zero totals makes a read return at once with whatever is
    // queued, so Read on an empty queue gives 0 instead of waiting. Writes get no driver time-out;
    // Transfer limits them with FWriteTimeout.
    COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0};
    if (!SetCommTimeouts(FHandle, &timeouts))
        RaiseCommError("Error updating CommTimeouts", static_cast<int>(GetLastError()));
}

void TCustomComm::HandleCommEvent(TObject* Sender, DWORD EventMask) {
    DWORD errors = 0;
    COMSTAT stat{};
    // Fetches the error bits for OnError and the queue length for OnRxChar. On failure both become
    // 0, so OnRxChar does not fire.
    if (!ClearCommError(FHandle, &errors, &stat)) {
        errors = 0;
        stat.cbInQue = 0;
    }
    // A handler that closes the port (or opens it again) ends this delivery.
    TCommEventThread* const source = FEventThread;
    // Comparing pointers also detects a port that was closed and opened again: the old thread
    // object still exists, blocked in its hand-off, so the new one has another address.
    auto live = [&] { return FEventThread == source && source != nullptr; };
    auto fire = [&](DWORD mask, const TNotifyEvent& handler) {
        if ((EventMask & mask) && handler && live()) handler(this);
    };
    try {
        fire(EV_BREAK, OnBreak);
        fire(EV_CTS, OnCts);
        fire(EV_DSR, OnDsr);
        if ((EventMask & EV_ERR) && OnError && live()) OnError(this, static_cast<int>(errors));
        fire(EV_RING, OnRing);
        fire(EV_RLSD, OnRlsd);
        // The queue can be empty already if an earlier Read took the characters. The count was
        // taken before the first handler ran.
        if ((EventMask & EV_RXCHAR) && OnRxChar && stat.cbInQue > 0 && live())
            OnRxChar(this, static_cast<int>(stat.cbInQue));
        fire(EV_RXFLAG, OnRxFlag);
        fire(EV_TXEMPTY, OnTxEmpty);
    } catch (...) {
        // The exception goes back to the event thread, which ends: no further events.
        if (FEventThread == Sender) ForgetEventThread();
        throw;
    }
}

void TCustomComm::SetDeviceName(const String& Value) {
    // An unchanged value returns before CheckClosed, so repeating it on an open port does not
    // raise. The buffer sizes and monitored events follow the same pattern, since Open is what
    // puts them to use.
    if (Value == FDeviceName) return;
    CheckClosed();
    FDeviceName = Value;
}

void TCustomComm::SetReadBufSize(int Value) {
    if (Value == FReadBufSize) return;
    CheckClosed();
    FReadBufSize = Value;
}

void TCustomComm::SetWriteBufSize(int Value) {
    if (Value == FWriteBufSize) return;
    CheckClosed();
    FWriteBufSize = Value;
}

void TCustomComm::SetMonitorEvents(TCommEventTypes Value) {
    if (Value == FMonitorEvents) return;
    CheckClosed();
    FMonitorEvents = Value;
}

// Unlike the settings above, these may change while the port is open. The field is stored before
// the update, so it keeps the new value even if UpdateDataControlBlock raises.
template <class Value>
void TCustomComm::SetLineSetting(Value& Field, Value NewValue) {
    if (Field == NewValue) return;
    Field = NewValue;
    UpdateDataControlBlock();
}

void TCustomComm::SetBaudRate(TBaudrate Value) {
    SetLineSetting(FBaudRate, Value);
}

void TCustomComm::SetParity(TParity Value) {
    SetLineSetting(FParity, Value);
}

void TCustomComm::SetStopbits(TStopbits Value) {
    SetLineSetting(FStopbits, Value);
}

void TCustomComm::SetDatabits(TDatabits Value) {
    SetLineSetting(FDatabits, Value);
}

void TCustomComm::SetOptions(TCommOptions Value) {
    SetLineSetting(FOptions, Value);
}

void TCustomComm::SetFlowControl(TFlowControl Value) {
    SetLineSetting(FFlowControl, Value);
}

// Codes not listed, including the -1 that ProviderSubType returns on failure, get the default
// text.
String ProviderSubTypeName(int SubType) {
    switch (SubType) {
        case 0x000:
            return "Unspecified";
        case 0x001:
            return "RS-232 serial port";
        case 0x002:
            return "Parallel port";
        case 0x003:
            return "RS-422 port";
        case 0x004:
            return "RS-423 port";
        case 0x005:
            return "RS-449 port";
        case 0x006:
            return "Modem device";
        case 0x021:
            return "FAX device";
        case 0x022:
            return "Scanner device";
        case 0x100:
            return "Unspecified network bridge";
        case 0x101:
            return "LAT protocol";
        case 0x102:
            return "TCP/IP Telnet protocol";
        case 0x103:
            return "X.25 standards";
        default:
            return "Unknown provider id";
    }
}
