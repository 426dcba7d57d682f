// Standard controls: labels, edits, memos, buttons, check and radio boxes, combo boxes, group
// boxes. Main thread only; event rules in vcl/controls.h.
//
// Combo box change rule: OnChange runs for a user's change only, that is a choice from the
// list (also with the arrow keys or the wheel) or each character typed (which leaves no item
// chosen: ItemIndex -1). A text or item index set by the program replaces the text without
// OnChange, as the system's combo box sends no change notice for it; so does the focus leaving
// the box or Enter, also when the text matches an item.
//
// Differs from the library it stands in for: properties are member functions; a memo's line
// count is of its text's lines, not of its wrapped rows.
#pragma once

#include <memory>

#include "vcl/controls.h"

class EditControl;
class QLineEdit;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };
enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

class TLabel : public TGraphicControl {
  public:
    explicit TLabel(TComponent* AOwner);
    String Caption() const { return caption_; }
    void SetCaption(const String& caption);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);

  protected:
    void ApplyColor() override;

  private:
    void Fit();
    bool transparent_ = false;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    TAlignment alignment_ = taLeftJustify;
};

class TStaticText : public TWinControl {
  public:
    explicit TStaticText(TComponent* AOwner);
    String Caption() const { return caption_; }
    void SetCaption(const String& caption);
    TStaticBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TStaticBorderStyle style);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

  private:
    TStaticBorderStyle borderStyle_ = sbsNone;
    TAlignment alignment_ = taLeftJustify;
};

// A one-line edit.
//
// A read-only edit without the focus or a selection keeps a text the program sets and hands it
// to its widget only when something needs the widget's own text: its paint, a mouse press, the
// focus, a key, a call below that reads or moves the caret or the selection. A display the
// program sets on every tick then lays its text out once a screen frame, not once a set. Text()
// and OnChange are as at once: the set text is the edit's text from the call on. With
// accessibility active, or a maximum length, a text goes to the widget at once. While a text
// waits, the edit is painted from a picture, kept in the application's pixmap cache, of what its
// widget drew for that text, size, font, colours and state; a value shown again is neither laid
// out nor drawn, unless it is too long to be shown whole.
class TEdit : public TWinControl {
  public:
    explicit TEdit(TComponent* AOwner);
    ~TEdit() override;
    String Text() const;
    void SetText(const String& text);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    int MaxLength() const;
    void SetMaxLength(int length);

    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    String SelText() const;
    void SelectAll();
    void Clear() { SetText(""); }
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    bool CanUndo() const;

    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;
    TKeyPressEvent* KeyPressHandler() override { return &OnKeyPress; }

  private:
    void Changed();
    const String& KnownText() const;
    // Gives the widget a text that waits for it; whether there was one.
    bool HandOver() const;
    // The widget, holding the edit's text.
    QLineEdit* Line() const;
    bool updating_ = false;
    // The edit's text as last read or set; forgotten whenever the widget's text changes.
    mutable String text_;
    mutable bool textKnown_ = false;
    // text_ waits to be handed to the widget, which still shows its former text.
    mutable bool waiting_ = false;
};

class TMemoStrings;

// A multi-line plain-text edit. Lines counts the text's lines: an empty control has none;
// each line ends with a line break. Selection positions count a line break as one character.
class TCustomMemo : public TWinControl {
  public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;

    TStrings* Lines() const;
    // The lines, each followed by CR LF.
    String Text() const;
    void SetText(const String& text);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);

    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    String SelText() const;
    void SelectAll();
    void Clear();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    bool CanUndo() const;

    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;
    TKeyPressEvent* KeyPressHandler() override { return &OnKeyPress; }

  protected:
    EditControl* Edit() const;

  private:
    friend class TMemoStrings;
    void Changed();
    std::unique_ptr<TMemoStrings> lines_;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
};

class TMemo : public TCustomMemo {
  public:
    using TCustomMemo::TCustomMemo;
};

class TButtonControl : public TWinControl {
  public:
    using TWinControl::TWinControl;
    String Caption() const { return caption_; }
    void SetCaption(const String& caption);

  protected:
    // A user's press of the button (Qt's click signal); runs under the application's guard.
    virtual void UserPress() { Click(); }
    void ConnectPress();
};

class TButton : public TButtonControl {
  public:
    explicit TButton(TComponent* AOwner);
    // Sets the form's ModalResult, then runs OnClick.
    void Click() override;
    TModalResult ModalResult = 0;
    bool Default = false;
    bool Cancel = false;
};

// Setting Checked runs OnClick when the state changes.
class TCheckBox : public TButtonControl {
  public:
    explicit TCheckBox(TComponent* AOwner);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    TCheckBoxState State() const { return checked_ ? cbChecked : cbUnchecked; }
    void SetState(TCheckBoxState state) { SetChecked(state == cbChecked); }

  protected:
    // A user's click toggles the box.
    void UserPress() override;

  private:
    bool checked_ = false;
};

// Checking one button of a parent unchecks its siblings; checking runs OnClick.
class TRadioButton : public TButtonControl {
  public:
    explicit TRadioButton(TComponent* AOwner);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

  protected:
    // A user's click checks the button.
    void UserPress() override { SetChecked(true); }

  private:
    bool checked_ = false;
};

class TComboStrings;

class TComboBox : public TWinControl {
  public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    TStrings* Items() const;
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    String Text() const;
    void SetText(const String& text);
    int DropDownCount = 8;

    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;
    TKeyPressEvent* KeyPressHandler() override { return &OnKeyPress; }
    QWidget* KeyWidget() const override;

    // A user's choice of an item (the list's signal, or a test).
    void UserChoose(int index);

  private:
    friend class TComboStrings;
    void ConnectEdit();
    void UserEdited();
    std::unique_ptr<TComboStrings> items_;
    TComboBoxStyle style_ = csDropDown;
    int itemIndex_ = -1;
    bool updating_ = false;
    // The editable text as last read; forgotten whenever it changes.
    mutable String text_;
    mutable bool textKnown_ = false;
};

class TGroupBox : public TWinControl {
  public:
    explicit TGroupBox(TComponent* AOwner);
    String Caption() const { return caption_; }
    void SetCaption(const String& caption);
};
