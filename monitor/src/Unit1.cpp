#include "monitor/Unit1.h"

#include <memory>

#include "designer.h"
#include "monitor/Unit2.h"
#include "monitor/Unit3.h"
#include "monitor/Unit5.h"
#include "vcl/registry.h"

// Number of register 0, as GCP last set it; registers 1 to 7 follow at the next addresses. It is
// kept in 32 bits although ports have 16, so the captions show the number as entered.
std::int32_t BasePort = 0;
TForm1* Form1 = nullptr;

namespace {

// GCP compares this with the text of ComboBox1 exactly, so it must stay identical to the entry in
// that list; otherwise choosing the entry would fall into the named-port branch.
const char* const kNew = "НОВЫЙ";
const char* const kSettingsKey = "\\Quillet\\user";
const char* const kSerialPortsKey = "hardware\\devicemap\\serialcomm";
const char* const kBitsTemplate = "0 0 0 0 0 0 0 0";
// Eight digits with seven spaces between them: 8 + 7 = 15. It must match kBitsTemplate, since
// Timer1Timer computes the digit positions from it.
constexpr std::size_t kBitsLength = 15;

const char* const kInputAllowed = "Ввод данных в регистры доступен";
const char* const kInputForbidden = "Ввод данных в регистры запрещён";

// The number is held as text because GCP puts it into Edit2 and then parses it from there, just as
// it does with a typed one.
struct NamedBase {
    const char* name;
    const char* decimal;
};

// Matched in this order against the whole text of the base-port box.
constexpr NamedBase kNamedBases[] = {
    {"COM1", "1016"}, {"COM2", "760"},    {"COM3", "1000"},  {"COM4", "744"},
    {"LPT1", "888"},  {"LPT2", "956"},    {"LPT3", "632"},   {"GAME", "513"},
    {"SOUND", "904"}, {"SP TIMER", "64"}, {"КЛАВ-РА", "96"},
};

// One row ties a register to its texts, to the TForm1 fields that hold its controls and to its two
// write handlers. The fields are given as member pointers, so CreateRegisterView can fill them and
// BindHandlers can use them in plain loops.
struct RegisterDesign {
    const char* valueCaption;
    const char* bitsCaption;
    const char* hexWriteHint;
    const char* decWriteHint;
    TEdit* TForm1::*hexDisplay;
    TEdit* TForm1::*decDisplay;
    TEdit* TForm1::*hexEntry;
    TEdit* TForm1::*decEntry;
    TEdit* TForm1::*bits;
    TSpeedButton* TForm1::*hexWrite;
    TSpeedButton* TForm1::*decWrite;
    TGroupBox* TForm1::*valueBox;
    TGroupBox* TForm1::*bitsBox;
    void (TForm1::*hexWriteClick)(TObject*);
    void (TForm1::*decWriteClick)(TObject*);
};

using F = TForm1;
// The row index is the register's offset from BasePort. Group boxes and speed buttons are numbered
// regularly, row 3 having GroupBox4, GroupBox12, SpeedButton13 and SpeedButton14, but the edits
// are not, so they have to be listed.
const RegisterDesign kRegisters[8] = {
    {"Рег. UART [базовый]", "Биты данных [ 0 ]", "Запись в hex [ 0 ]",
     "Запись обычн. десятичное число [ 0 ]", &F::Edit3, &F::Edit4, &F::Edit5, &F::Edit6, &F::Edit11,
     &F::SpeedButton7, &F::SpeedButton8, &F::GroupBox1, &F::GroupBox9, &F::SpeedButton7Click,
     &F::SpeedButton8Click},
    {"Рег. разр. прерываний", "Биты данных [+1 ]", "Запись в hex  [ 1 ]",
     "Запись обычн. десятичное число  [ 1]", &F::Edit7, &F::Edit8, &F::Edit9, &F::Edit10,
     &F::Edit12, &F::SpeedButton9, &F::SpeedButton10, &F::GroupBox2, &F::GroupBox10,
     &F::SpeedButton9Click, &F::SpeedButton10Click},
    {"Рег. запр. прерываний", "Биты данных [+2 ]", "Запись в hex [ 2 ]",
     "Запись обычн. десятичное число   [ 2 ]", &F::Edit13, &F::Edit14, &F::Edit15, &F::Edit16,
     &F::Edit21, &F::SpeedButton11, &F::SpeedButton12, &F::GroupBox3, &F::GroupBox11,
     &F::SpeedButton11Click, &F::SpeedButton12Click},
    {"Рег. формата данных", "Биты данных [+3 ]", "Запись в hex  [ 3 ] ",
     "Запись обычн. десятичное число  [ 3 ]", &F::Edit17, &F::Edit18, &F::Edit19, &F::Edit20,
     &F::Edit22, &F::SpeedButton13, &F::SpeedButton14, &F::GroupBox4, &F::GroupBox12,
     &F::SpeedButton13Click, &F::SpeedButton14Click},
    {"Рег. управл. модемом", "Биты данных [+4 ]", "Запись в hex  [ 4 ] ",
     "Запись обычн. десятичное число [ 4 ] ", &F::Edit23, &F::Edit24, &F::Edit25, &F::Edit26,
     &F::Edit39, &F::SpeedButton15, &F::SpeedButton16, &F::GroupBox5, &F::GroupBox13,
     &F::SpeedButton15Click, &F::SpeedButton16Click},
    {"Рег. сост. приёмоперед.", "Биты данных [+5 ]", "Запись в hex [ 5 ]",
     "Запись обычн. десятичное число [ 5]", &F::Edit27, &F::Edit28, &F::Edit29, &F::Edit30,
     &F::Edit40, &F::SpeedButton17, &F::SpeedButton18, &F::GroupBox6, &F::GroupBox14,
     &F::SpeedButton17Click, &F::SpeedButton18Click},
    {"Рег. состояния. модема", "Биты данных [+6 ]", "Запись в hex [ 6 ]",
     "Запись обычн. десятичное число [ 6 ]", &F::Edit31, &F::Edit32, &F::Edit33, &F::Edit34,
     &F::Edit41, &F::SpeedButton19, &F::SpeedButton20, &F::GroupBox7, &F::GroupBox15,
     &F::SpeedButton19Click, &F::SpeedButton20Click},
    {"Рег. сверхопер. памяти", "Биты данных [+7 ]", "Запись в hex [ 7 ]",
     "Запись обычн. десятичное число  [ 7]", &F::Edit35, &F::Edit36, &F::Edit37, &F::Edit38,
     &F::Edit42, &F::SpeedButton21, &F::SpeedButton22, &F::GroupBox8, &F::GroupBox16,
     &F::SpeedButton21Click, &F::SpeedButton22Click},
};

// Index K - 1 holds button K, eight buttons per register from bit 7 down to bit 0. Index 11 is
// Button12: register 1, bit 4.
TButton* TForm1::*const kBitButtons[64] = {
    &F::Button1,  &F::Button2,  &F::Button3,  &F::Button4,  &F::Button5,  &F::Button6,
    &F::Button7,  &F::Button8,  &F::Button9,  &F::Button10, &F::Button11, &F::Button12,
    &F::Button13, &F::Button14, &F::Button15, &F::Button16, &F::Button17, &F::Button18,
    &F::Button19, &F::Button20, &F::Button21, &F::Button22, &F::Button23, &F::Button24,
    &F::Button25, &F::Button26, &F::Button27, &F::Button28, &F::Button29, &F::Button30,
    &F::Button31, &F::Button32, &F::Button33, &F::Button34, &F::Button35, &F::Button36,
    &F::Button37, &F::Button38, &F::Button39, &F::Button40, &F::Button41, &F::Button42,
    &F::Button43, &F::Button44, &F::Button45, &F::Button46, &F::Button47, &F::Button48,
    &F::Button49, &F::Button50, &F::Button51, &F::Button52, &F::Button53, &F::Button54,
    &F::Button55, &F::Button56, &F::Button57, &F::Button58, &F::Button59, &F::Button60,
    &F::Button61, &F::Button62, &F::Button63, &F::Button64,
};

// Must keep the order of kBitButtons: BindHandlers pairs the two tables by index, and a swapped
// entry would make a button run another one's handler.
void (TForm1::*const kBitButtonClicks[64])(TObject*) = {
    &F::Button1Click,  &F::Button2Click,  &F::Button3Click,  &F::Button4Click,  &F::Button5Click,
    &F::Button6Click,  &F::Button7Click,  &F::Button8Click,  &F::Button9Click,  &F::Button10Click,
    &F::Button11Click, &F::Button12Click, &F::Button13Click, &F::Button14Click, &F::Button15Click,
    &F::Button16Click, &F::Button17Click, &F::Button18Click, &F::Button19Click, &F::Button20Click,
    &F::Button21Click, &F::Button22Click, &F::Button23Click, &F::Button24Click, &F::Button25Click,
    &F::Button26Click, &F::Button27Click, &F::Button28Click, &F::Button29Click, &F::Button30Click,
    &F::Button31Click, &F::Button32Click, &F::Button33Click, &F::Button34Click, &F::Button35Click,
    &F::Button36Click, &F::Button37Click, &F::Button38Click, &F::Button39Click, &F::Button40Click,
    &F::Button41Click, &F::Button42Click, &F::Button43Click, &F::Button44Click, &F::Button45Click,
    &F::Button46Click, &F::Button47Click, &F::Button48Click, &F::Button49Click, &F::Button50Click,
    &F::Button51Click, &F::Button52Click, &F::Button53Click, &F::Button54Click, &F::Button55Click,
    &F::Button56Click, &F::Button57Click, &F::Button58Click, &F::Button59Click, &F::Button60Click,
    &F::Button61Click, &F::Button62Click, &F::Button63Click, &F::Button64Click,
};

TStatusPanel* AddPanel(TStatusBar* bar, int width) {
    TStatusPanel* panel = bar->Panels()->Add();
    panel->SetWidth(width);
    panel->SetAlignment(taCenter);
    return panel;
}

}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form1";
    SetCaption("  QUILLET");
    SetPosition(poDesktopCenter);
    SetWindowState(wsMaximized);
    Font()->SetName("MS Sans Serif");
    Font()->SetSize(8);

    // CreateFrame goes first because later steps put their controls on its panels and tab sheets,
    // for instance on Panel2 to Panel5 and TabSheet3.
    CreateFrame();
    CreateLogs();
    CreateMenu();
    CreateRegisterView();
    CreateBaseChoice();
    CreateTools();
    CreateTerminal();
    CreateLamps();
    // The designer's client size holds with the menu bar in place.
    SetClientSize(804, 578);
    SetAutoSize(true);
    // Binding comes after the controls exist, since it dereferences them. It also means that the
    // initial texts of Edit1 and Edit2 reach no change handler and so do not count as edits in
    // their tags.
    BindHandlers();
    BindLogHandlers();
    BindMenuHandlers();
    BindTerminal();
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateFrame() {
    StatusBar1 = Put<TStatusBar>(this, this, "StatusBar1", 0, 559, 804, 19);
    StatusBar1->SetAlign(alBottom);
    StatusBar1->AutoHint = true;
    AddPanel(StatusBar1, 330);
    // Panels are addressed by the order in which they are added: FormShow writes the input state
    // into index 1, which is this one, and AutoHint uses index 0.
    AddPanel(StatusBar1, 220);
    AddPanel(StatusBar1, 300);

    Panel1 = Put<TPanel>(this, this, "Panel1", 0, 0, 804, 559);
    Panel1->SetAlign(alClient);
    Panel1->SetBevelOuter(bvLowered);

    Panel7 = Put<TPanel>(this, Panel1, "Panel7", 1, 362, 802, 196);
    Panel7->SetAlign(alBottom);
    // Four columns of 140 from x = 1 end at 1 + 4 * 140 = 561, where Panel6 starts and takes the
    // rest. Registers 0 to 3 use Panel2 for values and Panel3 for bits, registers 4 to 7 use
    // Panel4 and Panel5.
    Panel2 = Put<TPanel>(this, Panel1, "Panel2", 1, 1, 140, 361);
    Panel3 = Put<TPanel>(this, Panel1, "Panel3", 141, 1, 140, 361);
    Panel4 = Put<TPanel>(this, Panel1, "Panel4", 281, 1, 140, 361);
    Panel5 = Put<TPanel>(this, Panel1, "Panel5", 421, 1, 140, 361);
    for (TPanel* panel : {Panel2, Panel3, Panel4, Panel5}) panel->SetAlign(alLeft);
    Panel6 = Put<TPanel>(this, Panel1, "Panel6", 561, 1, 242, 361);
    Panel6->SetAlign(alClient);

    PageControl1 = Put<TPageControl>(this, Panel6, "PageControl1", 1, 1, 240, 359);
    PageControl1->SetAlign(alClient);
    PageControl1->SetHotTrack(true);
    const char* captions[] = {"Тест", "UART контр.", "Инстр"};
    TTabSheet** sheets[] = {&TabSheet1, &TabSheet2, &TabSheet3};
    for (int i = 0; i < 3; ++i) {
        auto* sheet = new TTabSheet(this);
        sheet->Name = "TabSheet" + IntToStr(i + 1);
        sheet->SetCaption(captions[i]);
        sheet->SetPageControl(PageControl1);
        *sheets[i] = sheet;
    }
    PageControl1->SetActivePage(TabSheet1);

    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    // Asks for ticks as often as the timer can deliver them; each one polls all eight registers in
    // Timer1Timer.
    Timer1->SetInterval(1);
    DirectPort1 = new TDirectPort(this);
    DirectPort1->Name = "DirectPort1";
    Comm1 = new TComm(this);
    Comm1->Name = "Comm1";
    Comm1->SetDeviceName("Com1");
    Comm1->SetMonitorEvents(
        {evBreak, evCts, evDsr, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty});
    Comm1->SetOptions({coParityCheck, coDsrSensitivity, coIgnoreXOff, coErrorChar, coNullStrip});
    Comm1->SetFlowControl(fcCTS);
}

void TForm1::CreateRegisterView() {
    // The designer's names of the edits, per register: hex and decimal display, hex and decimal
    // entry, bits.
    const char* const editNames[8][5] = {
        {"Edit3", "Edit4", "Edit5", "Edit6", "Edit11"},
        {"Edit7", "Edit8", "Edit9", "Edit10", "Edit12"},
        {"Edit13", "Edit14", "Edit15", "Edit16", "Edit21"},
        {"Edit17", "Edit18", "Edit19", "Edit20", "Edit22"},
        {"Edit23", "Edit24", "Edit25", "Edit26", "Edit39"},
        {"Edit27", "Edit28", "Edit29", "Edit30", "Edit40"},
        {"Edit31", "Edit32", "Edit33", "Edit34", "Edit41"},
        {"Edit35", "Edit36", "Edit37", "Edit38", "Edit42"},
    };
    for (int k = 0; k < 8; ++k) {
        const RegisterDesign& design = kRegisters[k];
        const char* const* names = editNames[k];
        TRegisterControls& reg = registers_[std::size_t(k)];
        TPanel* valuePanel = k < 4 ? Panel2 : Panel4;
        TPanel* bitsPanel = k < 4 ? Panel3 : Panel5;
        // Each box is 87 high with a gap of 2, hence the step of 89; register 6 is third in its
        // column, at 2 + 2 * 89 = 180.
        const int top = 2 + (k % 4) * 89;

        reg.ValueBox =
            Put<TGroupBox>(this, valuePanel, "GroupBox" + IntToStr(k + 1), 2, top, 136, 87);
        reg.ValueBox->SetCaption(design.valueCaption);
        PutLabel(this, reg.ValueBox, "Label" + IntToStr(k + 1), 6, 15,
                 "data     write     data write")
            ->Font()
            ->SetSize(7);
        reg.HexEntry = Put<TEdit>(this, reg.ValueBox, names[2], 5, 31, 32, 21);
        reg.HexWrite = Put<TSpeedButton>(this, reg.ValueBox, "SpeedButton" + IntToStr(7 + 2 * k),
                                         38, 31, 30, 21);
        reg.DecEntry = Put<TEdit>(this, reg.ValueBox, names[3], 69, 31, 32, 21);
        reg.DecWrite = Put<TSpeedButton>(this, reg.ValueBox, "SpeedButton" + IntToStr(8 + 2 * k),
                                         102, 31, 30, 21);
        reg.HexDisplay = Put<TEdit>(this, reg.ValueBox, names[0], 5, 58, 63, 21);
        reg.DecDisplay = Put<TEdit>(this, reg.ValueBox, names[1], 69, 58, 63, 21);

        reg.BitsBox =
            Put<TGroupBox>(this, bitsPanel, "GroupBox" + IntToStr(k + 9), 2, top, 136, 87);
        reg.BitsBox->SetCaption(design.bitsCaption);
        PutLabel(this, reg.BitsBox, "Label" + IntToStr(9 + 2 * k), 5, 15, " 128 64 32 16")
            ->Font()
            ->SetSize(7);
        PutLabel(this, reg.BitsBox, "Label" + IntToStr(10 + 2 * k), 72, 15, "8   4   2   1")
            ->Font()
            ->SetSize(7);
        reg.Bits = Put<TEdit>(this, reg.BitsBox, names[4], 5, 31, 126, 21);
        for (int b = 0; b < 8; ++b) {
            // Button number counted from 1 across all registers, the same count that ToggleBit
            // takes apart. For k = 2 and b = 3 it is 20, with caption 4 and x = 8 + 15 * 3 = 53;
            // ToggleBit(20) gets register 2 and mask 0x10, which is bit 4.
            const int K = 8 * k + b + 1;
            TButton* button =
                Put<TButton>(this, reg.BitsBox, "Button" + IntToStr(K), 8 + 15 * b, 58, 15, 22);
            button->SetCaption(IntToStr(7 - b));
            button->SetHint("Bit " + IntToStr(7 - b));
            reg.BitButtons[std::size_t(b)] = button;
            this->*kBitButtons[K - 1] = button;
        }

        // The same controls are also stored in the named fields, because BindHandlers and GCP
        // reach them that way.
        this->*design.hexDisplay = reg.HexDisplay;
        this->*design.decDisplay = reg.DecDisplay;
        this->*design.hexEntry = reg.HexEntry;
        this->*design.decEntry = reg.DecEntry;
        this->*design.bits = reg.Bits;
        this->*design.hexWrite = reg.HexWrite;
        this->*design.decWrite = reg.DecWrite;
        this->*design.valueBox = reg.ValueBox;
        this->*design.bitsBox = reg.BitsBox;

        for (TEdit* edit : {reg.HexDisplay, reg.DecDisplay, reg.HexEntry, reg.DecEntry})
            Paint(edit, clBlack, clAqua);
        Paint(reg.Bits, clBlack, clLime);
        for (TEdit* edit : {reg.HexDisplay, reg.DecDisplay, reg.Bits}) edit->SetReadOnly(true);
        reg.HexDisplay->SetText("$00");
        reg.HexEntry->SetText("$00");
        reg.DecDisplay->SetText("000");
        reg.DecEntry->SetText("000");
        reg.Bits->SetText(kBitsTemplate);
        reg.HexDisplay->SetHint("Число в hex");
        reg.DecDisplay->SetHint("Обычое число");
        reg.HexEntry->SetHint("Введите данные : $00 - $FF");
        reg.DecEntry->SetHint("Введите данные :  0 - 255");
        reg.HexWrite->SetCaption("write");
        reg.DecWrite->SetCaption("write");
        reg.HexWrite->SetHint(design.hexWriteHint);
        reg.DecWrite->SetHint(design.decWriteHint);
    }
}

void TForm1::CreateBaseChoice() {
    GroupBox17 = Put<TGroupBox>(this, TabSheet3, "GroupBox17", 4, 4, 224, 92);
    GroupBox17->SetCaption("Установ. базовый порт");
    PutLabel(this, GroupBox17, "Label25", 10, 15, "hex         digit");
    PutLabel(this, GroupBox17, "Label26", 150, 15, "port");
    Edit1 = Put<TEdit>(this, GroupBox17, "Edit1", 8, 31, 64, 21);
    Edit1->SetText("$3F8");
    Edit1->SetHint("Введите адрес порта в hex и выберите \"НОВЫЙ\"");
    Edit2 = Put<TEdit>(this, GroupBox17, "Edit2", 76, 31, 64, 21);
    Edit2->SetText("1016");
    Edit2->SetHint("Введите адрес порта (обычн. число) и выберите \"НОВЫЙ\"");
    ComboBox1 = Put<TComboBox>(this, GroupBox17, "ComboBox1", 146, 31, 72, 21);
    // Free text is allowed. GCP treats a text that is neither a name in kNamedBases nor kNew as a
    // request for the number in Edit2.
    ComboBox1->SetStyle(csDropDown);
    AddItems(ComboBox1, {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "КЛАВ-РА", "GAME",
                         "SOUND", "НОВЫЙ", ""});
    ComboBox1->SetText("COM1");
    ComboBox1->SetHint("Адрес исследоваемого  базового порта ");
    SpeedButton24 = Put<TSpeedButton>(this, GroupBox17, "SpeedButton24", 8, 60, 210, 24);
    SpeedButton24->SetCaption("НОВЫЙ  ПОРТ");
    SpeedButton24->SetHint("Введите адрес порта и нажмите эту кнопку");
}

void TForm1::BindHandlers() {
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    SpeedButton24->OnClick = [this](TObject* s) { SpeedButton24Click(s); };
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    Edit2->OnChange = [this](TObject* s) { Edit2Change(s); };
    Edit1->OnKeyPress = [this](TObject* s, char& k) { Edit1KeyPress(s, k); };
    Edit2->OnKeyPress = [this](TObject* s, char& k) { Edit2KeyPress(s, k); };
    N22->OnClick = [this](TObject* s) { N22Click(s); };
    N6->OnClick = [this](TObject* s) { N6Click(s); };
    CheckBox2->OnClick = [this](TObject* s) { CheckBox2Click(s); };
    CheckBox3->OnClick = [this](TObject* s) { CheckBox3Click(s); };
    SpeedButton26->OnClick = [this](TObject* s) { SpeedButton26Click(s); };
    SpeedButton23->OnClick = [this](TObject* s) { SpeedButton23Click(s); };
    N28->OnClick = [this](TObject* s) { N28Click(s); };
    N16->OnClick = [this](TObject* s) { N16Click(s); };
    N20->OnClick = [this](TObject* s) { N20Click(s); };
    for (const RegisterDesign& design : kRegisters) {
        (this->*design.hexWrite)->OnClick = [this, h = design.hexWriteClick](TObject* s) {
            (this->*h)(s);
        };
        (this->*design.decWrite)->OnClick = [this, h = design.decWriteClick](TObject* s) {
            (this->*h)(s);
        };
    }
    // The handler pointer is copied into each lambda, because i is gone by the time a button is
    // clicked.
    for (int i = 0; i < 64; ++i)
        (this->*kBitButtons[i])->OnClick = [this, h = kBitButtonClicks[i]](TObject* s) {
            (this->*h)(s);
        };
}

// ---- life cycle

void TForm1::FormCreate(TObject*) {
    Application->OnException = [this](TObject* s, Exception* e) { AppException(s, e); };
}

void TForm1::AppException(TObject*, Exception* E) {
    // Other exceptions end here without a message, for instance the conversion error StrToInt
    // raises for a malformed number; the event handler it came from has been cut short at that
    // point.
    if (dynamic_cast<ECommError*>(E) != nullptr) ShowMessage("Ошибка: " + E->Message);
}

void TForm1::FormShow(TObject*) {
    if (DirectPort1->OpenDriver()) {
        N19->SetCaption("Закрыть драйвер");
        StatusBar1->Panels()->Items(1)->SetText(kInputAllowed);
    } else {
        N19->SetCaption("Открыть драйвер");
        StatusBar1->Panels()->Items(1)->SetText(kInputForbidden);
    }

    auto registry = std::make_unique<TRegistry>();
    registry->SetRootKey(HKEY_CURRENT_USER);
    // Creates the key on the first run. When it cannot be opened, the method ends here and the
    // list of serial ports below is left out too.
    if (!registry->OpenKey(kSettingsKey, true)) return;
    if (registry->ValueExists("Speeker")) N22->SetChecked(registry->ReadBool("Speeker"));
    if (registry->ValueExists("DataControl"))
        CheckBox2->SetChecked(registry->ReadBool("DataControl"));
    if (registry->ValueExists("ModalShow")) CheckBox3->SetChecked(registry->ReadBool("ModalShow"));
    registry->CloseKey();

    registry->SetRootKey(HKEY_LOCAL_MACHINE);
    TStringList names;
    // Opened without creating, since Windows maintains this key itself: the value names are device
    // names and their data the port names, such as COM1. The key stays open until the loop has
    // read the values; if it could not be opened, names is empty and the loop does nothing.
    const bool listed = registry->OpenKey(kSerialPortsKey, false);
    if (listed) registry->GetValueNames(&names);
    RichEdit1->Lines()->Add("Колличество установленных СОМ портов:");
    for (int i = 0; i < names.Count(); ++i) RichEdit1->Lines()->Add(registry->ReadString(names[i]));
    if (listed) registry->CloseKey();
}

void TForm1::FormActivate(TObject*) {
    // Runs on each activation, not just the first, so the base is worked out again from the boxes
    // and the log gets three more lines.
    GCP();
    Application->SetHintColor(clLime);
}

void TForm1::FormClose(TObject*, TCloseAction&) {
    // A setting the registry cannot keep ends the settings, not the close; the system has
    // said which and why.
    try {
        auto registry = std::make_unique<TRegistry>();
        registry->SetRootKey(HKEY_CURRENT_USER);
        if (registry->OpenKey(kSettingsKey, true)) {
            registry->WriteBool("Speeker", N22->Checked());
            registry->WriteBool("DataControl", CheckBox2->Checked());
            registry->WriteBool("ModalShow", CheckBox3->Checked());
            registry->CloseKey();
        }
    } catch (const ERegistryException&) {
    }
    if (N22->Checked() && DirectPort1 != nullptr && DirectPort1->OpenDriver()) {
        DirectPort1->SpeakerBeep(200, 150);
        DirectPort1->SpeakerBeep(600, 150);
        DirectPort1->SpeakerBeep(400, 150);
    }
    Comm1->Close();
    // The poll stops before the port component goes, so nothing reaches it afterwards.
    Timer1->SetEnabled(false);
    delete DirectPort1;
    DirectPort1 = nullptr;
    FindDialog1->CloseDialog();
}

// ---- register view

std::uint16_t TForm1::RegisterPort(int k) {
    // The sum is made unsigned and cut to 16 bits, so it wraps instead of overflowing: base 65535
    // with k = 1 gives port 0, while RegisterNumber gives 65536 for the caption.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(BasePort) +
                                      static_cast<std::uint32_t>(k));
}

namespace {

// BasePort + k as the 32-bit number the captions show, without signed overflow.
std::int32_t RegisterNumber(int k) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(BasePort) +
                                     static_cast<std::uint32_t>(k));
}

}  // namespace

// Works out BasePort and spreads it to the boxes, the button captions and the log. For LPT1, Edit2
// gets 888, BasePort becomes 888, Edit1 shows $378 and the captions run from $378 and 888 to $37F
// and 895. A malformed number raises in StrToInt before BasePort is assigned, so the old base
// stays.
void TForm1::GCP() {
    const String name = ComboBox1->Text();
    for (const NamedBase& base : kNamedBases)
        if (name == base.name) Edit2->SetText(base.decimal);
    if (name != kNew) {
        BasePort = StrToInt(Edit2->Text());
    } else {
        // The tags say which box was changed last; each change handler sets its own and clears the
        // other. With neither set, BasePort keeps its value.
        if (Edit2->Tag == 1) BasePort = StrToInt(Edit2->Text());
        if (Edit1->Tag == 1) {
            BasePort = StrToInt(Edit1->Text());
            Edit2->SetText(IntToStr(BasePort));
        }
    }
    Edit1->SetText("$" + IntToHex(BasePort, 3));
    for (int k = 0; k < 8; ++k) {
        const std::int32_t number = RegisterNumber(k);
        registers_[std::size_t(k)].HexWrite->SetCaption("$" + IntToHex(number, 3));
        registers_[std::size_t(k)].DecWrite->SetCaption(IntToStr(number));
    }
    TStrings* log = RichEdit1->Lines();
    log->Add("");
    // SpeedButton7 is the hex write button of register 0, so this reads the base caption the loop
    // has just set, such as $3F8.
    log->Add(" Базовый регистр порта : " + SpeedButton7->Caption());
    log->Add("");
}

void TForm1::ComboBox1Change(TObject*) {
    GCP();
}

void TForm1::SpeedButton24Click(TObject*) {
    // With kNew in the box, GCP goes by the number edited last; the direct call applies it without
    // depending on OnChange.
    ComboBox1->SetText(kNew);
    GCP();
    SoundConfirmation(100, 50);
    SoundConfirmation(300, 50);
    SoundConfirmation(130, 50);
}

void TForm1::Edit1Change(TObject*) {
    Edit2->Tag = 0;
    Edit1->Tag = 1;
}

void TForm1::Edit2Change(TObject*) {
    Edit2->Tag = 1;
    Edit1->Tag = 0;
}

void TForm1::Edit1KeyPress(TObject*, char& Key) {
    const auto c = static_cast<unsigned char>(Key);
    // Control characters pass, so Backspace and the clipboard keys still work; a key that is not
    // kept is swallowed by setting Key to 0.
    const bool kept =
        c < 0x20 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!kept) Key = 0;
}

void TForm1::Edit2KeyPress(TObject*, char& Key) {
    const auto c = static_cast<unsigned char>(Key);
    if (c < 0x21 || c > 0x40) Key = 0;
}

// Bits are numbered from 0 at the lowest bit of register 0: n = 13 is register 1, bit 5. This
// counts upwards within a register, while the button numbers of ToggleBit count down. A number
// outside 0 to 63 or a deleted port reads as a clear bit.
bool TForm1::ReadRegisterBit(int n) {
    if (DirectPort1 == nullptr || n < 0 || n > 63) return false;
    return (DirectPort1->ReadPortByte(RegisterPort(n / 8)) & (1u << (n % 8))) != 0;
}

void TForm1::Timer1Timer(TObject*) {
    if (DirectPort1 == nullptr) return;
    // Each display does its own port reads: one for decimal, one for hex and eight for the bits,
    // so ten per register and tick. A register that changes in between can show different values
    // for a moment.
    for (int k = 0; k < 8; ++k)
        registers_[std::size_t(k)].DecDisplay->SetText(
            IntToStr(DirectPort1->ReadPortByte(RegisterPort(k))));
    for (int k = 0; k < 8; ++k)
        registers_[std::size_t(k)].HexDisplay->SetText(
            "$" + IntToHex(DirectPort1->ReadPortByte(RegisterPort(k)), 2));
    for (int k = 0; k < 8; ++k) {
        TEdit* bits = registers_[std::size_t(k)].Bits;
        const String current = bits->Text();
        // A text of another length is rebuilt, so no position lies outside it.
        String text = current.size() == kBitsLength ? current : String(kBitsTemplate);
        // Bit b sits at index 14 - 2 * b, the lowest bit rightmost: a register holding 5 gives "0
        // 0 0 0 0 1 0 1", with ones at indices 14 and 10.
        for (int b = 0; b < 8; ++b)
            text[kBitsLength - 1 - 2 * std::size_t(b)] = ReadRegisterBit(8 * k + b) ? '1' : '0';
        // Written only when a bit changed, which spares the box a repaint on the other ticks.
        if (text != current) bits->SetText(text);
    }
    SetLamps();
}

// K runs from 1 to 64, eight per register with the highest bit first, so the mask moves right as K
// grows: K = 1 is register 0 with mask 0x80, K = 64 is register 7 with mask 0x01.
void TForm1::ToggleBit(int K) {
    if (DirectPort1 == nullptr) return;
    const int r = (K - 1) / 8;
    const unsigned mask = 0x80u >> ((K - 1) % 8);
    // The port takes whole bytes, so the register is read first and the other seven bits go back
    // as they were read.
    const WORD value = DirectPort1->ReadPortByte(RegisterPort(r));
    DirectPort1->WritePortByte(RegisterPort(r), static_cast<WORD>(value ^ mask));
}

void TForm1::WriteRegister(int r, TEdit* entry) {
    // StrToInt accepts both notations, "$1F" and "31", so one method serves the hex and the
    // decimal entry. Bad text raises here, before anything reaches the port.
    const int value = StrToInt(entry->Text());
    if (DirectPort1 == nullptr) return;
    DirectPort1->WritePortByte(RegisterPort(r), static_cast<WORD>(value));
}

// ---- sounds and the setting boxes

void TForm1::SoundConfirmation(std::uint16_t Frequency, std::uint32_t Duration) {
    // OpenDriver is asked on each call, so when the driver does not open, the confirmation is
    // silently left out.
    if (N22->Checked() && DirectPort1 != nullptr && DirectPort1->OpenDriver())
        DirectPort1->SpeakerBeep(Frequency, Duration);
}

void TForm1::N22Click(TObject*) {
    // The tone comes before the switch and so follows the old setting: turning the sounds off is
    // still heard, turning them on is silent.
    SoundConfirmation(1600, 60);
    N22->SetChecked(!N22->Checked());
}

void TForm1::N6Click(TObject*) {
    Close();
}

void TForm1::CheckBox2Click(TObject*) {
    SoundConfirmation(1300, 50);
}

void TForm1::CheckBox3Click(TObject*) {
    // Project2 creates Form2 after this window, so the pointer can still be null.
    if (Form2 != nullptr) Form2->Close();
    SoundConfirmation(1300, 50);
}

// ---- help texts, the about box and the driver window

void TForm1::SpeedButton26Click(TObject*) {
    // The viewer is modal, so the tones sound after it has been closed; if the file cannot be
    // read, the exception skips them. The path is relative to the current directory.
    Form2->ShowTextFile("Doc\\Tool.txt", "Работа с панелью инструментов контроллера");
    SoundConfirmation(500, 150);
    SoundConfirmation(700, 150);
}

void TForm1::SpeedButton23Click(TObject*) {
    Form2->ShowTextFile("Doc\\uart.txt", "Работа с панелью приёмопередатчиком UART");
    SoundConfirmation(500, 150);
    SoundConfirmation(700, 150);
}

void TForm1::N28Click(TObject*) {
    // Goes through the button, so the menu item and the button cannot drift apart.
    SpeedButton26->Click();
}

void TForm1::N16Click(TObject*) {
    Form3->ShowModal();
}

void TForm1::N20Click(TObject*) {
    Form5->ShowModal();
}
