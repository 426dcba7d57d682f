#include "vcl/stdctrls.h"

#include <qdrawutil.h>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <algorithm>
#include <bit>
#include <climits>
#include <functional>

#include "edit_control.h"
#include "memo_strings.h"
#include "qt_util.h"
#include "vcl/actnlist.h"
#include "vcl/cp1251.h"
#include "vcl/forms.h"

namespace {

// Text is centred vertically in each case, and an alignment without a case is treated as left.
Qt::Alignment QtAlignment(TAlignment alignment) {
    switch (alignment) {
        case taRightJustify:
            return Qt::AlignRight | Qt::AlignVCenter;
        case taCenter:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

// ---- TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    auto* label = new QLabel;
    // Without this Qt guesses the format, and a caption that looks like markup would be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    SetWidget(label);
    label->resize(65, 13);
}

void TLabel::SetCaption(const String& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    static_cast<QLabel*>(Widget())->setText(ToQ(caption));
    Fit();
}

// Sizes the label to its text. A wrapped label keeps its given size, because its width decides
// where the lines break.
void TLabel::Fit() {
    if (autoSize_ && !wordWrap_) Widget()->resize(Widget()->sizeHint());
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    ApplyColor();
}

// A transparent label does not fill its background, so the parent shows through. Otherwise the
// base class applies the colour. SetTransparent calls this to switch between the two.
void TLabel::ApplyColor() {
    if (transparent_)
        Widget()->setAutoFillBackground(false);
    else
        TControl::ApplyColor();
}

void TLabel::SetAutoSize(bool autoSize) {
    // Turning this on fits the label at once; turning it off leaves the size as it stands.
    autoSize_ = autoSize;
    Fit();
}

void TLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    static_cast<QLabel*>(Widget())->setAlignment(QtAlignment(alignment));
}

void TLabel::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    static_cast<QLabel*>(Widget())->setWordWrap(wrap);
}

// ---- TStaticText

TStaticText::TStaticText(TComponent* AOwner) : TWinControl(AOwner) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    SetWidget(label);
    label->resize(65, 17);
    ApplyColor();
}

void TStaticText::SetCaption(const String& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    static_cast<QLabel*>(Widget())->setText(ToQ(caption));
}

// Styles other than sbsNone and sbsSingle get the sunken panel.
void TStaticText::SetBorderStyle(TStaticBorderStyle style) {
    borderStyle_ = style;
    auto* label = static_cast<QLabel*>(Widget());
    label->setFrameStyle(style == sbsNone     ? QFrame::NoFrame
                         : style == sbsSingle ? (QFrame::Box | QFrame::Plain)
                                              : (QFrame::Panel | QFrame::Sunken));
}

void TStaticText::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    static_cast<QLabel*>(Widget())->setAlignment(QtAlignment(alignment));
}

// ---- TEdit

namespace {

// The application's style, but an edit's frame is drawn from a picture of it, made once per
// size, state and palette: the style strokes the rounded frame anew on every repaint, which
// cost more than the text itself where a display changes on every tick.
class CachedFrameStyle : public QProxyStyle {
  public:
    CachedFrameStyle() : QProxyStyle(QApplication::style()->name()) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != PE_FrameLineEdit || frame == nullptr ||
            painter->transform().type() > QTransform::TxTranslate || option->rect.isEmpty())
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        const qreal ratio = painter->device()->devicePixelRatioF();
        // The key holds the numbers' bytes: building it as text cost more than the frame.
        struct Numbers {
            int width, height, state, direction;
            qint64 palette;
            int lineWidth, midLineWidth;
            qreal ratio;
        };
        static_assert(sizeof(Numbers) % sizeof(QChar) == 0 &&
                      sizeof(Numbers) == 6 * sizeof(int) + sizeof(qint64) + sizeof(qreal));
        const Numbers numbers{option->rect.width(),       option->rect.height(),
                              int(option->state),         int(option->direction),
                              option->palette.cacheKey(), frame->lineWidth,
                              frame->midLineWidth,        ratio};
        QString key = QStringLiteral("kit-edit-frame:");
        key.append(reinterpret_cast<const QChar*>(&numbers), sizeof numbers / sizeof(QChar));
        QPixmap picture;
        if (!QPixmapCache::find(key, &picture)) {
            picture = QPixmap(option->rect.size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QStyleOptionFrame at = *frame;
            at.rect = QRect(QPoint(0, 0), option->rect.size());
            QPainter onto(&picture);
            QProxyStyle::drawPrimitive(element, &at, &onto, widget);
            onto.end();
            QPixmapCache::insert(key, picture);
        }
        painter->drawPixmap(option->rect.topLeft(), picture);
    }
};

QStyle* EditStyle() {
    static QStyle* const style = new CachedFrameStyle;  // lives as long as the application
    return style;
}

// Events that do not use a line edit's text; any other hands a waiting text over first.
bool LeavesTextAlone(const QEvent* event) {
    switch (event->type()) {
        case QEvent::UpdateLater:
        case QEvent::UpdateRequest:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
        case QEvent::ChildRemoved:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::EnabledChange:
        case QEvent::ActivationChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ZOrderChange:
        case QEvent::ToolTip:
        case QEvent::DynamicPropertyChange:
            return true;
        case QEvent::MouseMove:
            return static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton;
        default:
            return false;
    }
}

// A TEdit's widget: a line edit that takes a waiting text before anything that uses its own.
//
// While a text waits, the paint is a picture of what the line edit draws for that text and
// look, kept in the application's pixmap cache: a display that shows a value it showed before
// neither lays the text out nor draws it. A text that needs scrolling to be seen is drawn as
// the line edit draws it, since where it scrolls to depends on what came before.
class EditLine : public QLineEdit {
  public:
    EditLine(std::function<bool()> handOver, std::function<const String*()> waiting)
        : handOver_(std::move(handOver)), waiting_(std::move(waiting)) {}
    // The edit goes: nothing waits any more.
    void Forget() {
        handOver_ = [] { return false; };
        waiting_ = [] { return static_cast<const String*>(nullptr); };
    }

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::FontChange) looksStale_ = true;
        if (event->type() != QEvent::Paint && !LeavesTextAlone(event)) handOver_();
        return QLineEdit::event(event);
    }
    void paintEvent(QPaintEvent* event) override {
        if (rendering_) return QLineEdit::paintEvent(event);
        const String* text = waiting_();
        if (text == nullptr || !isReadOnly() || hasFocus() || !placeholderText().isEmpty())
            return DrawItself(event);
        const qreal ratio = devicePixelRatioF();
        const QString key = PictureKey(*text, ratio);
        if (key.isEmpty()) return DrawItself(event);
        QPixmap picture;
        if (QPixmapCache::find(key, &picture)) {
            if (picture.width() == 1) return DrawItself(event);
            QPainter(this).drawPixmap(0, 0, picture);
            return;
        }
        TakeWaitingText(event);
        if (!Fits()) {
            QPixmapCache::insert(key, QPixmap(1, 1));  // no picture: a real one is wider
            return QLineEdit::paintEvent(event);
        }
        // The painter comes first: the render takes the widget's way to the screen with it.
        QPainter painter(this);
        picture = QPixmap(size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        // Qt takes a render in a paint for a recursive repaint; this paint has drawn nothing.
        rendering_ = true;
        setAttribute(Qt::WA_WState_InPaintEvent, false);
        render(&picture);
        setAttribute(Qt::WA_WState_InPaintEvent, true);
        rendering_ = false;
        QPixmapCache::insert(key, picture);
        painter.drawPixmap(0, 0, picture);
    }

  private:
    void DrawItself(QPaintEvent* event) {
        TakeWaitingText(event);
        QLineEdit::paintEvent(event);
    }
    // The text given now asks for a repaint of its own, posted as this is a paint; when this
    // paint covers the whole edit it shows that text already.
    void TakeWaitingText(const QPaintEvent* event) {
        if (handOver_() && event->region().contains(rect()))
            QCoreApplication::removePostedEvents(this, QEvent::UpdateLater);
    }
    // Everything the line edit's drawing of the text depends on; empty where a brush is not a
    // plain colour.
    QString PictureKey(const String& text, qreal ratio) const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QMargins margins = textMargins();
        const qint64 numbers[] = {width(),
                                  height(),
                                  int(option.state),
                                  int(layoutDirection()),
                                  int(alignment()),
                                  int(echoMode()),
                                  int(hasFrame()),
                                  margins.left(),
                                  margins.top(),
                                  margins.right(),
                                  margins.bottom(),
                                  qint64(reinterpret_cast<quintptr>(style())),
                                  std::bit_cast<qint64>(ratio)};
        const QString& looks = ColoursAndFont();
        if (looks.isEmpty()) return {};
        const QString shown = ToQ(text);
        constexpr auto bytes = sizeof numbers;
        QString key;
        key.reserve(kTextKeyPrefix.size() + bytes / sizeof(QChar) + looks.size() + shown.size());
        key.append(kTextKeyPrefix);
        key.append(reinterpret_cast<const QChar*>(numbers), bytes / sizeof(QChar));
        key.append(looks).append(shown);
        return key;
    }
    // The colours and the font of the key, made again only when the palette, its group or the
    // font changed; empty where a brush is not a plain colour. The colours, not the palette's
    // serial number, go into the key: edits that look alike share pictures, and so do the edits
    // of a form made again.
    const QString& ColoursAndFont() const {
        const QPalette& colors = palette();
        const QPalette::ColorGroup group = colors.currentColorGroup();
        if (!looksStale_ && colors.cacheKey() == coloursOf_ && group == groupOf_) return looks_;
        looksStale_ = false;
        coloursOf_ = colors.cacheKey();
        groupOf_ = group;
        looks_.clear();
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush& brush = colors.brush(group, QPalette::ColorRole(role));
            if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush) {
                looks_.clear();
                return looks_;
            }
            const QRgba64 rgba = brush.color().rgba64();
            looks_.append(reinterpret_cast<const QChar*>(&rgba), sizeof rgba / sizeof(QChar));
        }
        looks_.append(font().key()).append(QChar(0));
        return looks_;
    }
    // Whether the text the line edit holds is shown whole, without scrolling (with a pixel to
    // spare either side for the rounding of its width).
    bool Fits() const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect contents = style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                                   .marginsRemoved(textMargins());
        const QFontMetricsF metrics(font());
        const qreal bearings = std::max<qreal>(0, -metrics.minLeftBearing()) +
                               std::max<qreal>(0, -metrics.minRightBearing());
        constexpr int kMargin = 2;  // the line edit's own, either side
        return metrics.horizontalAdvance(displayText()) + bearings + 1 + 2 <=
               contents.width() - 2 * kMargin;
    }

    std::function<bool()> handOver_;
    std::function<const String*()> waiting_;
    static inline const QString kTextKeyPrefix = QStringLiteral("kit-edit-text:");
    mutable bool looksStale_ = true;  // until made, and after a change of font
    mutable qint64 coloursOf_ = 0;
    mutable int groupOf_ = -1;
    mutable QString looks_;
    bool rendering_ = false;
};

}  // namespace

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    auto* edit =
        new EditLine([this] { return HandOver(); }, [this] { return waiting_ ? &text_ : nullptr; });
    edit->setStyle(EditStyle());
    edit->setMaxLength(INT_MAX);
    SetWidget(edit);
    edit->resize(121, 21);
    SetColor(clWindow);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
        textKnown_ = false;
        if (!updating_) Application->Guard(this, [this] { Changed(); });
    });
}

TEdit::~TEdit() {
    if (auto* line = dynamic_cast<EditLine*>(Widget())) line->Forget();
}

static QLineEdit* AsLineEdit(const TEdit* edit) {
    return static_cast<QLineEdit*>(edit->Widget());
}

bool TEdit::HandOver() const {
    if (!waiting_) return false;
    waiting_ = false;
    auto* self = const_cast<TEdit*>(this);
    self->updating_ = true;
    AsLineEdit(this)->setText(ToQ(text_));
    self->updating_ = false;
    textKnown_ = true;  // the widget holds text_ exactly
    return true;
}

QLineEdit* TEdit::Line() const {
    HandOver();
    return AsLineEdit(this);
}

// Converts the widget's text to UTF-8 when the cache is stale and otherwise returns it as it is,
// so repeated reads cost no conversion. The reference points at the cache, whose content changes
// with the next refresh.
const String& TEdit::KnownText() const {
    if (!textKnown_) {
        text_ = FromQ(AsLineEdit(this)->text());
        textKnown_ = true;
    }
    return text_;
}

String TEdit::Text() const {
    return KnownText();
}

namespace {

// The text a line edit gives back for text: the same, but for bytes that are not UTF-8.
String AsTheWidgetKeepsIt(const String& text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0 && c != 0; });
    return ascii ? text : FromQ(ToQ(text));
}

}  // namespace

void TEdit::SetText(const String& text) {
    if (text == KnownText()) return;
    QLineEdit* edit = AsLineEdit(this);
    // Nobody reads or edits this text but through the edit, and its paint takes it then.
    const bool canWait = edit->isReadOnly() && !edit->hasFocus() && !edit->hasSelectedText() &&
                         edit->maxLength() == INT_MAX && !QAccessible::isActive();
    if (canWait) {
        text_ = AsTheWidgetKeepsIt(text);
        textKnown_ = true;
        waiting_ = true;
        edit->update();
    } else {
        waiting_ = false;
        updating_ = true;
        edit->setText(ToQ(text));
        updating_ = false;
    }
    Changed();
}

void TEdit::Changed() {
    if (OnChange) OnChange(this);
}

bool TEdit::ReadOnly() const {
    return AsLineEdit(this)->isReadOnly();
}
void TEdit::SetReadOnly(bool readOnly) {
    Line()->setReadOnly(readOnly);
}
int TEdit::MaxLength() const {
    const int length = AsLineEdit(this)->maxLength();
    return length == INT_MAX ? 0 : length;
}
void TEdit::SetMaxLength(int length) {
    Line()->setMaxLength(length <= 0 ? INT_MAX : length);
}

int TEdit::SelStart() const {
    const QLineEdit* edit = Line();
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TEdit::SetSelStart(int start) {
    Line()->setCursorPosition(start);
}
int TEdit::SelLength() const {
    return static_cast<int>(Line()->selectedText().size());
}
void TEdit::SetSelLength(int length) {
    Line()->setSelection(SelStart(), length);
}
String TEdit::SelText() const {
    return FromQ(Line()->selectedText());
}
void TEdit::SelectAll() {
    Line()->selectAll();
}
void TEdit::ClearSelection() {
    Line()->del();
}
void TEdit::CopyToClipboard() {
    Line()->copy();
}
void TEdit::CutToClipboard() {
    Line()->cut();
}
void TEdit::PasteFromClipboard() {
    Line()->paste();
}
void TEdit::Undo() {
    Line()->undo();
}
bool TEdit::CanUndo() const {
    return Line()->isUndoAvailable();
}

// ---- TCustomMemo

namespace {

// Whether the key, pressed in the memo now, runs the command on it: the form's shortcuts come
// first, and one of them runs the command only as the standard edit action on this memo.
bool KeyRunsOn(TCustomMemo* memo, QKeyCombination key, EditControl::Command command) {
    TCustomForm* form = GetParentForm(memo);
    TBasicAction* action = nullptr;
    if (form == nullptr || !form->ShortCutWouldRun(ShortCutOfQtKey(key), &action)) return true;
    if (action == nullptr || action->OnExecute || TEditAction::Target() != memo) return false;
    switch (command) {
        case EditControl::Command::Undo:
            return dynamic_cast<TEditUndo*>(action) != nullptr;
        case EditControl::Command::Cut:
            return dynamic_cast<TEditCut*>(action) != nullptr;
        case EditControl::Command::Copy:
            return dynamic_cast<TEditCopy*>(action) != nullptr;
        case EditControl::Command::Paste:
            return dynamic_cast<TEditPaste*>(action) != nullptr;
        case EditControl::Command::Delete:
            return dynamic_cast<TEditDelete*>(action) != nullptr;
        case EditControl::Command::SelectAll:
            return dynamic_cast<TEditSelectAll*>(action) != nullptr;
    }
    return false;
}

}  // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner) : TWinControl(AOwner) {
    auto* edit = new EditControl;
    SetWidget(edit);
    edit->resize(185, 89);
    SetColor(clWindow);
    lines_ = std::make_unique<TMemoStrings>(this, edit);
    SetScrollBars(ssNone);
    edit->OnUserChange = [this] { Application->Guard(this, [this] { Changed(); }); };
    edit->KeyRuns = [this](QKeyCombination key, EditControl::Command command) {
        return KeyRunsOn(this, key, command);
    };
}

// Defined here, where TMemoStrings is a complete type that lines_ can delete.
TCustomMemo::~TCustomMemo() = default;

EditControl* TCustomMemo::Edit() const {
    return static_cast<EditControl*>(Widget());
}

TStrings* TCustomMemo::Lines() const {
    return lines_.get();
}

namespace {

// A memo's bytes as the library's text: UTF-8, each line break CR LF.
String MemoText(std::string_view bytes) {
    std::string crlf;
    // Leaves room for one added CR in 16 bytes: 1600 bytes reserve 1700. With more line breaks the
    // string simply grows.
    crlf.reserve(bytes.size() + bytes.size() / 16);
    for (char c : bytes) {
        // Expects bare LF in the input: "a\nb" becomes "a\r\nb", while a CR already there would be
        // doubled. CR and LF are single bytes in both encodings, so they can be added before the
        // conversion.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return Cp1251ToUtf8(crlf);
}

}  // namespace

// Builds the whole text anew at each call. Unlike TEdit there is no cache, so callers in a loop
// should hold the result.
String TCustomMemo::Text() const {
    return MemoText(Edit()->Store().Text());
}

void TCustomMemo::SetText(const String& text) {
    // The comparison is with CR LF text. The same lines given with bare LF count as different, so
    // they are put in again and raise OnChange.
    if (text == Text()) return;
    EditControl* edit = Edit();
    edit->Replace(0, edit->Length(), EditControl::FromQString(ToQ(text)), false);
    // Puts the caret at the start, with nothing selected.
    edit->Select(0, 0);
    Changed();
}

void TCustomMemo::Changed() {
    if (OnChange) OnChange(this);
}

bool TCustomMemo::ReadOnly() const {
    return Edit()->ReadOnly();
}
void TCustomMemo::SetReadOnly(bool readOnly) {
    Edit()->SetReadOnly(readOnly);
}

// A bar is either shown permanently or hidden; none appears on demand when the text outgrows the
// window.
void TCustomMemo::SetScrollBars(TScrollStyle style) {
    scrollBars_ = style;
    EditControl* edit = Edit();
    const bool vertical = style == ssVertical || style == ssBoth;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TCustomMemo::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    Edit()->SetWordWrap(wrap);
}

int TCustomMemo::SelStart() const {
    return Edit()->SelectionStart();
}

void TCustomMemo::SetSelStart(int start) {
    // An empty range moves the caret and drops any selection, so SetSelLength has to come after
    // this.
    Edit()->Select(start, start);
}

int TCustomMemo::SelLength() const {
    return Edit()->SelectionEnd() - Edit()->SelectionStart();
}

void TCustomMemo::SetSelLength(int length) {
    const int start = Edit()->SelectionStart();
    // A negative length is taken as 0, which leaves just the caret at the start.
    Edit()->Select(start, start + std::max(0, length));
}

String TCustomMemo::SelText() const {
    // Goes through MemoText, so line breaks in the selection come back as CR LF.
    return MemoText(Edit()->SelectedBytes());
}

void TCustomMemo::SelectAll() {
    Edit()->SelectAll();
}

void TCustomMemo::Clear() {
    // Follows SetText's rule: OnChange comes unless the memo is already empty.
    SetText("");
}

void TCustomMemo::ClearSelection() {
    Edit()->DeleteSelection();
}
void TCustomMemo::CopyToClipboard() {
    Edit()->Copy();
}
void TCustomMemo::CutToClipboard() {
    Edit()->Cut();
}
void TCustomMemo::PasteFromClipboard() {
    Edit()->Paste();
}
void TCustomMemo::Undo() {
    Edit()->Undo();
}
bool TCustomMemo::CanUndo() const {
    return Edit()->CanUndo();
}

// ---- buttons

void TButtonControl::SetCaption(const String& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    // QAbstractButton is the common base of the push button, check box and radio button, so one
    // cast serves the three.
    static_cast<QAbstractButton*>(Widget())->setText(ToQ(caption));
}

// Needs the widget, so constructors call it after SetWidget. Qt emits clicked for a press but not
// for setChecked, so the SetChecked methods do not come back through here.
void TButtonControl::ConnectPress() {
    auto* button = static_cast<QAbstractButton*>(Widget());
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [this] { Application->Guard(this, [this] { UserPress(); }); });
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    auto* button = new QPushButton;
    // In a Qt dialog an auto-default button would answer the Enter key.
    button->setAutoDefault(false);
    SetWidget(button);
    button->resize(75, 25);
    ConnectPress();
}

void TButton::Click() {
    // The form gets the modal result before the base class's Click runs, so code run from there
    // finds it already set. A button outside a form skips this step.
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
    TButtonControl::Click();
}

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    auto* box = new QCheckBox;
    SetWidget(box);
    box->resize(97, 17);
    ConnectPress();
}

// Click runs for a change made by the program as well as by the user, and not when the value stays
// the same. After a press the widget already has the new state, so the first line changes nothing
// and checked_ shows the difference.
void TCheckBox::SetChecked(bool checked) {
    static_cast<QCheckBox*>(Widget())->setChecked(checked);
    if (checked == checked_) return;
    checked_ = checked;
    Click();
}

void TCheckBox::UserPress() {
    SetChecked(static_cast<QCheckBox*>(Widget())->isChecked());
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    auto* button = new QRadioButton;
    // Qt's own grouping is switched off because SetChecked clears the other buttons itself, by
    // walking the parent's controls.
    button->setAutoExclusive(false);
    SetWidget(button);
    button->resize(113, 17);
    ConnectPress();
}

void TRadioButton::SetChecked(bool checked) {
    // Done before the comparison, so a widget that toggled itself is brought back to the requested
    // state even when checked_ already holds it.
    static_cast<QRadioButton*>(Widget())->setChecked(checked);
    if (checked == checked_) return;
    checked_ = checked;
    // Unchecking ends here. The calls to siblings below therefore do not recurse further or raise
    // a click; of the group, the newly checked button alone clicks.
    if (!checked) return;
    if (TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
                sibling != nullptr && sibling != this)
                sibling->SetChecked(false);
    }
    Click();
}

// ---- TComboBox

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setDuplicatesEnabled(true);
    SetWidget(combo);
    combo->resize(145, 21);
    SetColor(clWindow);
    items_ = std::make_unique<TComboStrings>(this, combo);
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [this](int index) {
        Application->Guard(this, [this, index] { UserChoose(index); });
    });
    ConnectEdit();
    QObject::connect(combo, &QComboBox::editTextChanged, combo, [this] { textKnown_ = false; });
}

TComboBox::~TComboBox() = default;

static QComboBox* AsCombo(const TComboBox* combo) {
    return static_cast<QComboBox*>(combo->Widget());
}

void TComboBox::ConnectEdit() {
    QComboBox* combo = AsCombo(this);
    QLineEdit* edit = combo->lineEdit();
    // Qt chooses the item that matches the text when the edit loses the focus or takes Enter;
    // the system's combo box chooses nothing then.
    QObject::disconnect(edit, &QLineEdit::editingFinished, combo, nullptr);
    QObject::disconnect(edit, &QLineEdit::returnPressed, combo, nullptr);
    QObject::connect(edit, &QLineEdit::textEdited, combo,
                     [this] { Application->Guard(this, [this] { UserEdited(); }); });
}

// An editable combo box takes its typing in the inner line edit, so that is the widget for keys; a
// plain list takes them itself.
QWidget* TComboBox::KeyWidget() const {
    QComboBox* combo = AsCombo(this);
    return combo->isEditable() ? static_cast<QWidget*>(combo->lineEdit()) : combo;
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    QComboBox* combo = AsCombo(this);
    const bool editable = style != csDropDownList;
    if (combo->isEditable() == editable) return;
    const String text = Text();
    textKnown_ = false;
    combo->setEditable(editable);
    if (editable) {
        combo->setCompleter(nullptr);
        ConnectEdit();
        updating_ = true;
        combo->setEditText(ToQ(text));
        updating_ = false;
    }
}

TStrings* TComboBox::Items() const {
    return items_.get();
}

String TComboBox::Text() const {
    QComboBox* combo = AsCombo(this);
    // A plain list has no text of its own: the text is the selected item's, or empty when none is
    // selected.
    if (!combo->isEditable()) return itemIndex_ >= 0 ? items_->Get(itemIndex_) : String();
    if (!textKnown_) {
        text_ = FromQ(combo->currentText());
        textKnown_ = true;
    }
    return text_;
}

// In a plain list this selects the matching item; in an editable box it replaces the text. Neither
// way raises OnChange, unlike TEdit.
void TComboBox::SetText(const String& text) {
    QComboBox* combo = AsCombo(this);
    if (!combo->isEditable()) {
        SetItemIndex(items_->IndexOf(text));
        return;
    }
    // The selection is dropped once the text no longer matches it. No search is made for another
    // item equal to the new text, so the index then stays -1.
    if (itemIndex_ >= 0 && items_->Get(itemIndex_) != text) itemIndex_ = -1;
    if (text == Text()) return;
    updating_ = true;
    combo->setEditText(ToQ(text));
    updating_ = false;
}

void TComboBox::SetItemIndex(int index) {
    // An index outside the list clears the selection: with 3 items, 3 and -5 both become -1.
    if (index < -1 || index >= items_->Count()) index = -1;
    itemIndex_ = index;
    QComboBox* combo = AsCombo(this);
    updating_ = true;
    combo->setCurrentIndex(index);
    // Set explicitly because setCurrentIndex does nothing when Qt's index is unchanged. After
    // choosing item 2 and typing over it, itemIndex_ is -1 but Qt may still be at 2, and the typed
    // text would remain.
    if (combo->isEditable()) combo->setEditText(index >= 0 ? ToQ(items_->Get(index)) : QString());
    updating_ = false;
}

// The user's counterpart of SetItemIndex: an index outside the list is ignored, and OnChange comes
// last, when index and text already agree.
void TComboBox::UserChoose(int index) {
    if (index < 0 || index >= items_->Count()) return;
    itemIndex_ = index;
    QComboBox* combo = AsCombo(this);
    updating_ = true;
    combo->setCurrentIndex(index);
    if (combo->isEditable()) combo->setEditText(ToQ(items_->Get(index)));
    updating_ = false;
    if (OnChange) OnChange(this);
}

void TComboBox::UserEdited() {
    textKnown_ = false;  // the edit tells of the user's change before the combo box does
    if (updating_) return;
    // Typed text belongs to no item, even when it happens to equal one.
    itemIndex_ = -1;
    if (OnChange) OnChange(this);
}

// ---- TGroupBox

namespace {

// The system's group box: the frame's top line runs through the middle of the title, which
// stands over it near the left, so the box's first row of controls lies inside the frame.
class SystemGroupBox : public QGroupBox {
  protected:
    // The order matters: the frame is drawn first, the band then wipes out the piece of line
    // behind the title, and the text goes on top.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // Etched: a dark line with a light one inside it.
        qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1,
                       0);
        if (title().isEmpty()) return;
        // One pixel wider than the text on each side. A title 40 pixels wide gets a band from x =
        // 6, 42 wide, with the text starting at 7.
        const QRect band(kTitleLeft, 0, metrics.horizontalAdvance(title()) + 2, metrics.height());
        painter.fillRect(band, palette().color(backgroundRole()));
        style()->drawItemText(&painter, band.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              palette(), isEnabled(), title(), QPalette::WindowText);
    }

  private:
    static constexpr int kTitleLeft = 6;
};

}  // namespace

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
    auto* box = new SystemGroupBox;
    SetWidget(box);
    box->resize(185, 105);
}

void TGroupBox::SetCaption(const String& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    static_cast<QGroupBox*>(Widget())->setTitle(ToQ(caption));
}
