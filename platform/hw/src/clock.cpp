#include "hw/clock.h"

#include <pthread.h>

#include <utility>

namespace hw {

namespace {

// While the clock's thread runs a callback, now() is that callback's due time, so that a chain
// of callbacks each scheduling the next keeps its pace however late each one wakes. A thread
// that fell further behind than this takes the real time again.
constexpr Duration kMaxLag = std::chrono::milliseconds(100);
thread_local const RealClock* running_clock = nullptr;
thread_local Time running_due{};

}  // namespace

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

RealClock::~RealClock() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that run() cannot miss it between its test and its wait.
        // Callbacks still pending are dropped.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

Time RealClock::now() const {
    Time real = std::chrono::duration_cast<Time>(std::chrono::steady_clock::now() - start_);
    // In a callback due at 50 ms, a call made at 53 ms returns 50 ms; from 150 ms on the lag is no
    // longer below kMaxLag and real time is returned.
    if (running_clock == this && real - running_due < kMaxLag) return running_due;
    return real;
}

void RealClock::schedule(Time at, Callback fn) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        pending_.emplace(at, std::move(fn));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

void RealClock::sleep_for(Duration d) {
    if (d > Duration{0}) std::this_thread::sleep_for(d);
}

void RealClock::run() {
    pthread_setname_np(pthread_self(), "hw clock");
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (pending_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = pending_.begin();
        if (first->first > now()) {
            wake_.wait_until(lock, start_ + first->first);
            continue;
        }
        Callback fn = std::move(first->second);
        running_due = first->first;
        pending_.erase(first);
        lock.unlock();
        running_clock = this;
        fn();
        running_clock = nullptr;
        lock.lock();
    }
}

Time VirtualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualClock::schedule(Time at, Callback fn) {
    std::lock_guard lock(mutex_);
    pending_.emplace(at, std::move(fn));
}

void VirtualClock::advance(Duration d) {
    Time target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + (d > Duration{0} ? d : Duration{0});
    }
    advance_to(target);
}

void VirtualClock::advance_to(Time target) {
    for (;;) {
        Callback fn;
        {
            std::lock_guard lock(mutex_);
            auto first = pending_.begin();
            // Looked up afresh each round, so entries added by fn run in this same call if due by
            // target. A callback at 40 that reschedules itself 40 later runs at 40 and 80 when
            // advancing to 100.
            if (first == pending_.end() || first->first > target) {
                if (target > now_) now_ = target;
                return;
            }
            // An entry that is already overdue runs without moving time backwards.
            if (first->first > now_) now_ = first->first;
            fn = std::move(first->second);
            pending_.erase(first);
        }
        fn();
    }
}

std::optional<Time> VirtualClock::next_event() const {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return std::nullopt;
    return pending_.begin()->first;
}

}  // namespace hw
