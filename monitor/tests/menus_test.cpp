// The main window's menu bar: its items, the items that press buttons, the driver switch,
// automatic sizing, the register-input lock and the information boxes.
#include <map>

#include "windows_fixture.h"

namespace quillet_test {
namespace {

using ::testing::ElementsAre;

// Drives the main window's menu bar through clicks and shortcuts and checks the results in
// captions, check marks, status text, recorded port accesses, tones and message boxes. One test
// compares the whole tree of items with a table; the parameterized suites look items up by
// component name and try one row each. The remaining tests follow single items through their
// states, such as driver open or closed and input locked or free. Accesses and tones are recorded
// from the start, so a test that counts them clears the record just before the action it measures.
TEST_F(WindowsTest, MenuBarHoldsItsItemsInOrder) {
    CreateWindows();
    struct Item {
        TMenuItem* item;
        TMenuItem* parent;
        const char* caption;
        const char* shortCut;
    };
    TForm1& f = *Form1;
    TMenuItem* bar = f.MainMenu1->Items();
    // Only the order among rows with the same parent matters. NRTS and NDTR sit between rows of N3
    // but belong to N18, so they leave N3's own sequence undisturbed.
    const Item items[] = {
        {f.N1, bar, "Файл", ""},
        {f.N5, f.N1, "Открыть LOG файл", "Ctrl+O"},
        {f.LOG1, f.N1, "Сохранить LOG как...", "Ctrl+S"},
        {f.N7, f.N1, "-", ""},
        {f.N6, f.N1, "Выход", "Ctrl+X"},
        {f.N8, bar, "Правка", ""},
        {f.CLOG1, f.N8, "Cмотреть LOG", "F2"},
        {f.N9, f.N8, "Поиск", "Ctrl+F"},
        {f.N10, f.N8, "-", ""},
        {f.LOG2, f.N8, "Очистить LOG", "Ctrl+Del"},
        {f.N23, f.N8, "-", ""},
        {f.N24, f.N8, "Изменить размер", "Ctrl+R"},
        {f.N2, bar, "Порт", ""},
        {f.N25, f.N2, "Запретить ввод с контроллера", "Shift+F12"},
        {f.N3, bar, "Управление", ""},
        {f.N13, f.N3, "-", ""},
        {f.N11, f.N3, "Подключить / отключить приёмопередатчик к COM ", "Ins"},
        {f.N12, f.N3, "-", ""},
        {f.N14, f.N3, "Передача", "F12"},
        {f.N15, f.N3, "-", ""},
        {f.XON1, f.N3, "XON", "Ctrl+Alt+X"},
        {f.BREK1, f.N3, "BREK", "Ctrl+Alt+B"},
        {f.N17, f.N3, "-", ""},
        {f.N18, f.N3, "Активировать при подключении сигналы ", ""},
        {f.NRTS, f.N18, "RTS", ""},
        {f.NDTR, f.N18, "DTR", ""},
        {f.N19, f.N3, "Открыть  драйвер", ""},
        {f.N20, f.N3, "Переустановить драйвер", ""},
        {f.N21, f.N3, "-", ""},
        {f.N22, f.N3, "Использов. звуковые подтвержд.", "F4"},
        {f.N4, bar, "Помощь", ""},
        {f.Help1, f.N4, "Help", ""},
        {f.N16, f.N4, "О программе", ""},
        {f.N26, f.N4, "Обратная связь", ""},
        {f.N27, f.N4, "Благодарности", ""},
        {f.N28, f.N4, "Срытый", "F1"},
    };
    // Counts the rows met so far for each parent. A parent seen for the first time starts at 0, so
    // its first row is compared with child 0. N19 is the tenth row under N3 and is expected at
    // index 9.
    std::map<TMenuItem*, int> next;
    for (const Item& item : items) {
        SCOPED_TRACE(item.caption);
        // Stops the test on a wrong parent, since the index looked up next would then belong to
        // another menu.
        ASSERT_EQ(item.item->Parent(), item.parent);
        EXPECT_EQ(item.parent->Items(next[item.parent]++), item.item) << "in order";
        EXPECT_EQ(item.item->Caption(), item.caption);
        // An empty string stands for no shortcut and expects 0, without passing the empty text to
        // TextToShortCut.
        EXPECT_EQ(item.item->ShortCut(), *item.shortCut ? TextToShortCut(item.shortCut) : 0);
    }
    // The loop above cannot notice an extra item after a menu's last row. Here the number of rows
    // must equal the number of children: 5 for the bar, 13 for N3 and 2 for N18.
    for (const auto& [parent, count] : next) EXPECT_EQ(parent->Count(), count);
    EXPECT_FALSE(f.N28->Visible());
    EXPECT_TRUE(f.N22->Checked());
    for (TMenuItem* item : {f.N24, f.N25, f.NRTS, f.NDTR}) EXPECT_FALSE(item->Checked());
}

// Holds component names, not pointers, because the parameters are built before any test has
// created a window.
struct ForwardCase {
    const char* item;
    const char* shortCut;
    const char* button;
    friend void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.item; }
};

class ForwardTest : public WindowsTest, public ::testing::WithParamInterface<ForwardCase> {
  protected:
    // These are the same ten buttons that the parameter rows name, so an item that presses a
    // neighbour's button is caught as well.
    static constexpr const char* kButtons[] = {
        "SpeedButton30", "SpeedButton29", "SpeedButton27", "SpeedButton25", "SpeedButton28",
        "SpeedButton1",  "SpeedButton12", "SpeedButton4",  "SpeedButton3",  "SpeedButton26"};
    // Every button an item may press records its clicks instead of acting.
    void RecordClicks() {
        // Replaces the handler of all ten buttons, not just the expected one. A wrong press then
        // appears as a wrong name in the list, and the real action behind the button does not run.
        for (const char* name : kButtons)
            static_cast<TSpeedButton*>(Form1->FindComponent(name))->OnClick =
                [this, name](TObject*) { pressed_.push_back(name); };
    }
    // Names in the order of the presses. ElementsAre with one name also fails when a button is
    // pressed twice.
    std::vector<String> pressed_;
};

TEST_P(ForwardTest, ItemAndItsShortCutPressTheButton) {
    const ForwardCase& c = GetParam();
    // Start comes first because the handlers can be replaced only on buttons that exist.
    Start();
    RecordClicks();
    auto* item = static_cast<TMenuItem*>(Form1->FindComponent(c.item));
    ASSERT_NE(item, nullptr);
    item->Click();
    EXPECT_THAT(pressed_, ElementsAre(c.button));
    // Forgets the press made by the click, so the next check sees the shortcut's press alone.
    pressed_.clear();
    // Typed while an entry has the focus, the menu still comes first.
    ASSERT_TRUE(Testing::PressShortCut(Form1, TextToShortCut(c.shortCut), Form1->Edit6));
    EXPECT_THAT(pressed_, ElementsAre(c.button));
}

// The last row is the item that the menu table expects to be invisible. Its F1 must press the
// button all the same.
INSTANTIATE_TEST_SUITE_P(Items, ForwardTest,
                         ::testing::Values(ForwardCase{"N5", "Ctrl+O", "SpeedButton30"},
                                           ForwardCase{"LOG1", "Ctrl+S", "SpeedButton29"},
                                           ForwardCase{"CLOG1", "F2", "SpeedButton27"},
                                           ForwardCase{"N9", "Ctrl+F", "SpeedButton25"},
                                           ForwardCase{"LOG2", "Ctrl+Del", "SpeedButton28"},
                                           ForwardCase{"N11", "Ins", "SpeedButton1"},
                                           ForwardCase{"N14", "F12", "SpeedButton12"},
                                           ForwardCase{"XON1", "Ctrl+Alt+X", "SpeedButton4"},
                                           ForwardCase{"BREK1", "Ctrl+Alt+B", "SpeedButton3"},
                                           ForwardCase{"N28", "F1", "SpeedButton26"}));

// F12 acts as the decimal write button of register +2, whose entry is Edit16. With the base at
// 0x3F8 the port is 0x3F8 + 2 = 0x3FA, and the $ prefix makes the text hexadecimal even in the
// decimal entry. The serial component stays closed, so the item's name does not mean that data
// goes out.
TEST_F(WindowsTest, TransmitItemWritesRegisterTwoAndSendsNothing) {
    Start();
    Form1->Edit16->SetText("$C7");
    ClearAccesses();
    ASSERT_TRUE(Testing::PressShortCut(Form1, TextToShortCut("F12")));
    std::vector<hw::Access> writes = RegisterWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].port, 0x3FA);
    EXPECT_EQ(writes[0].value, 0xC7);
    EXPECT_FALSE(Form1->Comm1->PortOpened());
    EXPECT_TRUE(Tones().empty());
}

TEST_F(WindowsTest, XonAndBreakItemsDoNothingWhileThePortIsClosed) {
    Start();
    // The state of both buttons is noted first and compared afterwards, so the test does not
    // depend on how they look after Start.
    const bool xon = Form1->SpeedButton4->Transparent();
    const bool brk = Form1->SpeedButton3->Transparent();
    ClearAccesses();
    ASSERT_TRUE(Testing::PressShortCut(Form1, TextToShortCut("Ctrl+Alt+X")));
    ASSERT_TRUE(Testing::PressShortCut(Form1, TextToShortCut("Ctrl+Alt+B")));
    EXPECT_EQ(Form1->SpeedButton4->Transparent(), xon);
    EXPECT_EQ(Form1->SpeedButton3->Transparent(), brk);
    // The shortcuts are handled, as the assertions above show, yet they give neither a tone nor a
    // message.
    EXPECT_TRUE(Tones().empty());
    EXPECT_TRUE(Boxes().Seen().empty());
}

TEST_F(WindowsTest, ToolsHelpComesWithF1AnywhereInTheWindow) {
    Start();
    // The file has to be in place before F1 is pressed. Its single line ends in a line break,
    // which must not show up as a second, empty line in the viewer.
    PutText("D:\\Doc\\Tool.txt", "Панель инструментов\r\n");
    ExpectViewer([] {
        EXPECT_EQ(Form2->Caption(), "Работа с панелью инструментов контроллера");
        EXPECT_THAT(Lines(Form2->RichEdit1->Lines()), ElementsAre("Панель инструментов"));
    });
    ASSERT_TRUE(Testing::PressShortCut(Form1, TextToShortCut("F1"), Form1->Edit43));
}

TEST_F(WindowsTest, DriverItemClosesAndOpensTheDriver) {
    Start();
    // Panels count from 0, so this is the second panel of the status bar, where the state of
    // register input is shown.
    TStatusPanel* input = Form1->StatusBar1->Panels()->Items(1);
    ClearTones();
    // Start leaves the driver open, so the first click closes it.
    Form1->N19->Click();
    EXPECT_FALSE(Form1->DirectPort1->Opened());
    // The caption written at run time has one space between the words, while the design caption in
    // the menu table has two. The texts are therefore not interchangeable in a comparison.
    EXPECT_EQ(Form1->N19->Caption(), "Открыть драйвер");
    EXPECT_EQ(input->Text(), "Ввод данных в регистры невозможен !");
    // Closing is silent. Only opening plays tones, the same pair that releasing the input lock
    // plays.
    EXPECT_TRUE(Tones().empty());
    Form1->N19->Click();
    EXPECT_TRUE(Form1->DirectPort1->Opened());
    EXPECT_EQ(Form1->N19->Caption(), "Закрыть драйвер");
    EXPECT_EQ(input->Text(), "Ввод данных в регистры доступен");
    ExpectTones({{1000, 200}, {600, 100}});
}

TEST_F(WindowsTest, DriverOpenedWhileInputIsLockedKeepsTheLock) {
    Start();
    Form1->N22->SetChecked(false);  // no confirmation reopens the driver on the way
    TStatusPanel* input = Form1->StatusBar1->Panels()->Items(1);
    // Closes the driver first, so that the lock is set while it is closed and the next click on
    // N19 is an opening under the lock.
    Form1->N19->Click();
    Form1->N25->Click();
    EXPECT_FALSE(Form1->DirectPort1->Opened());
    Form1->N19->Click();
    EXPECT_EQ(Form1->N19->Caption(), "Закрыть драйвер");
    // Without the lock, opening would write that input is available. Under the lock the panel's
    // text is left alone, which here is the lock's own text.
    EXPECT_EQ(input->Text(), "Ввод данных в регистры запрещён");
    // Closed while locked, the driver's own text stays through the next open.
    Form1->N19->Click();
    EXPECT_EQ(input->Text(), "Ввод данных в регистры невозможен !");
    Form1->N19->Click();
    EXPECT_EQ(input->Text(), "Ввод данных в регистры невозможен !");
    // With sounds on, the lock's own tones open the driver again behind the item's back.
    Form1->N22->SetChecked(true);
    // The driver is open at this point, so this click closes it. The following click on N25
    // releases the lock set earlier, and the tones of that release need the driver.
    Form1->N19->Click();
    Form1->N25->Click();
    EXPECT_TRUE(Form1->DirectPort1->Opened());
    EXPECT_EQ(Form1->N19->Caption(), "Открыть драйвер");
}

TEST_F(WindowsTest, DriverThatCannotOpenLeavesTheItemAsItWas) {
    // Done before Start, so the driver is already absent when the window comes up and the click
    // below is one more attempt that fails.
    RemoveDriver();
    Start();
    ClearTones();
    Form1->N19->Click();
    EXPECT_FALSE(Form1->DirectPort1->Opened());
    EXPECT_EQ(Form1->N19->Caption(), "Открыть драйвер");
    // The panel shows the text the lock uses although N25 was not clicked. A failed opening must
    // not replace it with the text for available input.
    EXPECT_EQ(Form1->StatusBar1->Panels()->Items(1)->Text(), "Ввод данных в регистры запрещён");
    EXPECT_TRUE(Tones().empty());
    EXPECT_TRUE(Boxes().Seen().empty());
}

// The check mark is the reverse of the property: a checked item means that automatic sizing is
// off. The window starts with sizing on and the item unchecked.
TEST_F(WindowsTest, SizingItemTurnsAutomaticSizingOffAndOn) {
    Start();
    EXPECT_TRUE(Form1->AutoSize());
    ClearTones();
    ASSERT_TRUE(Testing::PressShortCut(Form1, TextToShortCut("Ctrl+R")));
    EXPECT_FALSE(Form1->AutoSize());
    EXPECT_TRUE(Form1->N24->Checked());
    ExpectTones({{1300, 250}, {400, 250}});
    Form1->N24->Click();
    EXPECT_TRUE(Form1->AutoSize());
    EXPECT_FALSE(Form1->N24->Checked());
}

TEST_F(WindowsTest, LockItemDisablesTheRegisterPanelsWhileThePollGoesOn) {
    Start();
    ClearTones();
    ASSERT_TRUE(Testing::PressShortCut(Form1, TextToShortCut("Shift+F12")));
    EXPECT_TRUE(Form1->N25->Checked());
    for (TPanel* panel : {Form1->Panel2, Form1->Panel3, Form1->Panel4, Form1->Panel5})
        EXPECT_FALSE(panel->Enabled());
    EXPECT_EQ(Form1->StatusBar1->Panels()->Items(1)->Text(), "Ввод данных в регистры запрещён");
    ExpectTones({{350, 400}, {1400, 150}});

    ClearAccesses();
    EXPECT_FALSE(Testing::UserClick(Form1->Button64));
    EXPECT_FALSE(Testing::UserClick(Form1->SpeedButton22));
    EXPECT_FALSE(Testing::UserType(Form1->Edit38, "7"));
    EXPECT_TRUE(RegisterWrites().empty());
    pc_->bus().out(0x3FF, 0x5A);
    Form1->Timer1->Fire();
    EXPECT_EQ(Form1->Edit35->Text(), "$5A");
    // The transmit item's click still writes register +2.
    Form1->N14->Click();
    EXPECT_EQ(Writes(0x3FA).size(), 1u);

    ClearTones();
    Form1->N25->Click();
    for (TPanel* panel : {Form1->Panel2, Form1->Panel3, Form1->Panel4, Form1->Panel5})
        EXPECT_TRUE(panel->Enabled());
    EXPECT_EQ(Form1->StatusBar1->Panels()->Items(1)->Text(), "Ввод данных в регистры доступен");
    ExpectTones({{1000, 200}, {600, 100}});
    EXPECT_TRUE(Testing::UserClick(Form1->Button64));
}

TEST_F(WindowsTest, SignalItemsToggleOnlyTheirMarks) {
    Start();
    ClearTones();
    ClearAccesses();
    Form1->NRTS->Click();
    EXPECT_TRUE(Form1->NRTS->Checked());
    EXPECT_FALSE(Form1->NDTR->Checked());
    Form1->NDTR->Click();
    // A second click on NRTS clears its mark while NDTR keeps its own, so the two are neither
    // linked nor exclusive.
    Form1->NRTS->Click();
    EXPECT_FALSE(Form1->NRTS->Checked());
    EXPECT_TRUE(Form1->NDTR->Checked());
    // Neither a read nor a write may happen: clicking the items records a choice and leaves the
    // ports alone.
    EXPECT_TRUE(Accesses().empty());
}

struct InfoCase {
    const char* item;
    const char* caption;
    // Compared as a whole, so the runs of spaces inside the text count too.
    String text;
    friend void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.item; }
};

class InfoBoxTest : public WindowsTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoBoxTest, ItemShowsItsInformationBox) {
    const InfoCase& c = GetParam();
    Start();
    // Has to come before the click, because the box appears while Click is still running.
    Boxes().ExpectMessage();
    ClearTones();
    static_cast<TMenuItem*>(Form1->FindComponent(c.item))->Click();
    // Exactly one box must have been seen before the first one is taken from the list.
    ASSERT_EQ(Boxes().Seen().size(), 1u);
    const Testing::Request& box = Boxes().Seen()[0];
    EXPECT_EQ(box.kind, Testing::BoxKind::Message);
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.flags, int(MB_OK | MB_ICONINFORMATION | MB_DEFBUTTON2));
    EXPECT_TRUE(Tones().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Items, InfoBoxTest,
    ::testing::Values(
        InfoCase{"Help1", "Помощь",
                 "Для получения помощи нажмите значок [?] на соответсвующей панели. Также "
                 "рекомендуется посетить сайт автора  http://quillet.example.org"},
        InfoCase{"N26", "Просьба",
                 "Если у Вас возникли затруднения, Вы можете написать автору на email     "
                 "author@quillet.example.org      Пожалуйста, будте корректны при составлении "
                 "писем."},
        InfoCase{"N27", "Благодарности",
                 "Если Вас не затруднит, присылайте свои отзывы и предложения или пишите в "
                 "гостевую книгу.   "}));

}  // namespace
}  // namespace quillet_test
