// PICTUR2: the side panels, diagrams and descriptor screens of part 2 and the chip panel zas.
// Their drawings are still to come; until then the reader's screen stays as it is.
#include "tutor386.h"

namespace tutor386 {

void pic21() {}
void pic401() {}
void zas() {}

void pic220() {}
void pic412() {}
void pic415() {}
void pic419() {}
void pic424() {}

void pic43() {}
void pic45() {}
void pic46() {}
void pic47() {}
void pic48() {}
void pic410() {}
void pic411() {}
void pic413() {}

}  // namespace tutor386
