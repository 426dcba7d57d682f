#include "edit_control.h"

#include <QApplication>
#include <QClipboard>
#include <QColorSpace>
#include <QContextMenuEvent>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "frame_pacing.h"
#include "qt_util.h"
#include "vcl/cp1251.h"

namespace {

constexpr int kMarginX = 2;
constexpr int kMarginY = 1;
// The pictures of pieces one control keeps, and the pieces drawn once it remembers: a register
// changing on every tick shows some 1,500 pieces over its values, about 1 MB, which the newer
// of the cache's two generations holds whole.
constexpr std::size_t kPieceBytes = (std::size_t(2) << 20) + (std::size_t(64) << 10);

// Maps each byte to its UTF-16 unit, built on first use. A byte that converts to nothing becomes a
// question mark, so every byte still yields exactly one character.
const std::array<char16_t, 256>& CodePoints() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> points{};
        for (int b = 0; b < 256; ++b) {
            const QString one = ToQ(Cp1251ToUtf8(std::string(1, static_cast<char>(b))));
            points[static_cast<std::size_t>(b)] = one.isEmpty() ? u'?' : one.at(0).unicode();
        }
        return points;
    }();
    return table;
}

bool IsWordChar(unsigned char c) {
    const QChar q(CodePoints()[c]);
    return q.isLetterOrNumber() || q == QLatin1Char('_');
}

QString MenuLabel(const char* text, const QString& keys) {
    QString label = QCoreApplication::translate("QWidgetTextControl", text);
    if (!keys.isEmpty()) label += QLatin1Char('\t') + keys;
    return label;
}

// The primary selection as the control offers it: its text is read from the control when the
// window system asks for it, so selecting much of a long log costs nothing until it is pasted;
// Keep fixes the text before the selection goes away.
class OfferedSelection : public QMimeData {
  public:
    explicit OfferedSelection(EditControl* source) : source_(source) {}
    void Keep() {
        if (source_) text_ = EditControl::ToQString(source_->SelectedBytes());
        source_ = nullptr;
    }
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }

  protected:
    QVariant retrieveData(const QString& format, QMetaType) const override {
        if (!format.startsWith(QLatin1String("text/plain"))) return {};
        return source_ ? EditControl::ToQString(source_->SelectedBytes()) : text_;
    }

  private:
    QPointer<EditControl> source_;
    QString text_;
};

// A scroll bar that repaints for a change of range or value only when its look changes: where its
// slider lies and whether it stands at an end. A log that grows by a few lines a frame moves its
// slider by less than a pixel, and the bar's tall groove is costly to fill. The look is compared
// once the changes of a pass are made, since a new range comes before the value that goes with
// it.
class SteadyScrollBar : public QScrollBar {
  public:
    SteadyScrollBar(Qt::Orientation orientation, QWidget* parent)
        : QScrollBar(orientation, parent) {}

  protected:
    void sliderChange(SliderChange change) override {
        if (change == SliderOrientationChange) return QScrollBar::sliderChange(change);
        if (checking_) return;
        checking_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                checking_ = false;
                if (Now() != shown_) update();
            },
            Qt::QueuedConnection);
    }
    void paintEvent(QPaintEvent* event) override {
        shown_ = Now();
        QScrollBar::paintEvent(event);
    }

  private:
    struct Look {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look Now() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        this),
                value() == minimum(), value() == maximum()};
    }
    Look shown_;
    bool checking_ = false;
};

// An image's memory, and the parts of it that a copy may write.
struct CopyTarget {
    uchar* bits;
    qsizetype stride;
    int pixelBytes;
    const QRect* parts;
    const QRect* partsEnd;
};

// Copies an opaque picture of the target's own format into it at a device position, within
// the target's parts, pixel rows as they are.
void CopyOpaque(const CopyTarget& into, const PieceCache::Picture& picture, QPoint at) {
    const int left = at.x(), top = at.y();
    const int right = left + picture.box.width(), bottom = top + picture.box.height();
    for (const QRect* part = into.parts; part != into.partsEnd; ++part) {
        const int x0 = std::max(left, part->left()), x1 = std::min(right, part->right() + 1);
        const int y0 = std::max(top, part->top()), y1 = std::min(bottom, part->bottom() + 1);
        if (x0 >= x1 || y0 >= y1) continue;
        const auto bytes = static_cast<std::size_t>((x1 - x0) * into.pixelBytes);
        uchar* to = into.bits + y0 * into.stride + x0 * into.pixelBytes;
        const uchar* from =
            picture.bits + (y0 - top) * picture.stride + (x0 - left) * into.pixelBytes;
        for (int y = y0; y < y1; ++y, to += into.stride, from += picture.stride)
            std::memcpy(to, from, bytes);
    }
}

// The smallest rectangle holding every pixel of a picture that differs from its top left one
// (the background filled, left there by the room around the glyphs).
QRect Ink(const QImage& picture) {
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    const bool words = picture.depth() == 32;
    const quint32 blankWord = words ? *reinterpret_cast<const quint32*>(picture.constBits()) : 0;
    const QRgb blank = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (words ? row[x] != blankWord : picture.pixel(x, y) != blank) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Draws glyphs of the font at their positions from a pen position.
void DrawGlyphRun(QPainter& painter, const QRawFont& font, const QList<quint32>& glyphs,
                  const QList<QPointF>& positions, QPointF at) {
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(at, run);
}

}  // namespace

// The result has as many units as there are bytes, so offsets into one are valid in the other. The
// input method queries rely on this.
QString EditControl::ToQString(std::string_view bytes) {
    const auto& points = CodePoints();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = QChar(points[static_cast<unsigned char>(bytes[i])]);
    return text;
}

std::string EditControl::FromQString(const QString& text) {
    QString plain = text;
    // The pair has to be replaced first, or "\r\n" would turn into two line breaks.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    plain.replace(QChar(0x2029), QLatin1Char('\n'));
    return Utf8ToCp1251(FromQ(plain));
}

EditControl::EditControl(QWidget* parent)
    : QAbstractScrollArea(parent),
      pieces_(kPieceBytes),
      sync_(new FramePacedCall(this, [this] { Sync(); })) {
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new SteadyScrollBar(Qt::Horizontal, this));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);  // the paint fills its background
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this, [this] {
        if (hasFocus()) RestartBlink();
    });
    FontChanged();
}

EditControl::~EditControl() {
    KeepOfferedText();
    delete sync_.data();
}

// ---- layout

void EditControl::FontChanged() {
    drawFont_ = font();
    drawFont_.setKerning(false);
    drawFont_.setStyleStrategy(QFont::PreferNoShaping);
    const QFontMetricsF metrics(drawFont_);
    const auto& points = CodePoints();
    for (std::size_t b = 0; b < 256; ++b)
        advances_[b] = metrics.horizontalAdvance(QChar(points[b]));
    rawFont_ = QRawFont::fromFont(drawFont_);
    for (std::size_t b = 0; b < 256; ++b) {
        const QList<quint32> glyph = rawFont_.isValid()
                                         ? rawFont_.glyphIndexesForString(QString(QChar(points[b])))
                                         : QList<quint32>();
        glyphs_[b] = glyph.size() == 1 ? glyph.front() : 0;
    }
    tabWidth_ = 8 * metrics.averageCharWidth();
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
    // A pixel of room either side for the glyph's fraction of a pixel and its smoothing.
    for (std::size_t b = 0; b < 256; ++b) {
        const QRectF ink = glyphs_[b] != 0 ? rawFont_.boundingRect(glyphs_[b]) : QRectF();
        inkLeft_[b] = std::floor(ink.left()) - 1;
        inkRight_[b] = std::ceil(ink.right()) + 1;
        outOfRow_[b] = !ink.isEmpty() && (ascent_ + std::floor(ink.top()) < 0 ||
                                          ascent_ + std::ceil(ink.bottom()) > lineHeight_);
        belowRow_[b] = !ink.isEmpty() && ascent_ + std::ceil(ink.bottom()) > lineHeight_;
    }
    pieces_.Clear();
    layoutStale_ = widestStale_ = true;
}

qreal EditControl::TabAdvance(qreal x) const {
    return tabWidth_ - std::fmod(x, tabWidth_);
}

// The text has to begin at a row start, or the tabs in it come out with the wrong width.
qreal EditControl::Width(std::string_view text) const {
    qreal x = 0;
    for (char c : text) x += Advance(static_cast<unsigned char>(c), x);
    return x;
}

qreal EditControl::WrapWidth() const {
    return std::max<qreal>(1, viewport()->width() - 2 * kMarginX);
}

// Wrapping: a row ends after the last blank or tab that fits, the blanks past the edge hanging
// into the margin, or inside a word wider than a whole row. Rows are only counted for the line
// store's row index (one call per line, cached per block) and found again when painted.
int EditControl::WrapLine(std::string_view line, std::vector<int>* starts) const {
    if (starts != nullptr) starts->assign(1, 0);
    if (wrapWidth_ < 0) return 1;
    // A line no wider than a row is one row: the widths before each character, added in the
    // same order, are no larger.
    if (Width(line) <= wrapWidth_) return 1;
    int rows = 1;
    int start = 0;
    int breakAt = -1;
    qreal x = 0;
    const int n = static_cast<int>(line.size());
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(line[static_cast<std::size_t>(i)]);
        qreal w = Advance(c, x);
        // Blanks may hang past the edge; anything else starts a row, after the last blank
        // when the row has one.
        while (x + w > wrapWidth_ && i > start && c != ' ') {
            const int cut = breakAt > start ? breakAt : i;
            ++rows;
            if (starts != nullptr) starts->push_back(cut);
            start = cut;
            breakAt = -1;
            x = Width(
                line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            w = Advance(c, x);
        }
        x += w;
        if (c == ' ' || c == '\t') breakAt = i + 1;
    }
    return rows;
}

// Counts whole rows, and at least one, so paging still moves in a very low view.
int EditControl::VisibleRows() const {
    return std::max(1, (viewport()->height() - 2 * kMarginY) / lineHeight_);
}

// begin and end are offsets within the line, and lineStart turns them into positions in the text.
// A row number beyond the line's rows is held to its last row.
EditControl::Row EditControl::RowAt(int row) const {
    Row out;
    int first = 0;
    out.line = store_.LineOfRow(row, &first);
    out.lineStart = store_.LineStart(out.line);
    out.text = store_.Line(out.line);
    std::vector<int> starts;
    WrapLine(out.text, &starts);
    const std::size_t r = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, row - first)),
                                                starts.size() - 1);
    out.begin = starts[r];
    out.last = r + 1 == starts.size();
    out.end = out.last ? static_cast<int>(out.text.size()) : starts[r + 1];
    return out;
}

// A wrapped row that ends in a blank has its end before that blank, because the offset after it
// already belongs to the next row. For "aaa bbb" cut at 4, the first row ends at 3.
int EditControl::RowEndPosition(const Row& row) {
    if (!row.last && row.end > row.begin && row.text[static_cast<std::size_t>(row.end - 1)] == ' ')
        return row.lineStart + row.end - 1;
    return row.lineStart + row.end;
}

EditControl::Place EditControl::PlaceOf(int position) const {
    const int line = store_.LineAt(position);
    const std::string_view text = store_.Line(line);
    const int column = position - store_.LineStart(line);
    std::vector<int> starts;
    WrapLine(text, &starts);
    // Finds the last row start that is not past the column. With starts 0, 4, column 3 falls in
    // row 0 and column 4 in row 1 at x 0.
    const auto r = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), column) -
                                            starts.begin() - 1);
    Place place;
    place.row = store_.RowOfLine(line) + static_cast<int>(r);
    place.x = Width(text.substr(static_cast<std::size_t>(starts[r]),
                                static_cast<std::size_t>(column - starts[r])));
    return place;
}

int EditControl::PositionInRow(int row, qreal x) const {
    const Row at = RowAt(row);
    qreal cx = 0;
    for (int i = at.begin; i < at.end; ++i) {
        const qreal w =
            Advance(static_cast<unsigned char>(at.text[static_cast<std::size_t>(i)]), cx);
        // The middle of a character decides: with characters 10 wide, x 14 gives position 1 and x
        // 16 gives position 2. Beyond the last character the row's end is returned.
        if (cx + w / 2 > x) return at.lineStart + i;
        cx += w;
    }
    return RowEndPosition(at);
}

int EditControl::PositionAt(QPoint point) const {
    const int top = verticalScrollBar()->value();
    const int y = point.y() - kMarginY;
    // Integer division rounds towards zero, so a point just above the text would land in the top
    // row. The explicit -1 picks the row above instead, which lets a drag past the upper edge
    // scroll.
    const int row = std::clamp(top + (y < 0 ? -1 : y / lineHeight_), 0, store_.Rows() - 1);
    return PositionInRow(row, point.x() - kMarginX + horizontalScrollBar()->value());
}

// Holds no vertical scroll offset: the vertical bar counts rows and the horizontal one pixels, so
// callers subtract the top row themselves.
QPoint EditControl::TextOrigin() const {
    return {kMarginX - horizontalScrollBar()->value(), kMarginY};
}

QRect EditControl::CaretRect() const {
    const Place place = PlaceOf(position_);
    const QPoint origin = TextOrigin();
    const int y = origin.y() + (place.row - verticalScrollBar()->value()) * lineHeight_;
    return {origin.x() + static_cast<int>(std::lround(place.x)), y, 1, lineHeight_};
}

// Brings the derived state in line with text, size and font in a fixed order: row counts, vertical
// range, horizontal range, then the caret. Each step reads what the ones before it have set.
void EditControl::Sync() {
    QScrollBar* vertical = verticalScrollBar();
    const qreal width = wordWrap_ ? WrapWidth() : -1;
    int keepLine = -1;
    if (layoutStale_ || width != wrapWidth_) {
        // The top line stays on top when the rows change.
        keepLine = store_.LineOfRow(vertical->value(), nullptr);
        // Has to be set before the row counter is installed, as WrapLine reads it.
        wrapWidth_ = width;
        layoutStale_ = false;
        if (wordWrap_)
            store_.SetRowCounter([this](std::string_view line) { return WrapLine(line, nullptr); });
        else
            store_.SetRowCounter(nullptr);
    }
    const int visible = VisibleRows();
    vertical->setRange(0, std::max(0, store_.Rows() - visible));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);
    // Follows setRange because a scroll bar clamps its value to the range it has at that moment.
    if (keepLine >= 0) vertical->setValue(store_.RowOfLine(keepLine));
    QScrollBar* horizontal = horizontalScrollBar();
    if (wordWrap_) {
        horizontal->setRange(0, 0);
    } else {
        // Measuring runs over the whole text, so it is done only without wrapping and only after a
        // change of text or font.
        if (widestStale_) {
            widest_ = 0;
            for (int line = 0; line < store_.Lines(); ++line)
                widest_ = std::max(widest_, Width(store_.Line(line)));
            widestStale_ = false;
        }
        const int shown = viewport()->width() - 2 * kMarginX;
        // The extra pixel leaves room for the caret after the longest line.
        horizontal->setRange(0, std::max(0, static_cast<int>(std::ceil(widest_)) + 1 - shown));
        horizontal->setPageStep(std::max(1, shown));
        horizontal->setSingleStep(std::max(1, lineHeight_));
    }
    if (caretIntoView_) {
        // Cleared first, since the scrolling below can lead back into Sync when a bar's change
        // resizes the view.
        caretIntoView_ = false;
        const Place place = PlaceOf(position_);
        // Scrolls as little as needed: with 10 rows visible from row 0, a caret in row 12 makes 12
        // - 10 + 1 = 3 the top row.
        const int top = vertical->value();
        if (place.row < top)
            vertical->setValue(place.row);
        else if (place.row >= top + visible)
            vertical->setValue(place.row - visible + 1);
        if (!wordWrap_) {
            const int shown = viewport()->width() - 2 * kMarginX;
            const int x = static_cast<int>(std::lround(place.x));
            if (x < horizontal->value())
                horizontal->setValue(x);
            else if (x >= horizontal->value() + shown)
                horizontal->setValue(x - shown + 1);
        }
    }
    viewport()->update();
}

void EditControl::RequestSync(bool caretIntoView) {
    // The wish to show the caret is kept until the next Sync, so a later request without it does
    // not cancel it.
    caretIntoView_ = caretIntoView_ || caretIntoView;
    if (sync_) sync_->Request();
}

void EditControl::SetWordWrap(bool wrap) {
    if (wrap == wordWrap_) return;
    wordWrap_ = wrap;
    layoutStale_ = widestStale_ = true;
    Sync();
}

// ---- changes

void EditControl::Replace(int from, int to, std::string_view bytes, bool moveCaret) {
    from = std::clamp(from, 0, Length());
    to = std::clamp(to, from, Length());
    if (offered_ && (moveCaret || (from < SelectionEnd() && to > SelectionStart())))
        KeepOfferedText();
    store_.Replace(from, to, bytes);
    undo_ = {};
    widestStale_ = true;
    const int added = static_cast<int>(bytes.size());
    const int delta = added - (to - from);
    for (int* p : {&anchor_, &position_}) {
        if (*p >= to)
            *p += delta;
        else if (*p > from)
            *p = from;
    }
    if (moveCaret) anchor_ = position_ = from + added;
    preferredX_ = -1;
    RequestSync(moveCaret);
}

void EditControl::UserReplace(int from, int to, std::string_view bytes, Run run) {
    if (readOnly_) return;
    if (anchor_ != position_) KeepOfferedText();
    const int added = static_cast<int>(bytes.size());
    std::string removed = store_.Text(from, to);
    // A run goes on where the last edit of its kind left the caret: typing at the end of what
    // it typed, Backspace just before what it removed, Delete where it removed.
    bool joins = undo_.valid && run != Run::None && undo_.run == run;
    if (joins && run == Run::Typing) joins = from == to && undo_.at + undo_.inserted == from;
    if (joins && run != Run::Typing)
        joins =
            added == 0 && undo_.inserted == 0 && (run == Run::Backspace ? to : from) == undo_.at;
    if (!joins) {
        undo_ = {true, run, from, added, std::move(removed)};
    } else if (run == Run::Typing) {
        undo_.inserted += added;
    } else if (run == Run::Backspace) {
        undo_.at = from;
        undo_.removed.insert(0, removed);
    } else {
        undo_.removed += removed;
    }
    store_.Replace(from, to, bytes);
    widestStale_ = true;
    anchor_ = position_ = from + added;
    preferredX_ = -1;
    caretIntoView_ = true;
    Sync();
    RestartBlink();
    if (OnUserChange) OnUserChange();
}

void EditControl::InsertText(std::string_view bytes) {
    const bool typed = bytes.size() == 1 && bytes[0] != '\n';
    UserReplace(SelectionStart(), SelectionEnd(), bytes, typed ? Run::Typing : Run::None);
}

void EditControl::DeleteSelection() {
    if (anchor_ != position_) UserReplace(SelectionStart(), SelectionEnd(), {}, Run::None);
}

void EditControl::DeleteOne(bool backward) {
    if (backward ? position_ == 0 : position_ == Length()) return;
    const int from = backward ? position_ - 1 : position_;
    UserReplace(from, from + 1, {}, backward ? Run::Backspace : Run::Delete);
}

// Single-level undo: undoing swaps the record's two texts, so the next undo redoes.
void EditControl::Undo() {
    if (!undo_.valid || readOnly_) return;
    if (anchor_ != position_) KeepOfferedText();
    const UndoRecord last = undo_;
    std::string now = store_.Text(last.at, last.at + last.inserted);
    store_.Replace(last.at, last.at + last.inserted, last.removed);
    undo_ = {true, Run::None, last.at, static_cast<int>(last.removed.size()), std::move(now)};
    widestStale_ = true;
    anchor_ = position_ = last.at + static_cast<int>(last.removed.size());
    preferredX_ = -1;
    caretIntoView_ = true;
    Sync();
    if (OnUserChange) OnUserChange();
}

std::string EditControl::SelectedBytes() const {
    return store_.Text(SelectionStart(), SelectionEnd());
}

void EditControl::Select(int anchor, int position) {
    SetSelection(std::clamp(anchor, 0, Length()), std::clamp(position, 0, Length()));
    preferredX_ = -1;
    caretIntoView_ = true;
    Sync();
    RestartBlink();
}

void EditControl::SelectAll() {
    SetSelection(0, Length());
    preferredX_ = -1;
    viewport()->update();
}

void EditControl::SetSelection(int anchor, int position) {
    if (anchor == position && anchor_ != position_) KeepOfferedText();
    anchor_ = anchor;
    position_ = position;
    OfferSelection();
}

void EditControl::OfferSelection() {
    if (anchor_ == position_ || offered_) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return;
    auto* offer = new OfferedSelection(this);
    offered_ = offer;
    clipboard->setMimeData(offer, QClipboard::Selection);
}

void EditControl::KeepOfferedText() {
    if (offered_) static_cast<OfferedSelection*>(offered_.data())->Keep();
    offered_ = nullptr;
}

void EditControl::PastePrimary(QPoint at) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (readOnly_ || !clipboard->supportsSelection()) return;
    // Read before the caret moves: it may be this control's own selection.
    const QString text = clipboard->text(QClipboard::Selection);
    if (text.isEmpty()) return;
    setFocus(Qt::MouseFocusReason);
    MoveTo(PositionAt(at), false);
    InsertText(FromQString(text));
}

void EditControl::Copy() const {
    // With nothing selected the clipboard keeps its content.
    if (anchor_ != position_) QGuiApplication::clipboard()->setText(ToQString(SelectedBytes()));
}

void EditControl::Cut() {
    if (anchor_ == position_ || readOnly_) return;
    Copy();
    DeleteSelection();
}

void EditControl::Paste() {
    const QString text = QGuiApplication::clipboard()->text();
    // Line breaks are brought to "\n" on the way in, and a read-only text is refused later, in
    // UserReplace.
    if (!text.isEmpty()) InsertText(FromQString(text));
}

// ---- the caret

// Any move but by rows forgets the column that Up, Down, PgUp and PgDn keep.
void EditControl::MoveTo(int position, bool extend) {
    position = std::clamp(position, 0, Length());
    SetSelection(extend ? anchor_ : position, position);
    preferredX_ = -1;
    caretIntoView_ = true;
    Sync();
    RestartBlink();
}

// The caret blinks at the application's flash time while the control has the focus; at a
// flash time of 0 it stays shown.
void EditControl::RestartBlink() {
    caretShown_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    viewport()->update(CaretRect());
}

void EditControl::timerEvent(QTimerEvent* event) {
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretShown_ = !caretShown_;
    viewport()->update(CaretRect());
}

// Stays within the line, and returns the position itself when no word character stands before it.
int EditControl::WordStart(int position) const {
    const int line = store_.LineAt(position);
    const std::string_view text = store_.Line(line);
    int column = position - store_.LineStart(line);
    while (column > 0 &&
           IsWordChar(static_cast<unsigned char>(text[static_cast<std::size_t>(column - 1)])))
        --column;
    return store_.LineStart(line) + column;
}

// The counterpart of WordStart: it stops at the end of the line at the latest.
int EditControl::WordEnd(int position) const {
    const int line = store_.LineAt(position);
    const std::string_view text = store_.Line(line);
    int column = position - store_.LineStart(line);
    while (column < static_cast<int>(text.size()) &&
           IsWordChar(static_cast<unsigned char>(text[static_cast<std::size_t>(column)])))
        ++column;
    return store_.LineStart(line) + column;
}

// ---- events

bool EditControl::event(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The advances have to be measured anew before Sync wraps with them.
        FontChanged();
        Sync();
    }
    return QAbstractScrollArea::event(event);
}

void EditControl::scrollContentsBy(int, int) {
    // The deltas are of no use for shifting pixels, because vertical steps are rows; the view is
    // drawn again instead.
    viewport()->update();
}

void EditControl::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new width can change the wrapping, and a new height the number of visible rows.
    Sync();
}

void EditControl::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
}

void EditControl::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    RestartBlink();
}

// Glyphs placed by the advances the caret and the wrapping use; a byte whose glyph the font
// lacks sends the run through the text layout, which finds it in another font.
void EditControl::DrawRun(QPainter& painter, std::string_view bytes, qreal x, qreal y) const {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(static_cast<qsizetype>(bytes.size()));
    positions.reserve(static_cast<qsizetype>(bytes.size()));
    qreal at = 0;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (glyphs_[b] == 0) {
            painter.drawText(QPointF(x, y), ToQString(bytes));
            return;
        }
        glyphs.push_back(glyphs_[b]);
        positions.push_back(QPointF(at, 0));
        at += advances_[b];
    }
    DrawGlyphRun(painter, rawFont_, glyphs, positions, QPointF(x, y));
}

void EditControl::PaintRow(QPainter& painter, const Row& row, int y) const {
    const QPoint origin = TextOrigin();
    const int from = row.lineStart + row.begin;
    const int to = row.lineStart + row.end;
    const int selFrom = std::max(from, SelectionStart());
    const int selTo = std::min(to, SelectionEnd());
    auto xOf = [&](int position) {
        return origin.x() + Width(row.text.substr(static_cast<std::size_t>(row.begin),
                                                  static_cast<std::size_t>(position - from)));
    };
    const QPalette& colours = palette();
    if (selFrom < selTo) {
        const QRectF selected(QPointF(xOf(selFrom), y), QPointF(xOf(selTo), y + lineHeight_));
        painter.fillRect(selected, colours.brush(QPalette::Highlight));
        painter.save();
        painter.setClipRegion(QRegion(viewport()->rect()) - QRegion(selected.toAlignedRect()));
        painter.setPen(colours.color(QPalette::Text));
        DrawRowRuns(painter, row, y);
        painter.setClipRect(selected);
        painter.setPen(colours.color(QPalette::HighlightedText));
        DrawRowRuns(painter, row, y);
        painter.restore();
    } else {
        painter.setPen(colours.color(QPalette::Text));
        DrawRowPieces(painter, row, y);
    }
}

void EditControl::DrawRowRuns(QPainter& painter, const Row& row, int y) const {
    const QPoint origin = TextOrigin();
    qreal x = 0;
    int runStart = row.begin;
    qreal runX = 0;
    bool reaches = false;
    for (int i = row.begin; i <= row.end; ++i) {
        const bool tab = i < row.end && row.text[static_cast<std::size_t>(i)] == '\t';
        if (i == row.end || tab) {
            if (i > runStart)
                DrawRun(painter,
                        row.text.substr(static_cast<std::size_t>(runStart),
                                        static_cast<std::size_t>(i - runStart)),
                        origin.x() + runX, y + ascent_);
            runStart = i + 1;
        }
        if (i < row.end) {
            reaches = reaches ||
                      belowRow_[static_cast<unsigned char>(row.text[static_cast<std::size_t>(i)])];
            x += Advance(static_cast<unsigned char>(row.text[static_cast<std::size_t>(i)]), x);
            if (tab) runX = x;
        }
    }
    reachBelow_.clear();
    if (reaches)
        reachBelow_.emplace_back(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    reachTop_ = y + lineHeight_;
}

void EditControl::DrawRowPieces(QPainter& painter, const Row& row, int y) const {
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
    const QBrush& background = viewport()->palette().brush(viewport()->backgroundRole());
    const QTransform& toDevice = painter.deviceTransform();
    if (device == nullptr || engine->type() != QPaintEngine::Raster ||
        device->devType() != QInternal::Image || toDevice.type() > QTransform::TxTranslate ||
        toDevice.dx() != std::floor(toDevice.dx()) || toDevice.dy() != std::floor(toDevice.dy()) ||
        background.style() != Qt::SolidPattern || background.color().alpha() != 255 ||
        painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return DrawRowRuns(painter, row, y);
    const QImage& target = *static_cast<const QImage*>(device);
    // Without a clip of the painter's own, an opaque picture is copied into the image's memory
    // as the raster engine would blend it, within the region being painted.
    const bool direct = !painter.hasClipping() && target.depth() == 32;
    const QRegion clip = direct ? engine->systemClip() : QRegion();
    const QRect whole = target.rect();
    // The raster engine paints through the same memory; the target is shared with nobody.
    const CopyTarget memory{const_cast<uchar*>(target.constBits()), target.bytesPerLine(),
                            target.depth() / 8, clip.isEmpty() ? &whole : clip.begin(),
                            clip.isEmpty() ? &whole + 1 : clip.end()};
    const int dx = static_cast<int>(toDevice.dx());
    const int dy = static_cast<int>(toDevice.dy());
    std::vector<std::pair<int, int>> above;  // where the row above reaches into this one
    if (reachTop_ == y) above.swap(reachBelow_);
    // Each byte's pen position, as the runs place them.
    std::vector<RowGlyph>& glyphs = rowGlyphs_;
    glyphs.clear();
    const QPoint origin = TextOrigin();
    qreal x = 0;
    qreal runX = origin.x();
    qreal at = 0;
    for (int i = row.begin; i < row.end; ++i) {
        const auto b = static_cast<unsigned char>(row.text[static_cast<std::size_t>(i)]);
        if (glyphs_[b] == 0 && b != '\t') return DrawRowRuns(painter, row, y);
        glyphs.push_back({b, runX + at});
        x += Advance(b, x);
        at += advances_[b];
        if (b == '\t') {
            runX = origin.x() + x;
            at = 0;
        }
    }
    const QColor pen = painter.pen().color();
    auto drawGlyphs = [&](QPainter& onto, std::size_t from, std::size_t to, qreal dx,
                          int baseline) {
        QList<quint32> indexes;
        QList<QPointF> positions;
        for (std::size_t g = from; g < to; ++g) {
            if (glyphs[g].byte == '\t') continue;
            indexes.push_back(glyphs_[glyphs[g].byte]);
            positions.push_back(QPointF(glyphs[g].x - dx, 0));
        }
        DrawGlyphRun(onto, rawFont_, indexes, positions, QPointF(0, baseline));
    };
    // The pieces and their boxes.
    std::vector<RowPiece>& pieces = rowPieces_;
    pieces.clear();
    auto blank = [&](std::size_t k) { return glyphs[k].byte == ' ' || glyphs[k].byte == '\t'; };
    for (std::size_t g = 0; g < glyphs.size();) {
        while (g < glyphs.size() && blank(g)) ++g;
        if (g == glyphs.size()) break;
        // A piece ends before a blank or a tab.
        std::size_t end = g + 1;
        while (end < glyphs.size() && !blank(end)) ++end;
        qreal left = std::numeric_limits<qreal>::max();
        qreal right = std::numeric_limits<qreal>::lowest();
        for (std::size_t k = g; k < end; ++k) {
            if (blank(k)) continue;
            left = std::min(left, std::floor(glyphs[k].x) + inkLeft_[glyphs[k].byte]);
            right = std::max(right, std::ceil(glyphs[k].x) + inkRight_[glyphs[k].byte]);
        }
        RowPiece piece{g, end, static_cast<int>(left), static_cast<int>(right)};
        if (!pieces.empty() && piece.left < pieces.back().right) {
            // Pieces whose boxes meet are one, unless a tab lies between them.
            RowPiece& last = pieces.back();
            for (std::size_t k = last.to; k < piece.from; ++k)
                if (glyphs[k].byte == '\t') return DrawRowRuns(painter, row, y);
            last = {last.from, piece.to, std::min(last.left, piece.left),
                    std::max(last.right, piece.right)};
        } else {
            pieces.push_back(piece);
        }
        g = end;
    }
    reachBelow_.clear();
    reachTop_ = y + lineHeight_;
    for (const RowGlyph& glyph : glyphs)
        if (belowRow_[glyph.byte])
            reachBelow_.emplace_back(static_cast<int>(std::floor(glyph.x) + inkLeft_[glyph.byte]),
                                     static_cast<int>(std::ceil(glyph.x) + inkRight_[glyph.byte]));
    // A piece that reaches past its row, or is reached by the row above, is drawn glyph by glyph.
    auto own = [&](const RowPiece& piece) {
        for (std::size_t k = piece.from; k < piece.to; ++k)
            if (outOfRow_[glyphs[k].byte]) return false;
        return std::none_of(above.begin(), above.end(), [&](const std::pair<int, int>& reach) {
            return reach.first < piece.right && piece.left < reach.second;
        });
    };
    const QRgb colours[2] = {pen.rgba(), background.color().rgba()};
    const char format = static_cast<char>(target.format());
    for (const RowPiece& piece : pieces) {
        if (!own(piece)) {
            drawGlyphs(painter, piece.from, piece.to, 0, y + ascent_);
            continue;
        }
        // The key: the bytes, the offset, the colours and the format.
        const std::size_t length = piece.to - piece.from;
        const qreal offset = glyphs[piece.from].x - piece.left;
        pieceKey_.resize(length + sizeof offset + sizeof colours + 1);
        char* into = pieceKey_.data();
        std::memcpy(into, row.text.data() + row.begin + piece.from, length);
        std::memcpy(into += length, &offset, sizeof offset);
        std::memcpy(into += sizeof offset, colours, sizeof colours);
        into[sizeof colours] = format;
        const std::string_view key = pieceKey_;
        const PieceCache::Picture* picture = pieces_.Find(key);
        if (picture == nullptr && pieces_.MetBefore(key)) {
            QImage made(piece.right - piece.left, lineHeight_, target.format());
            made.setColorSpace(target.colorSpace());
            made.fill(background.color());
            QPainter onto(&made);
            onto.setRenderHints(painter.renderHints());
            onto.setPen(painter.pen());
            drawGlyphs(onto, piece.from, piece.to, piece.left, ascent_);
            onto.end();
            // Only the pixels the glyphs changed are kept: the rest is the background filled.
            picture = pieces_.Keep(key, made, Ink(made));
        }
        // A piece drawn once has its picture made when it comes again.
        if (picture != nullptr && picture->box.isEmpty()) continue;  // no pixel of its own
        if (picture != nullptr && direct) {
            CopyOpaque(memory, *picture, picture->box.topLeft() + QPoint(piece.left + dx, y + dy));
        } else if (picture != nullptr) {
            QImage image = picture->Image();
            image.setColorSpace(target.colorSpace());
            painter.drawImage(picture->box.topLeft() + QPoint(piece.left, y), image);
        } else
            drawGlyphs(painter, piece.from, piece.to, 0, y + ascent_);
    }
}

// Paints the rows the event's region meets, and the caret when it lies there. The background is
// filled in strips of a few rows: the raster engine hands a fill of many rows to its threads,
// whose wake-ups cost more than the fill.
void EditControl::paintEvent(QPaintEvent* event) {
    constexpr int kFillStrip = 64;
    const QRect area = event->rect();
    QPainter painter(viewport());
    const QBrush& background = viewport()->palette().brush(viewport()->backgroundRole());
    for (const QRect& part : event->region())
        for (int y = part.top(); y <= part.bottom(); y += kFillStrip)
            painter.fillRect(
                QRect(part.left(), y, part.width(), std::min(kFillStrip, part.bottom() + 1 - y)),
                background);
    painter.setFont(drawFont_);
    reachBelow_.clear();
    reachTop_ = std::numeric_limits<int>::min();
    const int top = verticalScrollBar()->value();
    const int bottom = std::min(viewport()->height(), area.bottom() + 1);
    const int first = top + std::max(0, (area.top() - kMarginY) / lineHeight_);
    const int lines = store_.Lines();
    int row = 0;
    std::vector<int> starts;
    for (int line = store_.LineOfRow(first, &row); line < lines; ++line) {
        int y = kMarginY + (row - top) * lineHeight_;
        if (y >= bottom) break;
        Row at;
        at.line = line;
        at.lineStart = store_.LineStart(line);
        at.text = store_.Line(line);
        WrapLine(at.text, &starts);
        for (std::size_t r = 0; r < starts.size() && y < bottom; ++r, ++row) {
            if (row < first) continue;
            y = kMarginY + (row - top) * lineHeight_;
            if (y >= bottom) break;
            at.begin = starts[r];
            at.last = r + 1 == starts.size();
            at.end = at.last ? static_cast<int>(at.text.size()) : starts[r + 1];
            PaintRow(painter, at, y);
        }
    }
    if (hasFocus() && caretShown_) {
        const QRect caret = CaretRect();
        if (caret.intersects(area)) painter.fillRect(caret, palette().color(QPalette::Text));
    }
}

void EditControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)
        return ContextMenuAt(
            mapToGlobal(inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
    if (event == QKeySequence::Copy) return Copy();
    if (event == QKeySequence::Cut) return Cut();
    if (event == QKeySequence::Paste) return Paste();
    if (event == QKeySequence::Undo) return Undo();
    if (event == QKeySequence::SelectAll) return SelectAll();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int length = Length();
    // Moves by rows aim at the column where the first of them started.
    auto rowMove = [&](int rows) {
        const Place place = PlaceOf(position_);
        const qreal x = preferredX_ >= 0 ? preferredX_ : place.x;
        const int row = std::clamp(place.row + rows, 0, store_.Rows() - 1);
        MoveTo(PositionInRow(row, x), shift);
        preferredX_ = x;
    };
    switch (event->key()) {
        case Qt::Key_Left:
            if (ctrl) {
                int p = position_;
                while (p > 0 && !IsWordChar(static_cast<unsigned char>(store_.At(p - 1)))) --p;
                MoveTo(p > 0 ? WordStart(p) : 0, shift);
            } else if (!shift && anchor_ != position_) {
                MoveTo(SelectionStart(), false);
            } else {
                MoveTo(position_ - 1, shift);
            }
            return;
        case Qt::Key_Right:
            if (ctrl) {
                int p = WordEnd(position_);
                while (p < length && !IsWordChar(static_cast<unsigned char>(store_.At(p)))) ++p;
                MoveTo(p, shift);
            } else if (!shift && anchor_ != position_) {
                MoveTo(SelectionEnd(), false);
            } else {
                MoveTo(position_ + 1, shift);
            }
            return;
        case Qt::Key_Up:
            return rowMove(-1);
        case Qt::Key_Down:
            return rowMove(1);
        case Qt::Key_PageUp:
            return rowMove(-VisibleRows());
        case Qt::Key_PageDown:
            return rowMove(VisibleRows());
        case Qt::Key_Home:
            return MoveTo(ctrl ? 0 : [&] {
                const Row row = RowAt(PlaceOf(position_).row);
                return row.lineStart + row.begin;
            }(), shift);
        case Qt::Key_End:
            return MoveTo(ctrl ? length : RowEndPosition(RowAt(PlaceOf(position_).row)), shift);
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            if (anchor_ != position_)
                DeleteSelection();
            else
                DeleteOne(event->key() == Qt::Key_Backspace);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            InsertText("\n");
            return;
        default:
            break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && !ctrl && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F) {
        InsertText(FromQString(text));
        return;
    }
    event->ignore();
}

void EditControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    // With Shift held the anchor stays, so the click extends the selection.
    MoveTo(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void EditControl::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        MoveTo(PositionAt(event->position().toPoint()), true);
}

void EditControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) PastePrimary(event->position().toPoint());
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

void EditControl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int at = PositionAt(event->position().toPoint());
    SetSelection(WordStart(at), position_);
    MoveTo(WordEnd(at), true);
}

// The first of the key's bindings that runs the command here, or none.
QString EditControl::ShownKeys(QKeySequence::StandardKey key, Command command) const {
    for (const QKeySequence& binding : QKeySequence::keyBindings(key))
        if (binding.count() == 1 && (!KeyRuns || KeyRuns(binding[0], command)))
            return binding.toString(QKeySequence::NativeText);
    return {};
}

void EditControl::ContextMenuAt(QPoint globalAt) {
    QMenu menu(this);
    const bool selected = anchor_ != position_;
    menu.addAction(MenuLabel("&Undo", ShownKeys(QKeySequence::Undo, Command::Undo)), this,
                   [this] { Undo(); })
        ->setEnabled(CanUndo() && !readOnly_);
    menu.addSeparator();
    menu.addAction(MenuLabel("Cu&t", ShownKeys(QKeySequence::Cut, Command::Cut)), this,
                   [this] { Cut(); })
        ->setEnabled(selected && !readOnly_);
    menu.addAction(MenuLabel("&Copy", ShownKeys(QKeySequence::Copy, Command::Copy)), this,
                   [this] { Copy(); })
        ->setEnabled(selected);
    menu.addAction(MenuLabel("&Paste", ShownKeys(QKeySequence::Paste, Command::Paste)), this,
                   [this] { Paste(); })
        ->setEnabled(!readOnly_ && !QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(MenuLabel("Delete", {}), this, [this] { DeleteSelection(); })
        ->setEnabled(selected && !readOnly_);
    menu.addSeparator();
    menu.addAction(MenuLabel("Select All", ShownKeys(QKeySequence::SelectAll, Command::SelectAll)),
                   this, [this] { SelectAll(); })
        ->setEnabled(Length() > 0);
    menu.exec(globalAt);
}

// The Menu key's event comes at the caret; a mouse's where it was clicked.
void EditControl::contextMenuEvent(QContextMenuEvent* event) {
    ContextMenuAt(event->globalPos());
}

void EditControl::inputMethodEvent(QInputMethodEvent* event) {
    // Text still being composed is not inserted; it arrives here once it is committed.
    if (!event->commitString().isEmpty()) InsertText(FromQString(event->commitString()));
    event->accept();
}

QVariant EditControl::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return !readOnly_;
        case Qt::ImCursorRectangle:
            // The caret is measured within the viewport, while Qt expects coordinates of the
            // widget.
            return CaretRect().translated(viewport()->pos());
        case Qt::ImFont:
            return drawFont_;
        case Qt::ImCursorPosition:
            return position_ - store_.LineStart(store_.LineAt(position_));
        case Qt::ImAnchorPosition:
            // The surrounding text is just the caret's line, so an anchor in another line is held
            // to that line's start or end.
            return std::clamp(anchor_ - store_.LineStart(store_.LineAt(position_)), 0,
                              store_.LineLength(store_.LineAt(position_)));
        case Qt::ImSurroundingText:
            return ToQString(store_.Line(store_.LineAt(position_)));
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}
