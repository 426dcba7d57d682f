// The multi-line edit control under the library's memos: text in code page 1251 as the
// window's code page holds it, kept compactly in a LineStore, so a log of many lines costs
// little more than its characters. A character outside the code page becomes '?', as in the
// system's own edit controls. Single-level undo of the user's last edit, as there (a run of
// typing, or of Backspace or Delete, is one edit); the program's changes cannot be undone and
// clear it. Where the window system has a primary selection (X11), every selection is offered
// there and a middle click pastes it. Main thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QImage>
#include <QKeySequence>
#include <QMimeData>
#include <QPointer>
#include <QRawFont>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "line_store.h"
#include "piece_cache.h"

class FramePacedCall;
class QPainter;

class EditControl : public QAbstractScrollArea {
  public:
    explicit EditControl(QWidget* parent = nullptr);
    ~EditControl() override;

    const LineStore& Store() const { return store_; }
    int Length() const { return store_.Length(); }

    // A change by the program: no undo, no OnUserChange. With moveCaret the caret goes after
    // the new text and comes into view; else it keeps its place in the text around it.
    void Replace(int from, int to, std::string_view bytes, bool moveCaret);

    int Anchor() const { return anchor_; }
    int Position() const { return position_; }
    int SelectionStart() const { return std::min(anchor_, position_); }
    int SelectionEnd() const { return std::max(anchor_, position_); }
    // Sets the selection from anchor to position (clamped to the text) and shows the caret.
    void Select(int anchor, int position);
    std::string SelectedBytes() const;
    void SelectAll();

    // The user's edits: refused when read-only, undoable, followed by OnUserChange.
    void InsertText(std::string_view bytes);
    void DeleteSelection();
    void Copy() const;
    void Cut();
    void Paste();
    void Undo();
    bool CanUndo() const { return undo_.valid; }

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);

    // Runs after every change the user makes.
    std::function<void()> OnUserChange;

    // The commands of the context menu.
    enum class Command { Undo, Cut, Copy, Paste, Delete, SelectAll };
    // Asked as the context menu opens: whether the key, pressed here now, would run the command
    // on this control (the window's shortcuts may take it first). Unset: the control's own
    // keys do.
    std::function<bool(QKeyCombination key, Command command)> KeyRuns;

    static QString ToQString(std::string_view bytes);
    // A text as the control holds it: code page bytes, each line end one '\n'.
    static std::string FromQString(const QString& text);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    // The user's edits that join the previous one into a single undo step.
    enum class Run { None, Typing, Backspace, Delete };
    // The last user edit: at `at`, `inserted` characters now stand where `removed` stood.
    // Undo puts `removed` back and keeps the replaced characters as the record's redo.
    struct UndoRecord {
        bool valid = false;
        Run run = Run::None;
        int at = 0;
        int inserted = 0;
        std::string removed;
    };
    // Where a character sits on the screen, in the text's own coordinates.
    struct Place {
        int row = 0;
        qreal x = 0;
    };
    // A screen row: part [begin, end) of a line.
    struct Row {
        int line = 0;
        int lineStart = 0;
        std::string_view text;
        int begin = 0;
        int end = 0;
        bool last = true;
    };

    void UserReplace(int from, int to, std::string_view bytes, Run run);
    // A Backspace or Delete without a selection: one character, joined to a run of the same.
    void DeleteOne(bool backward);
    void FontChanged();
    // How far a byte moves the pen from x: a tab to the next stop. Inline, as every row drawn
    // and wrapped asks it of each byte.
    qreal Advance(unsigned char c, qreal x) const {
        return c == '\t' && tabWidth_ > 0 ? TabAdvance(x) : advances_[c];
    }
    qreal TabAdvance(qreal x) const;
    qreal Width(std::string_view text) const;
    qreal WrapWidth() const;
    // Counts the rows of a line at the wrap width; with starts, notes where each begins.
    int WrapLine(std::string_view line, std::vector<int>* starts) const;
    int VisibleRows() const;
    Row RowAt(int row) const;
    // Where the caret goes at a row's end: before a space the row hangs past the edge.
    static int RowEndPosition(const Row& row);
    Place PlaceOf(int position) const;
    int PositionAt(QPoint point) const;
    int PositionInRow(int row, qreal x) const;
    void PaintRow(QPainter& painter, const Row& row, int y) const;
    // Draws bytes with their left edge at x and their baseline at y.
    void DrawRun(QPainter& painter, std::string_view bytes, qreal x, qreal y) const;
    // Draws a row's text in the pen's colour, its runs split at tabs.
    void DrawRowRuns(QPainter& painter, const Row& row, int y) const;
    // Draws an unselected row's text piece by piece, the pieces parted by blanks (those whose
    // boxes meet are one): a piece drawn before at the same fraction of a pixel is copied from a
    // picture of it, made the second time it is drawn. The picture holds the same pixels the
    // glyphs give (its box holds all their pixels and no other glyph's), so the copy looks the
    // same; into a raster image it is copied row by row, within the region being painted.
    void DrawRowPieces(QPainter& painter, const Row& row, int y) const;
    void MoveTo(int position, bool extend);
    // Every change of the selection by a move or a select goes through here.
    void SetSelection(int anchor, int position);
    // The primary selection: offered while the control has a selection; its text is fixed
    // before the selection goes away, as the window system may ask for it later.
    void OfferSelection();
    void KeepOfferedText();
    void PastePrimary(QPoint at);
    void ContextMenuAt(QPoint globalAt);
    QString ShownKeys(QKeySequence::StandardKey key, Command command) const;
    void ShowCaret();
    void Sync();
    void RequestSync(bool caretIntoView);
    void RestartBlink();
    int WordStart(int position) const;
    int WordEnd(int position) const;
    QRect CaretRect() const;
    QPoint TextOrigin() const;

    LineStore store_;
    int anchor_ = 0;
    int position_ = 0;
    qreal preferredX_ = -1;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    bool dragging_ = false;
    bool caretShown_ = true;
    bool caretIntoView_ = false;
    UndoRecord undo_;
    std::array<qreal, 256> advances_{};
    qreal tabWidth_ = 0;
    int lineHeight_ = 1;
    int ascent_ = 0;
    QFont drawFont_;
    // The draw font's glyph of each byte, 0 where the font has none (drawn as text then).
    QRawFont rawFont_;
    std::array<quint32, 256> glyphs_{};
    // Each glyph's pixels around its pen position, in whole pixels either side.
    std::array<qreal, 256> inkLeft_{};
    std::array<qreal, 256> inkRight_{};
    // Whether a glyph's pixels reach past its row's height, and below it.
    std::array<bool, 256> outOfRow_{};
    std::array<bool, 256> belowRow_{};
    // Where the row painted last reaches into the row below it, and that row's top.
    mutable std::vector<std::pair<int, int>> reachBelow_;
    mutable int reachTop_ = 0;
    // A row's glyphs with their pen positions, and its pieces: the glyphs between blanks, with
    // the box their pixels take; kept for the next row.
    struct RowGlyph {
        unsigned char byte;
        qreal x;
    };
    struct RowPiece {
        std::size_t from, to;
        int left, right;
    };
    mutable std::vector<RowGlyph> rowGlyphs_;
    mutable std::vector<RowPiece> rowPieces_;
    mutable PieceCache pieces_;     // pictures of pieces drawn more than once
    mutable std::string pieceKey_;  // the key of the piece being drawn
    qreal wrapWidth_ = -1;          // -1 without wrapping
    bool layoutStale_ = true;
    qreal widest_ = 0;
    bool widestStale_ = true;
    QBasicTimer blink_;
    QPointer<FramePacedCall> sync_;
    QPointer<QMimeData> offered_;
};
