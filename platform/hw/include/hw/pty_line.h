// A host pseudo-terminal at the far end of a UART's line.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "hw/bus.h"
#include "hw/serial_line.h"

namespace hw {

// A host pseudo-terminal as the far end: what the UART sends comes out of path(), what a
// program writes there arrives at the line's pace. Its modem inputs read CTS, DSR and DCD on.
// The reader runs on its own thread ("pty line"); other members may be called from any thread.
class PtyLine final : public SerialLine {
  public:
    // Opens a pseudo-terminal, attaches it to uart and, when link is not empty, publishes the
    // terminal's path as a symbolic link there. The link takes the place of nothing or of an
    // earlier link to a pseudo-terminal only; when it cannot be made, stderr says why and
    // names the terminal, and the line works without it. The link goes with the line, at the
    // process's exit and on SIGTERM and SIGINT (where those are not handled otherwise).
    // Throws std::system_error when no pseudo-terminal opens.
    static std::shared_ptr<PtyLine> attach_to(Uart16550& uart, const std::string& link = {});

    PtyLine(Bus& bus, const std::string& link);
    ~PtyLine() override;
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    const std::string& path() const { return path_; }

    void attached(Uart16550& uart) override;
    void detached(Uart16550& uart) override;
    void frame_sent(Uart16550& uart, const Frame& frame) override;

  private:
    void read_loop();

    Bus& bus_;
    std::string path_;
    std::string link_;  // empty when none was made
    int link_slot_ = -1;
    int master_ = -1;
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    Uart16550* uart_ = nullptr;  // under the bus lock
    std::thread reader_;
};

}  // namespace hw
