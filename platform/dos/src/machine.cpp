/*
 * Models the PC that programs run on: a flat memory, an interrupt table inside it, and C++
 * handlers standing in for machine code at given addresses. An interrupt reads its far pointer
 * from the table in memory, turns it into a linear address and calls the handler registered there,
 * which gets and returns values through the same Regs. Programs can therefore redirect an
 * interrupt by writing memory or calling set_vector. The file also keeps the current machine, a
 * process-wide pointer that machine() hands out.
 */
#include "dos/machine.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "bios.h"
#include "dos/fonts.h"
#include "dos/kernel.h"
#include "dos/keyboard.h"
#include "dos/speaker.h"
#include "dos/video.h"
#include "hardware.h"

namespace dos {

// Keyed by linear address, so two segment:offset pairs for the same byte, such as 1000:0010 and
// 1001:0000, reach the same handler.
struct Machine::Handlers {
    std::unordered_map<uint32_t, std::shared_ptr<Handler>> at;
    int depth = 0;
};

namespace {

Machine* g_current = nullptr;

std::string address_text(FarPtr p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X:%04X", p.seg, p.off);
    return buf;
}

}  // namespace

Machine::Machine()
    : memory_(new uint8_t[kMemorySize]()),
      clock_(std::make_unique<MachineClock>()),
      handlers_(std::make_unique<Handlers>()),
      video_(std::make_unique<Video>(*this)),
      keyboard_(std::make_unique<Keyboard>(*this)),
      dos_(std::make_unique<DosKernel>(*this)),
      speaker_(std::make_unique<Speaker>(*this)) {
    // The BIOS and DOS set-up runs in the body, once all the devices above exist, and the screen
    // mode is set last.
    install_bios(*this);
    dos_->install();
    keyboard_->reset();
    video_->set_mode(3);
}

Machine::~Machine() {
    // Keeps machine() from handing out a destroyed machine.
    if (g_current == this) g_current = nullptr;
    // Handlers may live in loaded program images: drop them before the images go.
    handlers_.reset();
    dos_.reset();
    speaker_.reset();
}

uint8_t Machine::read8(FarPtr at) const {
    return memory_[at.linear()];
}

// Low byte first: the bytes 34 12 read as 0x1234.
uint16_t Machine::read16(FarPtr at) const {
    return uint16_t(read8(at) | (read8(at.plus(1)) << 8));
}

FarPtr Machine::read_far(FarPtr at) const {
    return FarPtr{read16(at), read16(at.plus(2))};
}

void Machine::write8(FarPtr at, uint8_t v) {
    memory_[at.linear()] = v;
}

void Machine::write16(FarPtr at, uint16_t v) {
    write8(at, uint8_t(v));
    write8(at.plus(1), uint8_t(v >> 8));
}

void Machine::write_far(FarPtr at, FarPtr v) {
    write16(at, v.off);
    write16(at.plus(2), v.seg);
}

// The block forms wrap at one megabyte: the byte after linear 0xFFFFF is the one at 0.
void Machine::read_bytes(FarPtr at, void* dst, size_t n) const {
    auto* out = static_cast<uint8_t*>(dst);
    uint32_t lin = at.linear();
    for (size_t i = 0; i < n; ++i) out[i] = memory_[(lin + i) & 0xFFFFF];
}

void Machine::write_bytes(FarPtr at, const void* src, size_t n) {
    auto* in = static_cast<const uint8_t*>(src);
    uint32_t lin = at.linear();
    for (size_t i = 0; i < n; ++i) memory_[(lin + i) & 0xFFFFF] = in[i];
}

// The terminator is left out of the result. Without one, the text ends after limit characters.
std::string Machine::read_string(FarPtr at, char terminator, size_t limit) const {
    std::string s;
    uint32_t lin = at.linear();
    for (size_t i = 0; i < limit; ++i) {
        char c = char(memory_[(lin + i) & 0xFFFFF]);
        if (c == terminator) break;
        s.push_back(c);
    }
    return s;
}

// Each entry takes four bytes, offset first and then segment, so the one for INT 21h is at
// 0000:0084.
FarPtr Machine::vector(uint8_t n) const {
    return read_far(FarPtr{uint16_t(n * 4), 0});
}

void Machine::set_vector(uint8_t n, FarPtr target) {
    write_far(FarPtr{uint16_t(n * 4), 0}, target);
}

void Machine::set_handler(FarPtr at, Handler h) {
    handlers_->at[at.linear()] = std::make_shared<Handler>(std::move(h));
}

bool Machine::has_handler(FarPtr at) const {
    return handlers_->at.count(at.linear()) != 0;
}

// The range includes from and excludes to, both linear addresses.
void Machine::remove_handlers(uint32_t from, uint32_t to) {
    std::erase_if(handlers_->at, [&](const auto& e) { return e.first >= from && e.first < to; });
}

void Machine::interrupt(uint8_t n, Regs& r) {
    call_interrupt_style(vector(n), r);
}

void Machine::call_interrupt_style(FarPtr target, Regs& r) {
    auto it = handlers_->at.find(target.linear());
    if (it == handlers_->at.end()) throw MachineFault("no code at " + address_text(target));
    // Handlers recurse on the host stack, so a chain that leads back to itself ends in a fault
    // here.
    if (handlers_->depth >= 256) throw MachineFault("interrupt calls nested too deep");
    std::shared_ptr<Handler> h = it->second;  // stays alive if the handler is replaced meanwhile
    ++handlers_->depth;
    try {
        (*h)(r);
    } catch (...) {
        // Programs end by throwing through handlers. Without this step each such exit would use up
        // a nesting level for good.
        --handlers_->depth;
        throw;
    }
    --handlers_->depth;
}

void Machine::pass_on(FarPtr target, Regs& r) {
    call_interrupt_style(target, r);
}

uint64_t Machine::now_ms() const {
    auto t = clock_->clock().now();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(t).count());
}

void Machine::advance_clock(uint64_t ms) {
    clock_->clock().advance(std::chrono::milliseconds(ms));
}

MachineClock& machine_clock(Machine& m) {
    return *m.clock_;
}

Machine& machine() {
    // The fallback machine is built on the first call that finds no current machine, so a process
    // that sets its own beforehand does not create it.
    if (!g_current) {
        static Machine fallback;
        g_current = &fallback;
    }
    return *g_current;
}

// Takes no ownership: the caller keeps the machine alive while it is current.
void set_machine(Machine* m) {
    g_current = m;
}

}  // namespace dos
