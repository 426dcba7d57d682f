/*
 * Builds a text viewer window whose rich edit is filled either from another memo through the
 * clipboard or from a file. The constructor creates the edit actions first, then the menu that
 * uses them, and connects the handlers last, since these need the menu items. Find, colour and
 * font dialogs act on the same rich edit. The timer serves the main window instead: it compares
 * the status bar's text with the hints of the controls there and recolours those that match.
 * CopyLog only fills the viewer, while ShowTextFile also shows it and waits until it is closed.
 */
#include "monitor/Unit2.h"

#include <initializer_list>
#include <limits>

#include "designer.h"
#include "monitor/Unit1.h"
#include "vcl/cp1251.h"

// The constructor does not set this; the destructor clears it when it points to the form being
// destroyed.
TForm2* Form2 = nullptr;

namespace {

const char* const kViewerCaption = "Просмотр";

}  // namespace

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form2";
    SetCaption(kViewerCaption);
    SetClientSize(504, 348);

    RichEdit1 = Put<TRichEdit>(this, this, "RichEdit1", 0, 0, 504, 348);
    RichEdit1->SetAlign(alClient);
    // Files are loaded as plain text, so RTF codes in one would be shown as they are, not
    // interpreted.
    RichEdit1->PlainText = true;
    RichEdit1->SetColor(clWhite);
    RichEdit1->Font()->SetName("Arial");
    RichEdit1->Font()->SetSize(10);
    RichEdit1->Font()->SetStyle({fsBold});
    RichEdit1->Font()->SetCharset(RUSSIAN_CHARSET);
    RichEdit1->SetScrollBars(ssVertical);

    ActionList1 = new TActionList(this);
    ActionList1->Name = "ActionList1";
    auto design = [this](TCustomAction* action, const char* name, const char* caption,
                         const char* hint) {
        action->Name = name;
        action->SetCaption(caption);
        action->SetHint(hint);
        action->SetActionList(ActionList1);
    };
    // The assignment inside the call fills the field and passes the action on. CreateMenu reads
    // these fields, so it must come later.
    design(EditCopy1 = new TEditCopy(this), "EditCopy1", "Копир", "Copy");
    design(EditCut1 = new TEditCut(this), "EditCut1", "Выр ", "Cut");
    design(EditDelete1 = new TEditDelete(this), "EditDelete1", "Удалить", "");
    design(EditPaste1 = new TEditPaste(this), "EditPaste1", "&Встав", "Paste");
    design(EditSelectAll1 = new TEditSelectAll(this), "EditSelectAll1", "Выделит Все", "");
    design(EditUndo1 = new TEditUndo(this), "EditUndo1", "&Верн", "");

    FindDialog1 = new TFindDialog(this);
    FindDialog1->Name = "FindDialog1";
    // The case option is hidden because SearchText matches case whatever the user would choose.
    FindDialog1->Options = {frDown, frHideMatchCase};
    ColorDialog1 = new TColorDialog(this);
    ColorDialog1->Name = "ColorDialog1";
    FontDialog1 = new TFontDialog(this);
    FontDialog1->Name = "FontDialog1";

    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    // Ten ticks a second, so highlighting follows the pointer with little delay.
    Timer1->SetInterval(100);

    CreateMenu();
    BindHandlers();
}

// The comparison keeps the destruction of a second instance from clearing a pointer to another
// form.
TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::CreateMenu() {
    MainMenu1 = new TMainMenu(this);
    MainMenu1->Name = "MainMenu1";
    struct Item {
        TMenuItem* TForm2::*item;
        TMenuItem* TForm2::*parent;  // nullptr: the menu bar
        const char* name;
        const char* caption;  // empty: the action's
        const char* shortCut;
        TCustomAction* action;
    };
    using F = TForm2;
    // A parent must stand above its children: the loop reads the parent's field, which is filled
    // only when its own row has been handled.
    const Item items[] = {
        {&F::N1, nullptr, "N1", "Файл", "", nullptr},
        {&F::N6, &F::N1, "N6", "Выход", "Ctrl+X", nullptr},
        {&F::N2, nullptr, "N2", "Правка", "", nullptr},
        {&F::N8, &F::N2, "N8", "Поиск", "Ctrl+F", nullptr},
        {&F::N14, &F::N2, "N14", "-", "", nullptr},
        {&F::N11, &F::N2, "N11", "", "", EditCopy1},
        {&F::N15, &F::N2, "N15", "", "", EditPaste1},
        {&F::N16, &F::N2, "N16", "", "", EditCut1},
        {&F::N12, &F::N2, "N12", "", "Ctrl+A", EditSelectAll1},
        {&F::N17, &F::N2, "N17", "-", "", nullptr},
        {&F::N13, &F::N2, "N13", "", "", EditUndo1},
        {&F::N3, nullptr, "N3", "Вид", "", nullptr},
        {&F::N9, &F::N3, "N9", "Фон", "", nullptr},
        {&F::N10, &F::N3, "N10", "Шрифт", "", nullptr},
    };
    for (const Item& design : items) {
        auto* item = new TMenuItem(this);
        item->Name = design.name;
        // The action goes first because it supplies caption and shortcut; the texts below then
        // override it only where the row gives one.
        if (design.action != nullptr) item->SetAction(design.action);
        if (*design.caption != 0) item->SetCaption(design.caption);
        if (*design.shortCut != 0) item->SetShortCut(TextToShortCut(design.shortCut));
        TMenuItem* parent = design.parent ? this->*design.parent : MainMenu1->Items();
        parent->Add(item);
        this->*design.item = item;
    }
    SetMenu(MainMenu1);
}

void TForm2::BindHandlers() {
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    N6->OnClick = [this](TObject* s) { N6Click(s); };
    N8->OnClick = [this](TObject* s) { N8Click(s); };
    N9->OnClick = [this](TObject* s) { N9Click(s); };
    N10->OnClick = [this](TObject* s) { N10Click(s); };
    FindDialog1->OnFind = [this](TObject* s) { FindDialog1Find(s); };
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
}

// Finds the next match and selects it. The search starts behind the current selection: a match at
// 10 of length 4 makes the next one start at 14. Without a selection it starts at 0, wherever the
// caret is. It does not wrap around, and a failed search leaves the selection alone.
bool SearchText(TRichEdit* Edit, const String& Text) {
    int start = 0;
    if (Edit->SelLength() != 0) start = Edit->SelStart() + Edit->SelLength();
    // Subtracting start keeps start plus length within int while still covering the rest of the
    // text.
    const int found =
        Edit->FindText(Text, start, std::numeric_limits<int>::max() - start, {stMatchCase});
    if (found < 0) return false;
    Edit->SetFocus();
    // The start is set before the length because setting it collapses the selection.
    Edit->SetSelStart(found);
    // The edit counts characters while String holds UTF-8: "Да" is four bytes but selects two.
    Edit->SetSelLength(static_cast<int>(Utf8Length(Text)));
    return true;
}

void TForm2::N6Click(TObject*) {
    Close();
}

void TForm2::N8Click(TObject*) {
    FindDialog1->Execute();
}

void TForm2::FindDialog1Find(TObject*) {
    SearchText(RichEdit1, FindDialog1->FindText());
}

void TForm2::N9Click(TObject*) {
    if (ColorDialog1->Execute()) RichEdit1->SetColor(ColorDialog1->Color);
}

void TForm2::N10Click(TObject*) {
    // Copied in so that the dialog opens on the font in use, and copied back only when it is
    // confirmed.
    FontDialog1->Font()->Assign(RichEdit1->Font());
    if (FontDialog1->Execute()) RichEdit1->Font()->Assign(FontDialog1->Font());
}

void TForm2::FormActivate(TObject*) {
    if (Form1 != nullptr) Form1->SoundConfirmation(1300, 150);
}

// Puts back the general title, so one given by ShowTextFile does not stay for the next use.
void TForm2::FormClose(TObject*, TCloseAction&) {
    SetCaption(kViewerCaption);
}

void TForm2::Timer1Timer(TObject*) {
    if (Form1 == nullptr) return;
    // Taken once per tick, so all controls are compared with the same text. Controls that share a
    // hint light up together.
    const String pointed = Form1->StatusBar1->Panels()->Items(0)->Text();
    // Nothing is pointed at while the panel is empty, so a control without a hint stays dark.
    auto lit = [&pointed](const TControl* control) {
        return !pointed.empty() && control->Hint() == pointed;
    };
    auto captions = [&lit](std::initializer_list<TControl*> controls, TColor otherwise) {
        for (TControl* control : controls)
            control->Font()->SetColor(lit(control) ? clRed : otherwise);
    };
    auto backgrounds = [&lit](std::initializer_list<TControl*> controls) {
        for (TControl* control : controls) control->SetColor(lit(control) ? clAqua : clBtnFace);
    };
    TForm1& f = *Form1;
    captions({f.SpeedButton1, f.SpeedButton3, f.SpeedButton4, f.SpeedButton23, f.SpeedButton24},
             clBlack);
    // The send button rests in maroon, as CreateTerminal gave it, so it needs its own call.
    captions({f.SpeedButton2}, clMaroon);
    captions({f.SpeedButton7, f.SpeedButton8, f.SpeedButton9, f.SpeedButton10, f.SpeedButton11,
              f.SpeedButton12, f.SpeedButton13, f.SpeedButton14, f.SpeedButton15, f.SpeedButton16,
              f.SpeedButton17, f.SpeedButton18, f.SpeedButton19, f.SpeedButton20, f.SpeedButton21,
              f.SpeedButton22},
             clBlack);
    captions({f.RadioButton1, f.RadioButton2, f.CheckBox2, f.CheckBox3}, clBlack);
    backgrounds({f.ComboBox1, f.ComboBaudrate, f.ComboBox2, f.ComboBox3, f.ComboBox4, f.ComboBox5,
                 f.ComboBox6, f.Edit43, f.Edit1, f.Edit2});
}

// Replaces the viewer's text with the whole log. It overwrites the clipboard on the way and leaves
// the log fully selected.
void TForm2::CopyLog(TCustomMemo* Log) {
    RichEdit1->Clear();
    Log->SelectAll();
    // An empty log copies nothing, and pasting then would bring back what the clipboard held
    // before: the viewer stays empty instead.
    if (Log->SelLength() == 0) return;
    Log->CopyToClipboard();
    RichEdit1->PasteFromClipboard();
}

// A file that cannot be loaded raises an exception here, before the title changes or the window
// appears.
void TForm2::ShowTextFile(const String& FileName, const String& Caption) {
    RichEdit1->Lines()->LoadFromFile(FileName);
    // Puts the caret at the start so that reading begins at the top.
    RichEdit1->SetSelStart(0);
    SetCaption(Caption);
    ShowModal();
}
