// The build check of DOS program texts: which literals would reach the screen as UTF-8.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unconverted_texts.h"

namespace {

using dos::tools::find_unconverted_texts;

struct Case {
    const char* source;
    std::vector<int> lines;  // lines of the literals reported
};

// Expected lines come in source order. Adjacent pieces form one literal, so the suffix on "дача"
// also covers "Пере"; without a suffix, each piece is reported on its own line, as in {1, 2}.
TEST(UnconvertedTexts, ReportsOnlyNarrowLiteralsWithoutTheSuffix) {
    const Case cases[] = {
        {R"(outtextxy(275, 198, "SI или DI.");)", {1}},
        {R"(outtextxy(275, 198, "SI или DI."_cp866);)", {}},
        {R"(outtextxy(1, 2, "MOV"); cputs("\x8F\xE0");)", {}},
        {"int a;\n{10, 20, \"Команда\"},\n{30, 40, \"ok\"},\n", {2}},
        {R"(const char* t = "Пере" "дача"_cp866;)", {}},
        {"const char* t = \"Пере\"\n    \"дача\";", {1, 2}},
        {R"(f("a", "б"_cp866, "в");)", {1}},
        {R"(char c = 'я'; char d = dos::cp866::ch(U'я');)", {1}},
        {R"(auto w = L"ж"; auto u = u"ж"; auto v = U"ж"; auto e = u8"ж";)", {}},
        {"// \"Процессор\" in a comment\n/* 'я' \"и\" */ int x;", {}},
        {R"src(auto r = R"x(она "сказала")x"; auto s = R"(да)"_cp866;)src", {1}},
        {R"(int n = 1'000; f("да");)", {1}},
        {R"(f("\"кавычки\"", '\'');)", {1}},
        {"f(\"a\\\\\"); g(\"б\");", {1}},
    };
    for (const Case& c : cases) {
        std::vector<int> lines;
        // A literal needs a byte outside ASCII to be reported: in f("a", "б"_cp866, "в") the first
        // is plain ASCII and the second converted, so only the third adds a 1.
        for (const auto& t : find_unconverted_texts(c.source)) lines.push_back(t.line);
        EXPECT_EQ(lines, c.lines) << c.source;
    }
}

TEST(UnconvertedTexts, QuotesTheLiteralAsWritten) {
    auto found = find_unconverted_texts("x;\n  outtextxy(1, 2, \"SI или DI.\");\n");
    // The assertion ends the test here on a wrong count, since found[0] below must not be read
    // from an empty vector.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[0].literal, "\"SI или DI.\"");
}

}  // namespace
