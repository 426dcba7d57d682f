// The bus clock: what every simulated device measures time on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace hw {

using Duration = std::chrono::nanoseconds;
// A point on a clock: the time since that clock started.
using Time = std::chrono::nanoseconds;

// All members may be called from any thread.
class Clock {
  public:
    using Callback = std::function<void()>;

    virtual ~Clock() = default;

    virtual Time now() const = 0;
    // Runs fn once at (or soon after) the time `at`. Callbacks due at the same time run in the
    // order they were scheduled. Where they run is up to the clock (see below).
    virtual void schedule(Time at, Callback fn) = 0;
    // Lets d pass: the real clock sleeps, the virtual clock advances.
    virtual void sleep_for(Duration d) = 0;
};

// Real time since construction. Callbacks run on the clock's own timer thread ("hw clock"), started
// on the first schedule and joined by the destructor; callbacks still pending then are dropped. On
// that thread, during a callback, now() is the callback's due time unless it woke more than 100 ms
// late, so a chain of callbacks each scheduling the next keeps its nominal pace.
class RealClock final : public Clock {
  public:
    RealClock();
    ~RealClock() override;
    RealClock(const RealClock&) = delete;
    RealClock& operator=(const RealClock&) = delete;

    Time now() const override;
    void schedule(Time at, Callback fn) override;
    void sleep_for(Duration d) override;

  private:
    void run();

    const std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<Time, Callback> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

// Time that moves only when told to. Callbacks run on the thread that advances the clock, with
// now() set to their due time; a callback may schedule more and may advance the clock itself.
class VirtualClock final : public Clock {
  public:
    VirtualClock() = default;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    Time now() const override;
    void schedule(Time at, Callback fn) override;
    void sleep_for(Duration d) override { advance(d); }

    // Runs every callback due up to now() + d, in time order, then sets now() to that time.
    void advance(Duration d);
    void advance_to(Time t);
    // Runs the callbacks already due (at or before now()).
    void run_due() { advance(Duration{0}); }
    // The due time of the earliest pending callback.
    std::optional<Time> next_event() const;

  private:
    mutable std::mutex mutex_;
    Time now_{0};
    std::multimap<Time, Callback> pending_;
};

}  // namespace hw
