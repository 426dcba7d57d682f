// pcdos: the real-mode PC that runs DOS programs one after the other, as typed at the prompt.
//
// pcdos [--headless] [--keys FILE] [--screenshot FILE.png] [--shots DIR] [--text-log FILE]
//       [--tone-log FILE] PROGRAM...
//
// --keys FILE names a file that holds a key script. In the window the last screen stays until a
// key is pressed or the window is closed, also when a program cannot be run or the machine
// faults: the message then stands on the screen too.
//
// Exit status: the last program's exit code; 2 for a bad command line, an output that cannot be
// written, no display for the window, or a program that cannot be run; 3 when, headless, the key
// script is used up while a program waits for a key (standard error names the program and the
// key wait, counted as the shots are); 4 when the window is closed while a program
// runs.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dos/front_end.h"
#include "dos/keyboard.h"
#include "dos/loader.h"
#include "dos/machine.h"
#include "dos/program.h"
#include "dos/speaker.h"
#include "front_ends.h"

// SDL asks the message bus library for the session bus whenever it starts. Where no session bus
// is named, that library tries to start one through the X display, and when that fails it loses
// the buffer it read the failure into. The leak checker of the sanitizer build is told so; the
// library stays loaded to the end, so its frames name it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so.3\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: pcdos [--headless] [--keys FILE] [--screenshot FILE.png] [--shots DIR] "
    "[--text-log FILE] [--tone-log FILE] PROGRAM...\n";

constexpr int kWindowClosedStatus = 4;

struct Options {
    bool headless = false, help = false;
    std::string keys_file, screenshot, shots, text_log, tone_log;
    std::vector<std::string> programs;
};

int usage(const std::string& why) {
    std::fprintf(stderr, "pcdos: %s\n%s", why.c_str(), kUsage);
    return 2;
}

int failure(const std::string& why) {
    std::fprintf(stderr, "pcdos: %s\n", why.c_str());
    return 2;
}

bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = "missing value after " + a;
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (a == "--help") {
            o.help = true;
            return true;
        } else if (a == "--headless")
            o.headless = true;
        else if (a == "--keys") {
            if (!value(o.keys_file)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--shots") {
            if (!value(o.shots)) return false;
        } else if (a == "--text-log") {
            if (!value(o.text_log)) return false;
        } else if (a == "--tone-log") {
            if (!value(o.tone_log)) return false;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else
            o.programs.push_back(a);
    }
    if (o.programs.empty()) error = "no program to run";
    return error.empty();
}

// The key script of a file; throws std::invalid_argument with the reason, a fault in the script
// as FILE:LINE:COLUMN: and the fault.
std::vector<uint16_t> read_key_script(const std::string& file) {
    std::error_code ec;
    std::ifstream in;
    if (fs::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (!in.is_open() || !in) throw std::invalid_argument("cannot read key script " + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    while (!script.empty() && (script.back() == '\n' || script.back() == '\r')) script.pop_back();
    try {
        return dos::parse_key_script(script);
    } catch (const dos::KeyScriptError& e) {
        throw std::invalid_argument(file + ":" + e.what());
    }
}

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// The outputs of a run, opened or checked before the first program starts.
struct Outputs {
    File text_log, tone_log;

    // Empty when every output can be written, else why not.
    std::string open(const Options& o) {
        auto open_file = [](const std::string& path, const char* what, File& into) {
            into.reset(std::fopen(path.c_str(), "w"));
            if (into) return std::string();
            return std::string("cannot write the ") + what + " " + path + ": " +
                   std::strerror(errno);
        };
        if (!o.text_log.empty())
            if (std::string e = open_file(o.text_log, "text log", text_log); !e.empty()) return e;
        if (!o.tone_log.empty())
            if (std::string e = open_file(o.tone_log, "tone log", tone_log); !e.empty()) return e;
        if (!o.shots.empty()) {
            std::error_code ec;
            fs::create_directories(o.shots, ec);
            if (!ec && !writable_folder(o.shots))
                ec = std::error_code(errno, std::generic_category());
            if (ec) return "cannot write screenshots into " + o.shots + ": " + ec.message();
        }
        if (!o.screenshot.empty() && !writable_file(o.screenshot))
            return "cannot write the screenshot " + o.screenshot + ": " + std::strerror(errno);
        return {};
    }

    // A file that can be written at the end of the run: an existing file that opens for
    // writing (left as it is), or a new one in a folder that can be written.
    static bool writable_file(const fs::path& file) {
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            fs::path folder = file.parent_path();
            return writable_folder(folder.empty() ? fs::path(".") : folder);
        }
        if (fs::is_directory(file, ec)) {
            errno = EISDIR;
            return false;
        }
        int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    }

    static bool writable_folder(const fs::path& folder) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            errno = ENOENT;
            return false;
        }
        return ::access(folder.c_str(), W_OK) == 0;
    }
};

void write_tone_log(dos::Machine& m, std::FILE* f) {
    for (const dos::Tone& t : m.speaker().tones())
        std::fprintf(f, "%u %llu %llu\n", t.hz, static_cast<unsigned long long>(t.start_ms),
                     static_cast<unsigned long long>(t.length_ms));
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parse(argc, argv, o, error)) return usage(error);
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    std::vector<uint16_t> keys;
    if (!o.keys_file.empty()) {
        try {
            keys = read_key_script(o.keys_file);
        } catch (const std::exception& e) {
            return failure(e.what());
        }
    }
    Outputs outputs;
    if (std::string e = outputs.open(o); !e.empty()) return failure(e);

    dos::Machine m;
    dos::MachineScope scope(m);
    std::unique_ptr<dos::PcdosFrontEnd> front;
    if (o.headless) {
        front = std::make_unique<dos::HeadlessFrontEnd>(
            dos::HeadlessOptions{std::move(keys), o.shots, outputs.text_log.get()});
    } else {
        try {
            front = dos::make_window_front_end(m, dos::WindowOptions{std::move(keys)});
        } catch (const dos::NoDisplay& e) {
            return failure(e.what());
        }
    }
    m.set_front_end(front.get());

    int status = 0;
    std::string running;
    try {
        for (const std::string& p : o.programs) {
            running = fs::path(p).filename().string();
            front->program_starting(running);
            status = dos::run_program(m, p);
        }
        front->programs_ended(m);
    } catch (const dos::ScriptEnd& e) {
        std::fprintf(stderr,
                     "pcdos: %s waits for a key at key wait %d; the key script has no more\n",
                     running.c_str(), e.wait());
        status = 3;
    } catch (const dos::WindowClosed&) {
        std::fprintf(stderr, "pcdos: the window was closed while %s ran\n", running.c_str());
        status = kWindowClosedStatus;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pcdos: %s\n", e.what());
        status = 2;
        front->program_failed(m, e.what());
        front->programs_ended(m);
    }
    if (!o.screenshot.empty() && !dos::write_screenshot(m, o.screenshot)) {
        std::fprintf(stderr, "pcdos: cannot write %s\n", o.screenshot.c_str());
        if (status == 0) status = 2;
    }
    if (outputs.tone_log) write_tone_log(m, outputs.tone_log.get());
    m.set_front_end(nullptr);
    front.reset();
    return status;
}
