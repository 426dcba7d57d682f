// The main window's menu bar: items that press a button of the window, the driver switch,
// automatic sizing, the register-input lock and the information boxes.
#include "contacts.h"
#include "designer.h"
#include "monitor/Unit1.h"
#include "win/user.h"

namespace {

using F = TForm1;

// These texts go to the second status panel, index 1, and are shared by the driver switch and the
// input lock.
const char* const kInputAllowed = "Ввод данных в регистры доступен";
const char* const kInputLocked = "Ввод данных в регистры запрещён";
const char* const kInputImpossible = "Ввод данных в регистры невозможен !";

// An information box owned by the main window, one OK button.
void Inform(const String& caption, const String& text) {
    // Mind the order: Inform takes the caption first, MessageBox the text first.
    Application->MessageBox(text, caption,
                            static_cast<int>(MB_OK | MB_ICONINFORMATION | MB_DEFBUTTON2));
}

}  // namespace

// ---- items that press a button

void TForm1::N5Click(TObject*) {
    // Pressing the button runs its own click handler, so the menu item and the button share one
    // path, sounds included. The same holds for the handlers below.
    SpeedButton30->Click();
}

void TForm1::LOG1Click(TObject*) {
    // Saves the log picked by the L and R buttons, since the button's handler asks ChosenLog.
    SpeedButton29->Click();
}

void TForm1::CLOG1Click(TObject*) {
    SpeedButton27->Click();
}

void TForm1::N9Click(TObject*) {
    SpeedButton25->Click();
}

void TForm1::LOG2Click(TObject*) {
    SpeedButton28->Click();
}

void TForm1::N11Click(TObject*) {
    SpeedButton1->Click();
}

void TForm1::N14Click(TObject*) {
    SpeedButton12->Click();
}

void TForm1::XON1Click(TObject*) {
    SpeedButton4->Click();
}

void TForm1::BREK1Click(TObject*) {
    SpeedButton3->Click();
}

// ---- items with work of their own

void TForm1::N19Click(TObject*) {
    // Without a driver object there is nothing to switch, and caption and status stay as they are.
    if (DirectPort1 == nullptr) return;
    // Toggles the driver: the caption names the next action, so closing it makes the item offer to
    // open it.
    if (DirectPort1->Opened()) {
        DirectPort1->SetOpened(false);
        N19->SetCaption("Открыть драйвер");
        StatusBar1->Panels()->Items(1)->SetText(kInputImpossible);
    } else {
        DirectPort1->SetOpened(true);
    }
    // The state is read back instead of assumed. After closing, or if opening did not take effect,
    // this block is skipped: no sound, and the caption still offers to open.
    if (DirectPort1->Opened()) {
        N19->SetCaption("Закрыть драйвер");
        // While N25 is ticked the register panels are disabled, so the status must not announce
        // that input is available.
        if (!N25->Checked()) StatusBar1->Panels()->Items(1)->SetText(kInputAllowed);
        SoundConfirmation(1000, 200);
        SoundConfirmation(600, 100);
    }
}

void TForm1::N24Click(TObject*) {
    SetAutoSize(!AutoSize());
    // The tick is the inverse of automatic sizing: if AutoSize was on, it is now off and the item
    // becomes ticked.
    N24->SetChecked(!AutoSize());
    SoundConfirmation(1300, 250);
    SoundConfirmation(400, 250);
}

void TForm1::N25Click(TObject*) {
    // The tick is the lock itself. It flips first, and everything below reads the new value.
    N25->SetChecked(!N25->Checked());
    // Disabling a panel keeps mouse and keyboard from all controls on it, so they need not be
    // disabled one by one.
    for (TPanel* panel : {Panel2, Panel3, Panel4, Panel5}) panel->SetEnabled(!N25->Checked());
    if (N25->Checked()) {
        SoundConfirmation(350, 400);
        SoundConfirmation(1400, 150);
        StatusBar1->Panels()->Items(1)->SetText(kInputLocked);
    } else {
        SoundConfirmation(1000, 200);
        SoundConfirmation(600, 100);
        StatusBar1->Panels()->Items(1)->SetText(kInputAllowed);
    }
}

void TForm1::NRTSClick(TObject*) {
    // Only the tick changes here; no signal is driven by this click. NDTRClick works the same way.
    NRTS->SetChecked(!NRTS->Checked());
}

void TForm1::NDTRClick(TObject*) {
    NDTR->SetChecked(!NDTR->Checked());
}

// ---- information boxes

void TForm1::Help1Click(TObject*) {
    Inform("Помощь",
           String("Для получения помощи нажмите значок [?] на соответсвующей панели. Также "
                  "рекомендуется посетить сайт автора  ") +
               kAuthorWebAddress);
}

void TForm1::N26Click(TObject*) {
    Inform("Просьба",
           String("Если у Вас возникли затруднения, Вы можете написать автору на email     ") +
               kAuthorMailAddress + "      Пожалуйста, будте корректны при составлении писем.");
}

void TForm1::N27Click(TObject*) {
    Inform("Благодарности",
           "Если Вас не затруднит, присылайте свои отзывы и предложения или пишите в гостевую "
           "книгу.   ");
}

// Reads the item members, so CreateMenu must have run before. Items not in the table, such as N6
// and N22, get no handler from it.
void TForm1::BindMenuHandlers() {
    struct Binding {
        TMenuItem* TForm1::*item;
        void (TForm1::*click)(TObject*);
    };
    const Binding bindings[] = {
        {&F::N5, &F::N5Click},     {&F::LOG1, &F::LOG1Click}, {&F::CLOG1, &F::CLOG1Click},
        {&F::N9, &F::N9Click},     {&F::LOG2, &F::LOG2Click}, {&F::N11, &F::N11Click},
        {&F::N14, &F::N14Click},   {&F::XON1, &F::XON1Click}, {&F::BREK1, &F::BREK1Click},
        {&F::N19, &F::N19Click},   {&F::N24, &F::N24Click},   {&F::N25, &F::N25Click},
        {&F::NRTS, &F::NRTSClick}, {&F::NDTR, &F::NDTRClick}, {&F::Help1, &F::Help1Click},
        {&F::N26, &F::N26Click},   {&F::N27, &F::N27Click},
    };
    // The handler pointer is copied into each lambda, because the table is local and a captured
    // reference to binding would dangle once this method returns.
    for (const Binding& binding : bindings)
        (this->*binding.item)->OnClick = [this, click = binding.click](TObject* s) {
            (this->*click)(s);
        };
}

// ---- layout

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
    // A parent must stand above its children, as its member is filled only when its own row is
    // reached: N18 precedes NRTS and NDTR. Rows also give the order within each menu, and a
    // caption of "-" makes a separator line.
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
        // An empty text means no shortcut, so the item keeps its default.
        if (*design.shortCut != 0) item->SetShortCut(TextToShortCut(design.shortCut));
        // Items without a parent member go to the top level of the menu bar.
        TMenuItem* parent = design.parent ? this->*design.parent : MainMenu1->Items();
        parent->Add(item);
        // Stored within the loop, not after it, since later rows look up their parent through this
        // member.
        this->*design.item = item;
    }
    N22->SetChecked(true);
    N28->SetVisible(false);
    // Attached last, when the whole tree is built and the initial tick and visibility are set.
    SetMenu(MainMenu1);
}
