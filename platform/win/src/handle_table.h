// The process's handle table: every kernel object the layer hands out lives here.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "win/types.h"

namespace win {

enum class HandleKind { Event, File, Device, Comm, ServiceManager, Service, RegistryKey };

class KernelObject {
  public:
    virtual ~KernelObject() = default;
    virtual HandleKind Kind() const = 0;
    // Objects that can be waited on override this; the rest fail with ERROR_INVALID_HANDLE.
    virtual DWORD Wait(DWORD milliseconds);
};

// Handle values are multiples of 4 below 0x80000000, so they survive a round trip
// through 32 bits and never meet the predefined registry keys. Values are not reused soon.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null for a closed or unknown handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// Calls visit(object) with the object behind handle, or null, under the table's lock: no
// reference is taken, so visit must copy what it needs and must not use the table.
void VisitHandle(HANDLE handle, void (*visit)(const KernelObject*, void*), void* context);

// Changes whenever a handle leaves the table: what a lookup found stays true while the
// generation read before it is still current.
inline std::uint64_t HandleGeneration() {
    extern std::atomic<std::uint64_t> handle_generation;  // handle_table.cpp's
    return handle_generation.load(std::memory_order_acquire);
}

template <class Visit>
void VisitHandle(HANDLE handle, Visit& visit) {
    VisitHandle(
        handle,
        [](const KernelObject* object, void* context) { (*static_cast<Visit*>(context))(object); },
        &visit);
}

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Takes the handle out of the table and gives its object back (null when unknown).
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle);

// Removes the handle only when its object has one of the given kinds.
std::shared_ptr<KernelObject> RemoveHandleOfKind(HANDLE handle, bool (*accepts)(HandleKind));

}  // namespace win
