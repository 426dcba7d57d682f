#include "hw/pc.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "hw/dev_port.h"
#include "hw/loopback_plug.h"
#include "hw/null_modem_link.h"
#include "hw/pty_line.h"

namespace hw {

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Matching is exact and case-sensitive: "TRUE" or "On" counts as off.
bool env_on(const char* name) {
    const std::string v = env(name);
    return v == "1" || v == "on" || v == "yes" || v == "true";
}

}  // namespace

PcOptions PcOptions::from_environment() {
    PcOptions options;
    options.lines_from_user = true;
    options.virtual_clock = env("KIT_HW_CLOCK") == "virtual";
    options.audio = env_on("KIT_HW_AUDIO");
    for (unsigned n = 0; n < 4; ++n) {
        const std::string name = "KIT_HW_COM" + std::to_string(n + 1);
        if (std::string v = env(name.c_str()); !v.empty()) options.com_lines[n] = v;
    }
    return options;
}

Pc::Pc(const PcOptions& options) {
    if (options.virtual_clock) {
        auto clock = std::make_unique<VirtualClock>();
        virtual_clock_ = clock.get();
        clock_ = std::move(clock);
    } else {
        clock_ = std::make_unique<RealClock>();
    }
    bus_ = std::make_unique<Bus>(*clock_);
    speaker_ = std::make_unique<Speaker>(*clock_);
    timer_ = std::make_unique<Timer8253>(*bus_, *speaker_);
    port61_ = std::make_unique<SystemControlPort>(*bus_, *timer_);
    keyboard_ = std::make_unique<KeyboardController>(*bus_);
    game_port_ = std::make_unique<GamePort>(*bus_);
    sound_chip_ = std::make_unique<SoundChip>(*bus_);
    for (unsigned i = 0; i < lpt_.size(); ++i)
        lpt_[i] = std::make_unique<ParallelPort>(*bus_, kLptBases[i]);
    for (unsigned i = 0; i < com_.size(); ++i)
        com_[i] = std::make_unique<Uart16550>(*bus_, kComBases[i]);

    // As the BIOS leaves the timer: the time-of-day tick and the memory refresh.
    bus_->out(0x43, 0x36);
    bus_->out(0x40, 0x00);
    bus_->out(0x40, 0x00);
    bus_->out(0x43, 0x54);
    bus_->out(0x41, 18);

    for (unsigned i = 0; i < com_.size(); ++i) {
        try {
            attach_line(i + 1, options.com_lines[i]);
        } catch (const std::exception& e) {
            if (!options.lines_from_user) throw;
            std::fprintf(stderr, "%s: KIT_HW_COM%u=%s: %s; COM%u has no line in this run\n",
                         program_invocation_short_name, i + 1, options.com_lines[i].c_str(),
                         e.what(), i + 1);
        }
    }
    if (options.audio) speaker_->set_playback(true);
}

Pc::~Pc() {
    // Lines first (a pseudo-terminal's reader uses the bus), then stop the clock's callbacks.
    for (auto& uart : com_) uart->attach_line(nullptr);
    clock_.reset();
}

Uart16550& Pc::com(unsigned n) {
    if (n < 1 || n > com_.size()) throw std::out_of_range("no such COM port");
    return *com_[n - 1];
}

ParallelPort& Pc::lpt(unsigned n) {
    if (n < 1 || n > lpt_.size()) throw std::out_of_range("no such LPT port");
    return *lpt_[n - 1];
}

void Pc::attach_line(unsigned n, const std::string& what) {
    Uart16550& uart = com(n);
    const std::string_view w = what;
    if (w.empty() || w == "none") {
        return;  // nothing attached, or the far end of a null-modem link named earlier
    } else if (w == "loopback") {
        LoopbackPlug::plug_into(uart);
    } else if (w == "pty") {
        PtyLine::attach_to(uart);
    } else if (w.starts_with("pty:")) {
        PtyLine::attach_to(uart, std::string(w.substr(4)));
    } else if (w.starts_with("null-modem:") && w.size() == 12 && w[11] >= '1' && w[11] <= '4') {
        const unsigned peer = static_cast<unsigned>(w[11] - '0');
        if (peer == n)
            throw std::invalid_argument("COM" + std::to_string(n) + ": null-modem to itself");
        NullModemLink::connect(uart, com(peer));
    } else {
        throw std::invalid_argument("COM" + std::to_string(n) + ": unknown line \"" + what + "\"");
    }
}

namespace {

// Never destroyed at exit: threads of other layers may still use the machine then.
std::mutex g_pc_mutex;
Pc* g_pc = nullptr;
std::atomic<Pc*> g_pc_ptr{nullptr};

// What default_ports chose when it is the bus of the PC of the moment.
class DefaultBusPorts final : public PortIo {
  public:
    std::uint8_t in(std::uint16_t port) override { return default_pc().bus().in(port); }
    void out(std::uint16_t port, std::uint8_t value) override {
        default_pc().bus().out(port, value);
    }
};

[[gnu::noinline]] Pc& make_default_pc() {
    std::lock_guard lock(g_pc_mutex);
    if (!g_pc) {
        g_pc = new Pc(PcOptions::from_environment());
        g_pc_ptr.store(g_pc, std::memory_order_release);
    }
    return *g_pc;
}

}  // namespace

Pc& default_pc() {
    if (Pc* pc = g_pc_ptr.load(std::memory_order_acquire)) [[likely]]
        return *pc;
    return make_default_pc();
}

// Deletes the old machine before building the new one, so references taken from default_pc()
// earlier are dead afterwards.
Pc& reset_default_pc(const PcOptions& options) {
    std::lock_guard lock(g_pc_mutex);
    g_pc_ptr.store(nullptr, std::memory_order_release);
    delete g_pc;
    // Cleared before the constructor runs: if that throws, the next default_pc() builds a machine
    // from the environment.
    g_pc = nullptr;
    g_pc = new Pc(options);
    g_pc_ptr.store(g_pc, std::memory_order_release);
    return *g_pc;
}

std::string real_ports_device() {
    std::string device = env("KIT_HW_PORTS");
    return device.starts_with('/') ? device : "";
}

bool real_ports_selected() {
    return real_ports_device() == "/dev/port";
}

namespace {

// The ports of a device that did not open.
class UnreachablePorts final : public PortIo {
  public:
    explicit UnreachablePorts(int error) : error(error) {}
    std::uint8_t in(std::uint16_t) override { return 0xFF; }
    void out(std::uint16_t, std::uint8_t) override {}
    const int error;
};

std::mutex g_ports_mutex;
std::atomic<PortIo*> g_ports{nullptr};
DefaultBusPorts g_bus_ports;  // the choice of the simulated PC; never deleted

PortIo* choose_ports() {
    const std::string device = real_ports_device();
    if (device.empty()) return &g_bus_ports;
    try {
        return new DevPortIo(device);
    } catch (const std::system_error& e) {
        std::fprintf(stderr,
                     "%s: real ports: cannot open %s: %s (port access needs root); no port is "
                     "reachable in this run\n",
                     program_invocation_short_name, device.c_str(),
                     std::strerror(e.code().value()));
        return new UnreachablePorts(e.code().value());
    }
}

[[gnu::noinline]] PortIo& decide_ports() {
    std::lock_guard lock(g_ports_mutex);
    if (g_ports.load(std::memory_order_relaxed) == nullptr)
        g_ports.store(choose_ports(), std::memory_order_release);
    return *g_ports.load(std::memory_order_relaxed);
}

// access(ports) with the ports of the moment. The simulated choice answers with the bus itself,
// so that a request goes straight to it, and access sees it as the bus (final: its calls are not
// virtual).
template <class Access>
decltype(auto) on_default_ports(Access access) {
    PortIo* ports = g_ports.load(std::memory_order_acquire);
    if (ports == nullptr) [[unlikely]]
        ports = &decide_ports();
    if (ports == &g_bus_ports) [[likely]]
        return access(default_pc().bus());
    return access(*ports);
}

}  // namespace

PortIo& default_ports() {
    return on_default_ports([](PortIo& ports) -> PortIo& { return ports; });
}

std::uint8_t default_ports_in(std::uint16_t port) {
    return on_default_ports([port](auto& ports) { return ports.in(port); });
}

void default_ports_out(std::uint16_t port, std::uint8_t value) {
    on_default_ports([port, value](auto& ports) { ports.out(port, value); });
}

int real_ports_error() {
    const auto* unreachable = dynamic_cast<const UnreachablePorts*>(&default_ports());
    return unreachable != nullptr ? unreachable->error : 0;
}

void reset_default_ports() {
    std::lock_guard lock(g_ports_mutex);
    if (PortIo* old = g_ports.exchange(nullptr); old != &g_bus_ports) delete old;
}

}  // namespace hw
