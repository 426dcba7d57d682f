// DOS, int 20h and int 21h.
#include "dos/kernel.h"

#include "dos/front_end.h"
#include "dos/machine.h"
#include "dos/video.h"
#include "image.h"

namespace dos {

namespace {

// Offsets within kSegment; each holds a single IRET byte (CFh) to which install() ties a native
// handler.
constexpr uint16_t kInt21Offset = 0x0100;
constexpr uint16_t kInt20Offset = 0x0110;

// Carry is cleared up front, so only the failing branches set it, with the error code in AX. The
// two terminating functions leave by throwing ProgramEnd and return nothing in the registers.
void dos_services(Machine& m, DosKernel& k, Regs& r) {
    r.set_carry(false);
    switch (r.ah()) {
        case 0x02: {
            char c = char(r.dl());
            k.write_output(1, &c, 1);
            break;
        }
        case 0x07:
        case 0x08:
            r.set_al(k.read_console());
            break;
        case 0x09: {
            std::string s = m.read_string(r.ds_dx(), '$');
            k.write_output(1, s.data(), s.size());
            r.set_al('$');
            break;
        }
        case 0x0B:
            r.set_al(k.console_ready() ? 0xFF : 0x00);
            break;
        case 0x25:
            m.set_vector(r.al(), r.ds_dx());
            break;
        case 0x35: {
            FarPtr v = m.vector(r.al());
            r.es = v.seg;
            r.bx = v.off;
            break;
        }
        case 0x31:
            throw ProgramEnd{r.al(), true, r.dx};
        case 0x40: {
            if (r.bx != 1 && r.bx != 2) {
                r.ax = 6;  // invalid handle
                r.set_carry(true);
                break;
            }
            // CX may be 0: write_output then does nothing and AX reports 0 bytes written.
            std::string s(r.cx, '\0');
            m.read_bytes(r.ds_dx(), s.data(), s.size());
            k.write_output(r.bx, s.data(), s.size());
            r.ax = r.cx;
            break;
        }
        case 0x4C:
            throw ProgramEnd{r.al(), false, 0};
        default:
            r.ax = 1;  // invalid function
            r.set_carry(true);
            break;
    }
}

}  // namespace

DosKernel::DosKernel(Machine& m) : m_(m) {}

// Defined here because destroying the kept images needs the complete Image type from image.h.
DosKernel::~DosKernel() = default;

void DosKernel::install() {
    FarPtr services{kInt21Offset, kSegment};
    m_.write8(services, 0xCF);
    m_.set_handler(services, [this](Regs& r) { dos_services(m_, *this, r); });
    m_.set_vector(0x21, services);
    FarPtr terminate{kInt20Offset, kSegment};
    m_.write8(terminate, 0xCF);
    m_.set_handler(terminate, [](Regs&) { throw ProgramEnd{0, false, 0}; });
    m_.set_vector(0x20, terminate);
}

void DosKernel::write_output(int handle, const char* bytes, size_t n) {
    if (n == 0) return;
    output_.append(bytes, n);
    Video& v = m_.video();
    int page = v.visible_page();
    TextRecord rec;
    rec.page = page;
    rec.x = v.cursor_column(page);
    rec.y = v.cursor_row(page);
    rec.font = "dos";
    rec.bytes.assign(bytes, n);
    write_console(std::string_view(bytes, n));
    if (FrontEnd* f = m_.front_end()) {
        f->dos_output(m_, handle, bytes, n);
        f->text_drawn(m_, rec);
    }
}

void DosKernel::write_console(std::string_view bytes) {
    const int page = m_.video().visible_page();
    for (char c : bytes) {
        Regs r;
        r.set_ah(0x0E);
        r.set_al(uint8_t(c));
        r.set_bh(uint8_t(page));
        r.set_bl(0x07);
        m_.interrupt(0x10, r);
    }
}

// A key without a character takes two calls: Up (4800h) gives 0 first, then its scan code 48h from
// held_. The held byte must go out before a new key is read, or the pair would be split.
uint8_t DosKernel::read_console() {
    if (held_) {
        uint8_t b = *held_;
        held_.reset();
        return b;
    }
    Regs r;
    r.set_ah(0x00);
    m_.interrupt(0x16, r);
    if (r.al() == 0) held_ = r.ah();
    return r.al();
}

// A held scan code counts as ready, though the key buffer itself may be empty by then. Otherwise
// the BIOS answers with the zero flag, set when no key waits.
bool DosKernel::console_ready() {
    if (held_) return true;
    Regs r;
    r.set_ah(0x01);
    m_.interrupt(0x16, r);
    return !r.zero();
}

// Takes ownership for the life of the kernel, so the code behind a resident program's handlers
// stays loaded.
void DosKernel::keep_image(std::unique_ptr<Image> image) {
    resident_.push_back(std::move(image));
}

}  // namespace dos
