#include "win/kernel.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#include "handle_table.h"

namespace {

thread_local DWORD last_error = 0;

// Sleeps while `word` holds `value`, at most `relative` when given; wakes up to `count` sleepers.
void futex_wait(std::atomic<std::uint32_t>& word, std::uint32_t value, const timespec* relative) {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value,
              relative, nullptr, 0);
}

void futex_wake(std::atomic<std::uint32_t>& word, int count) {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count,
              nullptr, nullptr, 0);
}

// An event is one word that its waiters sleep on: setting it wakes them with one system call
// (none when nobody sleeps), and a woken waiter has no lock to take before it runs on.
class Event final : public win::KernelObject {
  public:
    Event(bool manual_reset, bool signalled)
        : manual_reset_(manual_reset), signalled_(signalled ? 1 : 0) {}

    win::HandleKind Kind() const override { return win::HandleKind::Event; }

    void Set() {
        signalled_.store(1);
        if (sleepers_.load() > 0) futex_wake(signalled_, manual_reset_ ? INT_MAX : 1);
    }

    void Reset() { signalled_.store(0); }

    DWORD Wait(DWORD milliseconds) override {
        using Clock = std::chrono::steady_clock;
        const bool forever = milliseconds == INFINITE;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            if (Take()) return WAIT_OBJECT_0;
            timespec left{};
            if (!forever) {
                const auto rest =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
                if (rest.count() <= 0) return WAIT_TIMEOUT;
                left.tv_sec = static_cast<time_t>(rest.count() / 1000000000);
                left.tv_nsec = static_cast<long>(rest.count() % 1000000000);
            }
            sleepers_.fetch_add(1);
            if (signalled_.load() == 0) futex_wait(signalled_, 0, forever ? nullptr : &left);
            sleepers_.fetch_sub(1);
        }
    }

  private:
    // A manual-reset event stays signalled; an auto-reset one is taken by one waiter.
    bool Take() {
        if (manual_reset_) return signalled_.load() != 0;
        std::uint32_t one = 1;
        return signalled_.compare_exchange_strong(one, 0);
    }

    const bool manual_reset_;
    std::atomic<std::uint32_t> signalled_;
    std::atomic<int> sleepers_{0};
};

// Fails alike for an unknown handle and for one of another kind. The reference keeps the event
// alive during the action even if another thread closes the handle.
BOOL with_event(HANDLE handle, void (Event::*action)()) {
    auto event = win::LookupHandleAs<Event>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ((*event).*action)();
    return TRUE;
}

bool closable_by_close_handle(win::HandleKind kind) {
    return kind != win::HandleKind::ServiceManager && kind != win::HandleKind::Service &&
           kind != win::HandleKind::RegistryKey;
}

constexpr DWORD kSectionReady = 0x43534543;  // marks an initialised record

static_assert(sizeof(std::mutex) <= sizeof(CRITICAL_SECTION::Lock));
static_assert(alignof(std::mutex) <= alignof(CRITICAL_SECTION));

// The pointer to the raw bytes does not by itself point to the mutex built in them, hence the
// launder.
std::mutex* section_mutex(LPCRITICAL_SECTION section) {
    return std::launder(reinterpret_cast<std::mutex*>(section->Lock));
}

bool section_ready(LPCRITICAL_SECTION section) {
    return section != nullptr && section->Initialized == kSectionReady;
}

// Read without holding the mutex. Relaxed order is enough, because a thread only asks whether the
// owner is itself, and only that thread stores its own id.
DWORD owner_of(LPCRITICAL_SECTION section) {
    return std::atomic_ref<DWORD>(section->OwningThread).load(std::memory_order_relaxed);
}

void set_owner(LPCRITICAL_SECTION section, DWORD thread) {
    std::atomic_ref<DWORD>(section->OwningThread).store(thread, std::memory_order_relaxed);
}

}  // namespace

DWORD GetLastError() {
    return last_error;
}

void SetLastError(DWORD dwErrCode) {
    last_error = dwErrCode;
}

BOOL CloseHandle(HANDLE hObject) {
    if (!win::RemoveHandleOfKind(hObject, closable_by_close_handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
    if (lpName != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    HANDLE handle =
        win::InsertHandle(std::make_shared<Event>(bManualReset != FALSE, bInitialState != FALSE));
    if (handle == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);  // no event of that name existed
    return handle;
}

BOOL SetEvent(HANDLE hEvent) {
    return with_event(hEvent, &Event::Set);
}

BOOL ResetEvent(HANDLE hEvent) {
    return with_event(hEvent, &Event::Reset);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    // This reference lets a wait finish normally when the handle is closed meanwhile.
    auto object = win::LookupHandle(hHandle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(dwMilliseconds);
}

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (lpCriticalSection == nullptr) return;
    // Builds the mutex in the caller's bytes without allocating, which is why
    // DeleteCriticalSection runs the destructor by hand.
    new (lpCriticalSection->Lock) std::mutex;
    lpCriticalSection->OwningThread = 0;
    lpCriticalSection->RecursionCount = 0;
    lpCriticalSection->Initialized = kSectionReady;
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (!section_ready(lpCriticalSection)) return;
    DWORD self = GetCurrentThreadId();
    // std::mutex must not be locked twice by one thread, so re-entry only counts. Two enters make
    // the count 2, and the second leave is the one that unlocks.
    if (owner_of(lpCriticalSection) == self) {
        ++lpCriticalSection->RecursionCount;
        return;
    }
    section_mutex(lpCriticalSection)->lock();
    set_owner(lpCriticalSection, self);
    lpCriticalSection->RecursionCount = 1;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (!section_ready(lpCriticalSection)) return;
    if (owner_of(lpCriticalSection) != GetCurrentThreadId()) return;
    if (--lpCriticalSection->RecursionCount > 0) return;
    // The owner is cleared before the unlock; afterwards it could wipe the id the next owner has
    // just stored.
    set_owner(lpCriticalSection, 0);
    section_mutex(lpCriticalSection)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (!section_ready(lpCriticalSection)) return;
    // Destroying a locked mutex is undefined, so a hold by the calling thread is given up first,
    // whatever its depth.
    if (owner_of(lpCriticalSection) == GetCurrentThreadId()) {
        lpCriticalSection->RecursionCount = 0;
        set_owner(lpCriticalSection, 0);
        section_mutex(lpCriticalSection)->unlock();
    }
    section_mutex(lpCriticalSection)->~mutex();
    lpCriticalSection->Initialized = 0;
}

DWORD GetCurrentThreadId() {
    // One system call per thread, then cached. Thread ids are positive, so 0 can stand for no
    // owner.
    thread_local const DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

void Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (dwMilliseconds == INFINITE) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

DWORD GetTickCount() {
    timespec now{};
    // This clock also counts time spent suspended. 12 s and 345678901 ns give 12000 + 345 = 12345.
    clock_gettime(CLOCK_BOOTTIME, &now);
    auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
              static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, so the count returns to 0 after about 49.7 days.
    return static_cast<DWORD>(ms);
}
