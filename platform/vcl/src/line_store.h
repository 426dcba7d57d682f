// The text of a multi-line edit control, held compactly: code page 1251 bytes, one per
// character, in blocks of whole lines. Lines are separated by '\n'; a text has one line more
// than it has breaks (an empty text is one empty line). Positions count characters, a break
// as one. Main thread only, as the control that owns it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class LineStore {
  public:
    // Screen rows a line takes, at least one; set by the control that shows the text.
    using RowCounter = std::function<int(std::string_view line)>;

    LineStore();

    int Lines() const;
    int Length() const;
    int LineStart(int line) const;
    int LineLength(int line) const;
    // The line's bytes, valid until the next change.
    std::string_view Line(int line) const;
    // The line a position is in; a position between a line's end and its break is in it.
    int LineAt(int position) const;
    // The byte at a position before the end; a break is '\n'.
    char At(int position) const;
    std::string Text(int from, int to) const;
    std::string Text() const { return Text(0, Length()); }

    // Replaces the characters in [from, to) by bytes, which may hold breaks.
    void Replace(int from, int to, std::string_view bytes);

    // Rows of the whole text and of lines, counted by counter; a new counter counts again.
    void SetRowCounter(RowCounter counter);
    int Rows() const;
    int RowOfLine(int line) const;
    // The line a row is in and the line's first row.
    int LineOfRow(int row, int* firstRow) const;

    // The first of the store's rules that it breaks, "" when it keeps them all: blocks end with
    // a break (all but the last), their line starts sit after their breaks, the lines,
    // characters and rows counted before each block add up, and the row total is that of the
    // counter over every line. Walks the whole text; the tests call it after each change, and
    // a build with KIT_CHECK_INVARIANTS checks the blocks each change touched.
    std::string BrokenInvariant() const;

  private:
    struct Block {
        std::string bytes;                  // every block but the last ends with a break
        std::vector<std::uint32_t> starts;  // where its lines start, the first at 0
        mutable int rows = -1;              // -1 until counted
        // Rows of its first lines added up, rowsThrough[i] those of lines 0 to i, as far as
        // counted; an edit keeps those of the lines before it.
        mutable std::vector<int> rowsThrough;
    };
    // The block holding a position or a line; the last block holds the text's end.
    std::size_t BlockOfPosition(int position) const;
    std::size_t BlockOfLine(int line) const;
    // Line i of block k.
    std::string_view BlockLine(std::size_t k, std::size_t i) const;
    void Index() const;
    void Touched(std::size_t block);
    void EditBlock(std::size_t block, int offset, int removed, std::string_view bytes);
    void ReplaceInBlocks(int from, int to, std::string_view bytes);
    void Rebuild(std::size_t first, std::size_t last, std::string bytes);
    void Split(std::size_t block);
    int BlockRows(const Block& block) const;
    std::string BrokenBlock(std::size_t block) const;
    void CheckBlocks(std::size_t first, std::size_t last) const;
    // Rows of lines 0 to i of block k, each line counted once until an edit reaches it.
    int RowsThrough(std::size_t k, std::size_t i) const;
    // Rows of the lines of block k before line i.
    int RowsBefore(std::size_t k, std::size_t i) const;

    std::vector<Block> blocks_;
    // The index: lines, characters and rows before each block, so that a position, line or row
    // is found by a binary search over the blocks. An edit of block k makes the bases of the
    // blocks after k stale, not their contents: lineBase_ and charBase_ are valid below
    // indexedTo_, rowBase_ below rowsIndexedTo_, and both fall back to k. A block's own rows
    // are cached in it until it changes or the counter does (a new wrap width).
    mutable std::vector<int> lineBase_, charBase_, rowBase_;
    mutable std::size_t indexedTo_ = 0;
    mutable std::size_t rowsIndexedTo_ = 0;
    RowCounter counter_;
};
