// The keyboard BIOS, int 16h.
#include "bios.h"
#include "dos/front_end.h"
#include "dos/keyboard.h"
#include "dos/machine.h"

namespace dos {

namespace {

// Empty looks in a row, with no key and no time passing between them, after which the program
// is taken to wait for a key in a busy loop of its own.
constexpr int kBusyLooks = 100;

struct PollState {
    bool last_empty = false;
    uint64_t last_ms = 0;
    int busy_looks = 0;

    // One look at an empty buffer: true when the program is waiting for a key in a loop.
    bool empty_look(uint64_t now_ms) {
        bool idle = last_empty && (now_ms != last_ms || ++busy_looks >= kBusyLooks);
        if (idle) busy_looks = 0;
        last_empty = true;
        last_ms = now_ms;
        return idle;
    }
    void key_found() {
        last_empty = false;
        busy_looks = 0;
    }
};

void wait_for_key(Machine& m) {
    while (m.keyboard().empty()) {
        FrontEnd* f = m.front_end();
        if (!f) throw MachineFault("a program waits for a key and nothing can type");
        f->wait_key(m);
    }
}

void keyboard_bios(Machine& m, PollState& poll, Regs& r) {
    Keyboard& k = m.keyboard();
    switch (r.ah()) {
        case 0x00:
        case 0x10:
            wait_for_key(m);
            r.ax = *k.pop();
            poll.key_found();
            break;
        case 0x01:
        case 0x11: {
            if (k.empty()) {
                bool idle = poll.empty_look(m.now_ms());
                if (FrontEnd* f = m.front_end()) f->poll_key(m, idle);
            }
            auto key = k.peek();
            r.set_zero(!key);
            if (key) {
                r.ax = *key;
                poll.key_found();
            }
            break;
        }
        case 0x02:
        case 0x12:
            r.set_al(k.shift_flags());
            break;
        default:
            break;
    }
}

}  // namespace

void install_keyboard_bios(Machine& m) {
    FarPtr at{kKeyboardBiosOffset, Machine::kBiosSegment};
    auto poll = std::make_shared<PollState>();
    m.set_handler(at, [&m, poll](Regs& r) { keyboard_bios(m, *poll, r); });
    m.set_vector(0x16, at);
}

}  // namespace dos
