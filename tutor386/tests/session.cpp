/*
 * Prepares the files and key script of a tutor386 run, starts it, and turns what it leaves into
 * values a test can compare. Keys counts a script in tokens, so a mark becomes the number of a key
 * wait, which then picks a screenshot or a log entry. Session writes the fixtures first, and run()
 * copies the results into its public fields. coded_line() puts numbers into a line as lit and
 * blank cells and read_panel() reads them back from pixels, so both must keep one cell layout.
 * TextLog reads the log in the run folder, so build it after run().
 */
#include "session.h"

#include <dos/cp866.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace tutor386_test {

namespace fs = std::filesystem;

Keys& Keys::add(const std::string& script) {
    for (size_t i = 0; i < script.size();) {
        size_t n = 1;
        if (script[i] == '{') {
            // A doubled brace stays one token of two characters; a named key such as {PgDn} runs
            // through its closing brace and counts as one key.
            n = script.compare(i, 2, "{{") == 0 ? 2 : script.find('}', i) - i + 1;
        } else {
            unsigned char b = static_cast<unsigned char>(script[i]);
            // The lead byte gives the length of a UTF-8 character, so П (0xD0 0x9F) is one token
            // and not two.
            n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        }
        tokens_.push_back(script.substr(i, n));
        i += n;
    }
    return *this;
}

Keys& Keys::mark(const std::string& name) {
    // With three tokens stored the mark is 4, the wait that the next token answers. Marking a name
    // again moves it.
    marks_[name] = static_cast<int>(tokens_.size()) + 1;
    return *this;
}

Keys& Keys::start(const std::string& surname, int mode) {
    add(surname + "{Enter}{Enter}{Enter}");
    add(mode ? "{Down}{Enter}" : "{Enter}");
    return add("{Space}{Space}");
}

Keys& Keys::section(int s) {
    if (s <= 18) {
        // Sections 11-18 are walked as a grid three boxes wide: 15 gives k = 4, one Down and one
        // Right.
        int k = s - 11;
        add("{Enter}");
        for (int r = 0; r < k / 3; ++r) add("{Down}");
        for (int c = 0; c < k % 3; ++c) add("{Right}");
    } else {
        add("{Right}{Enter}");
        // The second group is a plain list from 21, so 23 takes two Downs.
        for (int i = 21; i < s; ++i) add("{Down}");
    }
    return add("{Enter}");
}

Keys& Keys::answer(const std::string& typed) {
    return add("{PgDn}" + typed + "{Enter}{Space}");
}

std::string Keys::script() const {
    std::string s;
    for (const std::string& t : tokens_) s += t;
    return s;
}

int Keys::wait_of(const std::string& name) const {
    auto it = marks_.find(name);
    // An unknown name throws, so a misspelt mark cannot pass for a wait number.
    if (it == marks_.end()) throw std::invalid_argument("no mark " + name);
    return it->second;
}

std::vector<int> Panel::lines() const {
    std::vector<int> out;
    for (const Row& r : rows) out.push_back(r.line);
    return out;
}

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

bool white_in(const Picture& p, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (p.at(x, y) == kWhite) return true;
    return false;
}

// Text cell c of text row j of the left panel: the reader draws from (10,10) in the viewport
// that starts at (2,2), 12 pixels a line, 8 a character.
bool cell_lit(const Picture& p, int j, int c) {
    int x = 12 + 8 * c, y = 12 + 12 * j;
    return white_in(p, x, y, x + 7, y + 7);
}

}  // namespace

Panel read_panel(const Picture& p) {
    Panel panel;
    for (int j = 0; j < 24; ++j) {
        // Coded lines have their marker in cell 10 and blanks in cells 16 and 17.
        if (!cell_lit(p, j, 10) || cell_lit(p, j, 16) || cell_lit(p, j, 17)) continue;
        if (panel.first_row < 0) panel.first_row = j;
        Row r{0, 0};
        for (int c = 0; c < 10; ++c) r.line = r.line * 2 + (cell_lit(p, j, c) ? 1 : 0);
        for (int c = 11; c < 16; ++c) r.section = r.section * 2 + (cell_lit(p, j, c) ? 1 : 0);
        panel.rows.push_back(r);
    }
    // The message stands at y 30, 40, 50 of the panel, across the gaps between text rows.
    panel.end_message = white_in(p, 12, 32, 200, 35);
    return panel;
}

std::string coded_line(int section, int line) {
    std::string s;
    for (int b = 9; b >= 0; --b) s += (line >> b & 1) ? '#' : ' ';
    s += '#';
    for (int b = 4; b >= 0; --b) s += (section >> b & 1) ? '#' : ' ';
    return s + "  строка " + std::to_string(line);
}

std::string coded_lesson(int section, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += coded_line(section, i) + "\n";
    return s;
}

std::string file_of(const char* kind, int section) {
    return std::string(kind) + std::to_string(section) + ".txt";
}

int section_index(int s) {
    return s <= 18 ? s - 11 : s - 21 + 8;
}

void Session::bytes(const std::string& name, const std::string& raw) {
    pcdos_.write(name, raw);
}

void Session::file(const std::string& name, const std::string& utf8) {
    auto cp = dos::cp866::from_utf8(utf8);
    if (!cp) throw std::invalid_argument(name + ": not code page 866");
    bytes(name, *cp);
}

void Session::remove(const std::string& name) {
    pcdos_.remove(name);
}

void Session::all_lessons(int count) {
    for (int s : {11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25})
        file("text" + std::to_string(s) + ".txt", coded_lesson(section_index(s), count));
}

int Session::run(const Keys& keys) {
    fs::path bin = KIT_BIN_DIR;
    std::string programs = fs::exists(bin / "egafont.so") ? "egafont tutor386" : "tutor386";
    status = pcdos_.run(programs, keys.script());
    output = pcdos_.output;
    errors = pcdos_.errors;
    dos::testing::TextLog log = pcdos_.text_log();
    // The log is a local copy, so its maps can be moved out.
    screens = std::move(log.screens);
    modes = std::move(log.modes);
    return status;
}

std::vector<std::array<uint64_t, 3>> Session::tones() const {
    std::vector<std::array<uint64_t, 3>> out;
    for (const dos::testing::Tone& t : pcdos_.tones())
        out.push_back({t.hz, t.start_ms, t.length_ms});
    return out;
}

fs::path Session::shot(int wait) const {
    return pcdos_.shot_file(wait);
}

const std::vector<std::string>& Session::last_screen() const {
    // The empty list is static because the function returns a reference, which must outlive the
    // call.
    static const std::vector<std::string> none;
    return screens.empty() ? none : screens.rbegin()->second;
}

TextLog::TextLog(const Session& s) {
    std::ifstream in(s.folder() / "log");
    // The last quote is escaped because a bare one after the bracket would end the raw string.
    static const std::regex text(
        R"(text page=(\d+) x=(-?\d+) y=(-?\d+) colour=(\d+) font=\S+ size=\d+ dir=\S "(.*)\"$)");
    static const std::regex wait(R"(wait (\d+) mode=\S+ page=(\d+) clock=(\d+))");
    // Entry 0 is a filler in the three lists, so that the first wait lands at index 1.
    before.emplace_back();
    page.push_back(-1);
    clock.push_back(0);
    std::vector<Drawn> pending;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, text)) {
            pending.push_back(
                {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), m[5]});
        } else if (std::regex_search(line, m, wait)) {
            before.push_back(std::move(pending));
            // A moved-from vector has no guaranteed content, so it is emptied before the next wait
            // collects its texts. Texts after the last wait are dropped.
            pending.clear();
            page.push_back(std::stoi(m[2]));
            clock.push_back(std::stoll(m[3]));
        }
    }
}

const Drawn* TextLog::find(int w, const std::string& t) const {
    // Any wait number may be asked for here; all() and lesson_y() need one that exists. The
    // pointer returned points into this log.
    if (w <= 0 || size_t(w) >= before.size()) return nullptr;
    for (const Drawn& d : before[size_t(w)])
        if (d.text == t) return &d;
    return nullptr;
}

std::vector<Drawn> TextLog::all(int w, const std::string& t) const {
    std::vector<Drawn> out;
    for (const Drawn& d : before[size_t(w)])
        if (d.text == t) out.push_back(d);
    return out;
}

int TextLog::count(const std::string& t) const {
    int n = 0;
    for (const auto& w : before)
        for (const Drawn& d : w) n += d.text == t;
    return n;
}

int TextLog::lesson_y(int w) const {
    for (const Drawn& d : before[size_t(w)])
        if (d.text.find("строка") != std::string::npos) return d.y;
    return -1;
}

}  // namespace tutor386_test
