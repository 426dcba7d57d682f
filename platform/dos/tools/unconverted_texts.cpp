/*
 * Scans C++ source text once, left to right, and collects narrow literals that contain bytes of
 * 80h or more and are not marked as converted. The scanner skips comments, steps over identifiers
 * and numbers as whole words, and hands quotes to one literal parser. String literals gather in a
 * pending run, because a suffix on a later piece also clears the earlier ones. The run is judged
 * when something other than a string literal ends it.
 */
#include "unconverted_texts.h"

#include <cctype>

namespace dos::tools {

namespace {

bool identifier_char(char c) {
    // The cast is needed because UTF-8 bytes are negative where char is signed, and isalnum is
    // undefined for such values.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool has_high_byte(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

class Scanner {
  public:
    explicit Scanner(std::string_view s) : s_(s) {}

    std::vector<UnconvertedText> run() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == '/' && next(1) == '/') {
                skip_line_comment();
            } else if (c == '/' && next(1) == '*') {
                skip_block_comment();
            } else if (c == '"' || c == '\'' || c == 'R') {
                if (!literal_here("")) advance();
            } else if (identifier_char(c)) {
                identifier();
            } else {
                advance();
            }
        }
        flush_run();
        return found_;
    }

  private:
    // Past the end this gives '\0', so lookahead tests need no bounds check of their own.
    char next(size_t k) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }

    // Forward movement goes through here to keep line_ in step with i_. It stops at the end of the
    // source, so callers may ask for more than is left.
    void advance(size_t n = 1) {
        for (size_t k = 0; k < n && i_ < s_.size(); ++k, ++i_)
            if (s_[i_] == '\n') ++line_;
    }

    void skip_line_comment() {
        while (i_ < s_.size() && s_[i_] != '\n') {
            // A backslash before the newline continues the comment on the next line, so both
            // characters are consumed.
            if (s_[i_] == '\\' && next(1) == '\n') advance();
            advance();
        }
    }

    void skip_block_comment() {
        advance(2);
        while (i_ < s_.size() && !(s_[i_] == '*' && next(1) == '/')) advance();
        advance(2);
    }

    // An identifier, or the encoding prefix of a literal right behind it.
    void identifier() {
        size_t start = i_;
        // In a number such as 1'000 the quote is a digit separator; without this flag it would
        // open a character literal.
        bool number = std::isdigit(static_cast<unsigned char>(s_[i_]));
        while (i_ < s_.size() &&
               (identifier_char(s_[i_]) || (number && s_[i_] == '\'' && identifier_char(next(1)))))
            advance();
        std::string_view word = s_.substr(start, i_ - start);
        if (i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\'')) {
            bool raw = !word.empty() && word.back() == 'R';
            std::string_view prefix = raw ? word.substr(0, word.size() - 1) : word;
            if (prefix.empty() || prefix == "u8" || prefix == "u" || prefix == "U" ||
                prefix == "L") {
                if (raw) --i_;  // back onto the R
                literal_here(prefix);
                return;
            }
        }
        flush_run();
    }

    // A literal at i_ (a quote, or R and a quote); false when there is none.
    bool literal_here(std::string_view prefix) {
        bool raw = s_[i_] == 'R';
        if (raw && next(1) != '"') return false;
        if (raw) advance();
        char quote = s_[i_];
        size_t start = i_;
        int line = line_;
        if (raw) {
            size_t open = s_.find('(', i_);
            if (open == std::string_view::npos) return false;
            // For R"x(a)x" this builds )x", so a quote or parenthesis inside the text does not end
            // the literal.
            std::string close = ")" + std::string(s_.substr(i_ + 1, open - i_ - 1)) + "\"";
            size_t end = s_.find(close, open);
            end = end == std::string_view::npos ? s_.size() : end + close.size();
            advance(end - i_);
        } else {
            advance();
            while (i_ < s_.size() && s_[i_] != quote && s_[i_] != '\n')
                advance(s_[i_] == '\\' ? 2 : 1);
            advance();
        }
        std::string_view text = s_.substr(start, i_ - start);
        size_t suffix_start = i_;
        while (i_ < s_.size() && identifier_char(s_[i_])) advance();
        std::string_view suffix = s_.substr(suffix_start, i_ - suffix_start);

        bool narrow = prefix.empty();
        if (quote == '\'') {
            // Flushing before the character literal is recorded keeps the results in source order.
            flush_run();
            if (narrow && has_high_byte(text)) found_.push_back({line, std::string(text)});
            return true;
        }
        if (!narrow) {
            flush_run();
            return true;
        }
        run_.push_back({line, std::string(text)});
        if (suffix == "_cp866") run_converted_ = true;
        skip_space_to_next_literal();
        return true;
    }

    // Adjacent string literals form one run; anything else ends it.
    void skip_space_to_next_literal() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (std::isspace(static_cast<unsigned char>(c))) {
                advance();
            } else if (c == '/' && next(1) == '/') {
                skip_line_comment();
            } else if (c == '/' && next(1) == '*') {
                skip_block_comment();
            } else {
                break;
            }
        }
        // An R may open a raw string that belongs to the run, so the run stays open.
        if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != 'R')) flush_run();
    }

    void flush_run() {
        if (!run_converted_)
            for (const UnconvertedText& t : run_)
                if (has_high_byte(t.literal)) found_.push_back(t);
        run_.clear();
        run_converted_ = false;
    }

    std::string_view s_;
    size_t i_ = 0;
    int line_ = 1;
    std::vector<UnconvertedText> run_;
    bool run_converted_ = false;
    std::vector<UnconvertedText> found_;
};

}  // namespace

std::vector<UnconvertedText> find_unconverted_texts(std::string_view source) {
    return Scanner(source).run();
}

}  // namespace dos::tools
