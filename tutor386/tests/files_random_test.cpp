// Lesson and question files from outside, made at random from fixed seeds: lines of any length
// and any bytes (CR, Ctrl-Z, NUL, the high half), more lines than the store holds, question
// blocks with and without their "$" marks, files missing. A student pages, answers and leaves
// sections in both work modes; every run ends as the program ends (status 0, or 3 when the key
// script runs out), with no sanitizer report.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "session.h"

namespace tutor386_test {
namespace {

const int kSections[] = {11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25};

char any_byte(std::mt19937& rng) {
    switch (rng() % 16) {
        case 0:
            return '\r';
        case 1:
            return char(0x1A);
        case 2:
            return '\0';
        case 3:
            return char(rng() % 256);
        case 4:
            return '$';
        case 5:
        case 6:
            return char(0x80 + rng() % 0x70);  // Cyrillic in code page 866
        default:
            return char(0x20 + rng() % 0x5F);
    }
}

std::string random_line(std::mt19937& rng) {
    size_t length = rng() % 8 == 0 ? rng() % 400 : rng() % 60;
    std::string s;
    for (size_t i = 0; i < length; ++i) s += any_byte(rng);
    return s;
}

std::string random_lesson(std::mt19937& rng) {
    size_t lines = rng() % 6 == 0 ? 700 + rng() % 200 : rng() % 120;
    std::string s;
    for (size_t i = 0; i < lines; ++i) s += random_line(rng) + (rng() % 10 ? "\n" : "\r\n");
    if (rng() % 3 == 0) s += random_line(rng);  // a last line without its end
    return s;
}

std::string random_questions(std::mt19937& rng) {
    std::string s;
    for (int block = int(rng() % 12); block > 0; --block) {
        for (int line = int(rng() % 5); line > 0; --line) s += random_line(rng) + "\n";
        if (rng() % 6) s += "$";
        s += random_line(rng).substr(0, rng() % 30);
        if (rng() % 6) s += "$\n";
    }
    return s;
}

std::string random_answer(std::mt19937& rng) {
    static const char* const pieces[] = {"1",      "32", "EAX", "да",  "нет", "{Bksp}",
                                         "{Left}", " ",  "ЦС",  "4Гб", "x"};
    std::string s;
    for (int i = int(rng() % 6); i > 0; --i) s += pieces[rng() % std::size(pieces)];
    return s;
}

class RandomFiles : public testing::TestWithParam<int> {};

TEST_P(RandomFiles, EveryRunEndsAsTheProgramEnds) {
    std::mt19937 rng(uint32_t(GetParam()) * 7919u + 3u);
    for (int run = 0; run < 2; ++run) {
        Session s;
        for (int section : kSections) {
            std::string n = std::to_string(section);
            if (rng() % 12) s.bytes("text" + n + ".txt", random_lesson(rng));
            if (section >= 13 && rng() % 8) s.bytes("vopr" + n + ".txt", random_questions(rng));
        }
        Keys k;
        k.start("Петров", int(rng() % 2));
        for (int visit = 0; visit < 3; ++visit) {
            k.section(kSections[rng() % std::size(kSections)]);
            for (int step = int(rng() % 40); step > 0; --step) {
                switch (rng() % 6) {
                    case 0:
                        k.answer(random_answer(rng));
                        break;
                    case 1:
                        k.add("{PgUp}");
                        break;
                    case 2:
                        k.add(rng() % 2 ? "{F9}" : "{F10}");
                        break;
                    case 3:
                        k.add("{Space}");
                        break;
                    default:
                        k.add("{PgDn}");
                }
            }
            k.add("{Esc}");
        }
        int status = s.run(k);
        EXPECT_TRUE(status == 0 || status == 3) << "status " << status << "\n" << s.errors;
        EXPECT_EQ(s.errors.find("Sanitizer"), std::string::npos) << s.errors;
        EXPECT_EQ(s.errors.find("runtime error"), std::string::npos) << s.errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomFiles, testing::Range(0, 8));

}  // namespace
}  // namespace tutor386_test
