// The sample lessons and questions installed beside the programs: each fits the reader's panel
// and its section's checkpoints, and a reading of one of them goes through to the result. The
// screens of that reading are kept for a look in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session.h"

namespace tutor386_test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::vector<std::string> out;
    std::string text = s.str(), line;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    EXPECT_TRUE(line.empty()) << file << " ends without a line end";
    return out;
}

struct Plan {
    int section, checkpoints;
};

class Sample : public testing::TestWithParam<Plan> {};

TEST_P(Sample, FitsThePanelAndTheCheckpoints) {
    const Plan& p = GetParam();
    fs::path bin = KIT_BIN_DIR;
    std::string n = std::to_string(p.section);
    auto lesson = lines_of(bin / ("text" + n + ".txt"));
    EXPECT_GE(int(lesson.size()), 24 * (p.checkpoints + 1));
    EXPECT_LT(lesson.size(), 745u);
    for (const std::string& l : lesson) EXPECT_LE(l.size(), 38u) << l;

    fs::path questions = bin / ("vopr" + n + ".txt");
    if (p.checkpoints == 0) {
        EXPECT_FALSE(fs::exists(questions));
        return;
    }
    int dollars = 0;
    for (const std::string& l : lines_of(questions)) {
        dollars += int(std::count(l.begin(), l.end(), '$'));
        if (l.find('$') == std::string::npos)
            EXPECT_LE(l.size(), 38u) << l;
        else
            EXPECT_LE(l.size(), 11u) << "an answer of at most 9 characters: " << l;
    }
    EXPECT_EQ(dollars, 2 * p.checkpoints);
}

INSTANTIATE_TEST_SUITE_P(Sections, Sample,
                         testing::Values(Plan{11, 0}, Plan{12, 0}, Plan{13, 2}, Plan{14, 6},
                                         Plan{15, 1}, Plan{16, 12}, Plan{17, 1}, Plan{18, 2},
                                         Plan{21, 5}, Plan{22, 2}, Plan{23, 21}, Plan{24, 9},
                                         Plan{25, 6}),
                         [](const testing::TestParamInfo<Plan>& info) {
                             return "Section" + std::to_string(info.param.section);
                         });

TEST(Samples, ReadingWithQuestionsToTheResult) {
    Session s;
    for (const auto& e : fs::directory_iterator(KIT_BIN_DIR))
        if (e.path().extension() == ".txt")
            fs::copy_file(e.path(), s.folder() / e.path().filename());
    Keys k;
    k.start("Смирнова", 0).mark("main-menu").add("{Enter}").mark("part1-menu");
    k.add("{Right}{Right}{Enter}").mark("lesson-page").add("{PgDn}").mark("question");
    k.add("32{Enter}").mark("verdict").add("{Space}{PgDn}127{Enter}{Space}{PgDn}").mark("end");
    k.add("{Esc}{Esc}{Right}{Enter}").mark("part2-menu").add("{Esc}{Left}{Enter}").mark("result");
    k.add("{Alt+X}");
    ASSERT_EQ(s.run(k), 0);
    const auto& r = s.screens.at(k.wait_of("result"));
    EXPECT_EQ(r[14], "    Товарищ Смирнова,в процессе работы с программой");
    EXPECT_EQ(r[17], "    100% от общего их числа.");
    EXPECT_EQ(r[21], std::string(34, ' ') + "Вы получили оценку: ОТЛИЧНО.");
    EXPECT_TRUE(s.panel(k.wait_of("end")).end_message);

    fs::create_directories(KIT_SCREENS_DIR);
    for (const char* name :
         {"main-menu", "part1-menu", "lesson-page", "question", "verdict", "part2-menu", "result"})
        fs::copy_file(s.shot(k.wait_of(name)),
                      fs::path(KIT_SCREENS_DIR) / (std::string(name) + ".png"),
                      fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace tutor386_test
