#include "run_pcdos.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tutor86_test {

namespace {

Screen read_png(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        throw std::runtime_error("cannot read " + file.string());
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

void write_file(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

}  // namespace

RunResult run_tutor86(const std::string& keys, bool driver_file, const std::string& driver_bytes,
                      bool egafont) {
    char name[] = "/tmp/tutor86-test-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("cannot make a temporary folder");
    fs::path dir = name;
    if (!driver_bytes.empty())
        write_file(dir / "EGAVGA.BGI", driver_bytes);
    else if (driver_file)
        fs::copy_file(fs::path(KIT_BIN_DIR) / "EGAVGA.BGI", dir / "EGAVGA.BGI");
    write_file(dir / "keys", keys);

    std::string command = "cd " + quoted(dir.string()) + " && " + quoted(KIT_PCDOS) +
                          " --headless --keys keys --shots shots " + (egafont ? "egafont " : "") +
                          "tutor86";
    RunResult r;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) throw std::runtime_error("cannot start pcdos");
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    for (int wait = 1;; ++wait) {
        char shot[32];
        std::snprintf(shot, sizeof shot, "shot-%04d.png", wait);
        fs::path file = dir / "shots" / shot;
        if (!fs::exists(file)) break;
        r.shots.push_back(read_png(file));
    }
    fs::remove_all(dir);
    return r;
}

int count_colour(const Screen& s, int x1, int y1, int x2, int y2, uint32_t rgb) {
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) count += s.at(x, y) == rgb;
    return count;
}

}  // namespace tutor86_test
