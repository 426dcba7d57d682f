// The two kinds of serial port behind a COM name.
#pragma once

#include <memory>
#include <string>

#include "comm_port.h"

namespace hw {
class Uart16550;
}

namespace win::comm {

// A port on a simulated UART, programmed and with its interrupt serviced from now on.
std::shared_ptr<CommPort> OpenUart(const std::string& device, hw::Uart16550& uart);

// A port on a host tty; null with `error` set when the device cannot be opened or is no tty.
std::shared_ptr<CommPort> OpenTty(const std::string& path, DWORD& error);

// Sets the line rate of an open tty with termios2 and BOTHER; false when the driver refuses it
// or makes a rate more than 1% off of it.
bool SetTtySpeed(int fd, unsigned baud);

}  // namespace win::comm
