// The common dialogs: find, font, colour, open and save. Main thread only.
//
// Execute of the font, colour, open and save dialogs runs a modal loop (timers keep ticking)
// and gives true when the user confirmed. The find dialog is modeless: Execute shows it and
// returns at once; each "find next" runs OnFind. While a box answerer is installed
// (vcl/box_answerer.h) no Qt dialog opens: the answerer answers.
//
// Differs from the library it stands in for: Qt's own dialogs are shown, not the system's.
#pragma once

#include <memory>

#include "vcl/classes.h"
#include "vcl/graphics.h"
#include "vcl/sets.h"

class QDialog;
class TFindDialogWindow;

class TCommonDialog : public TComponent {
  public:
    using TComponent::TComponent;
    virtual bool Execute() = 0;
};

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofFileMustExist,
    ofPathMustExist,
    ofNoChangeDir
};
using TOpenOptions = TSet<TOpenOption>;

// Filter: "Description|pattern;pattern|Description|pattern"; patterns match without regard to
// case. DefaultExt: the extension a typed name without one receives ("TXT" and "*.TXT" alike).
class TOpenDialog : public TCommonDialog {
  public:
    using TCommonDialog::TCommonDialog;
    bool Execute() override;
    String FileName;
    String Filter;
    int FilterIndex = 1;
    String DefaultExt;
    String InitialDir;
    String Title;
    TOpenOptions Options{ofHideReadOnly};

    // The name with the default extension added when it has none.
    String WithDefaultExt(const String& name) const;

  protected:
    virtual bool Saving() const { return false; }
};

class TSaveDialog : public TOpenDialog {
  public:
    using TOpenDialog::TOpenDialog;

  protected:
    bool Saving() const override { return true; }
};

class TFontDialog : public TCommonDialog {
  public:
    explicit TFontDialog(TComponent* AOwner);
    ~TFontDialog() override;
    bool Execute() override;
    TFont* Font() const { return font_.get(); }

  private:
    std::unique_ptr<TFont> font_;
};

class TColorDialog : public TCommonDialog {
  public:
    using TCommonDialog::TCommonDialog;
    bool Execute() override;
    TColor Color = clBlack;
};

enum TFindOption {
    frDown,
    frFindNext,
    frHideMatchCase,
    frHideWholeWord,
    frHideUpDown,
    frMatchCase,
    frDisableMatchCase,
    frDisableUpDown,
    frDisableWholeWord,
    frReplace,
    frReplaceAll,
    frWholeWord,
    frShowHelp
};
using TFindOptions = TSet<TFindOption>;

class TFindDialog : public TCommonDialog {
  public:
    explicit TFindDialog(TComponent* AOwner);
    ~TFindDialog() override;
    // Shows the dialog (modeless) and returns true at once.
    bool Execute() override;
    void CloseDialog();
    bool Showing() const;
    String FindText() const { return findText_; }
    void SetFindText(const String& text);
    TFindOptions Options{frDown};
    TNotifyEvent OnFind;
    TNotifyEvent OnClose;

    // What the dialog's "find next" does: takes the text and options, then runs OnFind under
    // the application's guard.
    void FindNext(const String& text, TFindOptions options);

  private:
    String findText_;
    bool showing_ = false;
    TFindDialogWindow* window_ = nullptr;
};
