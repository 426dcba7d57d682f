#include "text_log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace tutor86_test {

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

TextLog run_text_log(const std::string& keys) {
    char name[] = "/tmp/tutor86-log-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("cannot make a temporary folder");
    fs::path dir = name;
    fs::copy_file(fs::path(KIT_BIN_DIR) / "EGAVGA.BGI", dir / "EGAVGA.BGI");
    std::ofstream(dir / "keys", std::ios::binary) << keys;
    std::string command = "cd '" + dir.string() +
                          "' && '" KIT_PCDOS
                          "' --headless --keys keys --text-log log egafont tutor86 >/dev/null";
    int status = std::system(command.c_str());

    TextLog log;
    log.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir / "log");
    std::string line;
    int order = 0;
    while (std::getline(in, line)) {
        DrawnText t;
        FilledArea f;
        int pos = 0;
        char font[16] = "", dir = 'h';
        if (std::sscanf(line.c_str(), "wait %d", &log.waits) == 1) continue;
        if (line.rfind("palette ", 0) == 0) {
            std::array<int, 16>& p = log.palettes[log.waits];
            std::istringstream values(line.substr(8));
            for (int& v : p) values >> v;
            continue;
        }
        if (std::sscanf(line.c_str(), "fill page=%d x1=%d y1=%d x2=%d y2=%d colour=%d pattern=%d",
                        &f.page, &f.left, &f.top, &f.right, &f.bottom, &f.colour,
                        &f.pattern) == 7) {
            f.wait = log.waits + 1;
            f.order = order++;
            log.fills.push_back(f);
            continue;
        }
        if (std::sscanf(line.c_str(),
                        "text page=%d x=%d y=%d colour=%d font=%15s size=%d dir=%c %n", &t.page,
                        &t.x, &t.y, &t.colour, font, &t.size, &dir, &pos) < 7 ||
            pos == 0)
            continue;
        size_t open = size_t(pos), close = line.rfind('"');
        if (open >= line.size() || line[open] != '"' || close <= open) continue;
        t.text = line.substr(open + 1, close - open - 1);
        t.font = font;
        t.vertical = dir == 'v';
        t.wait = log.waits + 1;
        t.order = order++;
        log.texts.push_back(t);
    }
    fs::remove_all(dir);
    return log;
}

}  // namespace tutor86_test
