/*
 * Builds the driver window and installs or removes the port driver's file. Both buttons first read
 * two Windows folders from the registry into Edit1 and Edit2; a filled box marks the matching
 * Windows family and supplies the start of the target path. Installing copies the file only where
 * it is absent and then tries to open the driver through Form1's DirectPort1, while removing
 * deletes the file and does not touch DirectPort1. Progress goes to Memo1 and to the gauge, which
 * stays at an earlier step when the work stops early.
 */
#include "monitor/Unit5.h"

#include <memory>
#include <string>

#include "designer.h"
#include "monitor/Unit1.h"
#include "monitor/Unit2.h"
#include "pictures.h"
#include "vcl/files.h"
#include "vcl/registry.h"
#include "win/files.h"
#include "win/user.h"

TForm5* Form5 = nullptr;

namespace {

const char* const kDriver9x = "dport.vxd";
const char* const kDriverNt = "Dport.sys";
const char* const kSystem9x = "\\SYSTEM\\";
const char* const kSystemNt = "\\SYSTEM32\\";

// The value "SystemRoot" of a key of HKEY_LOCAL_MACHINE; empty when the key or value is missing.
String SystemRoot(const String& key) {
    auto registry = std::make_unique<TRegistry>();
    registry->SetRootKey(HKEY_LOCAL_MACHINE);
    // False keeps OpenKey from creating a missing key, so looking for the other Windows family
    // leaves the registry as it was.
    if (!registry->OpenKey(key, false)) return "";
    String folder = registry->ReadString("SystemRoot");
    registry->CloseKey();
    return folder;
}

// The open test: writing Opened toggles the driver, then it is opened afresh.
bool DriverOpens() {
    // Without the main form or its port component the answer is false, so a caller may use both
    // after a true result.
    if (Form1 == nullptr || Form1->DirectPort1 == nullptr) return false;
    Form1->DirectPort1->SetOpened(true);
    return Form1->DirectPort1->OpenDriver();
}

}  // namespace

TForm5::TForm5(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form5";
    SetCaption(std::string(46, ' ') + "Установка драйвера");
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poDesktopCenter);
    SetClientSize(447, 288);

    Panel1 = Put<TPanel>(this, this, "Panel1", 0, 0, 447, 288);
    Panel1->SetBevelOuter(bvLowered);

    StatusBar1 = Put<TStatusBar>(this, Panel1, "StatusBar1", 1, 268, 445, 19);
    StatusBar1->SetAlign(alBottom);
    // With AutoHint the bar shows the hints set on the buttons below while the mouse is over them.
    StatusBar1->AutoHint = true;
    TStatusPanel* panel = StatusBar1->Panels()->Add();
    panel->SetWidth(50);
    panel->SetAlignment(taCenter);

    Image1 = Put<TImage>(this, Panel1, "Image1", 4, 4, 120, 260);
    LoadPicture(Image1, "Driver.jpg");

    Label1 = Put<TLabel>(this, Panel1, "Label1", 132, 6, 200, 20);
    Label1->Font()->SetColor(clBlue);
    Label1->Font()->SetSize(12);
    Label1->SetCaption("Информация о процессах");

    Edit1 = Put<TEdit>(this, Panel1, "Edit1", 132, 32, 150, 21);
    Edit2 = Put<TEdit>(this, Panel1, "Edit2", 288, 32, 150, 21);
    for (TEdit* edit : {Edit1, Edit2}) edit->SetReadOnly(true);

    Memo1 = Put<TMemo>(this, Panel1, "Memo1", 132, 58, 306, 150);
    Memo1->SetScrollBars(ssVertical);

    ToolBar1 = Put<TToolBar>(this, Panel1, "ToolBar1", 132, 212, 306, 28);
    // A toolbar aligns itself to the top by default, which would override the place given to Put,
    // so the alignment is turned off and the bounds are set once more.
    ToolBar1->SetAlign(alNone);
    ToolBar1->SetBounds(132, 212, 306, 28);
    ToolBar1->ShowCaptions = true;
    ToolBar1->ButtonHeight = 26;
    SpeedButton1 = Put<TSpeedButton>(this, ToolBar1, "SpeedButton1", 0, 0, 72, 26);
    SpeedButton1->SetCaption("Установ.");
    SpeedButton1->SetHint("Для установки драйвера нажмите эту кнопку");
    SpeedButton2 = Put<TSpeedButton>(this, ToolBar1, "SpeedButton2", 0, 0, 72, 26);
    SpeedButton2->SetCaption("Удалить");
    SpeedButton2->SetHint("Удалить драйвер");
    BitBtn1 = Put<TBitBtn>(this, ToolBar1, "BitBtn1", 0, 0, 80, 26);
    // SetKind brings a standard caption, so the window's own caption has to be set after it. The
    // abort kind also carries a modal result, which is why this button closes the window without a
    // click handler.
    BitBtn1->SetKind(bkAbort);
    BitBtn1->SetCaption("Закрыть");
    BitBtn1->SetHint("Закрыть это окно");
    BitBtn2 = Put<TBitBtn>(this, ToolBar1, "BitBtn2", 0, 0, 80, 26);
    BitBtn2->SetKind(bkHelp);
    BitBtn2->SetCaption("&Help");
    BitBtn2->SetHint("Помощь");
    // The buttons were all put at 0, 0 and get their places here, so a new button has to be added
    // above this call.
    ToolBar1->Arrange();

    Gauge1 = Put<TGauge>(this, Panel1, "Gauge1", 132, 244, 306, 18);
    Gauge1->SetMinValue(0);
    // The click handlers count their steps up to 7; adding a step means raising this maximum with
    // them.
    Gauge1->SetMaxValue(7);
    Gauge1->SetProgress(0);
    Gauge1->SetForeColor(clBlue);

    SetAutoSize(true);

    OnShow = [this](TObject* s) { FormShow(s); };
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    BitBtn2->OnClick = [this](TObject* s) { BitBtn2Click(s); };
}

TForm5::~TForm5() {
    // The global is cleared only by the form it points to, so destroying another instance leaves
    // it as it was.
    if (Form5 == this) Form5 = nullptr;
}

void TForm5::FormShow(TObject*) {
    MessageBeep(0);
}

// Refills both boxes on each click. A box left empty is what the click handlers take as "this
// Windows family is not running", so the texts are the handlers' input and not just display.
void TForm5::ReadSystemFolders() {
    Edit1->SetText(SystemRoot("\\Software\\Microsoft\\Windows\\CurrentVersion"));
    Edit2->SetText(SystemRoot("\\Software\\Microsoft\\Windows NT\\CurrentVersion"));
}

void TForm5::SpeedButton1Click(TObject*) {
    TStrings* memo = Memo1->Lines();
    memo->Add("");
    memo->Add("Определение загруженной ОС ...");
    Gauge1->SetProgress(1);
    ReadSystemFolders();

    const String target9x = Edit1->Text() + kSystem9x + kDriver9x;
    // With C:\WINDOWS in Edit2 this gives C:\WINDOWS\SYSTEM32\Dport.sys.
    const String targetNt = Edit2->Text() + kSystemNt + kDriverNt;
    // A driver file already in place is only connected. CopyDriver, called further down with the
    // same target, returns at once in that case, so the driver is not connected a second time.
    if (FileExists(target9x)) {
        memo->Add("Windows 9x - драйвер уже установлен, установка не требуется.");
        ConnectDriver(false);
    }
    if (FileExists(targetNt)) {
        memo->Add("Windows NT/2000/XP - драйвер уже установлен, установка не требуется. ");
        ConnectDriver(false);
    }
    if (Edit1->Text().empty())
        memo->Add("Windows 9x - не загружена, используемая платформа - Windows NT  ");
    else
        CopyDriver(Edit1->Text() + kSystem9x, "Drivers\\dport.vxd", target9x,
                   "Windows 9x - драйвер скопирован ");
    if (Edit2->Text().empty())
        memo->Add("Windows NT/2000/XP  - не загружена, используемая ОС - Windows 9x . ");
    else
        CopyDriver(Edit2->Text() + kSystemNt, "Drivers\\Dport.sys", targetNt,
                   "Windows NT/2000/XP - драйвер скопирован ");
}

void TForm5::CopyDriver(const String& folder, const String& source, const String& target,
                        const char* copiedText) {
    if (FileExists(target)) return;
    TStrings* memo = Memo1->Lines();
    memo->Add("Копирование драйвера в " + folder);
    Gauge1->SetProgress(3);
    CopyFileA(source.c_str(), target.c_str(), FALSE);
    // The message depends on the file being there after the call, not on the result of CopyFileA.
    if (FileExists(target)) memo->Add(copiedText);
    ConnectDriver(true);
}

// Opens the driver and reports the outcome in the memo. CopyDriver passes true for copied, which
// adds the status text on the main form and three tones; a driver found already in place is
// connected without them.
void TForm5::ConnectDriver(bool copied) {
    TStrings* memo = Memo1->Lines();
    Gauge1->SetProgress(4);
    memo->Add(" ");
    memo->Add("Попытка подключения к драйверу... ");
    Gauge1->SetProgress(5);
    // On failure the gauge stays at 5 and the menu caption is not changed. Returning here also
    // keeps the lines below from using a null Form1.
    if (!DriverOpens()) {
        memo->Add("Проблема! Невозможно открыть драйвер! ");
        return;
    }
    memo->Add("Драйвер успешно открыт ");
    if (copied) {
        Form1->StatusBar1->Panels()->Items(1)->SetText("Ввод данных в регистры доступен");
        Form1->DirectPort1->SpeakerBeep(200, 150);
        Form1->DirectPort1->SpeakerBeep(600, 150);
        Form1->DirectPort1->SpeakerBeep(400, 150);
    }
    Form1->N19->SetCaption("Закрыть драйвер");
    Gauge1->SetProgress(7);
}

void TForm5::SpeedButton2Click(TObject*) {
    TStrings* memo = Memo1->Lines();
    memo->Add("");
    memo->Add("Подготовка к удалению драйвера...");
    memo->Add("Определение загруженной ОС ...");
    Gauge1->SetProgress(1);
    ReadSystemFolders();
    Gauge1->SetProgress(2);
    memo->Add("Поиск драйвера... ");

    // The two families are handled one after the other, not as alternatives. When only the 9x
    // folder is known, the exit line therefore comes after the report of the 9x removal.
    if (!Edit1->Text().empty()) {
        const String target = Edit1->Text() + kSystem9x + kDriver9x;
        RemoveDriver(target, "Windows 9x - Драйвер обнаружен... ",
                     "Драйвер отсутствует, в   " + target + "  удаление не требуется. ");
    }
    if (Edit2->Text().empty()) {
        memo->Add("Выход ! ");
    } else {
        const String target = Edit2->Text() + kSystemNt + kDriverNt;
        RemoveDriver(target, "Windows NT/2000/XP - Драйвер обнаружен... ",
                     "Драйвер отсутствует, в " + target + "   удаление не требуется.  ");
    }
}

// A missing file is reported in a box and leaves the gauge at the caller's 2. Once the file is
// found the gauge ends at 7, whether or not the delete succeeds.
void TForm5::RemoveDriver(const String& target, const char* foundText, const String& missingText) {
    if (!FileExists(target)) {
        ShowMessage(missingText);
        return;
    }
    TStrings* memo = Memo1->Lines();
    Gauge1->SetProgress(3);
    memo->Add(foundText);
    memo->Add("Попытка удаления драйвера  " + target + "...");
    if (DeleteFile(target))
        memo->Add(
            "Драйвер успешно удалён, но остаётся в памяти до следующего перезапуска программы .  ");
    else
        ShowMessage("Ошибка удаления !");
    Gauge1->SetProgress(7);
}

void TForm5::BitBtn2Click(TObject*) {
    // The help button does nothing while the viewer form does not exist.
    if (Form2 != nullptr) Form2->ShowTextFile("Doc\\Install.txt", "Установка драйвера");
}
