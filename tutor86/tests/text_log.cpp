#include "text_log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    while (std::getline(in, line)) {
        DrawnText t;
        int pos = 0;
        if (std::sscanf(line.c_str(), "wait %d", &log.waits) == 1) continue;
        if (std::sscanf(line.c_str(), "text page=%d x=%d y=%d colour=%d %*s %*s %*s %n", &t.page,
                        &t.x, &t.y, &t.colour, &pos) < 4 ||
            pos == 0)
            continue;
        size_t open = size_t(pos), close = line.rfind('"');
        if (open >= line.size() || line[open] != '"' || close <= open) continue;
        t.text = line.substr(open + 1, close - open - 1);
        t.wait = log.waits + 1;
        log.texts.push_back(t);
    }
    fs::remove_all(dir);
    return log;
}

}  // namespace tutor86_test
