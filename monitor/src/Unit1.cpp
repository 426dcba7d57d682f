#include "monitor/Unit1.h"

#include <memory>

#include "designer.h"
#include "monitor/Unit2.h"
#include "monitor/Unit3.h"
#include "monitor/Unit5.h"
#include "pictures.h"
#include "vcl/registry.h"

std::int32_t BasePort = 0;
TForm1* Form1 = nullptr;

namespace {

const char* const kNew = "НОВЫЙ";
const char* const kSettingsKey = "\\Quillet\\user";
const char* const kSerialPortsKey = "hardware\\devicemap\\serialcomm";
const char* const kBitsTemplate = "0 0 0 0 0 0 0 0";
constexpr std::size_t kBitsLength = 15;

const char* const kInputAllowed = "Ввод данных в регистры доступен";
const char* const kInputForbidden = "Ввод данных в регистры запрещён";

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

TLabel* PutLabel(TComponent* owner, TWinControl* parent, const String& name, int left, int top,
                 const String& caption) {
    auto* label = new TLabel(owner);
    label->Name = name;
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

void Paint(TControl* control, TColor background, TColor text) {
    control->SetColor(background);
    control->Font()->SetColor(text);
}

TStatusPanel* AddPanel(TStatusBar* bar, int width) {
    TStatusPanel* panel = bar->Panels()->Add();
    panel->SetWidth(width);
    panel->SetAlignment(taCenter);
    return panel;
}

void AddItems(TComboBox* combo, std::initializer_list<const char*> items) {
    for (const char* item : items) combo->Items()->Add(item);
}

}  // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form1";
    SetCaption("  QUILLET");
    SetClientSize(804, 578);
    SetPosition(poDesktopCenter);
    SetWindowState(wsMaximized);
    Font()->SetName("MS Sans Serif");
    Font()->SetSize(8);

    CreateFrame();
    CreateMenu();
    CreateRegisterView();
    CreateBaseChoice();
    CreateTools();
    CreateTerminal();
    CreateLamps();
    SetAutoSize(true);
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
    AddPanel(StatusBar1, 220);
    AddPanel(StatusBar1, 300);

    Panel1 = Put<TPanel>(this, this, "Panel1", 0, 0, 804, 559);
    Panel1->SetAlign(alClient);
    Panel1->SetBevelOuter(bvLowered);

    Panel7 = Put<TPanel>(this, Panel1, "Panel7", 1, 362, 802, 196);
    Panel7->SetAlign(alBottom);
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

    RichEdit2 = Put<TRichEdit>(this, Panel7, "RichEdit2", 1, 1, 400, 194);
    RichEdit2->SetAlign(alLeft);
    RichEdit1 = Put<TRichEdit>(this, Panel7, "RichEdit1", 401, 1, 400, 194);
    RichEdit1->SetAlign(alClient);
    for (TRichEdit* log : {RichEdit1, RichEdit2}) {
        log->PlainText = true;
        log->SetScrollBars(ssVertical);
        log->Font()->SetName("MS Sans Serif");
        log->Font()->SetSize(8);
        Paint(log, clBtnFace, clNavy);
    }

    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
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
    FindDialog1 = new TFindDialog(this);
    FindDialog1->Name = "FindDialog1";
    const char* const logFilter =
        "Текстовый LOG файл  (*.LOG.txt)|*.LOG.txt|Текстовый файл  (*.txt)|*.TXT";
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Name = "SaveDialog1";
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Name = "OpenDialog1";
    for (TOpenDialog* dialog : {static_cast<TOpenDialog*>(SaveDialog1), OpenDialog1}) {
        dialog->Filter = logFilter;
        dialog->DefaultExt = "*.TXT";
    }
}

void TForm1::CreateMenu() {
    MainMenu1 = new TMainMenu(this);
    MainMenu1->Name = "MainMenu1";
    struct Item {
        TMenuItem* TForm1::*item;
        TMenuItem* TForm1::*parent;  // nullptr: the menu bar
        const char* name;
        const char* caption;
        const char* shortCut;
    };
    const Item items[] = {
        {&F::N1, nullptr, "N1", "Файл", ""},
        {&F::N5, &F::N1, "N5", "Открыть LOG файл", "Ctrl+O"},
        {&F::LOG1, &F::N1, "LOG1", "Сохранить LOG как...", "Ctrl+S"},
        {&F::N7, &F::N1, "N7", "-", ""},
        {&F::N6, &F::N1, "N6", "Выход", "Ctrl+X"},
        {&F::N8, nullptr, "N8", "Правка", ""},
        {&F::CLOG1, &F::N8, "CLOG1", "Cмотреть LOG", "F2"},
        {&F::N9, &F::N8, "N9", "Поиск", "Ctrl+F"},
        {&F::N10, &F::N8, "N10", "-", ""},
        {&F::LOG2, &F::N8, "LOG2", "Очистить LOG", "Ctrl+Del"},
        {&F::N23, &F::N8, "N23", "-", ""},
        {&F::N24, &F::N8, "N24", "Изменить размер", "Ctrl+R"},
        {&F::N2, nullptr, "N2", "Порт", ""},
        {&F::N25, &F::N2, "N25", "Запретить ввод с контроллера", "Shift+F12"},
        {&F::N3, nullptr, "N3", "Управление", ""},
        {&F::N13, &F::N3, "N13", "-", ""},
        {&F::N11, &F::N3, "N11", "Подключить / отключить приёмопередатчик к COM ", "Ins"},
        {&F::N12, &F::N3, "N12", "-", ""},
        {&F::N14, &F::N3, "N14", "Передача", "F12"},
        {&F::N15, &F::N3, "N15", "-", ""},
        {&F::XON1, &F::N3, "XON1", "XON", "Ctrl+Alt+X"},
        {&F::BREK1, &F::N3, "BREK1", "BREK", "Ctrl+Alt+B"},
        {&F::N17, &F::N3, "N17", "-", ""},
        {&F::N18, &F::N3, "N18", "Активировать при подключении сигналы ", ""},
        {&F::NRTS, &F::N18, "NRTS", "RTS", ""},
        {&F::NDTR, &F::N18, "NDTR", "DTR", ""},
        {&F::N19, &F::N3, "N19", "Открыть  драйвер", ""},
        {&F::N20, &F::N3, "N20", "Переустановить драйвер", ""},
        {&F::N21, &F::N3, "N21", "-", ""},
        {&F::N22, &F::N3, "N22", "Использов. звуковые подтвержд.", "F4"},
        {&F::N4, nullptr, "N4", "Помощь", ""},
        {&F::Help1, &F::N4, "Help1", "Help", ""},
        {&F::N16, &F::N4, "N16", "О программе", ""},
        {&F::N26, &F::N4, "N26", "Обратная связь", ""},
        {&F::N27, &F::N4, "N27", "Благодарности", ""},
        {&F::N28, &F::N4, "N28", "Срытый", "F1"},
    };
    for (const Item& design : items) {
        auto* item = new TMenuItem(this);
        item->Name = design.name;
        item->SetCaption(design.caption);
        if (*design.shortCut != 0) item->SetShortCut(TextToShortCut(design.shortCut));
        TMenuItem* parent = design.parent ? this->*design.parent : MainMenu1->Items();
        parent->Add(item);
        this->*design.item = item;
    }
    N22->SetChecked(true);
    N28->SetVisible(false);
    SetMenu(MainMenu1);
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
            const int K = 8 * k + b + 1;
            TButton* button =
                Put<TButton>(this, reg.BitsBox, "Button" + IntToStr(K), 8 + 15 * b, 58, 15, 22);
            button->SetCaption(IntToStr(7 - b));
            button->SetHint("Bit " + IntToStr(7 - b));
            reg.BitButtons[std::size_t(b)] = button;
            this->*kBitButtons[K - 1] = button;
        }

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
    ComboBox1->SetStyle(csDropDown);
    AddItems(ComboBox1, {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "КЛАВ-РА", "GAME",
                         "SOUND", "НОВЫЙ", ""});
    ComboBox1->SetText("COM1");
    ComboBox1->SetHint("Адрес исследоваемого  базового порта ");
    SpeedButton24 = Put<TSpeedButton>(this, GroupBox17, "SpeedButton24", 8, 60, 210, 24);
    SpeedButton24->SetCaption("НОВЫЙ  ПОРТ");
    SpeedButton24->SetHint("Введите адрес порта и нажмите эту кнопку");
}

void TForm1::CreateTools() {
    ToolBar10 = Put<TToolBar>(this, TabSheet3, "ToolBar10", 4, 100, 224, 26);
    ToolBar10->SetAlign(alNone);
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
    ToolBar10->Arrange();

    GroupBox20 = Put<TGroupBox>(this, TabSheet3, "GroupBox20", 4, 130, 224, 40);
    RadioButton1 = Put<TRadioButton>(this, GroupBox20, "RadioButton1", 8, 16, 34, 17);
    RadioButton1->SetCaption("L");
    RadioButton1->SetHint("Управлять левой панелью");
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

void TForm1::CreateTerminal() {
    GroupBox18 = Put<TGroupBox>(this, TabSheet1, "GroupBox18", 4, 4, 224, 324);
    GroupBox18->SetCaption("UART приёмопередатчик");
    PutLabel(this, GroupBox18, "Label27", 8, 58, "Биты     Скорость");
    PutLabel(this, GroupBox18, "Label28", 8, 98, "Стоп бит Чётность");

    struct Combo {
        TComboBox* TForm1::*combo;
        const char* name;
        int left, top, width;
        const char* text;
        const char* hint;
        std::initializer_list<const char*> items;
    };
    const Combo combos[] = {
        {&F::ComboBox2,
         "ComboBox2",
         8,
         16,
         80,
         "Com1",
         "Выберите порт",
         {"Com1", "Com2", "Com3", "Com4"}},
        {&F::ComboBox3, "ComboBox3", 8, 72, 50, "8", "Биты данных", {"--", "5", "6", "7", "8", ""}},
        {&F::ComboBaudrate,
         "ComboBaudrate",
         62,
         72,
         100,
         "br9600",
         "Битрейт",
         {"cbr110", "cbr300", "cbr600", "cbr1200", "cbr2400", "cbr4800", "cbr9600", "cbr14400",
          "cbr19200", "cbr38400", "cbr56000", "cbr57600", "cbr115200", "cbr128000", "cbr256000",
          ""}},
        {&F::ComboBox4, "ComboBox4", 8, 112, 50, "10", "Стоп бит", {"10", "15", "20"}},
        {&F::ComboBox5,
         "ComboBox5",
         62,
         112,
         100,
         "    Нет ",
         "Проверка чётности",
         {"Нет", "Нечётн. ", "Чётная", "только 1", "только 0"}},
        {&F::ComboBox6,
         "ComboBox6",
         92,
         16,
         70,
         "CTS",
         "Контроль ошибок",
         {"CTS", "RTS", "DTR", "Нет", "Прогр."}},
    };
    for (const Combo& design : combos) {
        auto* combo = Put<TComboBox>(this, GroupBox18, design.name, design.left, design.top,
                                     design.width, 21);
        combo->SetStyle(csDropDown);
        AddItems(combo, design.items);
        combo->SetText(design.text);
        combo->SetHint(design.hint);
        this->*design.combo = combo;
    }

    ToolBar1 = Put<TToolBar>(this, GroupBox18, "ToolBar1", 8, 138, 160, 24);
    ToolBar1->SetAlign(alNone);
    ToolBar1->SetBounds(8, 138, 160, 24);
    ToolBar1->ShowCaptions = true;
    struct Button {
        TSpeedButton* TForm1::*button;
        const char* name;
        const char* caption;
        const char* hint;
    };
    const Button buttons[] = {
        {&F::SpeedButton2, "SpeedButton2", "SEND", "Передача"},
        {&F::SpeedButton4, "SpeedButton4", "XON", "XON"},
        {&F::SpeedButton3, "SpeedButton3", "BRK", "BRK"},
        {&F::SpeedButton1, "SpeedButton1", "OPEN", "Подключиться к порту"},
    };
    for (const Button& design : buttons) {
        auto* button = Put<TSpeedButton>(this, ToolBar1, design.name, 0, 0, 40, 22);
        button->SetCaption(design.caption);
        button->SetHint(design.hint);
        this->*design.button = button;
    }
    ToolBar1->Arrange();
    SpeedButton2->Font()->SetColor(clMaroon);
    SpeedButton4->SetTransparent(true);
    SpeedButton3->SetTransparent(false);

    SpeedButton23 = Put<TSpeedButton>(this, GroupBox18, "SpeedButton23", 172, 138, 22, 22);
    SpeedButton23->SetCaption("?");
    SpeedButton23->SetHint("Инструкция");
    SpeedButton23->SetFlat(true);

    CheckBox1 = Put<TCheckBox>(this, GroupBox18, "CheckBox1", 8, 300, 80, 17);
    CheckBox1->SetCaption("Монитор");
    CheckBox1->SetChecked(true);
    CheckBox1->SetVisible(false);

    struct Lamp {
        TStaticText* TForm1::*lamp;
        const char* name;
        const char* caption;
    };
    const Lamp lamps[] = {
        {&F::StaticText1, "StaticText1", "RTS"}, {&F::StaticText2, "StaticText2", "DTR"},
        {&F::StaticText3, "StaticText3", "XON"}, {&F::StaticText4, "StaticText4", "BRK"},
        {&F::StaticText5, "StaticText5", "LOP"},
    };
    int top = 16;
    for (const Lamp& design : lamps) {
        auto* lamp = Put<TStaticText>(this, GroupBox18, design.name, 190, top, 28, 17);
        lamp->SetCaption(design.caption);
        lamp->SetBorderStyle(sbsSunken);
        lamp->SetAlignment(taCenter);
        this->*design.lamp = lamp;
        top += 23;
    }
    StaticText5->SetHint("LOOP : Обратная связь");

    Edit43 = Put<TEdit>(this, GroupBox18, "Edit43", 8, 166, 210, 21);
    Edit43->SetText("AT Z E1 H1  test");
    Edit43->SetHint("Введите данные или команды модема");
    Memo1 = Put<TMemo>(this, GroupBox18, "Memo1", 8, 192, 105, 126);
    Memo2 = Put<TMemo>(this, GroupBox18, "Memo2", 114, 192, 104, 126);
    for (TMemo* memo : {Memo1, Memo2}) memo->SetScrollBars(ssVertical);
}

void TForm1::CreateLamps() {
    GroupBox19 = Put<TGroupBox>(this, TabSheet2, "GroupBox19", 4, 4, 224, 324);
    GroupBox19->SetCaption("UART команды");
    struct Lamp {
        TStaticText* TForm1::*lamp;
        const char* caption;
        const char* label;
    };
    const Lamp lamps[] = {
        {&F::StaticText6, "TXE", "Передатчик пуст"},
        {&F::StaticText7, "TBE", "Буфер перед. пуст"},
        {&F::StaticText8, "FRM", "Ошибка блока"},
        {&F::StaticText9, "PAR", "Ошибка пров. чётн."},
        {&F::StaticText10, "OVR", "Ошибка переполнен."},
        {&F::StaticText11, "RRD", "Данные нах. в приём."},
        {&F::StaticText12, "PND", "Отсутс. прерывание"},
        {&F::StaticText13, "DLB", "Установка скорости"},
        {&F::StaticText14, "DCD", "Несущая передачи"},
        {&F::StaticText15, "RI", "Звонок активен"},
        {&F::StaticText16, "DSR", "Данные готовы"},
        {&F::StaticText17, "CTS", "Сброс передачи"},
        {&F::StaticText18, "OU1", "OUT1 Включен"},
        {&F::StaticText19, "OU2", "OUT2 Включен"},
        {&F::StaticText20, "RTS", "RTS   Включен"},
        {&F::StaticText21, "DTR", "DTR   Включен"},
        {&F::StaticText22, "BRK", "Останов. включен"},
    };
    int top = 16;
    int number = 6;
    for (const Lamp& design : lamps) {
        auto* lamp =
            Put<TStaticText>(this, GroupBox19, "StaticText" + IntToStr(number), 10, top, 30, 15);
        lamp->SetCaption(design.caption);
        lamp->SetBorderStyle(sbsSunken);
        lamp->SetAlignment(taCenter);
        PutLabel(this, GroupBox19, "Label" + IntToStr(23 + number), 48, top, design.label);
        this->*design.lamp = lamp;
        top += 18;
        ++number;
    }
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
    if (!registry->OpenKey(kSettingsKey, true)) return;
    if (registry->ValueExists("Speeker")) N22->SetChecked(registry->ReadBool("Speeker"));
    if (registry->ValueExists("DataControl"))
        CheckBox2->SetChecked(registry->ReadBool("DataControl"));
    if (registry->ValueExists("ModalShow")) CheckBox3->SetChecked(registry->ReadBool("ModalShow"));
    registry->CloseKey();

    registry->SetRootKey(HKEY_LOCAL_MACHINE);
    TStringList names;
    const bool listed = registry->OpenKey(kSerialPortsKey, false);
    if (listed) registry->GetValueNames(&names);
    RichEdit1->Lines()->Add("Колличество установленных СОМ портов:");
    for (int i = 0; i < names.Count(); ++i) RichEdit1->Lines()->Add(registry->ReadString(names[i]));
    if (listed) registry->CloseKey();
}

void TForm1::FormActivate(TObject*) {
    GCP();
    Application->SetHintColor(clLime);
}

void TForm1::FormClose(TObject*, TCloseAction&) {
    {
        auto registry = std::make_unique<TRegistry>();
        registry->SetRootKey(HKEY_CURRENT_USER);
        if (registry->OpenKey(kSettingsKey, true)) {
            registry->WriteBool("Speeker", N22->Checked());
            registry->WriteBool("DataControl", CheckBox2->Checked());
            registry->WriteBool("ModalShow", CheckBox3->Checked());
            registry->CloseKey();
        }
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

void TForm1::GCP() {
    const String name = ComboBox1->Text();
    for (const NamedBase& base : kNamedBases)
        if (name == base.name) Edit2->SetText(base.decimal);
    if (name != kNew) {
        BasePort = StrToInt(Edit2->Text());
    } else {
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
    log->Add(" Базовый регистр порта : " + SpeedButton7->Caption());
    log->Add("");
}

void TForm1::ComboBox1Change(TObject*) {
    GCP();
}

void TForm1::SpeedButton24Click(TObject*) {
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
    const bool kept =
        c < 0x20 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!kept) Key = 0;
}

void TForm1::Edit2KeyPress(TObject*, char& Key) {
    const auto c = static_cast<unsigned char>(Key);
    if (c < 0x21 || c > 0x40) Key = 0;
}

bool TForm1::ReadRegisterBit(int n) {
    if (DirectPort1 == nullptr || n < 0 || n > 63) return false;
    return (DirectPort1->ReadPortByte(RegisterPort(n / 8)) & (1u << (n % 8))) != 0;
}

void TForm1::Timer1Timer(TObject*) {
    if (DirectPort1 == nullptr) return;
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
        for (int b = 0; b < 8; ++b)
            text[kBitsLength - 1 - 2 * std::size_t(b)] = ReadRegisterBit(8 * k + b) ? '1' : '0';
        if (text != current) bits->SetText(text);
    }
    SetLamps();
}

void TForm1::ToggleBit(int K) {
    if (DirectPort1 == nullptr) return;
    const int r = (K - 1) / 8;
    const unsigned mask = 0x80u >> ((K - 1) % 8);
    const WORD value = DirectPort1->ReadPortByte(RegisterPort(r));
    DirectPort1->WritePortByte(RegisterPort(r), static_cast<WORD>(value ^ mask));
}

void TForm1::WriteRegister(int r, TEdit* entry) {
    const int value = StrToInt(entry->Text());
    if (DirectPort1 == nullptr) return;
    DirectPort1->WritePortByte(RegisterPort(r), static_cast<WORD>(value));
}

// ---- sounds and the setting boxes

void TForm1::SoundConfirmation(std::uint16_t Frequency, std::uint32_t Duration) {
    if (N22->Checked() && DirectPort1 != nullptr && DirectPort1->OpenDriver())
        DirectPort1->SpeakerBeep(Frequency, Duration);
}

void TForm1::N22Click(TObject*) {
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
    if (Form2 != nullptr) Form2->Close();
    SoundConfirmation(1300, 50);
}

// ---- help texts, the about box and the driver window

void TForm1::SpeedButton26Click(TObject*) {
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
    SpeedButton26->Click();
}

void TForm1::N16Click(TObject*) {
    Form3->ShowModal();
}

void TForm1::N20Click(TObject*) {
    Form5->ShowModal();
}
