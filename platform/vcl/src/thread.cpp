#include "vcl/thread.h"

#include <pthread.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>

namespace {

// Taken during static initialisation, so the main thread is the one that runs it.
const std::thread::id kMainThread = std::this_thread::get_id();

// A hand-off lives on its caller's stack. The caller sleeps on `done` until the main thread has
// run the method; a semaphore wakes it with one system call and no lock to take again after.
struct HandOff {
    explicit HandOff(const TThreadMethod* m) : method(m) { sem_init(&done, 0, 0); }
    ~HandOff() { sem_destroy(&done); }
    HandOff(const HandOff&) = delete;
    HandOff& operator=(const HandOff&) = delete;

    const TThreadMethod* method;
    std::exception_ptr error;
    sem_t done;
};

// The one queue of hand-offs for the main thread. `changed` is signalled when a hand-off is
// queued and when a thread finishes. `waiting` is the length of `pending`, readable without
// the mutex.
struct SyncQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<HandOff*> pending;
    std::atomic<std::size_t> waiting{0};
    std::function<void()> wake;
};

SyncQueue& Queue() {
    static SyncQueue queue;
    return queue;
}

// Runs the first hand-off waiting; called with the lock held, returns with it released.
void RunOne(SyncQueue& queue, std::unique_lock<std::mutex>& lock) {
    HandOff* handOff = queue.pending.front();
    queue.pending.pop_front();
    queue.waiting.store(queue.pending.size());
    lock.unlock();
    std::exception_ptr error;
    try {
        (*handOff->method)();
    } catch (...) {
        error = std::current_exception();
    }
    handOff->error = error;
    sem_post(&handOff->done);  // from here on the hand-off may be gone
}

int NiceOf(TThreadPriority priority) {
    // Indexed by the priority's value; a lower nice value means more processor time.
    static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -20};
    return kNice[priority];
}

}  // namespace

bool IsMainThread() {
    return std::this_thread::get_id() == kMainThread;
}

void SetWakeMainThread(std::function<void()> wake) {
    SyncQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    queue.wake = std::move(wake);
}

size_t PendingSynchronizeCount() {
    SyncQueue& queue = Queue();
    std::lock_guard lock(queue.mutex);
    return queue.pending.size();
}

bool CheckSynchronize(std::chrono::milliseconds timeout) {
    if (!IsMainThread())
        throw EThread("CheckSynchronize called from a thread that is not the main thread");
    SyncQueue& queue = Queue();
    if (queue.waiting.load() == 0 && timeout.count() <= 0) return false;
    std::unique_lock lock(queue.mutex);
    if (queue.pending.empty() && timeout.count() > 0)
        queue.changed.wait_for(lock, timeout, [&] { return !queue.pending.empty(); });
    bool ran = false;
    while (!queue.pending.empty()) {
        RunOne(queue, lock);
        ran = true;
        // One queued meanwhile is seen here or woke the loop, which calls again.
        if (queue.waiting.load() == 0) break;
        lock.lock();
    }
    return ran;
}

TThread::TThread() = default;

TThread::~TThread() {
    if (started_.load() && thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        Terminate();
        WaitFor();
    }
}

void TThread::Start() {
    // Run takes the same mutex first, so the new thread cannot go on before thread_ is assigned.
    std::lock_guard lock(mutex_);
    if (started_.load()) throw EThread("Cannot call Start on a running or finished thread");
    started_.store(true);
    thread_ = std::thread(&TThread::Run, this);
}

void TThread::Run(TThread* self) {
    pthread_setname_np(pthread_self(), "TThread");
    {
        std::lock_guard lock(self->mutex_);
        self->systemId_ = static_cast<int>(::syscall(SYS_gettid));
        self->ApplyPriority();
    }
    try {
        self->Execute();
    } catch (...) {
        self->fatal_ = std::current_exception();
    }
    const bool freeSelf = self->FreeOnTerminate.load();
    {
        std::lock_guard lock(self->mutex_);
        self->systemId_ = 0;
        if (freeSelf) self->thread_.detach();
    }
    {
        SyncQueue& queue = Queue();
        std::lock_guard lock(queue.mutex);
        self->finished_.store(true);
        queue.changed.notify_all();
    }
    if (freeSelf) delete self;
}

int TThread::WaitFor() {
    if (!started_.load()) throw EThread("Cannot wait for a thread that was never started");
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id())
        throw EThread("A thread cannot wait for itself");
    SyncQueue& queue = Queue();
    {
        std::unique_lock lock(queue.mutex);
        const bool serve = IsMainThread();
        while (!finished_.load()) {
            if (serve && !queue.pending.empty()) {
                RunOne(queue, lock);
                lock.lock();
            } else {
                queue.changed.wait(lock);
            }
        }
    }
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
    return ReturnValue;
}

// Before the thread runs this just records the priority, and Run applies it at the start.
void TThread::SetPriority(TThreadPriority priority) {
    priority_.store(priority);
    std::lock_guard lock(mutex_);
    ApplyPriority();
}

// The caller holds mutex_. An id of 0 means the thread is not running.
void TThread::ApplyPriority() {
    if (systemId_ == 0) return;
    // Raising needs a privilege a user rarely has; the recorded priority stands either way.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(systemId_), NiceOf(priority_.load()));
}

std::exception_ptr TThread::FatalException() const {
    return finished_.load() ? fatal_ : nullptr;
}

void TThread::Synchronize(TThread* thread, const TThreadMethod& method) {
    if (IsMainThread()) {
        method();
        return;
    }
    SyncQueue& queue = Queue();
    HandOff handOff(&method);
    std::function<void()> wake;
    {
        std::lock_guard lock(queue.mutex);
        queue.pending.push_back(&handOff);
        queue.waiting.store(queue.pending.size());
        wake = queue.wake;
    }
    queue.changed.notify_all();
    if (wake) wake();
    while (sem_wait(&handOff.done) != 0) {
        // interrupted by a signal: wait on
    }
    if (handOff.error) std::rethrow_exception(handOff.error);
}
