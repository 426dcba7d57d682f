#include <cstdio>
#include <filesystem>
#include <utility>

#include "dos/cp866.h"
#include "dos/keyboard.h"
#include "dos/machine.h"
#include "dos/video.h"
#include "front_ends.h"

namespace dos {

namespace {

std::string in_quotes(const std::string& cp866) {
    return "\"" + cp866::to_utf8(cp866) + "\"";
}

}  // namespace

void write_terminal(int handle, const char* bytes, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = uint8_t(bytes[i]);
        // Control bytes pass unchanged so that line ends and tabs still work on the terminal.
        if (b < 0x20)
            out.push_back(char(b));
        else
            out += cp866::to_utf8(std::string(1, char(b)));
    }
    std::FILE* f = handle == 2 ? stderr : stdout;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fflush(f);
}

bool KeyFeed::feed(Machine& m) {
    if (next_ >= keys_.size()) return false;
    m.keyboard().press(keys_[next_++]);
    return true;
}

// keys_ takes its script out of options_, which works because options_ is declared first and so is
// initialised first.
HeadlessFrontEnd::HeadlessFrontEnd(HeadlessOptions options)
    : options_(std::move(options)), keys_(std::move(options_.keys)) {}

void HeadlessFrontEnd::key_wait(Machine& m) {
    ++waits_;
    Video& v = m.video();
    if (std::FILE* log = options_.text_log) {
        std::fprintf(log, "wait %d mode=%02X page=%d clock=%llu\n", waits_, v.mode(),
                     v.visible_page(), static_cast<unsigned long long>(m.now_ms()));
        if (v.is_text()) {
            last_rows_.resize(size_t(v.display_rows()));
            for (int row = 0; row < v.display_rows(); ++row) {
                std::vector<uint8_t> text = v.text_row(row);
                if (text == last_rows_[size_t(row)]) continue;
                last_rows_[size_t(row)] = text;
                std::string s(text.begin(), text.end());
                while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
                std::fprintf(log, "row %d %s\n", row, in_quotes(s).c_str());
            }
        } else {
            last_rows_.clear();
            std::fprintf(log, "palette");
            for (uint8_t value : v.palette()) std::fprintf(log, " %d", value);
            std::fprintf(log, "\n");
        }
        std::fflush(log);
    }
    if (!options_.shots_dir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "shot-%04d.png", waits_);
        write_screenshot(m, (std::filesystem::path(options_.shots_dir) / name).string());
    }
    if (!keys_.feed(m)) throw ScriptEnd(waits_);
}

void HeadlessFrontEnd::wait_key(Machine& m) {
    key_wait(m);
}

void HeadlessFrontEnd::poll_key(Machine& m, bool idle) {
    // A poll that is not idle takes no key, so a program that checks the keyboard while working
    // does not use up the script.
    if (idle) key_wait(m);
}

void HeadlessFrontEnd::delay(Machine& m, uint32_t ms) {
    // No real time passes.
    m.advance_clock(ms);
}

void HeadlessFrontEnd::dos_output(Machine&, int handle, const char* bytes, size_t n) {
    write_terminal(handle, bytes, n);
}

void HeadlessFrontEnd::text_drawn(Machine&, const TextRecord& t) {
    if (!options_.text_log) return;
    std::fprintf(options_.text_log, "text page=%d x=%d y=%d colour=%d font=%s size=%d dir=%s %s\n",
                 t.page, t.x, t.y, t.colour, t.font.c_str(), t.size, t.vertical ? "v" : "h",
                 in_quotes(t.bytes).c_str());
}

void HeadlessFrontEnd::area_filled(Machine&, const FillRecord& f) {
    if (!options_.text_log) return;
    std::fprintf(options_.text_log, "fill page=%d x1=%d y1=%d x2=%d y2=%d colour=%d pattern=%d\n",
                 f.page, f.left, f.top, f.right, f.bottom, f.colour, f.pattern);
}

}  // namespace dos
