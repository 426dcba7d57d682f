#include "line_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The store against a plain string holding the same text.
void ExpectSame(const LineStore& store, const std::string& text) {
    ASSERT_EQ(store.Length(), static_cast<int>(text.size()));
    ASSERT_EQ(store.Text(), text);
    for (std::size_t i = 0; i < text.size(); i += 97)
        ASSERT_EQ(store.At(static_cast<int>(i)), text[i]);
    std::vector<int> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(static_cast<int>(i + 1));
    ASSERT_EQ(store.BrokenInvariant(), "");
    ASSERT_EQ(store.Lines(), static_cast<int>(starts.size()));
    for (std::size_t line = 0; line < starts.size(); ++line) {
        const int start = starts[line];
        const int end =
            line + 1 < starts.size() ? starts[line + 1] - 1 : static_cast<int>(text.size());
        ASSERT_EQ(store.LineStart(static_cast<int>(line)), start) << "line " << line;
        ASSERT_EQ(store.Line(static_cast<int>(line)), text.substr(start, end - start));
        ASSERT_EQ(store.LineAt(start), static_cast<int>(line));
        ASSERT_EQ(store.LineAt(end), static_cast<int>(line));
    }
}

TEST(LineStoreTest, AnEmptyTextIsOneEmptyLine) {
    LineStore store;
    ExpectSame(store, "");
    store.Replace(0, 0, "a\n");
    ExpectSame(store, "a\n");
    store.Replace(0, 2, "");
    ExpectSame(store, "");
}

// A log of many lines added at the end, then edits anywhere: across blocks, removing the break
// that ends a block, a line longer than a block, and everything at once.
TEST(LineStoreTest, EditsAnywhereKeepLinesAndPositions) {
    LineStore store;
    std::string model;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = "Чтение " + std::to_string(i) + " символов\n";
        store.Replace(store.Length(), store.Length(), line);
        model += line;
    }
    ExpectSame(store, model);
    std::mt19937 random(20261226);
    for (int step = 0; step < 400; ++step) {
        const int length = static_cast<int>(model.size());
        int from = static_cast<int>(random() % (length + 1));
        int to =
            std::min(length, from + static_cast<int>(random() % (step % 50 == 0 ? 20000 : 40)));
        std::string bytes;
        const int kind = static_cast<int>(random() % 4);
        if (kind == 1) bytes = "x\ny";
        if (kind == 2) bytes = std::string(random() % 3 == 0 ? 20000 : 5, 'z');
        if (kind == 3) bytes = "\n";
        if (step == 200) {
            // The break just before some block's end and the position right after it.
            const auto at = model.find('\n', model.size() / 2);
            from = static_cast<int>(at);
            to = from + 1;
        }
        store.Replace(from, to, bytes);
        model.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), bytes);
        ASSERT_EQ(store.BrokenInvariant(), "") << "step " << step;
        if (step % 40 == 0) ExpectSame(store, model);
    }
    ExpectSame(store, model);
    store.Replace(0, store.Length(), "");
    ExpectSame(store, "");
}

// A row per three characters, one at least.
int ThreeCharacterRows(std::string_view line) {
    return std::max<int>(1, static_cast<int>((line.size() + 2) / 3));
}

// A log grows by one line at a time: each new line is counted, the lines before it are not
// counted again; an edit inside a block counts its lines from the edited one on.
TEST(LineStoreTest, RowsOfLinesAreCountedOnceUntilAnEditReachesThem) {
    LineStore store;
    long counted = 0;
    store.SetRowCounter([&counted](std::string_view line) {
        ++counted;
        return ThreeCharacterRows(line);
    });
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = std::string(static_cast<std::size_t>(i % 40), 'x') + "\n";
        store.Replace(store.Length(), store.Length(), line);
        text += line;
        const int last = store.Lines() - 1;
        ASSERT_EQ(store.RowOfLine(last), store.Rows() - 1);
        int first = -1;
        ASSERT_EQ(store.LineOfRow(store.Rows() - 1, &first), last);
    }
    EXPECT_LT(counted, 3 * 3000);
    ExpectSame(store, text);

    auto expectRows = [&store] {
        int row = 0;
        for (int line = 0; line < store.Lines(); ++line) {
            ASSERT_EQ(store.RowOfLine(line), row) << "line " << line;
            int first = -1;
            ASSERT_EQ(store.LineOfRow(row, &first), line);
            ASSERT_EQ(first, row);
            row += ThreeCharacterRows(store.Line(line));
        }
        ASSERT_EQ(store.Rows(), row);
    };
    // A short line in the middle of a block made long, then lines removed across blocks.
    const int at = store.LineStart(1500);
    store.Replace(at, at + store.LineLength(1500), std::string(30, 'y'));
    expectRows();
    store.Replace(store.LineStart(100), store.LineStart(2900), "");
    expectRows();
}

TEST(LineStoreTest, RowsFollowTheCounterAndTheText) {
    LineStore store;
    store.Replace(0, 0, "aaaa\nbb\n\naaaaaaaaa");
    store.SetRowCounter(ThreeCharacterRows);
    EXPECT_EQ(store.Rows(), 2 + 1 + 1 + 3);
    EXPECT_EQ(store.BrokenInvariant(), "");
    EXPECT_EQ(store.RowOfLine(1), 2);
    EXPECT_EQ(store.RowOfLine(3), 4);
    int first = -1;
    EXPECT_EQ(store.LineOfRow(5, &first), 3);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(store.LineOfRow(1, &first), 0);
    EXPECT_EQ(first, 0);
    store.Replace(0, 4, "");
    EXPECT_EQ(store.Rows(), 1 + 1 + 1 + 3);
    store.SetRowCounter(nullptr);
    EXPECT_EQ(store.Rows(), 4);
}

// A row per ten characters, one at least.
int TenPerRow(std::string_view line) {
    return std::max<int>(1, static_cast<int>((line.size() + 9) / 10));
}

// Rows of a text of many blocks follow an edit in any of them: the rows counted before each
// later block move with it.
TEST(LineStoreTest, AnEditAboveTheLastBlockMovesTheRowsOfTheBlocksAfterIt) {
    LineStore store;
    store.SetRowCounter(TenPerRow);
    const std::string line = "two rows here..\n";  // 15 characters: two rows
    for (int i = 0; i < 2000; ++i) store.Replace(store.Length(), store.Length(), line);
    ASSERT_EQ(store.Rows(), 2 * 2000 + 1);  // and the empty line after the last break
    ASSERT_EQ(store.BrokenInvariant(), "");
    const struct {
        const char* name;
        int from, to;
        std::string bytes;
        int rows;
    } cases[] = {
        {"a two-row line at the start", 0, 0, line, 4003},
        {"it goes again", 0, 16, "", 4001},
        {"a break that cuts a row off", 12, 12, "\n", 4002},
        {"the break removed", 12, 13, "", 4001},
        {"three lines made one short one", 16, 16 * 4 - 1, "x", 4001 - 6 + 1},
    };
    for (const auto& c : cases) {
        store.Replace(c.from, c.to, c.bytes);
        EXPECT_EQ(store.Rows(), c.rows) << c.name;
        EXPECT_EQ(store.BrokenInvariant(), "") << c.name;
        const int lines = store.Lines() - 1;
        int first = -1;
        EXPECT_EQ(store.LineOfRow(c.rows - 1, &first), lines) << c.name;
        EXPECT_EQ(first, c.rows - 1) << c.name;
        EXPECT_EQ(store.RowOfLine(lines), c.rows - 1) << c.name;
    }
}

}  // namespace
