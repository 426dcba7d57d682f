#include "comm_port.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "win/kernel.h"

namespace win::comm {

namespace {

constexpr ULONG_PTR kStatusWin32 = 0xC0070000;
constexpr DWORD kDefaultQueue = 4096;

// Pairs with the release store in Complete: whoever sees a final status here also sees the
// transfer count and the data written before it.
ULONG_PTR LoadStatus(const OVERLAPPED* overlapped) {
    return std::atomic_ref<ULONG_PTR>(const_cast<ULONG_PTR&>(overlapped->Internal))
        .load(std::memory_order_acquire);
}

// Must run before the request can complete, or it would wipe out the result and reset an event
// that was already signalled.
void Start(OVERLAPPED* overlapped) {
    overlapped->InternalHigh = 0;
    std::atomic_ref<ULONG_PTR>(overlapped->Internal)
        .store(STATUS_PENDING, std::memory_order_release);
    if (overlapped->hEvent != nullptr) ResetEvent(overlapped->hEvent);
}

// Such a read takes what is queued, perhaps nothing, and does not wait.
bool Immediate(const COMMTIMEOUTS& t) {
    return t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
           t.ReadTotalTimeoutConstant == 0;
}

// MAXDWORD interval and multiplier with a constant: the first byte completes the read.
bool FirstByteEnds(const COMMTIMEOUTS& t) {
    return t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
           t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != MAXDWORD;
}

// Zero stands for no time-out, so the request gets no deadline at all rather than one that has
// already passed.
std::optional<CommPort::Clock::time_point> After(std::uint64_t milliseconds) {
    if (milliseconds == 0) return std::nullopt;
    return CommPort::Clock::now() + std::chrono::milliseconds(milliseconds);
}

// Kept per thread and counted over all ports together, so depth reaches zero only when the thread
// holds no port's lock.
struct ThreadLocks {
    int depth = 0;
    bool running = false;
    std::vector<std::function<void()>> deferred;
};

ThreadLocks& Held() {
    thread_local ThreadLocks held;
    return held;
}

}  // namespace

void PortLock::lock() {
    mutex_.lock();
    ++Held().depth;
}

// The mutex is released before any deferred work runs. That work may lock and unlock ports itself,
// which brings depth back to zero inside this call; the running flag makes such an inner unlock
// return instead of starting a second drain.
void PortLock::unlock() {
    mutex_.unlock();
    ThreadLocks& held = Held();
    if (--held.depth > 0 || held.running) return;
    held.running = true;
    while (!held.deferred.empty()) {
        std::vector<std::function<void()>> work;
        // Swapped out first because the work may defer more, which would change the vector during
        // the loop. The outer loop then picks up the additions.
        work.swap(held.deferred);
        for (auto& fn : work) fn();
    }
    held.running = false;
}

bool PortLock::HeldByThisThread() {
    return Held().depth > 0;
}

// Only queues the work: if this thread holds no lock, it waits for the thread's next outermost
// unlock.
void PortLock::Defer(std::function<void()> work) {
    Held().deferred.push_back(std::move(work));
}

// Other errors keep their low 16 bits inside the status so that ErrorOfStatus can get them back:
// error 5 becomes 0xC0070005 and then 5 again.
ULONG_PTR StatusOfError(DWORD error) {
    if (error == ERROR_SUCCESS) return kStatusSuccess;
    if (error == ERROR_OPERATION_ABORTED) return kStatusCancelled;
    return kStatusWin32 | (error & 0xFFFF);
}

DWORD ErrorOfStatus(ULONG_PTR status) {
    if (status == kStatusSuccess) return ERROR_SUCCESS;
    if (status == kStatusCancelled) return ERROR_OPERATION_ABORTED;
    if ((status & 0xFFFF0000) == kStatusWin32) return static_cast<DWORD>(status & 0xFFFF);
    return ERROR_GEN_FAILURE;
}

DWORD CheckFrame(const DCB& dcb) {
    if (dcb.BaudRate == 0) return ERROR_INVALID_PARAMETER;
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8) return ERROR_INVALID_PARAMETER;
    if (dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS) return ERROR_INVALID_PARAMETER;
    // One and a half stop bits go only with 5 data bits, and two only with 6 to 8.
    if (dcb.StopBits == ONE5STOPBITS && dcb.ByteSize != 5) return ERROR_INVALID_PARAMETER;
    if (dcb.StopBits == TWOSTOPBITS && dcb.ByteSize == 5) return ERROR_INVALID_PARAMETER;
    // With software flow control on, equal characters could not tell stop from go. With it off
    // they do no harm and are accepted.
    if ((dcb.Flags & (dcb::fOutX | dcb::fInX)) && dcb.XonChar == dcb.XoffChar)
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

DCB DefaultDcb(DWORD in_queue) {
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = 9600;
    dcb.Flags = dcb::fBinary | (DTR_CONTROL_ENABLE << dcb::fDtrControlShift) |
                (RTS_CONTROL_ENABLE << dcb::fRtsControlShift);
    // Both limits are a quarter of the queue: 1024 for the default 4096.
    dcb.XonLim = static_cast<WORD>(in_queue / 4);
    dcb.XoffLim = static_cast<WORD>(in_queue / 4);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    return dcb;
}

CommPort::CommPort(std::string device)
    : device_(std::move(device)),
      dcb_(DefaultDcb(kDefaultQueue)),
      in_size_(kDefaultQueue),
      out_size_(kDefaultQueue) {}

// The derived part is already destroyed here, so nothing below may reach a backend hook. Ending
// the requests only writes their records and signals their events.
CommPort::~CommPort() {
    std::lock_guard lock(mutex_);
    AbortRequests([](DWORD) { return true; });
    if (wait_) {
        *wait_->mask = 0;
        Complete(wait_->overlapped, kStatusCancelled, 0);
        wait_.reset();
    }
}

// The order matters: the count is stored first and the status last with release, so a thread that
// polls the status never pairs a final status with an old count. The event and the condition
// variable follow, since those they wake look at the status.
void CommPort::Complete(OVERLAPPED* overlapped, ULONG_PTR status, DWORD transferred) {
    std::atomic_ref<ULONG_PTR>(overlapped->InternalHigh)
        .store(transferred, std::memory_order_relaxed);
    std::atomic_ref<ULONG_PTR>(overlapped->Internal).store(status, std::memory_order_release);
    if (overlapped->hEvent != nullptr) SetEvent(overlapped->hEvent);
    completed_.notify_all();
}

DWORD CommPort::Setup(DWORD in_queue, DWORD out_queue) {
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    if (in_queue == 0 || out_queue == 0) return ERROR_INVALID_PARAMETER;
    // Shrinking the queue drops nothing already in it; Receive refuses new bytes until the count
    // is below the new size.
    in_size_ = in_queue;
    out_size_ = out_queue;
    return ERROR_SUCCESS;
}

DWORD CommPort::GetState(DCB& dcb) {
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    dcb = dcb_;
    return ERROR_SUCCESS;
}

DWORD CommPort::SetState(const DCB& dcb) {
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    if (DWORD error = CheckFrame(dcb)) return error;
    DCB next = dcb;
    next.DCBlength = sizeof(DCB);
    if (DWORD error = ApplyState(next)) return error;
    // Stored only after the device took it, so after a refusal GetState still gives the settings
    // in force.
    dcb_ = next;
    // The new settings may have ended a flow-control hold, so waiting output is offered to the
    // backend again.
    if (OutputPending()) OutputQueued();
    return ERROR_SUCCESS;
}

DWORD CommPort::GetTimeouts(COMMTIMEOUTS& timeouts) {
    std::lock_guard lock(mutex_);
    timeouts = timeouts_;
    return failed_;
}

DWORD CommPort::SetTimeouts(const COMMTIMEOUTS& timeouts) {
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    if (timeouts.ReadIntervalTimeout == MAXDWORD &&
        timeouts.ReadTotalTimeoutMultiplier == MAXDWORD &&
        timeouts.ReadTotalTimeoutConstant == MAXDWORD)
        return ERROR_INVALID_PARAMETER;
    // Requests already queued keep the deadlines they were given, but ReadCompletes goes by the
    // new values from now on.
    timeouts_ = timeouts;
    return ERROR_SUCCESS;
}

DWORD CommPort::SetMask(DWORD mask) {
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    // A new mask ends a pending wait successfully with an event mask of zero.
    if (wait_) {
        *wait_->mask = 0;
        Complete(wait_->overlapped, kStatusSuccess, sizeof(DWORD));
        wait_.reset();
    }
    // Events gathered under the old mask are dropped, so the next wait reports only what happens
    // from here on.
    history_ = 0;
    mask_ = mask & 0x1FF;
    return ERROR_SUCCESS;
}

DWORD CommPort::GetMask(DWORD& mask) {
    std::lock_guard lock(mutex_);
    mask = mask_;
    return failed_;
}

DWORD CommPort::WaitEvent(DWORD* mask, OVERLAPPED* overlapped) {
    if (mask == nullptr) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    // One wait at a time, and not with an empty mask, since no event could then end it.
    if (mask_ == 0 || wait_) return ERROR_INVALID_PARAMETER;
    Start(overlapped);
    // Events that came while nobody waited are handed over at once, all together, and then
    // forgotten.
    if (history_ != 0) {
        *mask = history_;
        history_ = 0;
        Complete(overlapped, kStatusSuccess, sizeof(DWORD));
        return ERROR_SUCCESS;
    }
    wait_ = PendingWait{overlapped, mask, GetCurrentThreadId()};
    return ERROR_IO_PENDING;
}

DWORD CommPort::ClearError(DWORD* errors, COMSTAT* stat) {
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    if (errors != nullptr) *errors = errors_;
    // Cleared even when the caller passes no pointer. Under fAbortOnError, Read and Write are
    // refused until this has happened.
    errors_ = 0;
    if (stat != nullptr) {
        *stat = COMSTAT{};
        HoldFlags(*stat);
        stat->cbInQue = static_cast<DWORD>(input_.size());
        stat->cbOutQue = static_cast<DWORD>(out_count_);
    }
    return ERROR_SUCCESS;
}

DWORD CommPort::ModemStatus(DWORD& status) {
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    status = LineStatus();
    return ERROR_SUCCESS;
}

DWORD CommPort::Escape(DWORD function) {
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    const DWORD rts = (dcb_.Flags & dcb::fRtsControlMask) >> dcb::fRtsControlShift;
    const DWORD dtr = (dcb_.Flags & dcb::fDtrControlMask) >> dcb::fDtrControlShift;
    switch (function) {
        case SETRTS:
        case CLRRTS:
            // A line that flow control drives cannot also be set by hand.
            if (rts == RTS_CONTROL_HANDSHAKE || rts == RTS_CONTROL_TOGGLE)
                return ERROR_INVALID_PARAMETER;
            break;
        case SETDTR:
        case CLRDTR:
            if (dtr == DTR_CONTROL_HANDSHAKE) return ERROR_INVALID_PARAMETER;
            break;
        case SETXOFF:
        case SETXON:
        case SETBREAK:
        case CLRBREAK:
            break;
        default:
            return ERROR_INVALID_PARAMETER;
    }
    return SetLine(function);
}

// Ends the requests whose issuing thread pick accepts, reporting the bytes each had already moved.
// The event wait is left to the callers. The lock must be held.
template <class Pick>
void CommPort::AbortRequests(Pick pick) {
    for (auto it = reads_.begin(); it != reads_.end();) {
        if (!pick(it->thread)) {
            ++it;
            continue;
        }
        FinishRead(*it, kStatusCancelled);
        it = reads_.erase(it);
    }
    for (auto it = writes_.begin(); it != writes_.end();) {
        if (!pick(it->thread)) {
            ++it;
            continue;
        }
        // Keeps out_count_ equal to the unsent bytes over all queued writes: a write of 100 with
        // 30 sent takes off the other 70.
        out_count_ -= it->count - it->done;
        Complete(it->overlapped, kStatusCancelled, it->done);
        it = writes_.erase(it);
    }
}

DWORD CommPort::Purge(DWORD flags) {
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    if (flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        return ERROR_INVALID_PARAMETER;
    if (flags & PURGE_TXABORT) {
        for (Request& write : writes_) {
            out_count_ -= write.count - write.done;
            Complete(write.overlapped, kStatusCancelled, write.done);
        }
        writes_.clear();
    }
    if (flags & PURGE_RXABORT) {
        for (Request& read : reads_) FinishRead(read, kStatusCancelled);
        reads_.clear();
    }
    // Drops the queued bytes but leaves pending reads waiting; ending those takes PURGE_RXABORT.
    if (flags & PURGE_RXCLEAR) input_.clear();
    PurgeDevice(flags);
    // Comes after PurgeDevice, so a backend that resumes its intake here finds its own buffer
    // already cleared.
    if (flags & PURGE_RXCLEAR) InputDrained();
    return ERROR_SUCCESS;
}

std::optional<CommPort::Clock::time_point> CommPort::ReadDeadline(DWORD count) const {
    if (Immediate(timeouts_)) return std::nullopt;
    // The constant alone counts here, whatever the size of the read.
    if (FirstByteEnds(timeouts_)) return After(timeouts_.ReadTotalTimeoutConstant);
    // With a multiplier of 2, a constant of 50 and 100 bytes asked for, the deadline is 250 ms
    // away. Widening to 64 bits keeps the product from wrapping; both values zero mean no
    // deadline.
    return After(std::uint64_t{timeouts_.ReadTotalTimeoutMultiplier} * count +
                 timeouts_.ReadTotalTimeoutConstant);
}

std::optional<CommPort::Clock::time_point> CommPort::WriteDeadline(DWORD count) const {
    return After(std::uint64_t{timeouts_.WriteTotalTimeoutMultiplier} * count +
                 timeouts_.WriteTotalTimeoutConstant);
}

// Passes on only the earliest deadline. Expire calls this again for those that are left, so the
// backend needs just one timer.
void CommPort::ArmTimer() {
    std::optional<Clock::time_point> first;
    auto consider = [&](const Request& r) {
        if (r.deadline && (!first || *r.deadline < *first)) first = r.deadline;
    };
    for (const Request& r : reads_) consider(r);
    for (const Request& r : writes_) consider(r);
    if (first) TimerDue(*first);
}

void CommPort::Expire() {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    for (auto it = reads_.begin(); it != reads_.end();) {
        if (!it->deadline || *it->deadline > now) {
            ++it;
            continue;
        }
        // A time-out is not an error: the request succeeds with the bytes it has so far, possibly
        // none.
        FinishRead(*it, kStatusSuccess);
        it = reads_.erase(it);
    }
    for (auto it = writes_.begin(); it != writes_.end();) {
        if (!it->deadline || *it->deadline > now) {
            ++it;
            continue;
        }
        out_count_ -= it->count - it->done;
        Complete(it->overlapped, kStatusSuccess, it->done);
        it = writes_.erase(it);
    }
    ArmTimer();
}

// A read of zero bytes is complete at once, since done equals count from the start.
bool CommPort::ReadCompletes(const Request& read) const {
    if (read.done == read.count || Immediate(timeouts_)) return true;
    return FirstByteEnds(timeouts_) && read.done > 0;
}

void CommPort::FinishRead(Request& read, ULONG_PTR status) {
    Complete(read.overlapped, status, read.done);
}

// Serves reads strictly in the order they were issued. With 3 bytes queued, a read of 8 takes all
// 3 and stays at the front, and a later read gets nothing until the first one ends.
void CommPort::ServeReads() {
    bool drained = false;
    while (!reads_.empty()) {
        Request& read = reads_.front();
        const std::size_t take = std::min<std::size_t>(read.count - read.done, input_.size());
        std::copy_n(input_.begin(), take, read.buffer + read.done);
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(take));
        read.done += static_cast<DWORD>(take);
        drained = drained || take > 0;
        if (!ReadCompletes(read)) break;
        FinishRead(read, kStatusSuccess);
        reads_.pop_front();
    }
    // Called once, after the loop: a backend that answers with more bytes would come back in here
    // through Receive and must find the queues settled.
    if (drained) InputDrained();
}

DWORD CommPort::Read(BYTE* buffer, DWORD count, OVERLAPPED* overlapped) {
    if (buffer == nullptr && count > 0) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    if ((dcb_.Flags & dcb::fAbortOnError) && errors_) return ERROR_OPERATION_ABORTED;
    Start(overlapped);
    // Queued even when enough input is there, so that it cannot overtake an earlier read.
    reads_.push_back(
        Request{overlapped, buffer, count, 0, GetCurrentThreadId(), ReadDeadline(count)});
    ServeReads();
    if (HasOverlappedIoCompleted(overlapped)) return ERROR_SUCCESS;
    ArmTimer();
    return ERROR_IO_PENDING;
}

DWORD CommPort::Write(const BYTE* buffer, DWORD count, OVERLAPPED* overlapped) {
    if (buffer == nullptr && count > 0) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    if (failed_) return failed_;
    if ((dcb_.Flags & dcb::fAbortOnError) && errors_) return ERROR_OPERATION_ABORTED;
    Start(overlapped);
    // Completes at once, without waiting for the writes queued before it.
    if (count == 0) {
        Complete(overlapped, kStatusSuccess, 0);
        return ERROR_SUCCESS;
    }
    // The cast only lets reads and writes share one type; a write's buffer is only read from. The
    // deadline is fixed now, from the full count.
    writes_.push_back(Request{overlapped, const_cast<BYTE*>(buffer), count, 0, GetCurrentThreadId(),
                              WriteDeadline(count)});
    out_count_ += count;
    OutputQueued();
    // The backend may have taken all the bytes inside OutputQueued. The record tells, while the
    // queue entry may be gone.
    if (HasOverlappedIoCompleted(overlapped)) return ERROR_SUCCESS;
    ArmTimer();
    return ERROR_IO_PENDING;
}

DWORD CommPort::Result(OVERLAPPED* overlapped, DWORD& transferred, bool wait) {
    std::unique_lock lock(mutex_);
    if (!HasOverlappedIoCompleted(overlapped)) {
        if (!wait) return ERROR_IO_INCOMPLETE;
        // The condition variable serves all requests of the port, so a wake-up may belong to
        // another one. The wait releases the lock just one level deep, so calling this with the
        // lock already held would keep out whoever completes the request.
        completed_.wait(lock, [&] { return HasOverlappedIoCompleted(overlapped); });
    }
    transferred = static_cast<DWORD>(overlapped->InternalHigh);
    return ErrorOfStatus(LoadStatus(overlapped));
}

// Ends only what the calling thread issued, and succeeds even when there was nothing to end.
DWORD CommPort::Cancel() {
    std::lock_guard lock(mutex_);
    const DWORD self = GetCurrentThreadId();
    AbortRequests([self](DWORD thread) { return thread == self; });
    if (wait_ && wait_->thread == self) {
        *wait_->mask = 0;
        Complete(wait_->overlapped, kStatusCancelled, 0);
        wait_.reset();
    }
    return ERROR_SUCCESS;
}

void CommPort::Fail(DWORD error) {
    std::lock_guard lock(mutex_);
    // The first error stays; a later one does not replace it.
    if (failed_) return;
    failed_ = error;
    const ULONG_PTR status = StatusOfError(error);
    for (Request& read : reads_) FinishRead(read, status);
    reads_.clear();
    for (Request& write : writes_) Complete(write.overlapped, status, write.done);
    writes_.clear();
    out_count_ = 0;
    if (wait_) {
        *wait_->mask = 0;
        Complete(wait_->overlapped, status, 0);
        wait_.reset();
    }
}

// The order of the steps decides the outcome: errors are recorded before the byte can be dropped,
// and replacement comes before the null test, so with fNull set an ErrorChar of zero is discarded
// too. A byte with a parity or framing error is otherwise queued like any other.
void CommPort::Receive(BYTE byte, DWORD line_errors) {
    if (line_errors & CE_BREAK) {
        errors_ |= CE_BREAK;
        Raise(EV_BREAK);
        return;  // the break's zero character is not queued
    }
    if (line_errors & (CE_RXPARITY | CE_FRAME)) {
        errors_ |= line_errors & (CE_RXPARITY | CE_FRAME);
        Raise(EV_ERR);
    }
    const DWORD flags = dcb_.Flags;
    // A port without modem lines skips this test, or it would drop every byte.
    if ((flags & dcb::fDsrSensitivity) && HasModemLines() && !(LineStatus() & MS_DSR_ON)) return;
    if ((line_errors & CE_RXPARITY) && (flags & dcb::fParity) && (flags & dcb::fErrorChar))
        byte = static_cast<BYTE>(dcb_.ErrorChar);
    if ((flags & dcb::fNull) && byte == 0) return;
    // A full queue loses the new byte and keeps the old ones.
    if (input_.size() >= in_size_) {
        errors_ |= CE_RXOVER;
        return;
    }
    input_.push_back(byte);
    Raise(EV_RXCHAR | (byte == static_cast<BYTE>(dcb_.EvtChar) ? EV_RXFLAG : 0));
    if (!reads_.empty()) ServeReads();
}

void CommPort::AddErrors(DWORD errors) {
    errors_ |= errors;
    if (errors & (CE_OVERRUN | CE_RXPARITY | CE_FRAME)) Raise(EV_ERR);
}

void CommPort::Raise(DWORD events) {
    events &= mask_;
    if (events == 0) return;
    history_ |= events;
    if (!wait_ || events_held_ > 0) return;
    *wait_->mask = history_;
    history_ = 0;
    Complete(wait_->overlapped, kStatusSuccess, sizeof(DWORD));
    wait_.reset();
}

void CommPort::ReleaseEvents() {
    if (--events_held_ > 0 || history_ == 0) return;
    Raise(history_);
}

// Gathers across writes without consuming anything: with writes of 3 and 10 bytes and a max of 8,
// it gives 3 from the first and 5 from the second. The bytes count as sent only after Sent.
std::size_t CommPort::PeekOutput(BYTE* out, std::size_t max) const {
    std::size_t n = 0;
    for (const Request& write : writes_) {
        const std::size_t take = std::min<std::size_t>(write.count - write.done, max - n);
        std::copy_n(write.buffer + write.done, take, out + n);
        n += take;
        if (n == max) break;
    }
    return n;
}

// Spreads the count over the writes from the front: 8 bytes over writes of 3 and 10 complete the
// first and leave the second with done at 5. Capping at out_count_ keeps the unsigned total from
// wrapping.
void CommPort::Sent(std::size_t count) {
    out_count_ -= std::min(count, out_count_);
    while (count > 0 && !writes_.empty()) {
        Request& write = writes_.front();
        const std::size_t take = std::min<std::size_t>(write.count - write.done, count);
        write.done += static_cast<DWORD>(take);
        count -= take;
        if (write.done < write.count) break;
        Complete(write.overlapped, kStatusSuccess, write.done);
        writes_.pop_front();
    }
}

}  // namespace win::comm
