// The log and help viewer: a plain-text window with its own menu (leave, search, the edit
// actions, background colour and font). It also owns the timer that lights up the main
// window's controls under the mouse.
//
// Threads: main thread only.
#pragma once

#include "vcl/actnlist.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"

class TForm2 : public TForm {
  public:
    explicit TForm2(TComponent* AOwner);
    ~TForm2() override;

    TRichEdit* RichEdit1;
    TActionList* ActionList1;
    TEditCopy* EditCopy1;
    TEditCut* EditCut1;
    TEditDelete* EditDelete1;
    TEditPaste* EditPaste1;
    TEditSelectAll* EditSelectAll1;
    TEditUndo* EditUndo1;
    TMainMenu* MainMenu1;
    TMenuItem *N1, *N6;
    TMenuItem *N2, *N8, *N14, *N11, *N15, *N16, *N12, *N17, *N13;
    TMenuItem *N3, *N9, *N10;
    TFindDialog* FindDialog1;
    TColorDialog* ColorDialog1;
    TFontDialog* FontDialog1;
    TTimer* Timer1;

    void N6Click(TObject* Sender);
    void N8Click(TObject* Sender);
    void FindDialog1Find(TObject* Sender);
    void N9Click(TObject* Sender);
    void N10Click(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Timer1Timer(TObject* Sender);

    // The viewer's text := a copy of the log, made through the clipboard; the log is left
    // with all its text selected. The caption stays.
    void CopyLog(TCustomMemo* Log);
    // The viewer's text := the text file, its caption := Caption, then shown modally. A file
    // that cannot be read raises before anything changes.
    void ShowTextFile(const String& FileName, const String& Caption);

  private:
    void CreateMenu();
    void BindHandlers();
};

// The search of both find dialogs on a log or the viewer: from the end of the selection (the
// top when nothing is selected) to the end of the text, case-sensitive, whole words or not.
// A match is selected and the edit focused; else nothing changes. True when found.
bool SearchText(TRichEdit* Edit, const String& Text);

extern TForm2* Form2;
