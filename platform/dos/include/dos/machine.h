#pragma once
// The real-mode PC: 1 MB of memory, the interrupt vector table and native handlers that sit at
// real-mode addresses. One machine is current at a time; pcdos and every program image loaded
// into it share it through dos::machine().
//
// Threads: a machine and everything it owns is used by one thread at a time (the thread that runs
// the DOS programs). Nothing here locks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace dos {

class Video;
class Keyboard;
class DosKernel;
class FrontEnd;
class Speaker;
class MachineClock;

// A real-mode address, stored as in the vector table: offset first, then segment.
struct FarPtr {
    uint16_t off = 0;
    uint16_t seg = 0;

    constexpr uint32_t linear() const { return ((uint32_t(seg) << 4) + off) & 0xFFFFF; }
    constexpr bool is_null() const { return off == 0 && seg == 0; }
    constexpr FarPtr plus(uint16_t n) const { return FarPtr{uint16_t(off + n), seg}; }
    constexpr bool operator==(const FarPtr&) const = default;
};

constexpr uint32_t linear(uint16_t seg, uint16_t off) {
    return FarPtr{off, seg}.linear();
}

// The register record of an interrupt call.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    uint16_t flags = 0;

    static constexpr uint16_t kCarry = 0x0001;
    static constexpr uint16_t kZero = 0x0040;

    uint8_t al() const { return uint8_t(ax); }
    uint8_t ah() const { return uint8_t(ax >> 8); }
    uint8_t bl() const { return uint8_t(bx); }
    uint8_t bh() const { return uint8_t(bx >> 8); }
    uint8_t cl() const { return uint8_t(cx); }
    uint8_t ch() const { return uint8_t(cx >> 8); }
    uint8_t dl() const { return uint8_t(dx); }
    uint8_t dh() const { return uint8_t(dx >> 8); }
    void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
    void set_cl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
    void set_ch(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
    void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }

    bool carry() const { return flags & kCarry; }
    void set_carry(bool on) { flags = uint16_t(on ? flags | kCarry : flags & ~kCarry); }
    bool zero() const { return flags & kZero; }
    void set_zero(bool on) { flags = uint16_t(on ? flags | kZero : flags & ~kZero); }

    FarPtr es_bp() const { return FarPtr{bp, es}; }
    FarPtr ds_dx() const { return FarPtr{dx, ds}; }
};

// Code that lives at a real-mode address. It gets the registers as the caller left them and
// returns them as an interrupt return would hand them back.
using Handler = std::function<void(Regs&)>;

// A jump or call to an address where no handler lives: the real machine would run into garbage.
class MachineFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Machine {
  public:
    static constexpr uint32_t kMemorySize = 0x100000;
    static constexpr uint16_t kBiosSegment = 0xF000;
    static constexpr uint16_t kBiosDataSegment = 0x0040;

    // A freshly booted PC: BIOS and DOS handlers in their vectors, text mode 3, empty keyboard
    // buffer, virtual clock at 0.
    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Memory. Addresses wrap at 1 MB as on an 8086.
    uint8_t* memory() { return memory_.get(); }
    const uint8_t* memory() const { return memory_.get(); }
    uint8_t read8(FarPtr at) const;
    uint16_t read16(FarPtr at) const;
    FarPtr read_far(FarPtr at) const;
    void write8(FarPtr at, uint8_t v);
    void write16(FarPtr at, uint16_t v);
    void write_far(FarPtr at, FarPtr v);
    void read_bytes(FarPtr at, void* dst, size_t n) const;
    void write_bytes(FarPtr at, const void* src, size_t n);
    // Bytes from `at` up to (not including) the first `terminator`, at most `limit` of them.
    std::string read_string(FarPtr at, char terminator, size_t limit = 0x10000) const;

    // The interrupt vector table at 0000:0000.
    FarPtr vector(uint8_t n) const;
    void set_vector(uint8_t n, FarPtr target);

    // Native code at a real-mode address (one handler per linear address).
    void set_handler(FarPtr at, Handler h);
    bool has_handler(FarPtr at) const;
    // Drops every handler whose linear address lies in [from, to): the memory was freed.
    void remove_handlers(uint32_t from, uint32_t to);

    // INT n: through the vector table, interrupt-style.
    void interrupt(uint8_t n, Regs& r);
    // PUSHF + CALL FAR target: the target's interrupt return comes back here.
    void call_interrupt_style(FarPtr target, Regs& r);
    // JMP FAR target from inside a handler: the target's interrupt return goes straight to the
    // handler's own caller. The handler returns right after this call.
    void pass_on(FarPtr target, Regs& r);

    Video& video() { return *video_; }
    Keyboard& keyboard() { return *keyboard_; }
    DosKernel& dos() { return *dos_; }
    Speaker& speaker() { return *speaker_; }

    // The clock that delays and tones run on, in milliseconds since boot. Headless it is virtual
    // and only moves when a program waits; the window front end keeps it with real time.
    uint64_t now_ms() const;
    void advance_clock(uint64_t ms);

    // Front end (window or headless); null means a machine without screen or keys, as in unit
    // tests: a key wait then fails with MachineFault.
    FrontEnd* front_end() const { return front_end_; }
    void set_front_end(FrontEnd* f) { front_end_ = f; }

  private:
    struct Handlers;
    friend MachineClock& machine_clock(Machine& m);
    std::unique_ptr<uint8_t[]> memory_;
    std::unique_ptr<MachineClock> clock_;
    std::unique_ptr<Handlers> handlers_;
    std::unique_ptr<Video> video_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<DosKernel> dos_;
    std::unique_ptr<Speaker> speaker_;
    FrontEnd* front_end_ = nullptr;
};

// The current machine. There is always one: a default machine is made on first use.
Machine& machine();
// Makes `m` current (null: back to the default machine). Tests use their own machines this way.
void set_machine(Machine* m);

// Makes a machine current for a scope.
class MachineScope {
  public:
    explicit MachineScope(Machine& m) : previous_(&machine()) { set_machine(&m); }
    ~MachineScope() { set_machine(previous_); }
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;

  private:
    Machine* previous_;
};

// Shorthand for the current machine: INT n with the given registers.
inline void int86(uint8_t n, Regs& r) {
    machine().interrupt(n, r);
}

}  // namespace dos
