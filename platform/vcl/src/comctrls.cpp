/*
 * Implements text search in a rich edit, tabbed pages, a tool bar and a status bar on Qt widgets.
 * The page control keeps pages_ and the Qt tabs in the same order, so one index serves both, and
 * updating_ keeps changes made by code from raising OnChange. The tool bar and status bar place
 * their children themselves. Status panels hold the data, and the bar makes its labels from them.
 */
#include "vcl/comctrls.h"

#include <QFrame>
#include <QLabel>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "edit_control.h"
#include "qt_util.h"
#include "vcl/forms.h"

// ---- TRichEdit

TRichEdit::TRichEdit(TComponent* AOwner) : TCustomMemo(AOwner) {}

void TRichEdit::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    static_cast<QFrame*>(Widget())->setFrameStyle(
        style == bsNone ? QFrame::NoFrame : (QFrame::StyledPanel | QFrame::Sunken));
}

// Searches the range from start over length characters and returns the position in the whole text,
// or -1. An empty text, a negative start or an empty range finds nothing.
int TRichEdit::FindText(const String& text, int start, int length, TSearchTypes options) const {
    if (text.empty() || start < 0 || length <= 0) return -1;
    // The raw text holds one character per line break, as selection positions count.
    const QString all = EditControl::ToQString(Edit()->Store().Text());
    const QString needle = ToQ(text);
    // Added in qsizetype so that a large length does not overflow an int, then cut to the end of
    // the text.
    const qsizetype end = std::min<qsizetype>(all.size(), qsizetype{start} + length);
    const Qt::CaseSensitivity cs =
        options.Contains(stMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (qsizetype from = start; from + needle.size() <= end;) {
        const qsizetype at = all.indexOf(needle, from, cs);
        // indexOf looks past the range, so a match must also end inside it; later matches would
        // lie further out still.
        if (at < 0 || at + needle.size() > end) return -1;
        // The neighbours are taken from the whole text, even outside the range. Searching "cart
        // car" for the whole word "car" rejects position 0 because a "t" follows, and returns 5.
        if (!options.Contains(stWholeWord) ||
            ((at == 0 || !isWordChar(all.at(at - 1))) &&
             (at + needle.size() >= all.size() || !isWordChar(all.at(at + needle.size())))))
            return static_cast<int>(at);
        // Moves one character on, not a whole match, so overlapping candidates are tried too.
        from = at + 1;
    }
    return -1;
}

// ---- TTabSheet and TPageControl

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    auto* page = new QWidget;
    SetWidget(page);
    page->resize(200, 150);
}

void TTabSheet::SetCaption(const String& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    // Without a page control the caption is only kept; InsertPage hands it to the tab later.
    if (pageControl_ != nullptr) {
        auto* tabs = static_cast<QTabWidget*>(pageControl_->Widget());
        tabs->setTabText(PageIndex(), ToQ(caption));
    }
}

void TTabSheet::SetPageControl(TPageControl* pageControl) {
    if (pageControl == pageControl_) return;
    // Must come before pageControl_ changes, because RemovePage asks the page for its index and
    // PageIndex looks in the current page control.
    if (pageControl_ != nullptr) pageControl_->RemovePage(this);
    pageControl_ = pageControl;
    // A page is a control of its page control, so its controls find their form.
    SetParent(pageControl);
    if (pageControl_ != nullptr) pageControl_->InsertPage(this);
}

int TTabSheet::PageIndex() const {
    if (pageControl_ == nullptr) return -1;
    const auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    auto* tabs = new QTabWidget;
    SetWidget(tabs);
    tabs->resize(289, 193);
    // Qt sends this signal for changes by code as well as by the user; updating_ tells them apart.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this] {
        if (!updating_ && OnChange) Application->Guard(this, [this] { OnChange(this); });
    });
}

TPageControl::~TPageControl() {
    // Its pages go after it: their removal is no change of page.
    QObject::disconnect(Widget(), nullptr, nullptr, nullptr);
}

void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    auto* tabs = static_cast<QTabWidget*>(Widget());
    // Adding the first tab makes it current, which Qt signals; that is no change of page by the
    // user.
    updating_ = true;
    tabs->addTab(page->Widget(), ToQ(page->Caption()));
    updating_ = false;
}

void TPageControl::ChildRemoved(TControl* child) {
    // A page being destroyed: only its address is used.
    for (TTabSheet* page : pages_)
        if (static_cast<TControl*>(page) == child) {
            const auto index = std::find(pages_.begin(), pages_.end(), page) - pages_.begin();
            updating_ = true;
            static_cast<QTabWidget*>(Widget())->removeTab(static_cast<int>(index));
            updating_ = false;
            pages_.erase(pages_.begin() + index);
            // The erase has invalidated the loop's iterators, so the loop must not go on.
            return;
        }
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto* tabs = static_cast<QTabWidget*>(Widget());
    // Read while the page is still in pages_, since the index comes from its place there. Qt's
    // removeTab takes out the tab but does not delete the page's widget.
    const int index = page->PageIndex();
    updating_ = true;
    if (index >= 0) tabs->removeTab(index);
    updating_ = false;
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
}

TTabSheet* TPageControl::ActivePage() const {
    const int index = ActivePageIndex();
    // Qt reports -1 when there are no tabs, which becomes null here.
    return index >= 0 ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A page of another page control is ignored, as its index would pick an unrelated tab here.
    if (page != nullptr && page->PageControl() == this) SetActivePageIndex(page->PageIndex());
}

int TPageControl::ActivePageIndex() const {
    return static_cast<QTabWidget*>(Widget())->currentIndex();
}

// Does not raise OnChange. Qt ignores an index outside the tabs.
void TPageControl::SetActivePageIndex(int index) {
    updating_ = true;
    static_cast<QTabWidget*>(Widget())->setCurrentIndex(index);
    updating_ = false;
}

void TPageControl::SetHotTrack(bool hotTrack) {
    hotTrack_ = hotTrack;
    static_cast<QTabWidget*>(Widget())->tabBar()->setAttribute(Qt::WA_Hover, hotTrack);
}

// ---- TToolBar

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
    auto* bar = new QWidget;
    SetWidget(bar);
    bar->resize(150, 29);
    SetAlign(alTop);
}

// Lays the children out from left to right in control order, hidden ones taking no room. With
// ButtonWidth 23, a button 23 wide, a separator and a child 40 wide start at 0, 23 and 31.
void TToolBar::Arrange() {
    int x = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        if (!child->Visible() || child->Widget() == nullptr) continue;
        const auto* tool = dynamic_cast<TToolButton*>(child);
        const bool separator =
            tool != nullptr && (tool->Style() == tbsSeparator || tool->Style() == tbsDivider);
        // ButtonWidth is a minimum: a wider child keeps its width, while a separator gets 8
        // whatever its own.
        const int width = separator ? 8 : std::max(child->Width(), ButtonWidth);
        child->Widget()->setGeometry(x, 2, width, ButtonHeight);
        x += width;
    }
}

TToolButton::TToolButton(TComponent* AOwner) : TButtonControl(AOwner) {
    auto* button = new QToolButton;
    SetWidget(button);
    button->resize(23, 22);
    ConnectPress();
}

void TToolButton::SetStyle(TToolButtonStyle style) {
    style_ = style;
    auto* button = static_cast<QToolButton*>(Widget());
    const bool separator = style == tbsSeparator || style == tbsDivider;
    // A separator cannot be pressed whatever Enabled() says; changing back to another style
    // restores the control's own state.
    button->setEnabled(!separator && Enabled());
    button->setAutoRaise(separator);
    // Separators have a width of their own, so the buttons after this one may have to move.
    if (auto* bar = dynamic_cast<TToolBar*>(Parent())) bar->Arrange();
}

// ---- TStatusBar

void TStatusPanel::SetText(const String& text) {
    if (text == text_) return;
    text_ = text;
    // Only the label's text changes, so the bar need not be rebuilt as it is for width and
    // alignment.
    bar_->PanelChanged(this);
}

void TStatusPanel::SetWidth(int width) {
    width_ = width;
    bar_->Rebuild();
}

void TStatusPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    bar_->Rebuild();
}

TStatusPanel* TStatusPanels::Add() {
    panels_.push_back(std::unique_ptr<TStatusPanel>(new TStatusPanel(bar_)));
    bar_->Rebuild();
    // The panel is held by its own pointer, so the result stays valid as more are added, until
    // Clear or the end of the bar.
    return panels_.back().get();
}

TStatusPanel* TStatusPanels::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return panels_[static_cast<std::size_t>(index)].get();
}

void TStatusPanels::Clear() {
    panels_.clear();
    bar_->Rebuild();
}

namespace {

// The bar's panels stand at fixed places, one after the other at their widths, as the system's
// status bar draws them; what passes the right edge is cut off.
class StatusBarWidget : public QWidget {
  public:
    std::vector<int> widths;  // -1: the rest of the bar

    // Qt lists children in the order they were added, so label i belongs to widths[i].
    QList<QLabel*> Panels() const { return findChildren<QLabel*>(Qt::FindDirectChildrenOnly); }

    // In a bar 200 wide, widths 50, 80 and -1 start at 0, 50 and 130, and the last takes the
    // remaining 70. Each label is drawn 2 narrower, which leaves a gap between panels.
    void Place() {
        const QList<QLabel*> panels = Panels();
        int left = 0;
        for (qsizetype i = 0; i < panels.size(); ++i) {
            const int width = i < qsizetype(widths.size()) && widths[std::size_t(i)] >= 0
                                  ? widths[std::size_t(i)]
                                  : std::max(0, this->width() - left);
            panels[i]->setGeometry(left, 2, std::max(0, width - 2), std::max(0, height() - 2));
            left += width;
        }
    }

  protected:
    void resizeEvent(QResizeEvent*) override { Place(); }
};

}  // namespace

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner), panels_(new TStatusPanels(this)) {
    auto* bar = new StatusBarWidget;
    SetWidget(bar);
    bar->resize(200, 19);
    SetAlign(alBottom);
    // Needs both panels_ and the widget, so it comes last; it makes the one label of a bar without
    // panels.
    Rebuild();
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool simple) {
    simplePanel_ = simple;
    Rebuild();
}

void TStatusBar::SetSimpleText(const String& text) {
    if (text == simpleText_) return;
    simpleText_ = text;
    // While panels are showing, the text is only stored; a later Rebuild picks it up.
    if (simplePanel_ || panels_->Count() == 0) Rebuild();
}

void TStatusBar::Rebuild() {
    auto* bar = static_cast<StatusBarWidget*>(Widget());
    // Deleted at once rather than later: Panels() finds labels by parentage, and old ones would be
    // counted among the new.
    for (QLabel* label : bar->Panels()) delete label;
    bar->widths.clear();
    auto addLabel = [&](const String& text, int width, TAlignment alignment) {
        auto* label = new QLabel(ToQ(text), bar);
        // Keeps Qt from reading a text with angle brackets as markup.
        label->setTextFormat(Qt::PlainText);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(alignment == taCenter         ? Qt::AlignCenter
                            : alignment == taRightJustify ? (Qt::AlignRight | Qt::AlignVCenter)
                                                          : (Qt::AlignLeft | Qt::AlignVCenter));
        bar->widths.push_back(width);
        // Qt leaves a child hidden when it is added to a parent already on screen.
        label->show();
    };
    if (simplePanel_ || panels_->Count() == 0) {
        addLabel(simpleText_, -1, taLeftJustify);
    } else {
        for (const auto& panel : panels_->panels_)
            addLabel(panel->text_, panel->width_, panel->alignment_);
    }
    // New labels cause no resize event of the bar, so they are placed here.
    bar->Place();
}

void TStatusBar::PanelChanged(TStatusPanel* panel) {
    // The panels are not on show; the panel keeps its text for the Rebuild that leaves simple
    // mode.
    if (simplePanel_) return;
    const auto& panels = panels_->panels_;
    auto* bar = static_cast<StatusBarWidget*>(Widget());
    const QList<QLabel*> labels = bar->Panels();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // Label i shows panel i, so the panel's position finds its label; a panel without a label
        // is passed over.
        if (panels[i].get() != panel || qsizetype(i) >= labels.size()) continue;
        labels[qsizetype(i)]->setText(ToQ(panel->text_));
        if (bar->widths[i] != panel->width_) {
            bar->widths[i] = panel->width_;
            bar->Place();
        }
    }
}
