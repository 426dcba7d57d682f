// The main window's two logs: the register-change log on the left, the data log on the right,
// and the tools that search, show, clear, save and open them.
#include "designer.h"
#include "monitor/Unit1.h"
#include "monitor/Unit2.h"
#include "monitor/clock.h"
#include "pictures.h"

namespace {

using F = TForm1;

// A register of the change log.
struct LoggedRegister {
    // Multiplied by 8 to form the bit index that WriteChangeBlock reads, and printed in brackets
    // on every line of the block.
    int number;                      // +1 to +6
    // Pointers to members rather than to controls, so the table can be constant and need no form;
    // each use looks the control up through the form it is given.
    TEdit* TForm1::*bits;            // the trigger, its bits text and its block counter
    TEdit* TForm1::*hexDisplay;      // the hex text of every line
    TSpeedButton* TForm1::*address;  // the hex write button, captioned with the port address
    // Carries its own leading and trailing blanks, because it is joined directly between the block
    // counter and the port address.
    const char* title;
    // An ON line of weight 1 to 8 sets the name off by a blank, as the OFF lines do.
    bool nameApart;
    // Reading stops at the first nullptr, so names have to run from weight 1 upward without a gap.
    // Entries left out of an initialiser are nullptr: register 1 names four bits, and weights 16
    // to 128 are never logged for it.
    const char* names[8];  // by weight 1 to 128; nullptr: not logged
};

// The change handlers pick a row by fixed index, row n holding register n + 1, so rows must not be
// reordered on their own.
const LoggedRegister kLogged[6] = {
    {1,
     &F::Edit12,
     &F::Edit7,
     &F::SpeedButton9,
     "    Разрешение прерываний:  регистр  ",
     true,
     {"RxRD", "TDE", "ERBK", "SINP"}},
    {2,
     &F::Edit21,
     &F::Edit13,
     &F::SpeedButton11,
     "    Индентификация прерываний:  регистр  ",
     true,
     {"PND", "ID0", "ID1"}},
    {3,
     &F::Edit22,
     &F::Edit17,
     &F::SpeedButton13,
     "    Формат данных:  регистр  ",
     false,
     {"DAB0", "DAB1", "STOP", "PAR0", "PAR1", "PAR2", "BRK", "DLAB"}},
    {4,
     &F::Edit39,
     &F::Edit23,
     &F::SpeedButton15,
     "    Управление модемом:  регистр  ",
     true,
     {"DTR", "RTS", "OUT1", "OUT2", "LOOP"}},
    {5,
     &F::Edit40,
     &F::Edit27,
     &F::SpeedButton17,
     "    Состояние UART приёмопередатчика:  регистр  ",
     false,
     {"RxRD", "OVRE", "PARE", "FRME", "BREK", "TBE", "TXE"}},
    {6,
     &F::Edit41,
     &F::Edit31,
     &F::SpeedButton19,
     "    Состояние модема:  регистр  ",
     false,
     {"DCTS", "DDSR", "DRI", "DDCD", "CTS", "DSR", "RI", "DCD"}},
};

// The whole text of the base-port box, as the change log wants it.
bool SerialBase(const String& name) {
    // Compares the whole text, so an empty box, COM10 or a typed address does not match, and
    // WriteChangeBlock then writes nothing.
    return name == "COM1" || name == "COM2" || name == "COM3" || name == "COM4";
}

// A counter's next value; it wraps as a 32-bit number would.
int NextCount(int count) {
    // The sum is done unsigned because signed overflow is undefined: 2147483647 is followed by
    // -2147483648.
    return static_cast<int>(static_cast<unsigned>(count) + 1u);
}

// The time of day as a log line starts with it; its text is made again only when it changed.
// Main thread only.
const String& NowText() {
    static TTimeOfDay shown{-1, -1, -1};
    static String text;
    const TTimeOfDay now = TimeOfDay();
    if (now.Hour != shown.Hour || now.Minute != shown.Minute || now.Second != shown.Second) {
        shown = now;
        text = TimeText(now);
    }
    return text;
}

void AppendWeight(String& line, int bit) {
    const int weight = 1 << bit;
    if (weight == 128)
        line += " > [128] ";
    else
        line.append(" > [ ").append(IntToStr(weight)).append(" ] ");
}

void AppendState(String& line, bool on, int bit, bool nameApart, const char* name) {
    if (bit >= 4)
        line.append(on ? " ON  > " : " OFF > ").append(" ");
    else if (!on)
        line += "   OFF >  ";
    else
        line += nameApart ? "   ON  >  " : "   ON   > ";
    line += name;
}

void WriteChangeBlock(TForm1& form, const LoggedRegister& reg) {
    if (!SerialBase(form.ComboBox1->Text())) return;
    form.RichEdit2->SetFocus();
    TEdit* bits = form.*reg.bits;
    bits->Tag = NextCount(bits->Tag);
    TStrings* log = form.RichEdit2->Lines();
    const String empty;
    log->Add(empty);
    String line;
    line.reserve(96);
    line.append(" [ ").append(IntToStr(bits->Tag)).append(" ]").append(reg.title);
    line += (form.*reg.address)->Caption();
    log->Add(line);
    log->Add(empty);
    const String number = "  : [ " + IntToStr(reg.number) + " ]";
    for (int bit = 0; bit < 8 && reg.names[bit] != nullptr; ++bit) {
        const bool on = form.ReadRegisterBit(8 * reg.number + bit);
        line.assign(" ").append(NowText()).append("  ");
        line.append((form.*reg.hexDisplay)->Text()).append("     ").append(bits->Text());
        line += number;
        AppendWeight(line, bit);
        AppendState(line, on, bit, reg.nameApart, reg.names[bit]);
        log->Add(line);
    }
}

}  // namespace

// ---- register-change log and data log

void TForm1::Edit11Change(TObject*) {
    if (!CheckBox2->Checked()) return;
    RichEdit1->SetFocus();
    Edit11->Tag = NextCount(Edit11->Tag);
    RichEdit1->Lines()->Add(" " + NowText() + "   " + Edit3->Text() + "      " + Edit11->Text() +
                            "     " + " [ " + IntToStr(Edit11->Tag) + " ]" + "     " +
                            Edit4->Text());
}

void TForm1::Edit12Change(TObject*) {
    WriteChangeBlock(*this, kLogged[0]);
}

void TForm1::Edit21Change(TObject*) {
    WriteChangeBlock(*this, kLogged[1]);
}

void TForm1::Edit22Change(TObject*) {
    WriteChangeBlock(*this, kLogged[2]);
}

void TForm1::Edit39Change(TObject*) {
    WriteChangeBlock(*this, kLogged[3]);
}

void TForm1::Edit40Change(TObject*) {
    WriteChangeBlock(*this, kLogged[4]);
}

void TForm1::Edit41Change(TObject*) {
    WriteChangeBlock(*this, kLogged[5]);
}

// ---- log tools

TRichEdit* TForm1::ChosenLog() const {
    // The control numbers run against the layout: RichEdit2 is the left log and RichEdit1 the
    // right one. The two radio buttons exclude each other, so testing one is enough.
    return RadioButton1->Checked() ? RichEdit2 : RichEdit1;
}

// Shows the viewer as the modal-viewer box says.
void TForm1::ShowViewer() {
    // ShowModal returns only once the viewer is closed, so the caller's sound comes after that;
    // Show returns at once.
    if (CheckBox3->Checked())
        Form2->ShowModal();
    else
        Form2->Show();
}

void TForm1::SpeedButton25Click(TObject*) {
    // Only opens the dialog, which stays up beside the window; the search runs in FindDialog1Find
    // when the user asks for it.
    FindDialog1->Execute();
    SoundConfirmation(1300, 150);
}

void TForm1::FindDialog1Find(TObject*) {
    // The log is chosen at each search, so changing the L or R button while the dialog is open
    // redirects the next one.
    SearchText(ChosenLog(), FindDialog1->FindText());
    SoundConfirmation(700, 50);
    SoundConfirmation(400, 100);
}

void TForm1::SpeedButton27Click(TObject*) {
    // The copy has to come first, since a modal ShowViewer would not return until the user had
    // closed the viewer.
    Form2->CopyLog(ChosenLog());
    ShowViewer();
    SoundConfirmation(300, 150);
}

void TForm1::SpeedButton28Click(TObject*) {
    // Removes the text only. The counters live in the Tag of the edit boxes, so after block 12 the
    // next one is still 13.
    ChosenLog()->Clear();
    SoundConfirmation(300, 150);
    SoundConfirmation(500, 150);
}

void TForm1::SpeedButton30Click(TObject*) {
    // The file goes into the viewer form's own RichEdit1, not into this window's data log of the
    // same name.
    if (OpenDialog1->Execute()) Form2->RichEdit1->Lines()->LoadFromFile(OpenDialog1->FileName);
    Form2->SetCaption(OpenDialog1->FileName);
    ShowViewer();
    SoundConfirmation(1300, 150);
}

void TForm1::SpeedButton29Click(TObject*) {
    // A cancelled dialog writes nothing, yet the sound follows either way: it confirms the click,
    // not a save.
    if (SaveDialog1->Execute()) ChosenLog()->Lines()->SaveToFile(SaveDialog1->FileName);
    SoundConfirmation(1300, 150);
}

void TForm1::RadioButton1Click(TObject*) {
    // Nothing is switched here, because ChosenLog reads the button's state whenever a tool needs
    // it.
    SoundConfirmation(1300, 50);
}

void TForm1::RadioButton2Click(TObject*) {
    SoundConfirmation(1300, 50);
}

// Needs the edit boxes, dialogs, tool buttons and radio buttons to exist, so it must run after
// CreateLogs and CreateTools.
void TForm1::BindLogHandlers() {
    Edit11->OnChange = [this](TObject* s) { Edit11Change(s); };
    Edit12->OnChange = [this](TObject* s) { Edit12Change(s); };
    Edit21->OnChange = [this](TObject* s) { Edit21Change(s); };
    Edit22->OnChange = [this](TObject* s) { Edit22Change(s); };
    Edit39->OnChange = [this](TObject* s) { Edit39Change(s); };
    Edit40->OnChange = [this](TObject* s) { Edit40Change(s); };
    Edit41->OnChange = [this](TObject* s) { Edit41Change(s); };
    SpeedButton25->OnClick = [this](TObject* s) { SpeedButton25Click(s); };
    FindDialog1->OnFind = [this](TObject* s) { FindDialog1Find(s); };
    SpeedButton27->OnClick = [this](TObject* s) { SpeedButton27Click(s); };
    SpeedButton28->OnClick = [this](TObject* s) { SpeedButton28Click(s); };
    SpeedButton29->OnClick = [this](TObject* s) { SpeedButton29Click(s); };
    SpeedButton30->OnClick = [this](TObject* s) { SpeedButton30Click(s); };
    RadioButton1->OnClick = [this](TObject* s) { RadioButton1Click(s); };
    RadioButton2->OnClick = [this](TObject* s) { RadioButton2Click(s); };
}

// ---- layout

void TForm1::CreateLogs() {
    RichEdit2 = Put<TRichEdit>(this, Panel7, "RichEdit2", 1, 1, 400, 194);
    // This log keeps its width at the left edge while the other fills what remains, so a wider
    // panel widens only the data log.
    RichEdit2->SetAlign(alLeft);
    RichEdit1 = Put<TRichEdit>(this, Panel7, "RichEdit1", 401, 1, 400, 194);
    RichEdit1->SetAlign(alClient);
    for (TRichEdit* log : {RichEdit1, RichEdit2}) {
        // Makes loading and saving use bare text instead of RTF, which suits the .txt files the
        // dialogs offer.
        log->PlainText = true;
        log->SetScrollBars(ssVertical);
        log->Font()->SetName("MS Sans Serif");
        log->Font()->SetSize(8);
        Paint(log, clBtnFace, clNavy);
    }

    FindDialog1 = new TFindDialog(this);
    FindDialog1->Name = "FindDialog1";
    const char* const logFilter =
        "Текстовый LOG файл  (*.LOG.txt)|*.LOG.txt|Текстовый файл  (*.txt)|*.TXT";
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Name = "SaveDialog1";
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Name = "OpenDialog1";
    // The cast gives both list entries one type, without which the braced list would not compile.
    for (TOpenDialog* dialog : {static_cast<TOpenDialog*>(SaveDialog1), OpenDialog1}) {
        dialog->Filter = logFilter;
        dialog->DefaultExt = "*.TXT";
    }
}

void TForm1::CreateTools() {
    ToolBar10 = Put<TToolBar>(this, TabSheet3, "ToolBar10", 4, 100, 224, 26);
    ToolBar10->SetAlign(alNone);
    // Set again after alNone, as a tool bar aligns itself to the top by default and may have lost
    // the bounds given above.
    ToolBar10->SetBounds(4, 100, 224, 26);
    struct Tool {
        TSpeedButton* TForm1::*button;
        const char* name;
        const char* hint;
        const char* glyph;
    };
    const Tool tools[] = {
        {&F::SpeedButton30, "SpeedButton30", "Открыть LOG файл", "Open.bmp"},
        {&F::SpeedButton29, "SpeedButton29", "Сохранить LOG ", "Save.bmp"},
        {&F::SpeedButton28, "SpeedButton28", "Очистить LOG", "Clear.bmp"},
        {nullptr, "ToolButton1", "", ""},
        {&F::SpeedButton27, "SpeedButton27", "Cмотреть LOG", "View.bmp"},
        {&F::SpeedButton25, "SpeedButton25", "Найти в LOG файле то что надо", "Find.bmp"},
        {&F::SpeedButton26, "SpeedButton26", "Помощь", "Help.bmp"},
    };
    for (const Tool& tool : tools) {
        // The separator has no button member, so it must leave the loop before the store through
        // tool.button below.
        if (tool.button == nullptr) {
            ToolButton1 = Put<TToolButton>(this, ToolBar10, tool.name, 0, 0, 8, 22);
            ToolButton1->SetStyle(tbsSeparator);
            continue;
        }
        auto* button = Put<TSpeedButton>(this, ToolBar10, tool.name, 0, 0, 23, 22);
        button->SetHint(tool.hint);
        LoadGlyph(button, tool.glyph);
        this->*tool.button = button;
    }
    // Every tool was put at 0, 0, so the bar is arranged once all of them are on it.
    ToolBar10->Arrange();

    GroupBox20 = Put<TGroupBox>(this, TabSheet3, "GroupBox20", 4, 130, 224, 40);
    RadioButton1 = Put<TRadioButton>(this, GroupBox20, "RadioButton1", 8, 16, 34, 17);
    RadioButton1->SetCaption("L");
    RadioButton1->SetHint("Управлять левой панелью");
    // The tools start on the left log, so ChosenLog first gives RichEdit2.
    RadioButton1->SetChecked(true);
    RadioButton2 = Put<TRadioButton>(this, GroupBox20, "RadioButton2", 48, 16, 34, 17);
    RadioButton2->SetCaption("R");
    RadioButton2->SetHint("Управлять правой панелью");
    CheckBox3 = Put<TCheckBox>(this, GroupBox20, "CheckBox3", 96, 16, 120, 17);
    CheckBox3->SetCaption("Mодал. окно");
    CheckBox3->SetHint("Смотреть LOG файл в модальном окне");
    CheckBox3->SetChecked(true);

    CheckBox2 = Put<TCheckBox>(this, TabSheet3, "CheckBox2", 10, 178, 200, 17);
    CheckBox2->SetCaption("Отслеживать данные");
    CheckBox2->SetChecked(true);

    Image1 = Put<TImage>(this, TabSheet3, "Image1", 10, 204, 32, 32);
    Image2 = Put<TImage>(this, TabSheet3, "Image2", 52, 204, 132, 34);
    LoadPicture(Image1, "Icon.bmp");
    LoadPicture(Image2, "Logo.bmp");
    StaticText23 = Put<TStaticText>(this, TabSheet3, "StaticText23", 80, 250, 80, 17);
    StaticText23->SetCaption("2003 - 2004");
    StaticText23->Font()->SetColor(clBlue);
}
