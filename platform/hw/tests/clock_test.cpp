/*
 * Pins down the timing rules of both clocks: the virtual one runs callbacks inside the call that
 * moves time, the real one on a thread of its own. Virtual time lets tests compare exact values.
 * Where a real callback is awaited, a future with a five second limit turns a lost callback into a
 * failure instead of a hang.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include "hw/clock.h"

namespace {

using namespace std::chrono_literals;

TEST(VirtualClock, RunsCallbacksInTimeOrderAtTheirTime) {
    hw::VirtualClock clock;
    std::vector<std::pair<int, hw::Time>> ran;
    clock.schedule(3ms, [&] { ran.emplace_back(3, clock.now()); });
    clock.schedule(1ms, [&] { ran.emplace_back(1, clock.now()); });
    // Due at the same time as the one before, so the order of scheduling decides.
    clock.schedule(1ms, [&] { ran.emplace_back(2, clock.now()); });
    clock.advance(2ms);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0], std::make_pair(1, hw::Time{1ms}));
    EXPECT_EQ(ran[1], std::make_pair(2, hw::Time{1ms}));
    EXPECT_EQ(clock.now(), 2ms);
    EXPECT_EQ(clock.next_event(), 3ms);
    clock.advance_to(10ms);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(clock.now(), 10ms);
    EXPECT_FALSE(clock.next_event());
}

TEST(VirtualClock, CallbacksMayScheduleWithinTheSameAdvance) {
    hw::VirtualClock clock;
    int ticks = 0;
    // A std::function, since the lambda has to name itself to schedule its next run. The run due
    // exactly at 10 ms still counts, giving ten, and an eleventh stays pending.
    std::function<void()> tick = [&] {
        ++ticks;
        clock.schedule(clock.now() + 1ms, tick);
    };
    clock.schedule(1ms, tick);
    clock.advance(10ms);
    EXPECT_EQ(ticks, 10);
}

TEST(VirtualClock, NeverRunsBackwards) {
    hw::VirtualClock clock;
    clock.advance(5ms);
    clock.advance_to(1ms);
    clock.advance(-1ms);
    EXPECT_EQ(clock.now(), 5ms);
    bool late = false;
    // Already 3 ms overdue: it runs at the present 5 ms, not at its own 2 ms.
    clock.schedule(2ms, [&] { late = clock.now() == 5ms; });
    clock.run_due();
    EXPECT_TRUE(late);
    clock.sleep_for(1ms);
    EXPECT_EQ(clock.now(), 6ms);
}

TEST(RealClock, RunsCallbacksOnItsThread) {
    hw::RealClock clock;
    std::promise<hw::Time> ran;
    const hw::Time due = clock.now() + 2ms;
    clock.schedule(due, [&] { ran.set_value(clock.now()); });
    auto result = ran.get_future();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_GE(result.get(), due);
}

TEST(RealClock, AChainOfCallbacksKeepsItsPace) {
    hw::RealClock clock;
    std::promise<std::vector<hw::Time>> done;
    std::vector<hw::Time> seen;
    const hw::Time start = clock.now() + 1ms;
    std::function<void()> step = [&] {
        // Inside a callback now() gives the due time, not the later moment the thread woke, so the
        // exact comparison below holds: the twentieth run reads start + 1900 us.
        seen.push_back(clock.now());
        if (seen.size() == 20)
            done.set_value(seen);
        else
            clock.schedule(clock.now() + 100us, step);
    };
    clock.schedule(start, step);
    auto result = done.get_future();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    std::vector<hw::Time> times = result.get();
    for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], start + i * 100us) << i;
}

TEST(RealClock, DropsPendingCallbacksWhenDestroyed) {
    std::atomic<bool> ran{false};
    {
        hw::RealClock clock;
        // An hour ahead, so leaving the scope shows that the destructor neither runs it nor waits
        // for it.
        clock.schedule(clock.now() + 1h, [&] { ran = true; });
    }
    EXPECT_FALSE(ran);
}

}  // namespace
