#include "hw/bus.h"

#include <stdexcept>
#include <utility>

namespace hw {

void BusMutex::wait_for_free() {
    // Marked as waited for, so that the holder's unlock wakes a waiter.
    while (state_.exchange(kWaitedFor, std::memory_order_acquire) != kFree) state_.wait(kWaitedFor);
}

Bus::Bus(Clock& clock) : clock_(clock) {}

Bus::~Bus() = default;

void Bus::unlock_and_run_deferred() {
    std::vector<std::function<void()>> work;
    work.swap(deferred_);
    mutex_.unlock();
    for (auto& fn : work) fn();
}

void Bus::defer(std::function<void()> fn) {
    // Takes no lock itself: the caller must hold it, and that caller's outermost unlock runs fn.
    deferred_.push_back(std::move(fn));
}

void Bus::schedule_after(Duration d, std::weak_ptr<void> owner, std::function<void()> fn) {
    clock_.schedule(clock_.now() + d, [this, owner = std::move(owner), fn = std::move(fn)] {
        Lock lock(*this);
        // Tested under the lock, so an owner that went away before this point turns the callback
        // into nothing.
        if (owner.expired()) return;
        fn();
    });
}

void Bus::attach(std::uint16_t first, unsigned count, Device& device) {
    Lock lock(*this);
    if (first + count > devices_.size()) throw std::invalid_argument("port range passes FFFFh");
    // Every slot is checked before one is set, so a throw leaves the port map unchanged.
    for (unsigned i = 0; i < count; ++i)
        if (devices_[first + i]) throw std::invalid_argument("port already claimed");
    for (unsigned i = 0; i < count; ++i) devices_[first + i] = &device;
}

void Bus::detach(Device& device) {
    Lock lock(*this);
    for (auto& slot : devices_)
        if (slot == &device) slot = nullptr;
}

Device* Bus::device_at(std::uint16_t port) const {
    Lock lock(const_cast<Bus&>(*this));
    return devices_[port];
}

void Bus::set_access_hook(std::function<void(const Access&)> hook) {
    Lock lock(*this);
    hook_ = std::move(hook);
}

}  // namespace hw
