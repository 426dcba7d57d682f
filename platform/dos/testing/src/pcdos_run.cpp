/*
 * Starts pcdos through the shell in a temporary folder and turns the files it leaves into values
 * that tests can compare. run() writes the key script and passes fixed file names for the chosen
 * records; the readers look up the same names, so they have something to read only after a run
 * that recorded it. Both ways of running end in run_as_typed(), which replaces status, output and
 * errors. The text log is parsed in one pass that carries the current wait, video mode and text
 * rows from line to line.
 */
#include "dos/testing/pcdos_run.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dos::testing {

namespace fs = std::filesystem;

namespace {

// Single quotes keep the shell from splitting or expanding the path. The string itself must hold
// no single quote, which would end the quoting early.
std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

std::string file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text between the first and the last double quote after `from`, or nothing.
bool quoted_text(const std::string& line, size_t from, std::string& text) {
    // Searching for the closing quote from the end keeps quotes inside the text: "say "hi"" gives
    // say "hi". A lone quote is found by both searches and is refused.
    size_t open = line.find('"', from), close = line.rfind('"');
    if (open == std::string::npos || close <= open) return false;
    text = line.substr(open + 1, close - open - 1);
    return true;
}

}  // namespace

Screen read_png(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        throw std::runtime_error("cannot read " + file.string());
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it: three
    // bytes a pixel here, with no padding between rows.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + file.string());
    Screen s;
    s.width = int(image.width);
    s.height = int(image.height);
    s.rgb.resize(size_t(s.width) * size_t(s.height));
    for (size_t i = 0; i < s.rgb.size(); ++i)
        s.rgb[i] =
            uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return s;
}

// The box must lie inside the picture, since at() checks no bounds. A box with x2 < x1 or y2 < y1
// counts 0.
int count_colour(const Screen& s, int x1, int y1, int x2, int y2, uint32_t rgb) {
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) count += s.at(x, y) == rgb;
    return count;
}

std::vector<DrawnText> TextLog::at(int wait) const {
    std::vector<DrawnText> found;
    for (const DrawnText& t : texts)
        if (t.wait == wait) found.push_back(t);
    return found;
}

bool TextLog::has(int wait, int x, int y, int colour, const std::string& text) const {
    for (const DrawnText& t : texts)
        if (t.wait == wait && t.x == x && t.y == y && t.colour == colour && t.text == text)
            return true;
    return false;
}

bool TextLog::has(int wait, const std::string& text) const {
    for (const DrawnText& t : texts)
        if (t.wait == wait && t.text == text) return true;
    return false;
}

TextLog read_text_log(const fs::path& file) {
    TextLog log;
    std::ifstream in(file, std::ios::binary);
    // Rows carry over from one wait to the next: a row line replaces just its own row.
    std::vector<std::string> rows(25);
    int mode = -1, order = 0;
    // A wait's row lines may follow its wait line, so its screen is stored only when the next wait
    // line or the end of the log comes.
    auto keep_screen = [&] {
        if (log.waits && mode == 3) log.screens[log.waits] = rows;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("wait ", 0) == 0) {
            keep_screen();
            unsigned m = 0;
            // The mode is hexadecimal: mode=10 is stored as 16.
            std::sscanf(line.c_str(), "wait %d mode=%x", &log.waits, &m);
            mode = int(m);
            log.modes[log.waits] = mode;
            // Leaving mode 3 blanks the rows, so that a later return to it does not bring back old
            // text.
            if (mode != 3) rows.assign(25, "");
        } else if (line.rfind("row ", 0) == 0) {
            int row = std::atoi(line.c_str() + 4);
            std::string text;
            if (row >= 0 && row < 25 && quoted_text(line, 4, text)) rows[size_t(row)] = text;
        } else if (line.rfind("palette ", 0) == 0) {
            std::array<int, 16>& p = log.palettes[log.waits];
            std::istringstream values(line.substr(8));
            for (int& v : p) values >> v;
        } else if (line.rfind("fill ", 0) == 0) {
            FilledArea f;
            if (std::sscanf(line.c_str(),
                            "fill page=%d x1=%d y1=%d x2=%d y2=%d colour=%d pattern=%d", &f.page,
                            &f.left, &f.top, &f.right, &f.bottom, &f.colour, &f.pattern) != 7)
                continue;
            // What is drawn after wait 2 is first on screen at wait 3, and what is drawn before
            // any wait line belongs to wait 1.
            f.wait = log.waits + 1;
            f.order = order++;
            log.fills.push_back(f);
        } else if (line.rfind("text ", 0) == 0) {
            DrawnText t;
            char font[32] = {}, dir = 'h';
            int pos = 0;
            // %n is not counted in the result, so pos == 0 is what shows that the match stopped
            // early. %31s leaves room for the terminating zero in font.
            if (std::sscanf(line.c_str(),
                            "text page=%d x=%d y=%d colour=%d font=%31s size=%d dir=%c %n", &t.page,
                            &t.x, &t.y, &t.colour, font, &t.size, &dir, &pos) < 7 ||
                pos == 0 || !quoted_text(line, size_t(pos), t.text))
                continue;
            t.font = font;
            t.vertical = dir == 'v';
            t.wait = log.waits + 1;
            t.order = order++;
            log.texts.push_back(t);
        }
    }
    keep_screen();
    return log;
}

PcdosRun::PcdosRun() {
    std::string name = (fs::temp_directory_path() / "pcdos-run-XXXXXX").string();
    // mkdtemp writes the folder's real name over the six X characters, so it needs a string it can
    // change.
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary folder");
    dir_ = name;
}

PcdosRun::~PcdosRun() {
    std::error_code ec;
    if (!std::getenv("KIT_KEEP_RUNS")) fs::remove_all(dir_, ec);
}

void PcdosRun::write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, so the file is flushed and closed before the statement ends and
    // pcdos can read it at once.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

void PcdosRun::remove(const std::string& name) const {
    std::error_code ec;
    fs::remove(dir_ / name, ec);
}

std::string PcdosRun::read(const std::string& name) const {
    return file_bytes(dir_ / name);
}

void PcdosRun::copy_from_kit(const std::string& name) const {
    fs::copy_file(fs::path(KIT_BIN_DIR) / name, dir_ / name, fs::copy_options::overwrite_existing);
}

int PcdosRun::run_as_typed(const std::string& args, const std::string& env) {
    // args and env stay unquoted so that the shell splits them into words.
    std::string command = "cd " + quoted(dir_.string()) + " && " + env + " " + quoted(KIT_PCDOS) +
                          " " + args + " >.stdout 2>.stderr";
    int rc = std::system(command.c_str());
    // -1 stands for a shell that did not exit normally.
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    output = read(".stdout");
    errors = read(".stderr");
    remove(".stdout");
    remove(".stderr");
    return status;
}

int PcdosRun::run(const std::string& programs, const std::string& keys, Record record) {
    write("keys", keys);
    std::string args = "--keys keys ";
    if (record.shots) args += "--shots shots ";
    if (record.text_log) args += "--text-log log ";
    if (record.tones) args += "--tone-log tones ";
    if (record.final_screen) args += "--screenshot final.png ";
    return run_args(args + programs);
}

std::vector<Tone> PcdosRun::tones() const {
    std::vector<Tone> out;
    std::ifstream in(dir_ / "tones");
    for (Tone t; in >> t.hz >> t.start_ms >> t.length_ms;) out.push_back(t);
    return out;
}

fs::path PcdosRun::shot_file(int wait) const {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04d.png", wait);
    return dir_ / "shots" / name;
}

std::vector<Screen> PcdosRun::shots() const {
    std::vector<Screen> all;
    // Stops at the first missing number: without shot-0003.png, shot 4 is not returned.
    for (int wait = 1; fs::exists(shot_file(wait)); ++wait)
        all.push_back(read_png(shot_file(wait)));
    return all;
}

}  // namespace dos::testing
