// Threads of the component library and their synchronous hand-off to the main thread.
//
// The main thread is the thread that started the program. Hand-offs made with Synchronize wait
// in one queue until the main thread services it: the application's message loop does so
// (also inside modal loops and ProcessMessages), and so does CheckSynchronize.
//
// Which thread may call what:
//   - Start, Priority (set), WaitFor, delete: the thread that owns the object (the main thread
//     as a rule), never the thread itself; WaitFor and delete are not for a thread that frees
//     itself (FreeOnTerminate).
//   - Terminate, Terminated, Priority (get), Finished: any thread.
//   - Synchronize: any thread; from the main thread it runs the method at once.
//   - CheckSynchronize: the main thread only (EThread otherwise).
//   - SetWakeMainThread: the main thread, before any thread starts.
//
// Differs from the library it stands in for: threads are std::thread; Priority is applied as
// far as the system lets a user change scheduling.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "vcl/object.h"
#include "vcl/sysutils.h"

class EThread : public Exception {
  public:
    using Exception::Exception;
};

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

using TThreadMethod = std::function<void()>;

class TThread : public TObject {
  public:
    // A thread is created suspended; the constructor of the most derived class ends with Start()
    // when the thread is to run at once (the body is virtual, so the base cannot start it). The
    // system thread is named "TThread".
    TThread();
    // Terminates a running thread and waits for it (serving hand-offs meanwhile). By then the
    // derived parts are gone, so a derived class whose Execute uses them stops the thread in its
    // own destructor (Terminate, wake it, WaitFor).
    ~TThread() override;

    void Start();
    // Sets Terminated; Execute is expected to look at it and return.
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    bool Finished() const { return finished_.load(); }
    // Waits until Execute has returned and gives ReturnValue. On the main thread the wait keeps
    // serving hand-offs, so a thread blocked in Synchronize can finish.
    int WaitFor();

    // Recorded always; applied to the running thread as far as the system lets a user raise or
    // lower a thread's scheduling.
    TThreadPriority Priority() const { return priority_.load(); }
    void SetPriority(TThreadPriority priority);

    // When set, the object deletes itself on its own thread once Execute has returned.
    std::atomic<bool> FreeOnTerminate{false};

    // What escaped Execute, if anything; the thread ends silently then.
    std::exception_ptr FatalException() const;

    // Runs method on the main thread and blocks until it has run. An exception raised by the
    // method is raised again here, on the calling thread.
    static void Synchronize(TThread* thread, const TThreadMethod& method);

  protected:
    virtual void Execute() = 0;
    void Synchronize(const TThreadMethod& method) { Synchronize(this, method); }

    int ReturnValue = 0;

  private:
    static void Run(TThread* self);
    void ApplyPriority();

    std::thread thread_;
    mutable std::mutex mutex_;
    std::atomic<bool> started_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<TThreadPriority> priority_{tpNormal};
    int systemId_ = 0;  // guarded by mutex_
    std::exception_ptr fatal_;
};

// Runs the hand-offs waiting for the main thread; with a time-out, first waits up to that long
// for one to arrive. True when at least one ran.
bool CheckSynchronize(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

// How many hand-offs wait for the main thread now (any thread).
size_t PendingSynchronizeCount();

// The application's loop installs a wake-up that makes it call CheckSynchronize soon; it is
// called on the handing-off thread each time a hand-off is queued.
void SetWakeMainThread(std::function<void()> wake);

bool IsMainThread();
