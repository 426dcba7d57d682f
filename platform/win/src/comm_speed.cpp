// termios2 lives apart: its header clashes with the C library's termios.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "comm_ports.h"

namespace win::comm {

bool SetTtySpeed(int fd, unsigned baud) {
    // Filled from the current settings, so that only the speed changes.
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0) return false;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_cflag &= ~(CBAUD << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    if (::ioctl(fd, TCSETS2, &tio) != 0) return false;
    struct termios2 check {};
    if (::ioctl(fd, TCGETS2, &check) != 0) return false;
    const unsigned long got = check.c_ospeed;
    // Compares in whole numbers to avoid rounding: for 115200 asked, a rate from 114048 to 116352
    // passes.
    return got * 100 >= baud * 99ul && got * 100 <= baud * 101ul;
}

}  // namespace win::comm
