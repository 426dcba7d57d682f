#pragma once
// DOS (int 21h): console input with the byte it holds back after an extended key, output to
// the standard devices, vectors, stay-resident and exit codes.
//
// Threads: the machine's thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/program.h"

namespace dos {

class Machine;

class DosKernel {
  public:
    static constexpr uint16_t kSegment = 0x0070;       // where DOS's own code sits
    static constexpr uint16_t kFirstProgram = 0x0100;  // first paragraph given to programs
    static constexpr uint16_t kMemoryTop = 0xA000;

    explicit DosKernel(Machine& m);
    ~DosKernel();
    DosKernel(const DosKernel&) = delete;
    DosKernel& operator=(const DosKernel&) = delete;

    // Puts DOS's handlers (int 20h, 21h) into the vector table.
    void install();

    // The exit code of the last program that ended (function 4Dh).
    int last_exit_code() const { return last_exit_code_; }
    void set_last_exit_code(int code) { last_exit_code_ = code; }

    // Everything written to standard output and the error device, in order.
    const std::string& output() const { return output_; }
    void write_output(int handle, const char* bytes, size_t n);
    // Bytes onto the screen only, as DOS writes them (the video BIOS's teletype, visible page).
    void write_console(std::string_view bytes);

    // Console input (functions 07h/08h): a character, or 0 and then the scan code of an
    // extended key at the next call.
    uint8_t read_console();
    bool console_ready();  // function 0Bh
    std::optional<uint8_t> held_byte() const { return held_; }

    // Memory of resident programs: the next program's prefix goes here.
    uint16_t free_segment() const { return free_segment_; }
    void set_free_segment(uint16_t seg) { free_segment_ = seg; }

    // Programs running now, outermost first (the loader keeps this).
    std::vector<ProgramInfo>& running() { return running_; }
    // Images of programs that stay resident: they stay loaded as long as the machine.
    struct Image;
    void keep_image(std::unique_ptr<Image> image);

  private:
    Machine& m_;
    std::vector<ProgramInfo> running_;
    std::vector<std::unique_ptr<Image>> resident_;
    int last_exit_code_ = 0;
    std::string output_;
    std::optional<uint8_t> held_;
    uint16_t free_segment_ = kFirstProgram;
};

}  // namespace dos
