/*
 * Hands text and fill records to the current machine's front end; without one they are dropped.
 */
#include "dos/front_end.h"

#include "dos/machine.h"

namespace dos {

void log_text(const TextRecord& text) {
    Machine& m = machine();
    if (FrontEnd* f = m.front_end()) f->text_drawn(m, text);
}

void log_fill(const FillRecord& fill) {
    Machine& m = machine();
    if (FrontEnd* f = m.front_end()) f->area_filled(m, fill);
}

}  // namespace dos
