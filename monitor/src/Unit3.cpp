/*
 * Builds the program's information dialog: two pictures, a title, a scrolling text and one button.
 * Everything happens in the constructor, which joins the constant text table with the contact and
 * version lines. After that the form only reacts to the button, which closes it, and to its own
 * destruction, which clears the global pointer.
 */
#include "monitor/Unit3.h"

#include "contacts.h"
#include "designer.h"
#include "pictures.h"

// Cleared by the destructor of the form it points to, so code that tests it for null does not meet
// a dead form.
TForm3* Form3 = nullptr;

namespace {

// Values of the deployment.
const char* const kAuthor = "Автор:  разработчик Quillet,  позывной  QLT";
const char* const kMaker = "Мастерская Quillet,  2004";

const char* const kIndent = "            ";

// Each entry becomes one line of the rich edit and an empty string a blank one. The line breaks
// are made by hand, so changed wording may need its neighbours broken anew.
const char* const kAboutLines[] = {
    "Программа предназначена для визуального ",
    "контроля, документирования и изучения ",
    "процессов, происходящих в UART, когда ",
    "приложения работают с COM портом ",
    "персонального компьютера. Программа ",
    "работает под Windows 9x/ME/NT/2000/XP и ",
    "имеет следующие возможности:",
    "",
    "1. Постоянный мониторинг  всех восьми регистров ",
    "UART: данных, разрешения прерываний, ",
    "идентификации прерываний, формата данных, ",
    "управления модемом, состояния линии, ",
    "состояния модема и сверхоперативного, в ",
    "формате 8 x 8: каждый регистр показан байтом ",
    "(0-255), в HEX ($00-$FF) и битами 0-7 ",
    "(1-2-4-8-16-32-64-128).",
    "",
    "2. Запись в регистры значений в форматах HEX и ",
    "байтом, установка и сброс отдельных битов.",
    "",
    "3. Отслеживание изменений в регистрах  и ",
    "ведение LOGa по функциям UART.",
    "",
    "4. Ведение LOGa принятых и переданных данных на ",
    "уровне машинных кодов (HEX, байт, биты).",
    "",
    "5. Просмотр и сохранение LOG файлов, поиск.",
    "",
    "6. Имеется встроенный приёмопередатчик для ",
    "обычных настроек порта (биты данных, стоп ",
    "биты, скорость, чётность, контроль ошибок), ",
    "передачи и приёма текста и команд модема.",
    "",
    "7. Индикатор контроля активного состояния ",
    "функций UART (17 основных команд).",
    "",
    "8. Возможность  контроля любого порта ",
    "компьютера как группы регистров и битов: ",
    "регистр 0 - базовый, остальные +1 ... +7, ",
    "с LOGом данных базового регистра.",
    "",
    "Программа использует драйвер I/O dport.",
    "Тестовый приёмопередатчик построен на компоненте TComm.",
};

}  // namespace

TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form3";
    SetCaption("О программе");
    SetBorderStyle(bsDialog);
    SetPosition(poDesktopCenter);
    SetClientSize(299, 296);

    Panel1 = Put<TPanel>(this, this, "Panel1", 0, 0, 299, 296);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetBorderStyle(bsSingle);

    Image1 = Put<TImage>(this, Panel1, "Image1", 8, 6, 32, 32);
    LoadPicture(Image1, "Icon.bmp");
    Image2 = Put<TImage>(this, Panel1, "Image2", 48, 5, 132, 34);
    LoadPicture(Image2, "Logo.bmp");

    // Made without Put because no width or height is given; the label sizes itself to its caption
    // and font.
    Label1 = new TLabel(this);
    Label1->Name = "Label1";
    Label1->SetParent(Panel1);
    Label1->SetLeft(8);
    Label1->SetTop(42);
    Label1->Font()->SetName("Small Fonts");
    Label1->Font()->SetSize(15);
    Label1->Font()->SetStyle({fsBold});
    Label1->Font()->SetColor(clRed);
    Label1->SetCaption("Quillet");

    RichEdit1 = Put<TRichEdit>(this, Panel1, "RichEdit1", 8, 72, 281, 157);
    RichEdit1->PlainText = true;
    RichEdit1->SetBorderStyle(bsNone);
    RichEdit1->SetColor(clBtnFace);
    RichEdit1->SetScrollBars(ssVertical);
    TStrings* lines = RichEdit1->Lines();
    // Holds back repainting while the lines are added one by one; it must be paired with the
    // EndUpdate below.
    lines->BeginUpdate();
    for (const char* line : kAboutLines) lines->Add(line);
    for (const char* contact : {kAuthorWebAddress, kAuthorMailAddress, kAuthor, kMaker}) {
        // The blank line comes before each contact, so the first is also set apart from the
        // table's text.
        lines->Add("");
        lines->Add(String(kIndent) + contact);
    }
    lines->Add(String(11, ' '));
    lines->Add(String(kIndent) + String(25, '^'));
    lines->Add(String(kIndent) + "Версия  1.1    (  13. 09. 04)");
    lines->EndUpdate();
    // Returns to the top, so the dialog does not open scrolled to the version line.
    RichEdit1->SetSelStart(0);

    BitBtn1 = Put<TBitBtn>(this, Panel1, "BitBtn1", 100, 248, 97, 28);
    // The kind brings its own caption, so it must be set before the caption that replaces it.
    BitBtn1->SetKind(bkOK);
    BitBtn1->SetCaption("Это хорошо");
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };

    // Comes last, when the panel that determines the form's size is in place.
    SetAutoSize(true);
}

TForm3::~TForm3() {
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::BitBtn1Click(TObject*) {
    Close();
}
