/*
 * Implements two buttons on Qt widgets: one that can stay down as a member of a group, and one
 * that takes its caption, icon and result from a table of kinds. The pressed state of a group is
 * settled among the controls of one parent before Click runs, so a handler sees the final state.
 */
#include "vcl/buttons.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <array>

#include "qt_util.h"
#include "vcl/forms.h"

// ---- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TButtonControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
    auto* button = new QToolButton;
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SetWidget(button);
    button->resize(23, 22);
    ConnectPress();
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetDown(bool down) {
    down_ = down;
    auto* button = static_cast<QToolButton*>(Widget());
    // Must precede setChecked, which Qt ignores on a button that is not checkable.
    button->setCheckable(down || GroupIndex > 0);
    button->setChecked(down);
}

void TSpeedButton::SetFlat(bool flat) {
    flat_ = flat;
    static_cast<QToolButton*>(Widget())->setAutoRaise(flat);
}

void TSpeedButton::GlyphChanged() {
    auto* button = static_cast<QToolButton*>(Widget());
    if (glyph_->Empty())
        button->setIcon(QIcon());
    else
        button->setIcon(QIcon(QPixmap::fromImage(glyph_->Image())));
}

// With A down in group 1, pressing B puts B down and raises A. Pressing B again raises it if
// AllowAllUp is set; otherwise it stays down. Click follows in each case.
void TSpeedButton::UserPress() {
    if (GroupIndex > 0) {
        if (down_ && AllowAllUp) {
            SetDown(false);
        } else {
            SetDown(true);
            if (TWinControl* parent = Parent())
                for (int i = 0; i < parent->ControlCount(); ++i)
                    if (auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
                        other != nullptr && other != this && other->GroupIndex == GroupIndex)
                        other->SetDown(false);
        }
    } else {
        // Outside a group no press lasts, so a button set down by code comes up here.
        SetDown(false);
    }
    Click();
}

// ---- TBitBtn

namespace {

struct KindInfo {
    const char* caption;
    TModalResult result;
    QStyle::StandardPixmap icon;
};

// SetKind uses the kind's numeric value as the index, so the rows must keep the order of
// TBitBtnKind.
constexpr std::array<KindInfo, 11> kKinds = {{
    {"", mrNone, QStyle::SP_CustomBase},
    {"OK", mrOk, QStyle::SP_DialogOkButton},
    {"Cancel", mrCancel, QStyle::SP_DialogCancelButton},
    {"&Help", mrNone, QStyle::SP_DialogHelpButton},
    {"&Yes", mrYes, QStyle::SP_DialogYesButton},
    {"&No", mrNo, QStyle::SP_DialogNoButton},
    {"&Close", mrNone, QStyle::SP_DialogCloseButton},
    {"Abort", mrAbort, QStyle::SP_BrowserStop},
    {"&Retry", mrRetry, QStyle::SP_BrowserReload},
    {"&Ignore", mrIgnore, QStyle::SP_DialogDiscardButton},
    {"&All", mrAll, QStyle::SP_DialogApplyButton},
}};

}  // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    // A custom button keeps the caption, icon and result it has, even those of an earlier kind.
    if (kind == bkCustom) return;
    const KindInfo& info = kKinds[kind];
    Default = kind == bkOK || kind == bkYes;
    Cancel = kind == bkCancel || kind == bkNo;
    SetCaption(info.caption);
    ModalResult = info.result;
    auto* button = static_cast<QPushButton*>(Widget());
    button->setIcon(QApplication::style()->standardIcon(info.icon));
}

void TBitBtn::Click() {
    if (kind_ == bkClose) {
        if (TCustomForm* form = GetParentForm(this)) {
            // Closing the form takes the place of TButton::Click; without a parent form the button
            // acts as an ordinary one.
            form->Close();
            return;
        }
    }
    TButton::Click();
}
