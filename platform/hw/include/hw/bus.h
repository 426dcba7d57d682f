// The I/O bus of the simulated PC: byte reads and writes of any 16-bit port.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "hw/clock.h"

#if defined(__SANITIZE_THREAD__)
#define HW_TSAN_ANNOTATE(annotation) annotation
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HW_TSAN_ANNOTATE(annotation) annotation
#endif
#endif
#ifdef HW_TSAN_ANNOTATE
#include <sanitizer/tsan_interface.h>
#else
#define HW_TSAN_ANNOTATE(annotation)
#endif

namespace hw {

// Byte access to x86 I/O ports. Implemented by the simulated Bus and by the real-port backend.
class PortIo {
  public:
    virtual ~PortIo() = default;
    virtual std::uint8_t in(std::uint16_t port) = 0;
    virtual void out(std::uint16_t port, std::uint8_t value) = 0;
};

// A device on the bus. read and write get the full port number and are called with the bus
// locked (see Bus::Lock), one access at a time; they take no lock of their own.
class Device {
  public:
    virtual ~Device() = default;
    virtual std::uint8_t read(std::uint16_t port) = 0;
    virtual void write(std::uint16_t port, std::uint8_t value) = 0;
};

struct Access {
    enum class Kind { in, out };
    Kind kind;
    std::uint16_t port;
    std::uint8_t value;  // the byte read or written
    Time time;           // on the bus clock
};

// The bus lock: one word, set by its holder and waited on (std::atomic's wait, a futex) only
// while another thread holds it. The bus is held for one access at a time and is seldom
// contended, so taking and releasing it costs one atomic operation each, a fraction of
// std::mutex's lock and unlock. Not recursive. ThreadSanitizer is told it is a mutex.
// Threads: any thread locks it; the thread that locked it unlocks it.
class BusMutex {
  public:
    BusMutex() { HW_TSAN_ANNOTATE(__tsan_mutex_create(this, __tsan_mutex_not_static)); }
    ~BusMutex() { HW_TSAN_ANNOTATE(__tsan_mutex_destroy(this, __tsan_mutex_not_static)); }
    BusMutex(const BusMutex&) = delete;
    BusMutex& operator=(const BusMutex&) = delete;

    void lock() {
        HW_TSAN_ANNOTATE(__tsan_mutex_pre_lock(this, 0));
        int expected = kFree;
        if (!state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                            std::memory_order_relaxed)) [[unlikely]]
            wait_for_free();
        HW_TSAN_ANNOTATE(__tsan_mutex_post_lock(this, 0, 0));
    }
    void unlock() {
        HW_TSAN_ANNOTATE(__tsan_mutex_pre_unlock(this, 0));
        if (state_.exchange(kFree) == kWaitedFor) [[unlikely]]
            state_.notify_one();
        HW_TSAN_ANNOTATE(__tsan_mutex_post_unlock(this, 0));
    }

  private:
    enum : int { kFree, kHeld, kWaitedFor };  // kWaitedFor: held, and a thread may be waiting
    void wait_for_free();
    std::atomic<int> state_{kFree};
};

#undef HW_TSAN_ANNOTATE

// Devices claim port ranges; unclaimed ports read FFh and ignore writes.
//
// Threads: every member may be called from any thread that does not hold the bus lock. All
// accesses, device callbacks scheduled through schedule_after and everything a device does inside
// them are serialised by one lock, taken once per access by in and out. The lock does not nest:
// code that holds it (a Lock of its own, a device's read or write, a scheduled callback) uses the
// Lock's in and out and the `_locked` members of devices, never a member that locks. Work that a
// device hands to defer() (interrupt callbacks, for instance) runs once the lock is released, on
// the same thread, so such code may use the bus again and take its own locks without ordering
// against the bus lock.
class Bus final : public PortIo {
  public:
    explicit Bus(Clock& clock);
    ~Bus() override;
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    std::uint8_t in(std::uint16_t port) override;
    void out(std::uint16_t port, std::uint8_t value) override;

    // Claims ports first .. first+count-1 for device. Throws std::invalid_argument when a port
    // is already claimed or the range passes FFFFh. The device must outlive its claim.
    void attach(std::uint16_t first, unsigned count, Device& device);
    // Releases every port that device claimed.
    void detach(Device& device);
    Device* device_at(std::uint16_t port) const;

    // Sees every access in order, with the bus locked (so it uses the `_locked` members of
    // devices); an empty function removes the hook.
    void set_access_hook(std::function<void(const Access&)> hook);

    Clock& clock() const { return clock_; }

    // Holds the bus lock; a thread that already holds it must not take it again. When the Lock
    // goes, deferred work runs. in and out are the holder's accesses, in one locked sequence.
    class Lock {
      public:
        explicit Lock(Bus& bus) : bus_(bus) { bus_.mutex_.lock(); }
        ~Lock() {
            if (bus_.deferred_.empty())
                bus_.mutex_.unlock();
            else
                bus_.unlock_and_run_deferred();
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        std::uint8_t in(std::uint16_t port) { return bus_.in_locked(port); }
        void out(std::uint16_t port, std::uint8_t value) { bus_.out_locked(port, value); }

      private:
        Bus& bus_;
    };

    // Runs fn once the bus lock is released. Call with the bus locked.
    void defer(std::function<void()> fn);
    // Runs fn with the bus locked after d on the bus clock, unless owner has expired by then.
    void schedule_after(Duration d, std::weak_ptr<void> owner, std::function<void()> fn);

  private:
    void unlock_and_run_deferred();
    std::uint8_t in_locked(std::uint16_t port);
    void out_locked(std::uint16_t port, std::uint8_t value);

    Clock& clock_;
    BusMutex mutex_;
    std::vector<std::function<void()>> deferred_;
    std::function<void(const Access&)> hook_;
    std::array<Device*, 0x10000> devices_{};
};

inline std::uint8_t Bus::in(std::uint16_t port) {
    Lock lock(*this);
    return in_locked(port);
}

inline void Bus::out(std::uint16_t port, std::uint8_t value) {
    Lock lock(*this);
    out_locked(port, value);
}

inline std::uint8_t Bus::in_locked(std::uint16_t port) {
    Device* device = devices_[port];
    const std::uint8_t value = device ? device->read(port) : 0xFF;
    if (hook_) hook_(Access{Access::Kind::in, port, value, clock_.now()});
    return value;
}

inline void Bus::out_locked(std::uint16_t port, std::uint8_t value) {
    if (hook_) hook_(Access{Access::Kind::out, port, value, clock_.now()});
    if (Device* device = devices_[port]) device->write(port, value);
}

}  // namespace hw
