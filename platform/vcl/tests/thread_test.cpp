/*
 * Tests TThread's life cycle and the hand-offs a worker makes to the main thread. The test bodies
 * run on the main thread and give LambdaThread the code for Execute. Synchronize blocks the worker
 * until the main thread has run the hand-off, so a test must serve it, through PumpUntil and
 * CheckSynchronize or through WaitFor. Results pass back in locals captured by reference, which
 * must outlive the worker.
 */
#include "vcl/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A thread whose body is a lambda; its destructor stops it before the lambda goes.
class LambdaThread : public TThread {
  public:
    explicit LambdaThread(std::function<void(LambdaThread&)> body) : body_(std::move(body)) {}
    ~LambdaThread() override {
        // An unstarted thread is skipped because WaitFor would raise EThread, and a
        // FreeOnTerminate one because it is destroyed on its own thread and would wait for itself.
        // Many tests have already waited by now, so WaitFor must accept a second call.
        if (Started() && !FreeOnTerminate) {
            Terminate();
            WaitFor();
        }
    }
    using TThread::Synchronize;
    void SetReturnValue(int value) { ReturnValue = value; }
    bool Started() const { return started_; }
    void Go() {
        started_ = true;
        Start();
    }

  protected:
    void Execute() override { body_(*this); }

  private:
    std::function<void(LambdaThread&)> body_;
    // Set by Go alone: after a direct Start the destructor would not wait for the thread.
    bool started_ = false;
};

// Serves hand-offs until done() holds or two seconds pass.
template <class Done>
bool PumpUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    // The condition is tested before the deadline, so one that already holds succeeds at once.
    // Call this on the main thread, since CheckSynchronize raises EThread on others.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        CheckSynchronize(5ms);
    }
    return true;
}

TEST(TThread, RunsExecuteAndWaitForGivesReturnValue) {
    LambdaThread thread([](LambdaThread& self) { self.SetReturnValue(42); });
    thread.Go();
    EXPECT_EQ(thread.WaitFor(), 42);
    EXPECT_TRUE(thread.Finished());
    EXPECT_EQ(thread.FatalException(), nullptr);
}

TEST(TThread, TerminateEndsALoopThatWatchesTerminated) {
    std::atomic<int> rounds{0};
    LambdaThread thread([&](LambdaThread& self) {
        while (!self.Terminated()) {
            ++rounds;
            std::this_thread::sleep_for(1ms);
        }
    });
    thread.Go();
    while (rounds.load() == 0) std::this_thread::sleep_for(1ms);
    // The wait above makes sure the loop is running first. Terminate merely raises the flag; the
    // body has to look at it and leave.
    thread.Terminate();
    EXPECT_TRUE(thread.Terminated());
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
}

TEST(TThread, SynchronizeRunsOnTheMainThreadAndBlocksTheCaller) {
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    LambdaThread thread([&](LambdaThread& self) {
        self.Synchronize([&] { ranOnMain = IsMainThread(); });
        // Set after Synchronize returns, so it stays false for as long as the hand-off is
        // unserved.
        returned = true;
    });
    thread.Go();
    // Gives the worker time to reach Synchronize while the main thread serves nothing.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(returned.load()) << "the hand-off must wait for the main thread";
    ASSERT_TRUE(PumpUntil([&] { return returned.load(); }));
    EXPECT_TRUE(ranOnMain.load());
}

TEST(TThread, AnExceptionInTheHandOffIsRaisedInTheWaitingThread) {
    String caught;
    LambdaThread thread([&](LambdaThread& self) {
        try {
            self.Synchronize([] { throw EConvertError("read failed"); });
        } catch (const EConvertError& e) {
            caught = e.Message;
        }
    });
    thread.Go();
    ASSERT_TRUE(PumpUntil([&] { return thread.Finished(); }));
    // Waiting for the thread orders its write of caught before the read below, so a plain String
    // is enough.
    thread.WaitFor();
    EXPECT_EQ(caught, "read failed");
}

TEST(TThread, AnExceptionLeavingExecuteEndsTheThreadSilently) {
    LambdaThread thread(
        [](LambdaThread& self) { self.Synchronize([] { throw std::runtime_error("boom"); }); });
    thread.Go();
    // WaitFor serves the hand-off, whose exception comes back through Synchronize, leaves Execute
    // uncaught and is kept in FatalException. WaitFor itself does not raise it.
    thread.WaitFor();
    // An assertion, because rethrowing a null exception_ptr is undefined.
    ASSERT_NE(thread.FatalException(), nullptr);
    EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);
}

TEST(TThread, WaitForOnTheMainThreadServesAPendingHandOff) {
    std::atomic<int> handOffs{0};
    LambdaThread thread([&](LambdaThread& self) {
        // The worker blocks three times in a row, so WaitFor has to go on serving until the thread
        // ends.
        for (int i = 0; i < 3; ++i) self.Synchronize([&] { ++handOffs; });
    });
    thread.Go();
    thread.WaitFor();
    EXPECT_EQ(handOffs.load(), 3);
}

TEST(TThread, FreeOnTerminateDeletesItselfOnItsThread) {
    // A local struct cannot use the function's automatic variables, so the flag is static. It is
    // reset by assignment, since a static keeps its value when the test is repeated.
    static std::atomic<bool> destroyed;
    destroyed = false;
    struct SelfFreeing : TThread {
        SelfFreeing() {
            FreeOnTerminate = true;
            Start();
        }
        ~SelfFreeing() override { destroyed = !IsMainThread(); }
        void Execute() override {
            // Holds the worker until PumpUntil serves it, so the object cannot delete itself
            // before the new expression has finished.
            Synchronize([] {});
        }
    };
    new SelfFreeing;
    ASSERT_TRUE(PumpUntil([] { return destroyed.load(); }));
}

TEST(TThread, SynchronizeFromTheMainThreadRunsAtOnce) {
    bool ran = false;
    // Queuing here would block the main thread on work that it alone can serve, so the call has to
    // run directly.
    TThread::Synchronize(nullptr, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(TThread, CheckSynchronizeRefusesOtherThreads) {
    std::atomic<bool> refused{false};
    LambdaThread thread([&](LambdaThread&) {
        try {
            CheckSynchronize();
        } catch (const EThread&) {
            refused = true;
        }
    });
    thread.Go();
    thread.WaitFor();
    EXPECT_TRUE(refused.load());
    EXPECT_FALSE(CheckSynchronize()) << "nothing pending";
}

TEST(TThread, PriorityIsRecordedBeforeAndWhileRunning) {
    // No explicit stop is needed: the destructor calls Terminate and waits.
    LambdaThread thread([](LambdaThread& self) {
        while (!self.Terminated()) std::this_thread::sleep_for(1ms);
    });
    EXPECT_EQ(thread.Priority(), tpNormal);
    thread.SetPriority(tpHigher);
    thread.Go();
    EXPECT_EQ(thread.Priority(), tpHigher);
    thread.SetPriority(tpLower);
    EXPECT_EQ(thread.Priority(), tpLower);
}

TEST(TThread, StartTwiceAndWaitingForAnUnstartedThreadRaise) {
    LambdaThread thread([](LambdaThread&) {});
    EXPECT_THROW(thread.WaitFor(), EThread);
    thread.Go();
    // Calls Start directly, as the thread has already been started by Go.
    EXPECT_THROW(thread.Start(), EThread);
}

TEST(TThread, WakeHookRunsForEveryQueuedHandOff) {
    std::atomic<int> wakes{0};
    SetWakeMainThread([&] { ++wakes; });
    LambdaThread thread([](LambdaThread& self) {
        self.Synchronize([] {});
        self.Synchronize([] {});
    });
    thread.Go();
    thread.WaitFor();
    // The hook refers to the local counter, so it is taken out before that goes; the worker has
    // ended by then.
    SetWakeMainThread(nullptr);
    EXPECT_EQ(wakes.load(), 2);
}

TEST(TThread, HandOffsOfManyThreadsNeverOverlap) {
    constexpr int kThreads = 6;
    constexpr int kEach = 50;
    int inside = 0;  // touched on the main thread only
    int total = 0;
    bool overlapped = false;
    // Declared after the counters and so destroyed before them, which stops the threads while the
    // counters still exist.
    std::vector<std::unique_ptr<LambdaThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(std::make_unique<LambdaThread>([&](LambdaThread& self) {
            for (int i = 0; i < kEach; ++i)
                self.Synchronize([&] {
                    // A nonzero value on entry would mean that another hand-off is still halfway
                    // through.
                    overlapped = overlapped || inside != 0;
                    ++inside;
                    ++total;
                    --inside;
                });
        }));
        threads.back()->Go();
    }
    for (auto& thread : threads) thread->WaitFor();
    // 6 threads with 50 hand-offs make 300. Plain ints lose no counts, because the hand-offs run
    // one at a time on the main thread.
    EXPECT_EQ(total, kThreads * kEach);
    EXPECT_FALSE(overlapped);
}

}  // namespace
