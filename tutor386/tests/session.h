#pragma once
// Runs tutor386 in pcdos headless inside a temporary folder (dos/testing/pcdos_run.h): lesson and
// question fixtures in code page 866, a key script built from named steps, and what the run left
// (exit status, standard output, the text screens at every key wait, a screenshot at every key
// wait).

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dos/testing/pcdos_run.h"

namespace tutor386_test {

// A key script as tokens ("{PgDn}", "П"); mark() names the key wait before the next token.
class Keys {
  public:
    Keys& add(const std::string& script);
    Keys& mark(const std::string& name);
    // Surname and the three name fields, the mode (0 with questions, 1 review), instructions
    // and intro page: the main menu follows.
    Keys& start(const std::string& surname, int mode);
    // From the main menu (box 0 highlighted) into section s, 11-18 or 21-25.
    Keys& section(int s);
    // One checkpoint: PgDn, the typed answer, Enter, a key for the verdict.
    Keys& answer(const std::string& typed);
    std::string script() const;
    int wait_of(const std::string& name) const;  // 1-based key wait

  private:
    std::vector<std::string> tokens_;
    std::map<std::string, int> marks_;
};

// The line drawn in one text row of the lesson panel, decoded from the fixture's bit cells.
struct Row {
    int section = -1;  // index of the fixture's section (see coded_line)
    int line = -1;     // line number in its file
    bool operator==(const Row&) const = default;
};

// What the lesson panel of a screenshot shows.
struct Panel {
    std::vector<Row> rows;     // the coded lines in the 24 text rows, top down
    int first_row = -1;        // text row (0-23) of the first coded line
    bool end_message = false;  // the reader's end-of-lesson message
    std::vector<int> lines() const;
};

using Picture = dos::testing::Screen;
using dos::testing::read_png;
Panel read_panel(const Picture& p);

// A fixture line for line `line` of section index `section` (0-31): ten cells of the line's bits,
// a marker cell, five cells of the section's bits, then readable text.
std::string coded_line(int section, int line);
// `count` coded lines, each ended by LF.
std::string coded_lesson(int section, int count);

class Session {
  public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A file in the run folder: `utf8` converted to code page 866 (must convert).
    void file(const std::string& name, const std::string& utf8);
    void bytes(const std::string& name, const std::string& raw);
    void remove(const std::string& name);
    // Lesson files of every section (coded lines, `count` each) and no question files.
    void all_lessons(int count);

    int run(const Keys& keys);
    // Speaker tones of the run: frequency, start and length in ms.
    std::vector<std::array<uint64_t, 3>> tones() const;

    int status = -1;
    std::string output;  // standard output (UTF-8)
    std::string errors;  // standard error
    // Text screens (UTF-8 rows, trailing blanks dropped) at every key wait in a text mode.
    std::map<int, std::vector<std::string>> screens;
    std::map<int, int> modes;  // video mode at every key wait
    std::filesystem::path shot(int wait) const;
    Picture picture(int wait) const { return read_png(shot(wait)); }
    Panel panel(int wait) const { return read_panel(picture(wait)); }
    // The last text screen of the run.
    const std::vector<std::string>& last_screen() const;
    std::filesystem::path folder() const { return pcdos_.folder(); }

  private:
    dos::testing::PcdosRun pcdos_;
};

// A text the graphics library drew, at its screen position.
struct Drawn {
    int page, x, y, colour;
    std::string text;  // UTF-8
};

// The texts of a run's text log drawn before each key wait (index = wait number), and the page
// each wait shows.
struct TextLog {
    std::vector<std::vector<Drawn>> before;
    std::vector<int> page;
    std::vector<long long> clock;

    explicit TextLog(const Session& s);
    // The first drawing of `text` before wait w, or null.
    const Drawn* find(int w, const std::string& t) const;
    // Every drawing of `text` before wait w, in order.
    std::vector<Drawn> all(int w, const std::string& t) const;
    int count(const std::string& t) const;
    // The screen y of the first fixture lesson line drawn before wait w, or -1.
    int lesson_y(int w) const;
};

// The file name of a section's lesson ("text") or questions ("vopr").
std::string file_of(const char* kind, int section);

// Section index of the fixture lines for a section code: 11-18 give 0-7, 21-25 give 8-12.
int section_index(int s);

}  // namespace tutor386_test
