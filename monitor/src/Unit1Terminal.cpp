// The main window's serial test terminal (tab "Тест") and the UART lamps set by the poll.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "designer.h"
#include "monitor/Unit1.h"
#include "vcl/cp1251.h"

namespace {

using F = TForm1;

// A name the COM mapping of the system knows: "COMn" (n from 1 to 255, any letter case),
// optionally behind "\\.\".
bool IsComPortName(std::string_view name) {
    // The prefix is four characters: two backslashes, a dot and a backslash. On a shorter name
    // substr just returns what there is, so the comparison fails without reading past the end. It
    // is stripped once, and the rest must then pass as a bare name.
    if (name.substr(0, 4) == "\\\\.\\") name.remove_prefix(4);
    // Four to six characters means "COM" plus one to three digits. This guarantees that name[3]
    // exists below and keeps n at 999 or less, so the sum cannot overflow.
    if (name.size() < 4 || name.size() > 6) return false;
    // The cast to unsigned char matters because toupper is undefined for negative values, which
    // the bytes of typed Cyrillic text can be where char is signed.
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return false;
    // A leading zero is refused whatever follows, so "COM0" and "COM01" both fail here.
    if (name[3] == '0') return false;
    int n = 0;
    for (char c : name.substr(3)) {
        // One character that is not a digit rejects the whole name: "COM1:" fails at the colon.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        // For "COM12" n becomes 1 and then 1 * 10 + 2 = 12.
        n = n * 10 + (c - '0');
    }
    // Three digits can still be too large: "COM255" passes and "COM256" does not.
    return n >= 1 && n <= 255;
}

// The Windows code for a missing file or device. SpeedButton1Click puts it both in the message
// text and in the exception's code, so the two agree.
constexpr int kFileNotFound = 2;

// One bit of the error mask and the log lines it produces. flag is a mask value, not a bit number,
// and a long message is split into several entries because each becomes its own line in Memo1.
struct LineError {
    int flag;
    std::vector<const char*> lines;
};

// In the order they are reported, which is not that of the bits.
const LineError kLineErrors[] = {
    {0x10, {"Аппаратными средствами обнаружено условие запроса прерывания"}},
    {0x800, {"Windows 95 only: параллельное устройство не выбрано."}},
    {0x8, {"Аппаратные Средства обнаружили ошибку конфигурации."}},
    {0x400, {"Ошибка I/O произошла в течение связи с устройством."}},
    {0x8000,
     {"Неподдерживаемый способ запроса или  hFile параметр",
      "is invalid. Если этот параметр определяется - это единственная рабочая ошибка"}},
    {0x1000, {"Windows 95 only: Принтер - проблеммы с бумагой."}},
    {0x2, {"Символьное-буферное превышение. Следующий символ потерян."}},
    {0x200, {"Windows 95 only: Задержка произошла на параллельном устройстве."}},
    {0x1,
     {"Произошло входное буферное переполнение .",
      "разместите входной буфер, или символ был получен впоследствии",
      "конец--файла (EOF) символа"}},
    {0x4, {"Аппаратными средствами обнаружина ошибка четности.."}},
    {0x100, {"Приложение пыталось передать символ, но выход", "буфер был полным."}},
};

// Ties a lamp to a register bit. The lamp is a pointer to member, so the tables can be constants
// that exist before any form does; SetLamps resolves it against this on each pass.
struct Lamp {
    TStaticText* TForm1::*lamp;
    int bit;  // bit number of the register block: 8 * register + bit
    TColor lit;
};

// Read in this order while the terminal's port is open.
const Lamp kTerminalLamps[] = {
    {&F::StaticText4, 8 * 3 + 6, clYellow},
    {&F::StaticText1, 8 * 4 + 1, clLime},
    {&F::StaticText2, 8 * 4 + 0, clAqua},
    {&F::StaticText5, 8 * 4 + 4, clLime},
};

// Read in this order while the base is one of the serial ports.
const Lamp kUartLamps[] = {
    {&F::StaticText6, 8 * 5 + 6, clLime},    {&F::StaticText7, 8 * 5 + 5, clLime},
    {&F::StaticText8, 8 * 5 + 3, clLime},    {&F::StaticText9, 8 * 5 + 2, clLime},
    {&F::StaticText10, 8 * 5 + 1, clLime},   {&F::StaticText11, 8 * 5 + 0, clLime},
    {&F::StaticText12, 8 * 2 + 0, clLime},   {&F::StaticText13, 8 * 3 + 7, clLime},
    {&F::StaticText14, 8 * 6 + 7, clLime},   {&F::StaticText15, 8 * 6 + 6, clLime},
    {&F::StaticText16, 8 * 6 + 5, clLime},   {&F::StaticText17, 8 * 6 + 4, clLime},
    {&F::StaticText18, 8 * 4 + 2, clLime},   {&F::StaticText19, 8 * 4 + 3, clLime},
    {&F::StaticText20, 8 * 4 + 1, clLime},   {&F::StaticText21, 8 * 4 + 0, clAqua},
    {&F::StaticText22, 8 * 3 + 6, clYellow},
};

// Writes the colour only when it differs from the present one, so a poll tick that finds the same
// state leaves the control alone. An unlit lamp takes the button face colour whatever lit is.
void Light(TStaticText* lamp, bool on, TColor lit) {
    const TColor color = on ? lit : clBtnFace;
    if (lamp->Color() != color) lamp->SetColor(color);
}

// A line-setting box changed: the property takes the value its item index names, when the
// index is one of the enumeration's count values; the box's text is logged either way.
void LineSettingChanged(TMemo* log, const char* prefix, const TComboBox* box, int count,
                        const std::function<void(int)>& set) {
    // The boxes are csDropDown, so the text may be typed and match no item; the index is then -1
    // and the port keeps its setting. The upper bound stops an item past the last enumerator from
    // being cast to the enumeration.
    const int index = box->ItemIndex();
    if (index >= 0 && index < count) set(index);
    log->Lines()->Add(prefix + box->Text());
}

// A modem line changed: its name and its state as the port reads it now.
void ModemLineChanged(TMemo* log, TComm* comm, const char* name, int line) {
    // The state is read when the handler runs, not when the line moved, so a pulse that has
    // already ended is logged with its later state.
    log->Lines()->Add(String(name) + (comm->ModemSignalOn(line) ? "On" : "Off"));
}

}  // namespace

// Connects the controls and the port component to their handlers. CreateTerminal must have run and
// Comm1 must exist, because the pointers are dereferenced here. The lambdas capture this, so they
// must not be called after the form is gone.
void TForm1::BindTerminal() {
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](TObject* s) { SpeedButton4Click(s); };
    ComboBaudrate->OnChange = [this](TObject* s) { ComboBaudrateChange(s); };
    ComboBox3->OnChange = [this](TObject* s) { ComboBox3Change(s); };
    ComboBox4->OnChange = [this](TObject* s) { ComboBox4Change(s); };
    ComboBox5->OnChange = [this](TObject* s) { ComboBox5Change(s); };
    ComboBox6->OnChange = [this](TObject* s) { ComboBox6Change(s); };
    Comm1->OnBreak = [this](TObject* s) { Comm1Break(s); };
    Comm1->OnCts = [this](TObject* s) { Comm1Cts(s); };
    Comm1->OnDsr = [this](TObject* s) { Comm1Dsr(s); };
    Comm1->OnRing = [this](TObject* s) { Comm1Ring(s); };
    Comm1->OnRlsd = [this](TObject* s) { Comm1Rlsd(s); };
    Comm1->OnError = [this](TObject* s, int errors) { Comm1Error(s, errors); };
    Comm1->OnRxChar = [this](TObject* s, int count) { Comm1RxChar(s, count); };
    Comm1->OnRxFlag = [this](TObject* s) { Comm1RxFlag(s); };
    Comm1->OnTxEmpty = [this](TObject* s) { Comm1TxEmpty(s); };
}

// ---- OPEN / CLOSE, SEND, XON, BRK

void TForm1::SpeedButton1Click(TObject*) {
    // One button serves both directions. The port's actual state picks the branch, not the
    // caption, which is only set to match at the end of each branch.
    TStatusPanel* connection = StatusBar1->Panels()->Items(2);
    if (!Comm1->PortOpened()) {
        // Only serial port names reach the system; anything else is no such device.
        const String name = ComboBox2->Text();
        // The check comes before anything is changed: for "LPT1" or "COM0" the exception leaves
        // the device name, the caption and the port box as they were.
        if (!IsComPortName(name))
            throw ECommError(
                "Error accessing specified device (Error: " + IntToStr(kFileNotFound) + ") ",
                kFileNotFound);
        Comm1->SetDeviceName(name);
        // Open works on the name set just before. If it throws, nothing below runs, and the button
        // still offers OPEN with the port box enabled.
        Comm1->Open();
        // The beep needs the N22 option, a port that really opened and a live DirectPort1, which
        // may be null.
        if (N22->Checked() && Comm1->PortOpened() && DirectPort1 != nullptr)
            DirectPort1->SpeakerBeep(500, 200);
        const String device = Comm1->DeviceName();
        connection->SetText("UART - подключен к : " + device);
        // The lines are raised only once the port is open. An unchecked option does not lower its
        // line; it leaves the line as opening the port set it.
        if (NRTS->Checked()) Comm1->SetRtsLine(true);
        if (NDTR->Checked()) Comm1->SetDtrLine(true);
        Memo1->Lines()->Add("Подключено к : " + device);
        RichEdit2->Lines()->Add("");
        RichEdit2->Lines()->Add(" Подключено к : " + device);
        RichEdit1->Lines()->Add("");
        RichEdit1->Lines()->Add(" Подключено к : " + device);
        RichEdit1->Lines()->Add("");
        Memo1->Lines()->Add(ProviderSubTypeName(Comm1->ProviderSubType()));
        // The XON lamp has no register bit in kTerminalLamps, so it is lit here, switched by
        // SpeedButton4Click and darkened by SetLamps while the port is closed.
        StaticText3->SetColor(clLime);
        SpeedButton1->SetCaption("CLOSE");
        SpeedButton1->SetHint("Отключиться от порта");
        // Locked while connected, so the chosen port cannot be changed under an open connection.
        // The closing branch must enable it again.
        ComboBox2->SetEnabled(false);
        return;
    }
    Comm1->Close();
    // Mirrors the opening beep with the port test reversed: it sounds only if the port is closed
    // after Close.
    if (N22->Checked() && !Comm1->PortOpened() && DirectPort1 != nullptr)
        DirectPort1->SpeakerBeep(800, 150);
    const String device = Comm1->DeviceName();
    connection->SetText("UART - oтключён от : " + device);
    Memo1->Lines()->Add("Отключён от : " + device);
    RichEdit2->Lines()->Add("");
    RichEdit2->Lines()->Add("Oтключён от : " + device);
    RichEdit1->Lines()->Add("");
    RichEdit1->Lines()->Add(" Отключён от : " + device);
    RichEdit1->Lines()->Add("");
    SpeedButton1->SetCaption("OPEN");
    SpeedButton1->SetHint("Подключиться к порту");
    ComboBox2->SetEnabled(true);
}

// Sends the text of Edit43 in one write and logs the result. With the port closed the click does
// nothing at all, not even a log line.
void TForm1::SpeedButton2Click(TObject*) {
    if (!Comm1->PortOpened()) return;
    SoundConfirmation(1300, 50);
    String text = Edit43->Text();
    // CreateTerminal makes CheckBox1 checked and hidden, yet it still decides the line ending.
    // While it is checked, an empty field sends the two bytes CR and LF.
    if (CheckBox1->Checked()) text += "\r\n";
    // The line carries the window's code page, one byte a character.
    const std::string bytes = Utf8ToCp1251(text);
    // The length is that of the converted bytes, not of the UTF-8 text: "Да" is four bytes in
    // UTF-8 and two here, four again with CR LF. The log below reports the count Write returned,
    // so the line ending is part of it.
    const int n = Comm1->Write(bytes.data(), static_cast<int>(bytes.size()));
    if (n == -1) {
        // The port is tested again because a failed write may have come with the loss of the
        // connection.
        if (N22->Checked() && Comm1->PortOpened() && DirectPort1 != nullptr)
            DirectPort1->SpeakerBeep(200, 200);
        Memo1->Lines()->Add("Ошибка записи в : " + Comm1->DeviceName());
        return;
    }
    Memo1->Lines()->Add("Передано " + IntToStr(n) + " Cимволов");
}

// Toggles the flow state. The button's Transparent property is the only store of that state: true
// means XON. CreateTerminal starts it at true, so the first click calls SetXonState(false) and
// turns the lamp off.
void TForm1::SpeedButton4Click(TObject*) {
    if (!Comm1->PortOpened()) return;
    const bool xon = !SpeedButton4->Transparent();
    SpeedButton4->SetTransparent(xon);
    Comm1->SetXonState(xon);
    StaticText3->SetColor(xon ? clLime : clBtnFace);
    SoundConfirmation(1300, 50);
}

// Toggles the break condition, again with Transparent as the stored state, but starting from
// false. The first click turns break on and it stays on until the second; no timer ends it.
void TForm1::SpeedButton3Click(TObject*) {
    if (!Comm1->PortOpened()) return;
    const bool on = !SpeedButton3->Transparent();
    SpeedButton3->SetTransparent(on);
    Comm1->SetBreakState(on);
    SoundConfirmation(1300, 50);
}

// ---- line settings

void TForm1::ComboBaudrateChange(TObject*) {
    // The item index is cast straight to TBaudrate, so the items in CreateTerminal must keep the
    // order of the enumeration. The count is the last enumerator plus one.
    LineSettingChanged(Memo1, "Скорость: ", ComboBaudrate, br256000 + 1,
                       [this](int i) { Comm1->SetBaudRate(static_cast<TBaudrate>(i)); });
}

// The "--" item holds index 0, so "8" is index 4. That index, not the number in the text, is what
// gets cast to TDatabits.
void TForm1::ComboBox3Change(TObject*) {
    LineSettingChanged(Memo1, "Битов данных: ", ComboBox3, da8 + 1,
                       [this](int i) { Comm1->SetDatabits(static_cast<TDatabits>(i)); });
}

void TForm1::ComboBox4Change(TObject*) {
    LineSettingChanged(Memo1, "Стоп бит: ", ComboBox4, sb20 + 1,
                       [this](int i) { Comm1->SetStopbits(static_cast<TStopbits>(i)); });
}

void TForm1::ComboBox5Change(TObject*) {
    LineSettingChanged(Memo1, "Пров.чётности: ", ComboBox5, paSpace + 1,
                       [this](int i) { Comm1->SetParity(static_cast<TParity>(i)); });
}

void TForm1::ComboBox6Change(TObject*) {
    LineSettingChanged(Memo1, "Конроль: ", ComboBox6, fcDefault + 1,
                       [this](int i) { Comm1->SetFlowControl(static_cast<TFlowControl>(i)); });
}

// ---- the port's events

void TForm1::Comm1RxChar(TObject*, int Count) {
    // At least one byte, so the buffer is never empty even when the component reports a size of
    // zero.
    const int size = std::max(Comm1->ReadBufSize(), 1);
    std::vector<char> buffer(static_cast<std::size_t>(size), 0);
    Memo1->Lines()->Add("Сигнал RX обнаружен...");
    // The count from the event is limited to the buffer: with a size of 4096, a Count of 5000 asks
    // for 4096 bytes and a negative one for none. Without the limit Read could write past the end.
    const int n = Comm1->Read(buffer.data(), std::clamp(Count, 0, size));
    if (n == -1) {
        Memo1->Lines()->Add("Ошибка чтения полученных данных...");
    } else {
        Memo1->Lines()->Add("Чтение " + IntToStr(n) + " символов");
        std::string pending;  // code page bytes of RxLine not yet decoded
        // Moves the collected bytes into RxLine as UTF-8. The code page has one byte per
        // character, so the result is the same wherever the events cut the stream. RxLine is a
        // member because a line may arrive in pieces: "OK" in one event and CR in the next still
        // give one line "OK".
        auto flush = [&] {
            RxLine += Cp1251ToUtf8(pending);
            pending.clear();
        };
        for (int i = 0; i < n; ++i) {
            const char byte = buffer[static_cast<std::size_t>(i)];
            // CR alone ends a line, and two in a row add an empty one. LF and zero bytes are
            // dropped without breaking the line, so "a", LF, "b", CR gives "ab".
            if (byte == '\r') {
                flush();
                Memo2->Lines()->Add(RxLine);
                RxLine.clear();
            } else if (byte != '\n' && byte != '\0') {
                pending += byte;
            }
        }
        // Keeps what followed the last CR for the next event. Without this the start of an
        // unfinished line would be lost with the local buffer. Memo2 does not show it until its CR
        // comes.
        flush();
    }
    // Lets the memos repaint during a steady stream. It can also dispatch other messages and so
    // run other handlers, which is why it stands last, when RxLine is already up to date.
    Application->ProcessMessages();
}

// Logs the event without reading; the data itself is taken by Comm1RxChar.
void TForm1::Comm1RxFlag(TObject*) {
    Memo1->Lines()->Add("RX: Сигнал RX обнаружен...");
}

void TForm1::Comm1TxEmpty(TObject*) {
    Memo1->Lines()->Add("ТX: Сигнал ТX обнаружен...");
}

void TForm1::Comm1Break(TObject*) {
    Memo1->Lines()->Add("Break: Обнаружен сигнал прерывания...");
}

// The numbers 1 to 4 in this and the next three handlers are the line numbers ModemSignalOn takes,
// not register bits as in the lamp tables.
void TForm1::Comm1Cts(TObject*) {
    ModemLineChanged(Memo1, Comm1, "CTS: ", 1);
}

void TForm1::Comm1Dsr(TObject*) {
    ModemLineChanged(Memo1, Comm1, "DSR: ", 2);
}

void TForm1::Comm1Ring(TObject*) {
    ModemLineChanged(Memo1, Comm1, "RING: ", 3);
}

void TForm1::Comm1Rlsd(TObject*) {
    ModemLineChanged(Memo1, Comm1, "RLSD: ", 4);
}

// Errors is a mask, so one event can report several conditions. For 0x12 the table gives the 0x10
// message first and then the 0x2 one. Bits without an entry are passed over, and zero logs
// nothing.
void TForm1::Comm1Error(TObject*, int Errors) {
    for (const LineError& error : kLineErrors)
        if ((Errors & error.flag) != 0)
            for (const char* line : error.lines) Memo1->Lines()->Add(line);
}

// ---- lamps, at the end of each poll tick

void TForm1::SetLamps() {
    if (Comm1->PortOpened()) {
        // StaticText3 is left out here because its state comes from the click handlers. The number
        // 8 * 3 + 6 = 30 asks for register 3, bit 6.
        for (const Lamp& lamp : kTerminalLamps)
            Light(this->*lamp.lamp, ReadRegisterBit(lamp.bit), lamp.lit);
    } else {
        // With the port closed all five go dark, including the XON lamp. The colour passed is
        // irrelevant because on is false.
        for (TStaticText* lamp : {StaticText1, StaticText2, StaticText3, StaticText4, StaticText5})
            Light(lamp, false, clLime);
    }
    const String base = ComboBox1->Text();
    // The comparison is exact and in capitals, unlike IsComPortName, which ignores letter case.
    const bool serial = base == "COM1" || base == "COM2" || base == "COM3" || base == "COM4";
    for (const Lamp& lamp : kUartLamps)
        Light(this->*lamp.lamp, serial && ReadRegisterBit(lamp.bit), lamp.lit);
}

// ---- layout

void TForm1::CreateTerminal() {
    // Builds the terminal's controls from small tables: each row names the form's field that
    // receives the new control. The group box comes first because the rest are placed in it, and
    // the fields must be filled before BindTerminal uses them.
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
        // Only a view of an array that lives as long as the combos table, so rows must not be kept
        // after this function returns.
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
        // This style lets the user type a port outside the list, such as "COM12"; IsComPortName
        // checks it on opening.
        combo->SetStyle(csDropDown);
        AddItems(combo, design.items);
        combo->SetText(design.text);
        combo->SetHint(design.hint);
        this->*design.combo = combo;
    }

    ToolBar1 = Put<TToolBar>(this, GroupBox18, "ToolBar1", 8, 138, 160, 24);
    // A toolbar aligns itself to the top by default, so alignment is switched off and the bounds
    // are given again in case aligning had moved it.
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
    // The buttons are created at 0, 0 and laid out in one go once they all exist; four of 40
    // pixels fill the bar's width of 160.
    ToolBar1->Arrange();
    SpeedButton2->Font()->SetColor(clMaroon);
    // These two are starting states, not decoration: the click handlers read them as XON on and
    // break off.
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

    // Hides the outer Lamp inside this function. This one describes looks only; the bits are in
    // kTerminalLamps.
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
        // The lamps stand 23 pixels apart, at 16, 39, 62, 85 and 108.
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

// Builds the register lamps with their captions and labels. The link to kUartLamps is the member
// pointer, so a new lamp needs a row in both tables.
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
    // Names are counted, not stored: the first row is StaticText6 with Label29 (23 + 6), the last
    // StaticText22 with Label45. Rows must therefore stay in number order, or a control's name
    // would no longer match its field.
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
