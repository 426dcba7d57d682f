/*
 * Exercises last-error, handle, event, critical-section, tick-count and thread-id calls with real
 * threads and the steady clock. The tests create their own objects, so they share nothing but the
 * process's handles and the main thread's last error. For that reason a known code is set with
 * SetLastError before a call whose error is checked; a stale value could otherwise pass. Blocking
 * is shown by time: a helper thread gets a head start of 30 or 40 ms, then the main thread looks
 * at its result, signals or closes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "win/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cast truncates, so 59.9 ms reads as 59. The lower bounds in the timing tests sit one below
// the requested time (59 for 60, 49 for 50), which leaves room for this.
long long elapsed_ms(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

TEST(LastError, IsKeptPerThread) {
    SetLastError(1234);
    DWORD seen_by_other = 99;
    // A new thread starts with last error 0 instead of inheriting 1234. The join comes before the
    // comparison, so the plain write in the lambda is visible here without an atomic.
    std::thread([&] { seen_by_other = GetLastError(); }).join();
    EXPECT_EQ(seen_by_other, 0u);
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST(Handles, ValuesAreSmallNonZeroAndAligned) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    auto value = reinterpret_cast<std::uintptr_t>(event);
    // INVALID_HANDLE_VALUE has all bits set, which leaves remainder 3 and lies above the bound, so
    // a value that passes these two checks cannot be mistaken for it.
    EXPECT_EQ(value % 4, 0u);
    EXPECT_LT(value, 0x80000000u);
    EXPECT_NE(event, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(event));
}

TEST(Handles, ClosedOrUnknownHandleFailsWithInvalidHandle) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    // A handle that was valid a moment ago, null, the all-ones value, an aligned value within
    // range that was not handed out, and 3, which breaks the multiple-of-4 rule.
    const HANDLE bad[] = {event, nullptr, INVALID_HANDLE_VALUE,
                          reinterpret_cast<HANDLE>(0x7FFFFFF0), reinterpret_cast<HANDLE>(3)};
    for (HANDLE handle : bad) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(SetEvent(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(ResetEvent(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST(Handles, ClosedHandleIsNotReusedByTheNextObject) {
    HANDLE first = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(first));
    HANDLE second = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // With immediate reuse the stale handle would name the second event, and the wait on it would
    // give WAIT_TIMEOUT instead of WAIT_FAILED.
    EXPECT_NE(first, second);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);
    EXPECT_TRUE(CloseHandle(second));
}

TEST(Events, NamedEventIsRefused) {
    SetLastError(0);
    // A name gives null, not an unnamed event, so a caller that counts on sharing by name learns
    // of it at once.
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "Global\\x"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

// The expected results of two zero-timeout waits made right after creation, with no signal between
// them. They differ only for a signalled auto-reset event, whose first wait takes the signal.
struct EventCase {
    BOOL manual;
    BOOL initial;
    DWORD first_wait;
    DWORD second_wait;
};

class EventStates : public testing::TestWithParam<EventCase> {};

TEST_P(EventStates, WaitZeroFollowsResetMode) {
    const EventCase& c = GetParam();
    HANDLE event = CreateEventA(nullptr, c.manual, c.initial, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.first_wait);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.second_wait);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    // For an auto-reset event the wait above has already cleared the signal, so this also requires
    // ResetEvent to succeed on an event that is clear.
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
}

INSTANTIATE_TEST_SUITE_P(All, EventStates,
                         testing::Values(EventCase{TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
                                         EventCase{TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
                                         EventCase{FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
                                         EventCase{FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT}),
                         [](const testing::TestParamInfo<EventCase>& info) {
                             // Gives names such as AutoSignalled for {FALSE, TRUE}. The names must
                             // be unique and hold no spaces or punctuation.
                             return std::string(info.param.manual ? "Manual" : "Auto") +
                                    (info.param.initial ? "Signalled" : "Clear");
                         });

TEST(Events, TimedWaitLastsItsTimeout) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(event, 60), WAIT_TIMEOUT);
    // Only the lower bound is checked, since a busy machine may wake the thread late.
    EXPECT_GE(elapsed_ms(start), 59);
    CloseHandle(event);
}

TEST(Events, InfiniteWaitIsWokenFromAnotherThread) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // A start value of 0 would equal WAIT_OBJECT_0, so a marker that is no wait result shows
    // whether the wait has returned.
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForSingleObject(event, INFINITE); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result.load(), 0xDEADu);
    EXPECT_TRUE(SetEvent(event));
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // the wait took the signal
    CloseHandle(event);
}

// Counts how many of several waiters one SetEvent releases.
int released_waiters(BOOL manual) {
    HANDLE event = CreateEventA(nullptr, manual, FALSE, nullptr);
    std::atomic<int> released{0};
    std::atomic<int> started{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            ++started;
            // The limit of 400 ms lets waiters that were not released end by themselves; without
            // it the joins would hang in the auto-reset case.
            if (WaitForSingleObject(event, 400) == WAIT_OBJECT_0) ++released;
        });
    }
    while (started < 3) std::this_thread::yield();
    // A thread raises started before it begins to wait, so the count alone does not prove that all
    // three are blocked. The pause gives them time to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SetEvent(event);
    for (auto& t : waiters) t.join();
    CloseHandle(event);
    return released;
}

TEST(Events, AutoResetReleasesOneWaiterManualResetAll) {
    EXPECT_EQ(released_waiters(FALSE), 1);
    EXPECT_EQ(released_waiters(TRUE), 3);
}

TEST(Events, HandleClosedDuringWaitEndsTheWaitCleanly) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> result{0xDEAD};
    // The close at about 30 ms falls inside the 150 ms wait. The wait must run out its own time
    // and give WAIT_TIMEOUT, not WAIT_FAILED, so the event has to outlive its handle while a
    // thread waits on it.
    std::thread waiter([&] { result = WaitForSingleObject(event, 150); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(CloseHandle(event));
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_TIMEOUT);
}

TEST(CriticalSection, HolderEntersAgainOthersWaitUntilLastLeave) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    std::atomic<bool> other_inside{false};
    std::thread other([&] {
        EnterCriticalSection(&section);
        other_inside = true;
        LeaveCriticalSection(&section);
    });
    // Three enters less two leaves keep the count at 1, so the other thread must still be blocked
    // after the pause.
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_FALSE(other_inside.load());
    LeaveCriticalSection(&section);
    other.join();
    EXPECT_TRUE(other_inside.load());
    DeleteCriticalSection(&section);
}

TEST(CriticalSection, LeaveByAThreadThatDoesNotHoldItChangesNothing) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    std::thread([&] { LeaveCriticalSection(&section); }).join();
    // The foreign leave may take neither ownership nor a level: one enter still counts as 1.
    EXPECT_EQ(section.OwningThread, GetCurrentThreadId());
    EXPECT_EQ(section.RecursionCount, 1);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);  // one leave too many
    EXPECT_EQ(section.OwningThread, 0u);
    // If the extra leave had upset the count or the lock, this enter could block and the join
    // would hang.
    std::thread([&] {
        EnterCriticalSection(&section);
        LeaveCriticalSection(&section);
    }).join();
    DeleteCriticalSection(&section);
}

TEST(CriticalSection, SerialisesConcurrentUpdates) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    long counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&section);
                // The inner leave must not let another thread in before the outer one. The counter
                // is a plain long, so a lost update would leave it below 4 * 20000 = 80000.
                EnterCriticalSection(&section);
                ++counter;
                LeaveCriticalSection(&section);
                LeaveCriticalSection(&section);
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&section);
}

TEST(CriticalSection, DeleteTwiceOrUseAfterDeleteDoesNothing) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    DeleteCriticalSection(&section);  // held by this thread: released first
    DeleteCriticalSection(&section);
    // A deleted section must neither block the caller nor come back to life, so Initialized stays
    // 0.
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    EXPECT_EQ(section.Initialized, 0u);
}

TEST(Time, SleepHoldsTheCallerAndTickCountAdvances) {
    DWORD before = GetTickCount();
    auto start = Clock::now();
    Sleep(50);
    EXPECT_GE(elapsed_ms(start), 49);
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x00000022 gives
    // 0x32, which is 50. The upper bound catches a wrong unit, since 50 ms in microseconds would
    // be 50000.
    DWORD advanced = GetTickCount() - before;
    EXPECT_GE(advanced, 49u);
    EXPECT_LT(advanced, 5000u);
}

TEST(Threads, IdsDifferBetweenThreads) {
    DWORD mine = GetCurrentThreadId();
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(other, 0u);
    EXPECT_NE(mine, other);
}

}  // namespace
