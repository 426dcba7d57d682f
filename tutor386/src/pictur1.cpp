// PICTUR1: the side pictures beside the part-1 lessons and the full-screen pictures of part 1.
// Their drawings are still to come; until then the reader's screen stays as it is.
#include "tutor386.h"

namespace tutor386 {

void picture1(int di, int vv) {}
void picture3() {}
void picture6() {}
void picture7() {}
void picture8(int di, int vv) {}

void pictur1a() {}
void picture2() {}
void picture4(int di) {}
void picture5() {}

}  // namespace tutor386
