#include "handle_table.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "win/kernel.h"

namespace win {

std::atomic<std::uint64_t> handle_generation{0};  // outside the table: read without its set-up

namespace {

constexpr std::uintptr_t kFirstHandle = 4;
constexpr std::uintptr_t kHandleStep = 4;
constexpr std::uintptr_t kHandleLimit = 0x80000000;

struct Table {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    std::uintptr_t next = kFirstHandle;
};

Table& table() {
    static Table* instance = new Table;  // outlives every static that closes handles at exit
    return *instance;
}

std::uintptr_t key(HANDLE handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

}  // namespace

DWORD KernelObject::Wait(DWORD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // Guarantees a free value, so the probe below ends. The range holds (0x80000000 - 4) / 4 =
    // 0x1FFFFFFF values.
    if (t.objects.size() >= (kHandleLimit - kFirstHandle) / kHandleStep) return nullptr;
    // After a wrap the counter can meet handles that are still open, and these are skipped. The
    // value after 0x7FFFFFFC is 4 again.
    while (t.objects.count(t.next) != 0) {
        t.next += kHandleStep;
        if (t.next >= kHandleLimit) t.next = kFirstHandle;
    }
    std::uintptr_t value = t.next;
    t.next += kHandleStep;
    if (t.next >= kHandleLimit) t.next = kFirstHandle;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(key(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

void VisitHandle(HANDLE handle, void (*visit)(const KernelObject*, void*), void* context) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(key(handle));
    visit(it == t.objects.end() ? nullptr : it->second.get(), context);
}

std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle) {
    return RemoveHandleOfKind(handle, [](HandleKind) { return true; });
}

std::shared_ptr<KernelObject> RemoveHandleOfKind(HANDLE handle, bool (*accepts)(HandleKind)) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(key(handle));
    if (it == t.objects.end() || !accepts(it->second->Kind())) return nullptr;
    std::shared_ptr<KernelObject> object = std::move(it->second);
    t.objects.erase(it);
    handle_generation.fetch_add(1, std::memory_order_release);
    return object;  // destroyed by the caller, outside the table's lock
}

}  // namespace win
