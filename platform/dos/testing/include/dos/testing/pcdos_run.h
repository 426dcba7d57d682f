// Runs pcdos headless for tests (target kit_dos_testing): DOS programs with a key script in a
// temporary folder of their own, and what the run left there: exit status, standard output and
// error, the screenshots decoded, the text log's records and the tones.
//
// Threads: one run per object; objects on different threads do not meet.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace dos::testing {

// A decoded screenshot.
struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    bool operator==(const Screen&) const = default;
};

// Throws std::runtime_error when the file cannot be read or decoded.
Screen read_png(const std::filesystem::path& file);

// The number of pixels of colour `rgb` in the box (x1, y1)-(x2, y2), corners included.
int count_colour(const Screen& s, int x1, int y1, int x2, int y2, uint32_t rgb);

// One text a program drew, from the text log.
struct DrawnText {
    int wait = 0;  // the key wait at which the text is first on screen (1: the first wait)
    int page = 0, x = 0, y = 0, colour = 0;
    std::string text;  // UTF-8
    std::string font;  // "bios", "conio", "dos" or the graphics library's font
    int size = 1;
    bool vertical = false;
    int order = 0;  // place among the texts and fills of the log
};

// One area a program filled in a graphics mode, from the text log.
struct FilledArea {
    int wait = 0;  // the key wait at which the fill is first on screen
    int page = 0, left = 0, top = 0, right = 0, bottom = 0;  // corners included
    int colour = 0, pattern = 1;
    int order = 0;
};

struct TextLog {
    int waits = 0;  // key waits reached, the last one included
    std::vector<DrawnText> texts;
    std::vector<FilledArea> fills;
    std::map<int, int> modes;                     // video mode at every key wait
    std::map<int, std::array<int, 16>> palettes;  // the palette registers at graphics waits
    // The text screen (UTF-8 rows, trailing blanks dropped) at every key wait in mode 3.
    std::map<int, std::vector<std::string>> screens;

    // The texts first seen at `wait`.
    std::vector<DrawnText> at(int wait) const;
    // Whether `text` was drawn at (x, y) in `colour`, first seen at `wait`.
    bool has(int wait, int x, int y, int colour, const std::string& text) const;
    // Whether `text` was drawn anywhere, first seen at `wait`.
    bool has(int wait, const std::string& text) const;
};

// Reads a text log; a missing file gives an empty log.
TextLog read_text_log(const std::filesystem::path& file);

struct Tone {
    uint64_t hz = 0, start_ms = 0, length_ms = 0;
    bool operator==(const Tone&) const = default;
};

// A temporary folder that pcdos runs in; removed with the object (kept when KIT_KEEP_RUNS is
// set). Program images are found beside pcdos and in the folders of KIT_DOS_PATH.
class PcdosRun {
  public:
    PcdosRun();
    ~PcdosRun();
    PcdosRun(const PcdosRun&) = delete;
    PcdosRun& operator=(const PcdosRun&) = delete;

    const std::filesystem::path& folder() const { return dir_; }
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    void write(const std::string& name, const std::string& bytes) const;
    void remove(const std::string& name) const;
    // The file's bytes, empty when it is missing.
    std::string read(const std::string& name) const;
    // Copies a file of the kit's bin folder (EGAVGA.BGI, a lesson) into the folder.
    void copy_from_kit(const std::string& name) const;

    // Runs `pcdos --headless ARGS` in the folder; sets status, output and errors.
    int run_args(const std::string& args) { return run_as_typed("--headless " + args); }
    // Runs `ENV pcdos ARGS` in the folder, ENV as the shell's env command takes it ("env -u
    // DISPLAY"), so also the window front end.
    int run_as_typed(const std::string& args, const std::string& env = "");
    // What run() keeps.
    struct Record {
        bool shots = true;  // a shot at every key wait
        bool text_log = true;
        bool tones = true;
        bool final_screen = true;
    };
    // Runs the programs (as on pcdos's command line) with the key script.
    int run(const std::string& programs, const std::string& keys, Record record);
    int run(const std::string& programs, const std::string& keys) {
        return run(programs, keys, Record{});
    }

    int status = -1;
    std::string output;  // standard output
    std::string errors;  // standard error

    // What run() left.
    TextLog text_log() const { return read_text_log(path("log")); }
    std::vector<Tone> tones() const;
    std::filesystem::path shot_file(int wait) const;
    Screen shot(int wait) const { return read_png(shot_file(wait)); }
    // The shots of every key wait, from wait 1 on.
    std::vector<Screen> shots() const;
    Screen final_screen() const { return read_png(path("final.png")); }

  private:
    std::filesystem::path dir_;
};

}  // namespace dos::testing
