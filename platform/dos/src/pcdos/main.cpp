// pcdos: the real-mode PC that runs DOS programs one after the other, as typed at the prompt.
//
// pcdos [--headless] [--keys SCRIPT] [--screenshot FILE.png] [--shots DIR] [--text-log FILE]
//       [--tone-log FILE] PROGRAM...
//
// Exit status: the last program's exit code; 3 when, headless, the key script is used up while
// a program waits for a key; 2 for a bad command line or a program that cannot be run.

#include <cstdio>
#include <cstring>
#include <fstream>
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

namespace {

struct Options {
    bool headless = false;
    std::string keys_file, screenshot, shots, text_log, tone_log;
    std::vector<std::string> programs;
};

int usage(const char* why) {
    std::fprintf(stderr,
                 "pcdos: %s\nusage: pcdos [--headless] [--keys SCRIPT] [--screenshot FILE.png] "
                 "[--shots DIR] [--text-log FILE] [--tone-log FILE] PROGRAM...\n",
                 why);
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
        if (a == "--headless")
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

void write_tone_log(const dos::Machine& m, const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return;
    for (const dos::Tone& t : const_cast<dos::Machine&>(m).speaker().tones())
        std::fprintf(f, "%u %llu %llu\n", t.hz, static_cast<unsigned long long>(t.start_ms),
                     static_cast<unsigned long long>(t.length_ms));
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parse(argc, argv, o, error)) return usage(error.c_str());

    dos::HeadlessOptions headless;
    if (!o.keys_file.empty()) {
        std::ifstream in(o.keys_file, std::ios::binary);
        if (!in) return usage(("cannot read key script " + o.keys_file).c_str());
        std::stringstream text;
        text << in.rdbuf();
        std::string script = text.str();
        while (!script.empty() && (script.back() == '\n' || script.back() == '\r'))
            script.pop_back();
        try {
            headless.keys = dos::parse_key_script(script);
        } catch (const std::exception& e) {
            return usage(e.what());
        }
    }
    headless.shots_dir = o.shots;
    headless.text_log = o.text_log;

    dos::Machine m;
    dos::MachineScope scope(m);
    std::unique_ptr<dos::FrontEnd> front;
    if (o.headless) {
        front = std::make_unique<dos::HeadlessFrontEnd>(headless);
    } else {
        try {
            front = dos::make_window_front_end(m);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pcdos: %s\n", e.what());
            return 2;
        }
        for (uint16_t k : headless.keys) m.keyboard().push(k);
    }
    m.set_front_end(front.get());

    int status = 0;
    try {
        for (const std::string& p : o.programs) status = dos::run_program(m, p);
    } catch (const dos::ScriptEnd&) {
        status = 3;
    } catch (const dos::WindowClosed&) {
        status = 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pcdos: %s\n", e.what());
        status = 2;
    }
    if (!o.screenshot.empty() && !dos::write_screenshot(m, o.screenshot)) {
        std::fprintf(stderr, "pcdos: cannot write %s\n", o.screenshot.c_str());
        if (status == 0) status = 2;
    }
    if (!o.tone_log.empty()) write_tone_log(m, o.tone_log);
    m.set_front_end(nullptr);
    return status;
}
