/*
 * Pins down the wait results, error codes and locking rules of the synchronisation classes.
 * TSimpleEvent is tested with its own kernel handle, BareEvent shows what TEvent does without one,
 * and TCriticalSection is tried from two threads. Waits that could be mistaken for one another are
 * told apart by elapsed time or by LastError.
 */
#include "ports/CommObjs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>

namespace {

using Clock = std::chrono::steady_clock;

// Size and numbering are fixed at compile time, so reordering the results breaks the build instead
// of the callers that rely on the numbers.
static_assert(sizeof(TWaitResult) == 1);
static_assert(WaitSignalled == 0 && WaitTimedOut == 1 && WaitAbandoned == 2 && WaitFailed == 3);
static_assert(std::is_base_of_v<TObject, THandleObject>);
static_assert(std::is_base_of_v<THandleObject, TEvent>);
static_assert(std::is_base_of_v<TEvent, TSimpleEvent>);
static_assert(std::is_base_of_v<TObject, TCriticalSection>);
static_assert(!std::is_base_of_v<THandleObject, TCriticalSection>);

// A plain TEvent, which nothing creates a kernel object for.
struct BareEvent : TEvent {};

TEST(TSimpleEvent, StartsClearWithAHandleAndNoError) {
    TSimpleEvent event;
    EXPECT_NE(event.Handle(), nullptr);
    EXPECT_EQ(event.LastError(), 0u);
    auto start = Clock::now();
    EXPECT_EQ(event.Wait(0), WaitTimedOut);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
}

TEST(TSimpleEvent, IsManualResetStaysSignalledUntilReset) {
    TSimpleEvent event;
    event.Signal();
    EXPECT_EQ(event.Wait(0), WaitSignalled);
    EXPECT_EQ(event.Wait(0), WaitSignalled);
    event.Reset();
    EXPECT_EQ(event.Wait(0), WaitTimedOut);
    // Running out of time is an ordinary result and leaves no error behind.
    EXPECT_EQ(event.LastError(), 0u);
}

TEST(TSimpleEvent, TimedWaitRunsOutItsTimeout) {
    TSimpleEvent event;
    auto start = Clock::now();
    EXPECT_EQ(event.Wait(40), WaitTimedOut);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(39));
}

TEST(TSimpleEvent, WaitWithoutLimitIsWokenFromAnotherThread) {
    TSimpleEvent event;
    // -1 is none of the four wait results, so it shows that the waiter has not returned yet.
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = event.Wait(INFINITE); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(result.load(), -1);
    event.Signal();
    waiter.join();
    EXPECT_EQ(result.load(), WaitSignalled);
}

TEST(TSimpleEvent, WaitOnAClosedHandleFailsWithTheWindowsError) {
    TSimpleEvent event;
    // Closes the handle behind the object's back, so the failure comes from Windows and must be
    // passed on through LastError.
    ASSERT_TRUE(CloseHandle(event.Handle()));
    EXPECT_EQ(event.Wait(0), WaitFailed);
    EXPECT_EQ(event.LastError(), ERROR_INVALID_HANDLE);
}

TEST(TEvent, WithoutAKernelObjectEveryWaitFails) {
    BareEvent event;
    EXPECT_EQ(event.Handle(), nullptr);
    // Signal has no handle to act on and returns quietly; only the Wait reports the problem.
    event.Signal();
    EXPECT_EQ(event.Wait(10), WaitFailed);
    EXPECT_EQ(event.LastError(), ERROR_INVALID_HANDLE);
}

TEST(TSimpleEvent, DestructionClosesTheHandle) {
    HANDLE handle;
    {
        TSimpleEvent event;
        handle = event.Handle();
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_TIMEOUT);
    }
    // Clears the old error, so the code read below must come from the failed wait.
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(TCriticalSection, HolderLocksAgainOthersWaitForTheLastUnlock) {
    TCriticalSection section;
    section.Lock();
    section.Lock();
    std::atomic<bool> other_inside{false};
    std::thread other([&] {
        section.Lock();
        other_inside = true;
        section.Unlock();
    });
    // Undoes one of the two locks, so the section is still held and the other thread must stay
    // outside until the second Unlock.
    section.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(other_inside.load());
    section.Unlock();
    other.join();
    EXPECT_TRUE(other_inside.load());
}

}  // namespace
