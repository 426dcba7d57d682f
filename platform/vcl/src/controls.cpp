/*
 * Ties each control to a Qt widget and keeps the parent tree, bounds, colours, font and focus of
 * the two in step. SetWidget makes the tie: the widget carries the control's address as a
 * property, which FromWidget reads back, and a link object watches the widget's life and size. The
 * setters store their value in the control first and pass it on when there is a widget, so most of
 * them also work without one. Changes to an aligned control end in the parent's Realign, which
 * lays out the children again.
 */
#include "vcl/controls.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "qt_util.h"
#include "vcl/forms.h"

namespace {
const char* const kControlProperty = "vclControl";
}

// Follows the widget's life and size for its control.
class TControlWidgetLink : public QObject {
  public:
    TControlWidgetLink(TControl* control, QWidget* widget) : control_(control), widget_(widget) {
        widget->installEventFilter(this);
    }
    QWidget* Widget() const { return widget_.data(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false below lets the widget handle the event as usual; the control is merely
        // told of the new size.
        if (watched == widget_ && event->type() == QEvent::Resize) control_->Resized();
        return false;
    }

  private:
    TControl* control_;
    // Turns null when Qt deletes the widget first, for example along with its parent widget, so
    // the control does not delete it twice.
    QPointer<QWidget> widget_;
};

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
    Application->Initialize();
    // The font belongs to the control, so the captured pointer lives as long as the callback.
    font_->OnChange = [this](TObject*) { ApplyFont(); };
}

TControl::~TControl() {
    if (parent_ != nullptr) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_->ChildRemoved(this);
        parent_ = nullptr;
    }
    if (TCustomForm* form = GetParentForm(this); form != nullptr && form != this) {
        if (form->ActiveControl() == this) form->SetActiveControl(nullptr);
    }
    if (link_ != nullptr) {
        QWidget* widget = link_->Widget();
        // The link goes before the widget, so no resize during the widget's teardown reaches this
        // half-destroyed control. Clearing the property likewise keeps FromWidget from returning
        // it.
        delete link_;
        link_ = nullptr;
        if (widget != nullptr) {
            widget->setProperty(kControlProperty, QVariant());
            delete widget;
        }
    }
}

void TControl::SetWidget(QWidget* widget) {
    widget->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    link_ = new TControlWidgetLink(this, widget);
    ApplyFont();
}

QWidget* TControl::Widget() const {
    return link_ != nullptr ? link_->Widget() : nullptr;
}

// Climbs from the given widget to the nearest ancestor that carries the property, so an inner part
// such as a scroll area's viewport resolves to the control around it. Gives null when no ancestor
// belongs to a control.
TControl* TControl::FromWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant value = w->property(kControlProperty);
        if (value.isValid()) return reinterpret_cast<TControl*>(value.value<quintptr>());
    }
    return nullptr;
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_ != nullptr) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_->ChildRemoved(this);
    }
    parent_ = parent;
    QWidget* widget = Widget();
    if (widget != nullptr) {
        // Qt hides a widget and moves it when its parent changes, so the geometry is saved and set
        // again and the visibility is applied anew. Without a parent the widget stays hidden, as
        // it would otherwise show up as a window of its own.
        const QRect geometry = widget->geometry();
        widget->setParent(parent != nullptr ? parent->ClientWidget() : nullptr);
        widget->setGeometry(geometry);
        widget->setVisible(visible_ && parent != nullptr);
    }
    if (parent_ != nullptr) {
        // New children go to the end of the list, and Realign places children of equal alignment
        // in list order.
        parent_->controls_.push_back(this);
        parent_->ChildAdded(this);
        if (align_ != alNone) parent_->Realign();
    }
}

int TControl::Left() const {
    return Widget() ? Widget()->x() : 0;
}
int TControl::Top() const {
    return Widget() ? Widget()->y() : 0;
}
int TControl::Width() const {
    return Widget() ? Widget()->width() : 0;
}
int TControl::Height() const {
    return Widget() ? Widget()->height() : 0;
}
void TControl::SetLeft(int value) {
    SetBounds(value, Top(), Width(), Height());
}
void TControl::SetTop(int value) {
    SetBounds(Left(), value, Width(), Height());
}
void TControl::SetWidth(int value) {
    SetBounds(Left(), Top(), value, Height());
}
void TControl::SetHeight(int value) {
    SetBounds(Left(), Top(), Width(), value);
}

// Negative sizes become 0. For an aligned control the parent then overrides part of the request:
// an alTop child keeps the new height but gets its position and width from Realign.
void TControl::SetBounds(int left, int top, int width, int height) {
    if (QWidget* widget = Widget())
        widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
    if (parent_ != nullptr && align_ != alNone) parent_->Realign();
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // A control without a parent just records the flag; SetParent applies it to the widget later.
    if (QWidget* widget = Widget(); widget != nullptr && parent_ != nullptr)
        widget->setVisible(visible);
    if (parent_ != nullptr && align_ != alNone) parent_->Realign();
}

// Goes by the flags of the control and its ancestors, not by whether Qt has the widget on screen.
bool TControl::Showing() const {
    for (const TControl* c = this; c != nullptr; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (QWidget* widget = Widget()) widget->setEnabled(enabled);
}

bool TControl::EffectivelyEnabled() const {
    for (const TControl* c = this; c != nullptr; c = c->parent_)
        if (!c->enabled_) return false;
    return true;
}

void TControl::SetHint(const String& hint) {
    hint_ = hint;
    if (QWidget* widget = Widget()) {
        // The tooltip shows the part before the bar, while hint_ keeps the whole text:
        // "Save|Writes the file" shows "Save".
        const auto bar = hint.find('|');
        widget->setToolTip(ToQ(bar == String::npos ? hint : hint.substr(0, bar)));
    }
}

void TControl::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    ApplyColor();
}

void TControl::ApplyColor() {
    QWidget* widget = Widget();
    if (widget == nullptr) return;
    QPalette palette = widget->palette();
    // Widgets differ in the palette role they paint their background with, so the colour is set
    // for all three.
    palette.setColor(QPalette::Window, ToQColor(color_));
    palette.setColor(QPalette::Base, ToQColor(color_));
    palette.setColor(QPalette::Button, ToQColor(color_));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Runs when the widget is attached and again on each change the font reports; before there is a
// widget it does nothing.
void TControl::ApplyFont() {
    QWidget* widget = Widget();
    if (widget == nullptr) return;
    widget->setFont(ToQFont(*font_));
    QPalette palette = widget->palette();
    const QColor text = ToQColor(font_->Color());
    // A disabled control keeps the system's grey text, so it looks disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    const QColor grey = ToQColor(clGrayText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    palette.setColor(QPalette::Disabled, QPalette::Text, grey);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    widget->setPalette(palette);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::Repaint() {
    if (QWidget* widget = Widget()) widget->repaint();
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Each child takes itself out of controls_ in its own destructor, which is what ends this loop. It
// has to run here, while the list still exists.
TWinControl::~TWinControl() {
    while (!controls_.empty()) delete controls_.back();
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return controls_[static_cast<std::size_t>(index)];
}

QWidget* TWinControl::ClientWidget() const {
    return Widget();
}

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c != nullptr; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

// Throws when this control or an ancestor is hidden or disabled, even if there is no form. The
// focus itself is moved by the form, through its active control.
void TWinControl::SetFocus() {
    TCustomForm* form = GetParentForm(this);
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    if (form == nullptr || form == this) return;
    form->SetActiveControl(this);
}

// Focus on an inner widget counts too, since FromWidget climbs to the owning control.
bool TWinControl::Focused() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && TControl::FromWidget(focus) == this;
}

// Hands out the client rectangle piece by piece, each placed child shrinking what is left for the
// next. In a 200 by 100 area, an alTop child of height 20 leaves 200 by 80, an alLeft child of
// width 50 then leaves 150 by 80, and alClient gets that. Hidden children take no room.
void TWinControl::Realign() {
    QWidget* client = ClientWidget();
    if (client == nullptr) return;
    QRect rest = client->contentsRect();
    auto place = [&](TAlign which) {
        for (TControl* child : controls_) {
            if (child->Align() != which || !child->Visible() || child->Widget() == nullptr)
                continue;
            QWidget* w = child->Widget();
            switch (which) {
                case alTop:
                    w->setGeometry(rest.left(), rest.top(), rest.width(), w->height());
                    rest.setTop(rest.top() + w->height());
                    break;
                case alBottom:
                    // QRect's bottom is the last row inside, hence the + 1: with bottom 99 and
                    // height 20 the child starts at 80 and the rest ends at 79.
                    w->setGeometry(rest.left(), rest.bottom() + 1 - w->height(), rest.width(),
                                   w->height());
                    rest.setBottom(rest.bottom() - w->height());
                    break;
                case alLeft:
                    w->setGeometry(rest.left(), rest.top(), w->width(), rest.height());
                    rest.setLeft(rest.left() + w->width());
                    break;
                case alRight:
                    w->setGeometry(rest.right() + 1 - w->width(), rest.top(), w->width(),
                                   rest.height());
                    rest.setRight(rest.right() - w->width());
                    break;
                case alClient:
                    w->setGeometry(rest);
                    break;
                case alNone:
                    break;
            }
        }
    };
    // The order decides who gets the corners: top and bottom children span the full width, left
    // and right ones fit between them. alClient comes last because it does not shrink the rest, so
    // several such children would cover each other.
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
}

// Takes the topmost ancestor, or the control itself when it has no parent. Gives null when that is
// not a form or when control is null.
TCustomForm* GetParentForm(const TControl* control) {
    const TControl* top = control;
    while (top != nullptr && top->Parent() != nullptr) top = top->Parent();
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(top));
}
