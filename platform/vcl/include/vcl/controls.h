// Controls: the visual components. Each wraps one Qt widget. Main thread only.
//
// Event rules:
//   - A handler called from the message loop (a user's click or typing, a timer, a menu) runs
//     inside the application's guard: an exception that escapes it goes to
//     Application->OnException and never into Qt.
//   - A handler called by the program (Click(), a text or check setter) runs directly, so its
//     exception reaches the caller, as the library's handlers do.
//   - Click() runs OnClick whatever Enabled says; a user's click respects the effective enabled
//     state (the control and every parent) and visibility.
//   - A text (Text, Caption, Lines) is replaced only when it differs, and each replacement runs
//     the control's OnChange, also when the program wrote it. The same "only when it differs"
//     holds for Color and Font.
//
// Differs from the library it stands in for: properties are member functions (Left(),
// SetLeft()); a control is laid out and painted by Qt; streaming of form files is absent.
#pragma once

#include <vector>

#include "vcl/classes.h"
#include "vcl/graphics.h"

class QWidget;
class TWinControl;
class TCustomForm;
class TControlWidgetLink;

using TModalResult = int;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// Controls take bsNone or bsSingle.
using TBorderStyle = TFormBorderStyle;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TShiftStateValue { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateValue>;

// Key is the character the key gives, as a code page 1251 byte (Backspace 8, Ctrl+letter
// letter - 0x40); setting it to 0 discards the key.
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

class TControl : public TComponent {
  public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    virtual void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and in every parent.
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // Enabled here and in every parent.
    bool EffectivelyEnabled() const;

    const String& Hint() const { return hint_; }
    void SetHint(const String& hint);
    bool ShowHint = true;

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFont* Font() const { return font_.get(); }

    virtual void Click();
    TNotifyEvent OnClick;

    QWidget* Widget() const;
    // The control that wraps a widget (or its nearest wrapped ancestor), if any.
    static TControl* FromWidget(const QWidget* widget);

    void Repaint();
    void Update() { Repaint(); }
    void Refresh() { Repaint(); }

  protected:
    // Takes ownership of the widget; called once by each control's constructor.
    void SetWidget(QWidget* widget);
    virtual void ApplyColor();
    virtual void ApplyFont();
    // The hint the application shows for this control (its own, else a parent's).
    friend class TApplication;
    friend class TWinControl;
    friend class TControlWidgetLink;
    // Called when the widget's size changes.
    virtual void Resized() {}

    String caption_;

  private:
    TWinControl* parent_ = nullptr;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    String hint_;
    TColor color_ = clBtnFace;
    std::unique_ptr<TFont> font_;
    TControlWidgetLink* link_ = nullptr;
};

class TGraphicControl : public TControl {
  public:
    using TControl::TControl;
};

class TWinControl : public TControl {
  public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;  // frees the child controls first

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;

    // Moves the input focus here when the form is the active form; on another form it only
    // records the form's ActiveControl. Raises EInvalidOperation when the control cannot take
    // the focus (hidden or disabled, here or in a parent).
    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;
    bool TabStop = true;

    // Lays out the aligned children (alTop, alBottom, alLeft, alRight, alClient).
    void Realign();

    // The widget that holds the children.
    virtual QWidget* ClientWidget() const;
    // The widget that takes the keys, and the control's OnKeyPress (nullptr when it has none).
    virtual QWidget* KeyWidget() const { return Widget(); }
    virtual TKeyPressEvent* KeyPressHandler() { return nullptr; }

  protected:
    void Resized() override { Realign(); }
    virtual void ChildAdded(TControl* child) {}
    virtual void ChildRemoved(TControl* child) {}

  private:
    friend class TControl;
    std::vector<TControl*> controls_;
};

TCustomForm* GetParentForm(const TControl* control);
