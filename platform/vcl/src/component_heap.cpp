/*
 * Serves small allocations from free lists kept per size class, and carves a new block off a 256
 * KiB chunk when the list is empty. Free pushes a block onto the list that its size picks, so both
 * calls must be given the same size. One mutex guards the lists and the chunk cursor. TPersistent
 * sends its new and delete through here, except in builds with the address sanitizer.
 */
#include "component_heap.h"

#include <array>
#include <mutex>
#include <new>

#include "vcl/classes.h"

namespace vcl_heap {

namespace {

constexpr std::size_t kGrain = alignof(std::max_align_t);
constexpr std::size_t kChunk = 256 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Heap {
    std::mutex mutex;
    // Slot 0 stays empty, because a size of zero is counted as 1.
    std::array<FreeBlock*, kLargestPooled / kGrain + 1> free{};
    char* next = nullptr;
    char* end = nullptr;
};

Heap& heap() {
    static Heap* instance = new Heap;  // outlives every component freed at exit
    return *instance;
}

// Rounds up to whole grains: with a grain of 16, 40 bytes give (40 + 15) / 16 = 3, so a 48-byte
// block.
std::size_t SizeClass(std::size_t size) {
    return (size + kGrain - 1) / kGrain;
}

}  // namespace

void* Allocate(std::size_t size) {
    if (size > kLargestPooled) return ::operator new(size);
    const std::size_t sizeClass = SizeClass(size == 0 ? 1 : size);
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    if (FreeBlock* block = h.free[sizeClass]) {
        h.free[sizeClass] = block->next;
        return block;
    }
    const std::size_t bytes = sizeClass * kGrain;
    // When the rest of the current chunk is too short for this block, that rest is given up and a
    // new chunk begins.
    if (h.next == nullptr || static_cast<std::size_t>(h.end - h.next) < bytes) {
        h.next = static_cast<char*>(::operator new(kChunk));  // kept for the process's life
        h.end = h.next + kChunk;
    }
    void* block = h.next;
    h.next += bytes;
    return block;
}

void Free(void* block, std::size_t size) {
    if (block == nullptr) return;
    if (size > kLargestPooled) {
        ::operator delete(block);
        return;
    }
    Heap& h = heap();
    std::lock_guard lock(h.mutex);
    auto* freed = static_cast<FreeBlock*>(block);
    const std::size_t sizeClass = SizeClass(size == 0 ? 1 : size);
    freed->next = h.free[sizeClass];
    h.free[sizeClass] = freed;
}

}  // namespace vcl_heap

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer sees each object's own allocation.
void* TPersistent::operator new(std::size_t size) {
    return ::operator new(size);
}
void TPersistent::operator delete(void* block, std::size_t) {
    ::operator delete(block);
}
#else
void* TPersistent::operator new(std::size_t size) {
    return vcl_heap::Allocate(size);
}
void TPersistent::operator delete(void* block, std::size_t size) {
    vcl_heap::Free(block, size);
}
#endif
