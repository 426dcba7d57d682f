// The keyboard BIOS, int 16h.
#include "bios.h"
#include "dos/front_end.h"
#include "dos/keyboard.h"
#include "dos/machine.h"

namespace dos {

namespace {

struct PollState {
    bool last_empty = false;
    uint64_t last_ms = 0;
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
            poll.last_empty = false;
            break;
        case 0x01:
        case 0x11: {
            if (k.empty()) {
                bool idle = poll.last_empty && m.now_ms() != poll.last_ms;
                poll.last_empty = true;
                poll.last_ms = m.now_ms();
                if (FrontEnd* f = m.front_end()) f->poll_key(m, idle);
            }
            auto key = k.peek();
            r.set_zero(!key);
            if (key) {
                r.ax = *key;
                poll.last_empty = false;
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
