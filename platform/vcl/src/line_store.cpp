#include "line_store.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace {

// A block grows to this size in place; one grown to twice it is cut again at line breaks.
constexpr std::size_t kBlockBytes = 8192;

}  // namespace

LineStore::LineStore() {
    blocks_.emplace_back();
    blocks_.back().starts.push_back(0);
}

void LineStore::Index() const {
    const std::size_t n = blocks_.size();
    if (indexedTo_ == n) return;
    lineBase_.resize(n);
    charBase_.resize(n);
    for (std::size_t k = indexedTo_; k < n; ++k) {
        if (k == 0) {
            lineBase_[0] = charBase_[0] = 0;
        } else {
            lineBase_[k] = lineBase_[k - 1] + static_cast<int>(blocks_[k - 1].starts.size());
            charBase_[k] = charBase_[k - 1] + static_cast<int>(blocks_[k - 1].bytes.size());
        }
    }
    indexedTo_ = n;
}

// Must follow a change to a block: the sums after it are off and its own rows need a new count.
// min keeps an earlier stale mark when a later block changes.
void LineStore::Touched(std::size_t block) {
    indexedTo_ = std::min(indexedTo_, block);
    rowsIndexedTo_ = std::min(rowsIndexedTo_, block);
    if (block < blocks_.size()) blocks_[block].rows = -1;
}

int LineStore::Lines() const {
    Index();
    return lineBase_.back() + static_cast<int>(blocks_.back().starts.size());
}

int LineStore::Length() const {
    Index();
    return charBase_.back() + static_cast<int>(blocks_.back().bytes.size());
}

std::size_t LineStore::BlockOfPosition(int position) const {
    Index();
    // Most positions asked for are in the last block, where text is added.
    if (position >= charBase_.back()) return charBase_.size() - 1;
    const auto at = std::upper_bound(charBase_.begin(), charBase_.end(), position);
    std::size_t k = static_cast<std::size_t>(at - charBase_.begin());
    k = k == 0 ? 0 : k - 1;
    // Empty blocks other than the last do not occur; a block's end belongs to the next one.
    return k;
}

std::size_t LineStore::BlockOfLine(int line) const {
    Index();
    if (line >= lineBase_.back()) return lineBase_.size() - 1;
    const auto at = std::upper_bound(lineBase_.begin(), lineBase_.end(), line);
    const std::size_t k = static_cast<std::size_t>(at - lineBase_.begin());
    return k == 0 ? 0 : k - 1;
}

int LineStore::LineStart(int line) const {
    const std::size_t k = BlockOfLine(line);
    return charBase_[k] + static_cast<int>(blocks_[k].starts[line - lineBase_[k]]);
}

std::string_view LineStore::BlockLine(std::size_t k, std::size_t i) const {
    const Block& block = blocks_[k];
    const std::size_t start = block.starts[i];
    std::size_t end = 0;
    if (i + 1 < block.starts.size())
        end = block.starts[i + 1] - 1;
    else
        end = k + 1 < blocks_.size() ? block.bytes.size() - 1 : block.bytes.size();
    return std::string_view(block.bytes).substr(start, end - start);
}

std::string_view LineStore::Line(int line) const {
    const std::size_t k = BlockOfLine(line);
    return BlockLine(k, static_cast<std::size_t>(line - lineBase_[k]));
}

int LineStore::LineLength(int line) const {
    return static_cast<int>(Line(line).size());
}

int LineStore::LineAt(int position) const {
    const std::size_t k = BlockOfPosition(position);
    const auto& starts = blocks_[k].starts;
    const auto local = static_cast<std::uint32_t>(position - charBase_[k]);
    const auto at = std::upper_bound(starts.begin(), starts.end(), local);
    return lineBase_[k] + static_cast<int>(at - starts.begin()) - 1;
}

char LineStore::At(int position) const {
    const std::size_t k = BlockOfPosition(position);
    return blocks_[k].bytes[static_cast<std::size_t>(position - charBase_[k])];
}

std::string LineStore::Text(int from, int to) const {
    std::string out;
    if (to <= from) return out;
    out.reserve(static_cast<std::size_t>(to - from));
    for (std::size_t k = BlockOfPosition(from); k < blocks_.size(); ++k) {
        const int base = charBase_[k];
        const auto& bytes = blocks_[k].bytes;
        if (base >= to) break;
        const int a = std::max(from, base) - base;
        const int b = std::min<int>(to - base, static_cast<int>(bytes.size()));
        if (b > a) out.append(bytes, static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    }
    return out;
}

void LineStore::EditBlock(std::size_t k, int offset, int removed, std::string_view bytes) {
    Block& block = blocks_[k];
    const auto o = static_cast<std::uint32_t>(offset);
    const auto r = static_cast<std::uint32_t>(removed);
    const std::size_t grown = block.bytes.size() - r + bytes.size();
    if (grown > block.bytes.capacity() && grown <= kBlockBytes) block.bytes.reserve(kBlockBytes);
    block.bytes.replace(o, r, bytes);
    auto& starts = block.starts;
    const auto lo = std::upper_bound(starts.begin(), starts.end(), o);
    block.rowsThrough.resize(
        std::min(block.rowsThrough.size(), static_cast<std::size_t>(lo - starts.begin()) - 1));
    const auto hi = std::upper_bound(lo, starts.end(), o + r);
    const auto at = starts.erase(lo, hi);
    const auto delta = static_cast<std::uint32_t>(bytes.size() - r);  // wraps as it should
    for (auto s = at; s != starts.end(); ++s) *s += delta;
    // The starts after the new breaks, put in place without a list of their own.
    std::size_t breaks = 0;
    for (auto j = bytes.find('\n'); j != bytes.npos; j = bytes.find('\n', j + 1)) ++breaks;
    auto put = starts.insert(at, breaks, 0u);
    for (auto j = bytes.find('\n'); j != bytes.npos; j = bytes.find('\n', j + 1))
        *put++ = o + static_cast<std::uint32_t>(j) + 1;
    Touched(k);
    if (block.bytes.size() >= 2 * kBlockBytes) Split(k);
}

// Cuts bytes into blocks that take the place of first to last. At the end of the text one piece is
// made even from no bytes, so that blocks_ does not run empty.
void LineStore::Rebuild(std::size_t first, std::size_t last, std::string bytes) {
    const bool toEnd = last + 1 == blocks_.size();
    std::vector<Block> pieces;
    std::size_t pos = 0;
    const std::size_t n = bytes.size();
    while (pos < n || (pieces.empty() && toEnd)) {
        std::size_t cut = n;
        if (n - pos > kBlockBytes) {
            // Cuts after the last break in the next 8192 bytes. With no break there, the line is
            // longer than a block and stays whole up to its own break. rfind may also land before
            // pos, in a piece already made, which counts as none.
            const std::size_t back = bytes.rfind('\n', pos + kBlockBytes - 1);
            if (back != std::string::npos && back >= pos) {
                cut = back + 1;
            } else {
                const std::size_t ahead = bytes.find('\n', pos + kBlockBytes);
                cut = ahead == std::string::npos ? n : ahead + 1;
            }
        }
        Block piece;
        piece.bytes.assign(bytes, pos, cut - pos);
        piece.starts.push_back(0);
        for (std::size_t j = 0; j < piece.bytes.size(); ++j)
            if (piece.bytes[j] == '\n') piece.starts.push_back(static_cast<std::uint32_t>(j + 1));
        pieces.push_back(std::move(piece));
        pos = cut;
        if (n == 0) break;
    }
    // Only the text's last block keeps the empty line after a final break.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Block& piece = pieces[i];
        const bool textEnd = toEnd && i + 1 == pieces.size();
        if (!textEnd && piece.starts.size() > 1 && piece.starts.back() == piece.bytes.size())
            piece.starts.pop_back();
    }
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(first),
                  blocks_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(first),
                   std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    Touched(first);
}

void LineStore::Split(std::size_t k) {
    std::string bytes = std::move(blocks_[k].bytes);
    Rebuild(k, k, std::move(bytes));
}

void LineStore::Replace(int from, int to, std::string_view bytes) {
    assert(0 <= from && from <= to && to <= Length());
#ifdef KIT_CHECK_INVARIANTS
    // The blocks after the edited ones stay as they were.
    const std::size_t first = BlockOfPosition(from);
    const std::size_t untouched = blocks_.size() - 1 - BlockOfPosition(to);
#endif
    ReplaceInBlocks(from, to, bytes);
#ifdef KIT_CHECK_INVARIANTS
    CheckBlocks(first, blocks_.size() - 1 - untouched);
#endif
}

void LineStore::ReplaceInBlocks(int from, int to, std::string_view bytes) {
    const std::size_t a = BlockOfPosition(from);
    const std::size_t last = blocks_.size() - 1;
    std::size_t b = to > from ? BlockOfPosition(to - 1) : a;
    const int endOfB = charBase_[b] + static_cast<int>(blocks_[b].bytes.size());
    // A removed break that ends a block joins it to the next.
    if (b != last && to == endOfB) ++b;
    if (a == b) {
        Block& block = blocks_[a];
        const int offset = from - charBase_[a];
        if (a == last && offset == static_cast<int>(block.bytes.size()) && to == from &&
            !block.bytes.empty() && block.bytes.back() == '\n' &&
            block.bytes.size() + bytes.size() > kBlockBytes) {
            // The log's case: lines added after a full block start a new one.
            block.starts.pop_back();
            Block fresh;
            fresh.bytes.reserve(std::max(kBlockBytes, bytes.size()));
            fresh.starts.push_back(0);
            blocks_.push_back(std::move(fresh));
            EditBlock(blocks_.size() - 1, 0, 0, bytes);
            Touched(a);
            return;
        }
        EditBlock(a, offset, to - from, bytes);
        return;
    }
    std::string joined;
    for (std::size_t k = a; k <= b; ++k) joined += blocks_[k].bytes;
    joined.replace(static_cast<std::size_t>(from - charBase_[a]),
                   static_cast<std::size_t>(to - from), bytes);
    Rebuild(a, b, std::move(joined));
}

void LineStore::SetRowCounter(RowCounter counter) {
    counter_ = std::move(counter);
    for (Block& block : blocks_) {
        block.rows = -1;
        block.rowsThrough.clear();
    }
    rowsIndexedTo_ = 0;
}

int LineStore::RowsThrough(std::size_t k, std::size_t i) const {
    if (!counter_) return static_cast<int>(i) + 1;
    const Block& block = blocks_[k];
    std::vector<int>& sums = block.rowsThrough;
    // A block that gave up its last line start keeps the sums of the lines before it.
    if (sums.size() > block.starts.size()) sums.resize(block.starts.size());
    while (sums.size() <= i)
        sums.push_back((sums.empty() ? 0 : sums.back()) + counter_(BlockLine(k, sums.size())));
    return sums[i];
}

int LineStore::RowsBefore(std::size_t k, std::size_t i) const {
    return i == 0 ? 0 : RowsThrough(k, i - 1);
}

int LineStore::BlockRows(const Block& block) const {
    if (block.rows >= 0) return block.rows;
    const std::size_t k = static_cast<std::size_t>(&block - blocks_.data());
    return block.rows = RowsThrough(k, block.starts.size() - 1);
}

int LineStore::Rows() const {
    Index();
    const std::size_t n = blocks_.size();
    rowBase_.resize(n);
    for (std::size_t k = rowsIndexedTo_; k < n; ++k)
        rowBase_[k] = k == 0 ? 0 : rowBase_[k - 1] + BlockRows(blocks_[k - 1]);
    rowsIndexedTo_ = n;
    return rowBase_.back() + BlockRows(blocks_.back());
}

int LineStore::RowOfLine(int line) const {
    Rows();
    const std::size_t k = BlockOfLine(line);
    return rowBase_[k] + RowsBefore(k, static_cast<std::size_t>(line - lineBase_[k]));
}

int LineStore::LineOfRow(int row, int* firstRow) const {
    const int total = Rows();
    row = std::clamp(row, 0, std::max(0, total - 1));
    const auto at = std::upper_bound(rowBase_.begin(), rowBase_.end(), row);
    std::size_t k = static_cast<std::size_t>(at - rowBase_.begin());
    k = k == 0 ? 0 : k - 1;
    // Blocks of no rows do not occur: every line has one at least. The row is in the block's
    // first line whose rows, added to those before it, pass it.
    const std::size_t lines = blocks_[k].starts.size();
    const int local = row - rowBase_[k];
    std::size_t i = static_cast<std::size_t>(local);
    if (counter_) {
        RowsThrough(k, lines - 1);
        const auto& sums = blocks_[k].rowsThrough;
        i = static_cast<std::size_t>(
            std::upper_bound(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(lines),
                             local) -
            sums.begin());
    }
    i = std::min(i, lines - 1);
    if (firstRow != nullptr) *firstRow = rowBase_[k] + RowsBefore(k, i);
    return lineBase_[k] + static_cast<int>(i);
}

std::string LineStore::BrokenBlock(std::size_t k) const {
    const Block& block = blocks_[k];
    const bool last = k + 1 == blocks_.size();
    const std::string name = "block " + std::to_string(k) + ": ";
    if (block.bytes.empty() && blocks_.size() > 1) return name + "empty";
    if (!last && block.bytes.back() != '\n') return name + "does not end with a break";
    if (block.starts.empty() || block.starts.front() != 0) return name + "no line at its start";
    std::size_t line = 1;
    for (std::size_t j = 0; j < block.bytes.size(); ++j) {
        if (block.bytes[j] != '\n' || (!last && j + 1 == block.bytes.size())) continue;
        if (line >= block.starts.size() || block.starts[line] != j + 1)
            return name + "no line start after the break at " + std::to_string(j);
        ++line;
    }
    if (line != block.starts.size()) return name + "line starts without a break";
    return {};
}

void LineStore::CheckBlocks(std::size_t first, std::size_t last) const {
    for (std::size_t k = first; k <= last && k < blocks_.size(); ++k) {
        const std::string broken = BrokenBlock(k);
        if (!broken.empty()) {
            std::fprintf(stderr, "line store: %s\n", broken.c_str());
            std::abort();
        }
    }
}

std::string LineStore::BrokenInvariant() const {
    Index();
    int lines = 0, chars = 0, rows = 0;
    for (std::size_t k = 0; k < blocks_.size(); ++k) {
        if (std::string broken = BrokenBlock(k); !broken.empty()) return broken;
        const Block& block = blocks_[k];
        const std::string name = "block " + std::to_string(k) + ": ";
        if (lineBase_[k] != lines) return name + "lines before it counted wrong";
        if (charBase_[k] != chars) return name + "characters before it counted wrong";
        if (k < rowsIndexedTo_ && rowBase_[k] != rows) return name + "rows before it counted wrong";
        int own = 0;
        for (std::size_t i = 0; i < block.starts.size(); ++i) {
            own += counter_ ? counter_(Line(lines + static_cast<int>(i))) : 1;
            if (i < block.rowsThrough.size() && block.rowsThrough[i] != own)
                return name + "rows of its lines added up wrong";
        }
        if (block.rows >= 0 && block.rows != own) return name + "its rows counted wrong";
        lines += static_cast<int>(block.starts.size());
        chars += static_cast<int>(block.bytes.size());
        rows += own;
    }
    if (Rows() != rows)
        return "rows: " + std::to_string(Rows()) + " counted, " + std::to_string(rows) + " held";
    return {};
}
