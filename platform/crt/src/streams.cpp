// Standard output through DOS and stream files in DOS text mode.
#include <dirent.h>

#include <strings.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "crt/stdio.h"
#include "crt/stdlib.h"
#include "dos/kernel.h"
#include "dos/loader.h"
#include "dos/machine.h"
#include "dos/program.h"
#include "format.h"

namespace crt {

struct FILE {
    std::FILE* file = nullptr;
    bool text = true;
    bool ended = false;
    uint16_t owner = 0;  // program prefix of the program that opened it
};

namespace {

// Every open stream. A program's streams are closed when it ends, however it ends; all of them
// when the run-time itself is unloaded (with the last program that uses it).
class StreamTable {
  public:
    StreamTable() {
        hook_ = dos::add_program_end_hook([this](const dos::ProgramInfo& ended) {
            close_if([&](const FILE* f) { return f->owner == ended.psp; });
        });
    }
    ~StreamTable() {
        dos::remove_program_end_hook(hook_);
        close_if([](const FILE*) { return true; });
    }
    void add(FILE* f) { open_.push_back(f); }
    // Closes `f`: 0, or EOF when it is not open or the host's close fails.
    int close(FILE* f) {
        if (std::erase(open_, f) == 0) return EOF;
        return release(f);
    }

  private:
    static int release(FILE* f) {
        int rc = std::fclose(f->file);
        delete f;
        return rc == 0 ? 0 : EOF;
    }
    template <class Which>
    void close_if(Which which) {
        std::erase_if(open_, [&](FILE* f) {
            if (!which(f)) return false;
            release(f);
            return true;
        });
    }
    std::vector<FILE*> open_;
    int hook_ = 0;
};

StreamTable& open_streams() {
    static StreamTable table;
    return table;
}

// DOS's transfer buffer for writes through function 40h.
constexpr dos::FarPtr kTransfer{0x0400, dos::DosKernel::kSegment};
constexpr size_t kTransferSize = 512;

void write_stdout(const std::string& bytes) {
    dos::Machine& m = dos::machine();
    for (size_t at = 0; at < bytes.size(); at += kTransferSize) {
        size_t n = std::min(kTransferSize, bytes.size() - at);
        m.write_bytes(kTransfer, bytes.data() + at, n);
        dos::Regs r;
        r.set_ah(0x40);
        r.bx = 1;
        r.cx = uint16_t(n);
        r.ds = kTransfer.seg;
        r.dx = kTransfer.off;
        m.interrupt(0x21, r);
    }
}

std::string with_crlf(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// The file in the current directory whose name matches without regard to case.
std::string find_file(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    std::string dir = ".", base = name;
    if (size_t slash = name.rfind('/'); slash != std::string::npos) {
        dir = slash == 0 ? "/" : name.substr(0, slash);
        base = name.substr(slash + 1);
    }
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        std::fclose(f);
        return name;
    }
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (strcasecmp(e->d_name, base.c_str()) == 0) {
                found = dir + "/" + e->d_name;
                break;
            }
        }
        closedir(d);
    }
    return found;
}

}  // namespace

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    write_stdout(with_crlf(text));
    return int(text.size());
}

int puts(const char* s) {
    write_stdout(with_crlf(std::string(s ? s : "") + "\n"));
    return 0;
}

FILE* fopen(const char* name, const char* mode) {
    if (!name || !mode || mode[0] != 'r' || std::strchr(mode, '+')) return nullptr;
    std::string path = find_file(name);
    if (path.empty()) return nullptr;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    auto* file = new FILE;
    file->file = f;
    file->text = std::strchr(mode, 'b') == nullptr;
    file->owner = dos::this_program().psp;
    open_streams().add(file);
    return file;
}

int getc(FILE* f) {
    if (!f || f->ended) return EOF;
    int c = std::fgetc(f->file);
    if (c == EOF) return EOF;
    if (!f->text) return c;
    if (c == 0x1A) {
        f->ended = true;
        return EOF;
    }
    if (c == '\r') {
        int next = std::fgetc(f->file);
        if (next == '\n') return '\n';
        if (next != EOF) std::ungetc(next, f->file);
    }
    return c;
}

int fclose(FILE* f) {
    if (!f) return EOF;
    return open_streams().close(f);
}

void exit(int status) {
    dos::Regs r;
    r.set_ah(0x4C);
    r.set_al(uint8_t(status));
    dos::machine().interrupt(0x21, r);
    throw dos::ProgramEnd{status & 0xFF, false, 0};
}

}  // namespace crt
