/*
 * Turns a COM name into an open port handle. The name is parsed to a number, the number is mapped
 * to a target string, and the target picks a simulated UART or a host tty. A registry keyed by
 * target remembers the port last opened on it, so a second open is refused while the first handle
 * still stands. The registry lock is held through the whole open, except while sleeping until an
 * old port has ended.
 */
#include "comm_open.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "comm_ports.h"
#include "hw/pc.h"
#include "win/emulation.h"
#include "win/kernel.h"

namespace win::comm {

namespace {

constexpr auto kClosingGrace = std::chrono::seconds(2);

std::optional<unsigned> ComNumber(std::string_view name) {
    if (name.size() > 4 && name.substr(0, 4) == "\\\\.\\") name.remove_prefix(4);
    if (name.size() < 4 || name.size() > 6) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    // Refuses a leading zero, so "COM01" is not taken for "COM1".
    if (name[3] == '0') return std::nullopt;
    unsigned n = 0;
    for (char c : name.substr(3)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n < 1 || n > 255) return std::nullopt;
    return n;
}

struct OpenPort {
    // Weak, so the registry does not keep a closed port alive and can tell when it is gone.
    std::weak_ptr<CommPort> port;
    HANDLE handle;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, OpenPort> ports;
};

Registry& OpenPorts() {
    static Registry* registry = new Registry;
    return *registry;
}

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool IsComName(std::string_view name) {
    return ComNumber(name).has_value();
}

HANDLE OpenComPort(std::string_view name) {
    const std::optional<unsigned> number = ComNumber(name);
    if (!number) return Fail(ERROR_FILE_NOT_FOUND);
    const std::optional<std::string> target = emu::ComTarget(*number);
    if (!target) return Fail(ERROR_FILE_NOT_FOUND);

    Registry& registry = OpenPorts();
    std::unique_lock lock(registry.mutex);
    // A port whose handle is closed may still be ending on another thread: wait for it.
    const auto give_up = std::chrono::steady_clock::now() + kClosingGrace;
    for (;;) {
        auto it = registry.ports.find(*target);
        if (it == registry.ports.end()) break;
        std::shared_ptr<CommPort> old = it->second.port.lock();
        if (!old) {
            registry.ports.erase(it);
            break;
        }
        // The handle still leading to the same object means the port is in use. Otherwise it is
        // closed and only some other reference holds it, which is worth waiting for.
        if (LookupHandle(it->second.handle) == old || std::chrono::steady_clock::now() > give_up)
            return Fail(ERROR_ACCESS_DENIED);
        // Kept across the sleep, this reference would itself hold the old port alive.
        old.reset();
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
    }

    std::shared_ptr<CommPort> port;
    const std::string device(name);
    if (target->compare(0, 5, "uart:") == 0) {
        // The digit after the colon is the index: "uart:2" gives com(2).
        port = OpenUart(device, hw::default_pc().com(static_cast<unsigned>((*target)[5] - '0')));
    } else {
        DWORD error = ERROR_SUCCESS;
        port = OpenTty(*target, error);
        if (!port) return Fail(error);
    }
    HANDLE handle = InsertHandle(port);
    if (handle == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    registry.ports[*target] = OpenPort{port, handle};
    SetLastError(ERROR_SUCCESS);
    return handle;
}

}  // namespace win::comm
