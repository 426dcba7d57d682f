// The splash window's driver test and the driver window: install, remove, help, its frame.
#include <QWidget>

#include "windows_fixture.h"

namespace quillet_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Drives the driver window Form5 on an emulated Windows: installing and removing the driver, its
// modal showing, its controls, and the way the splash Form4 leads to it. A case first calls
// Prepare to pick the Windows version and the driver files, then Start, which creates the windows
// and shows Form1. It then runs a button handler and compares memo lines, gauge, boxes, tones and
// files on the emulated disk. A modal window holds up its caller, so what happens inside it is
// registered with ExpectModal beforehand. Tests that loop over versions reset the application
// between passes.
const char* const kDetect = "Определение загруженной ОС ...";
// Memo lines are compared whole, so the spacing is part of the expectation: the two trailing
// spaces here have to stay.
const char* const kNo9x = "Windows 9x - не загружена, используемая платформа - Windows NT  ";
const char* const kNoNt = "Windows NT/2000/XP  - не загружена, используемая ОС - Windows 9x . ";
const char* const kTrying = "Попытка подключения к драйверу... ";
const char* const kOpened = "Драйвер успешно открыт ";
const char* const kProblem = "Проблема! Невозможно открыть драйвер! ";
const char* const kNtTarget = "C:\\WINDOWS\\SYSTEM32\\Dport.sys";
const char* const k9xTarget = "C:\\WINDOWS\\SYSTEM\\dport.vxd";
const char* const kRemoved =
    "Драйвер успешно удалён, но остаётся в памяти до следующего перезапуска программы .  ";

class DriverWindowTest : public WindowsTest {
  protected:
    // Counts the lines of the main window's log that equal the COM1 base message exactly. The
    // window system test uses the count to tell how many times the main window answered an
    // activation.
    static int BaseLines() {
        const std::vector<String> lines = Lines(Form1->RichEdit1->Lines());
        return int(std::count(lines.begin(), lines.end(), " Базовый регистр порта : $3F8"));
    }
    // The machine of a case: its Windows version and where the driver files lie before start.
    void Prepare(const char* version,
                 std::initializer_list<std::pair<const char*, const char*>> files) {
        // The fixture's SetUp puts a driver at D:\Dport.sys. Without this removal a case that
        // lists no files would still have one to find. Removing a file that is already gone does
        // no harm, so Prepare can run once per pass of a loop.
        RemoveDriver();
        windows_->set_version(version);
        for (const auto& [driver, path] : files) windows_->put_driver(driver, path);
    }
    // Takes a path as the emulated Windows sees it and looks for the host file behind it, so an
    // install or a removal is checked on disk and not just by its messages.
    bool Exists(const char* windowsPath) {
        return std::filesystem::exists(windows_->host(windowsPath));
    }
    std::vector<String> Memo() { return Lines(Form5->Memo1->Lines()); }
};

// One install run: the machine before the click and what the window has to show after it. The memo
// is the full list of lines in order, the leading empty one included.
struct InstallCase {
    const char* name;
    const char* version;
    // Pairs of driver file name and the Windows path it lies at. An empty list means there is
    // nothing to copy.
    std::vector<std::pair<const char*, const char*>> files;
    std::vector<String> memo;
    // The final gauge position. 7 also stands for an opened driver in the test body, while the
    // case without a source file stops at 5.
    int gauge;
    bool tones;  // the three tones of a copied and opened driver
    // Path that has to exist afterwards, or null to leave the disk unchecked.
    const char* installed;
};

// GoogleTest picks this up by argument lookup and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const InstallCase& c, std::ostream* os) {
    *os << c.name;
}

class InstallTest : public DriverWindowTest, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallTest, ReportsEveryStep) {
    const InstallCase& c = GetParam();
    Prepare(c.version, {});
    // Prepare takes an initializer list, which a vector does not convert to. It therefore gets an
    // empty list, and the files of the case are put in place here, still before Start.
    for (const auto& [driver, path] : c.files) windows_->put_driver(driver, path);
    Start();
    Form1->N22->SetChecked(false);  // the copy's tones do not ask
    // Marker texts: a panel or menu caption that still reads "as before" after the click was not
    // written by the handler.
    Form1->StatusBar1->Panels()->Items(1)->SetText("as before");
    Form1->N19->SetCaption("as before");
    // Drops the tones heard during Start, so that the checks below see the ones caused by the
    // click alone.
    ClearTones();

    Form5->SpeedButton1Click(Form5->SpeedButton1);

    EXPECT_THAT(Memo(), ElementsAreArray(c.memo));
    EXPECT_EQ(Form5->Gauge1->Progress(), c.gauge);
    // The outcome is derived from the gauge: 7 means opened, so the menu caption must change and
    // the port must be open; 5 means the marker stays and the port is closed.
    const bool opened = c.gauge == 7;
    EXPECT_EQ(Form1->N19->Caption(), opened ? "Закрыть драйвер" : "as before");
    // The status panel follows the copy and not the opening. In NtInstalled the driver opens and
    // the menu caption changes, yet the panel keeps its marker and no tone sounds.
    EXPECT_EQ(Form1->StatusBar1->Panels()->Items(1)->Text(),
              c.tones ? "Ввод данных в регистры доступен" : "as before");
    if (c.tones) {
        ExpectTones({{200, 150}, {600, 150}, {400, 150}});
    } else {
        EXPECT_TRUE(Tones().empty());
    }
    EXPECT_EQ(Form1->DirectPort1->Opened(), opened);
    if (c.installed != nullptr) {
        EXPECT_TRUE(Exists(c.installed));
    }
}

// The copy message names the folder and not the file. NT systems use SYSTEM32 and 9x uses SYSTEM,
// the same folders as in kNtTarget and k9xTarget.
const String kCopyNt = String("Копирование драйвера в ") + "C:\\WINDOWS" + "\\SYSTEM32\\";
const String kCopy9x = String("Копирование драйвера в ") + "C:\\WINDOWS" + "\\SYSTEM\\";

// The place of the line about the other Windows family differs by path. On NT it follows the
// detection line when a copy is tried, but comes last when the driver is already installed; on 9x
// it comes last in both cases. Without a source file the line "драйвер скопирован" is absent and
// the run ends with kProblem. The lambda turns each name into part of the test name, so names must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallTest,
    ::testing::Values(
        InstallCase{"NtCopied",
                    "xp",
                    {{"Dport.sys", "D:\\Drivers\\Dport.sys"}},
                    {"", kDetect, kNo9x, kCopyNt, "Windows NT/2000/XP - драйвер скопирован ", " ",
                     kTrying, kOpened},
                    7,
                    true,
                    kNtTarget},
        InstallCase{
            "NtInstalled",
            "xp",
            {{"Dport.sys", kNtTarget}},
            {"", kDetect, "Windows NT/2000/XP - драйвер уже установлен, установка не требуется. ",
             " ", kTrying, kOpened, kNo9x},
            7,
            false,
            kNtTarget},
        InstallCase{"NtSourceMissing",
                    "xp",
                    {},
                    {"", kDetect, kNo9x, kCopyNt, " ", kTrying, kProblem},
                    5,
                    false,
                    nullptr},
        InstallCase{"NineXCopied",
                    "98",
                    {{"dport.vxd", "D:\\Drivers\\dport.vxd"}},
                    {"", kDetect, kCopy9x, "Windows 9x - драйвер скопирован ", " ", kTrying,
                     kOpened, kNoNt},
                    7,
                    true,
                    k9xTarget},
        InstallCase{"NineXInstalled",
                    "98",
                    {{"dport.vxd", k9xTarget}},
                    {"", kDetect, "Windows 9x - драйвер уже установлен, установка не требуется.",
                     " ", kTrying, kOpened, kNoNt},
                    7,
                    false,
                    k9xTarget}),
    [](const ::testing::TestParamInfo<InstallCase>& info) { return String(info.param.name); });

// Uses the removal button to fill the folder fields. Edit1 takes the Windows folder on 9x and
// Edit2 on NT systems, and the field of the other family stays empty; for "2000" the folder is
// C:\WINNT.
TEST_F(DriverWindowTest, FoldersShowTheRunningFamily) {
    const struct {
        const char* version;
        const char* folder9x;
        const char* folderNt;
    } cases[] = {{"xp", "", "C:\\WINDOWS"}, {"2000", "", "C:\\WINNT"}, {"98", "C:\\WINDOWS", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Prepare(c.version, {});
        Start();
        Boxes().ExpectMessage();  // the running family's driver file is missing
        Form5->SpeedButton2Click(Form5->SpeedButton2);
        EXPECT_EQ(Form5->Edit1->Text(), c.folder9x);
        EXPECT_EQ(Form5->Edit2->Text(), c.folderNt);
        // SetUp does not run again between passes, so the windows are discarded and the title is
        // set here for the next version.
        Testing::ResetApplication();
        Application->SetTitle("QUILLET");
    }
}

// With the file in its system folder, removal deletes it, fills the gauge to 7 and shows no box.
// The last memo line is kRemoved; the 9x run adds "Выход ! " after it.
TEST_F(DriverWindowTest, RemovalOnNtDeletesThePresentFile) {
    Prepare("xp", {{"Dport.sys", kNtTarget}});
    Start();
    Form5->SpeedButton2Click(Form5->SpeedButton2);
    EXPECT_THAT(Memo(),
                ElementsAre("", "Подготовка к удалению драйвера...", kDetect, "Поиск драйвера... ",
                            "Windows NT/2000/XP - Драйвер обнаружен... ",
                            String("Попытка удаления драйвера  ") + kNtTarget + "...", kRemoved));
    EXPECT_FALSE(Exists(kNtTarget));
    EXPECT_EQ(Form5->Gauge1->Progress(), 7);
    EXPECT_TRUE(Boxes().Seen().empty());
}

// Same steps as on NT, with the vxd in SYSTEM as the target and one more closing line in the memo.
TEST_F(DriverWindowTest, RemovalOn9xDeletesThePresentFileThenLeaves) {
    Prepare("98", {{"dport.vxd", k9xTarget}});
    Start();
    Form5->SpeedButton2Click(Form5->SpeedButton2);
    EXPECT_THAT(Memo(), ElementsAre("", "Подготовка к удалению драйвера...", kDetect,
                                    "Поиск драйвера... ", "Windows 9x - Драйвер обнаружен... ",
                                    String("Попытка удаления драйвера  ") + k9xTarget + "...",
                                    kRemoved, "Выход ! "));
    EXPECT_FALSE(Exists(k9xTarget));
    EXPECT_EQ(Form5->Gauge1->Progress(), 7);
}

// Without a file the gauge stops at 2 and a box names the path that was searched. The two box
// texts differ in their spacing around the path, so they are written out per family and not built
// from one pattern.
TEST_F(DriverWindowTest, RemovalOfAMissingFileSaysSoInABox) {
    const struct {
        const char* version;
        String box;
        std::vector<String> memoEnd;
    } cases[] = {
        {"98",
         String("Драйвер отсутствует, в   ") + k9xTarget + "  удаление не требуется. ",
         {"Поиск драйвера... ", "Выход ! "}},
        {"xp",
         String("Драйвер отсутствует, в ") + kNtTarget + "   удаление не требуется.  ",
         {"Поиск драйвера... "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Prepare(c.version, {});
        Start();
        Boxes().ExpectMessage();
        Form5->SpeedButton2Click(Form5->SpeedButton2);
        // Ends the test before back() is called on an empty list.
        ASSERT_FALSE(Boxes().Seen().empty());
        EXPECT_EQ(Boxes().Seen().back().text, c.box);
        EXPECT_EQ(Boxes().Seen().back().caption, "QUILLET");
        const std::vector<String> memo = Memo();
        // Keeps the iterator arithmetic of the next check inside the memo. For "98" memoEnd has
        // two entries, so the last two memo lines are compared; for "xp" just the last one.
        ASSERT_GE(memo.size(), c.memoEnd.size());
        EXPECT_EQ(std::vector<String>(memo.end() - c.memoEnd.size(), memo.end()), c.memoEnd);
        EXPECT_EQ(Form5->Gauge1->Progress(), 2);
        Testing::ResetApplication();
        Application->SetTitle("QUILLET");
    }
}

// Two installs in one window: the second appends to the memo instead of clearing it, and finds the
// file that the first one copied.
TEST_F(DriverWindowTest, MemoAndGaugeGoOnFromTheLastRun) {
    Prepare("xp", {{"Dport.sys", "D:\\Drivers\\Dport.sys"}});
    Start();
    Form5->SpeedButton1Click(Form5->SpeedButton1);
    const std::size_t first = Memo().size();
    Form5->SpeedButton1Click(Form5->SpeedButton1);  // installed by now
    const std::vector<String> memo = Memo();
    ASSERT_GT(memo.size(), first);
    // The second run starts at index first with an empty line, then the detection line at first +
    // 1, so its verdict is at first + 2. With eight lines from the first run, as in NtCopied, that
    // is memo[10].
    EXPECT_EQ(memo[first + 2],
              "Windows NT/2000/XP - драйвер уже установлен, установка не требуется. ");
    EXPECT_EQ(Form5->Gauge1->Progress(), 7);
}

TEST_F(DriverWindowTest, EachShowingBeepsAndCloseEndsTheModalWindow) {
    Start();
    for (int i = 0; i < 2; ++i) {
        // Registered before ShowModal, which does not return until the window is closed. The
        // callback presses the button from inside the modal loop, and mrAbort comes back because
        // BitBtn1 is of kind bkAbort.
        boxes_->ExpectModal([](TCustomForm* form) {
            EXPECT_EQ(form, Form5);
            EXPECT_TRUE(Testing::UserClick(Form5->BitBtn1));
        });
        EXPECT_EQ(Form5->ShowModal(), mrAbort);
    }
    EXPECT_THAT(win::user::MessageBeeps(), ElementsAre(0u, 0u));
    boxes_->ExpectModal([](TCustomForm*) { Form5->BitBtn1->Click(); });
    // The menu item is a second way to the same window, and its showing adds the third beep.
    Form1->N20->Click();
    EXPECT_EQ(win::user::MessageBeeps().size(), 3u);
}

// Checks the properties set at creation; the window is not shown, so nothing has run that could
// change them.
TEST_F(DriverWindowTest, WindowHoldsItsControls) {
    CreateWindows();
    EXPECT_EQ(Form5->Label1->Caption(), "Информация о процессах");
    EXPECT_EQ(Form5->Label1->Font()->Color(), clBlue);
    EXPECT_EQ(Form5->Label1->Font()->Size(), 12);
    EXPECT_EQ(Form5->Image1->Picture()->Width(), 120);
    EXPECT_EQ(Form5->Image1->Picture()->Height(), 260);
    EXPECT_TRUE(Form5->Edit1->ReadOnly());
    EXPECT_TRUE(Form5->Edit2->ReadOnly());
    EXPECT_EQ(Form5->Memo1->ScrollBars(), ssVertical);
    EXPECT_EQ(Form5->Gauge1->MinValue(), 0);
    EXPECT_EQ(Form5->Gauge1->MaxValue(), 7);
    EXPECT_EQ(Form5->Gauge1->Progress(), 0);
    EXPECT_EQ(Form5->Gauge1->ForeColor(), clBlue);
    EXPECT_EQ(Form5->BitBtn1->Kind(), bkAbort);
    EXPECT_EQ(Form5->BitBtn2->Kind(), bkHelp);
    const struct {
        TButtonControl* button;
        const char* caption;
        const char* hint;
    } buttons[] = {
        {Form5->SpeedButton1, "Установ.", "Для установки драйвера нажмите эту кнопку"},
        {Form5->SpeedButton2, "Удалить", "Удалить драйвер"},
        {Form5->BitBtn1, "Закрыть", "Закрыть это окно"},
        {Form5->BitBtn2, "&Help", "Помощь"},
    };
    // Starts below zero so that a first button at position 0 passes. Each button must then lie
    // strictly to the right of the previous one, which makes the table order the order on the
    // toolbar.
    int left = -1;
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->Parent(), Form5->ToolBar1);
        EXPECT_EQ(b.button->Caption(), b.caption);
        EXPECT_EQ(b.button->Hint(), b.hint);
        EXPECT_GT(b.button->Left(), left) << b.caption;
        left = b.button->Left();
    }
    ASSERT_EQ(Form5->StatusBar1->Panels()->Count(), 1);
    EXPECT_EQ(Form5->StatusBar1->Panels()->Items(0)->Width(), 50);
    EXPECT_EQ(Form5->StatusBar1->Panels()->Items(0)->Alignment(), taCenter);
    EXPECT_TRUE(Form5->StatusBar1->AutoHint);
}

// The main window finds no driver on Start, so its menu still offers to open one. When the splash
// timer fires, the splash goes and the driver window comes up modally.
TEST_F(DriverWindowTest, SplashWithoutADriverOffersTheDriverWindow) {
    Prepare("xp", {});
    Form4 = new TForm4(Application);
    Form4->Show();
    Start();
    ASSERT_EQ(Form1->N19->Caption(), "Открыть драйвер");
    // Set inside the callback, so it stays false if the driver window never appears. It also
    // requires that the beep came before the callback ran and that there was exactly one.
    bool beeped = false;
    boxes_->ExpectModal([&](TCustomForm* form) {
        EXPECT_EQ(form, Form5);
        beeped = win::user::MessageBeeps().size() == 1;
        Form5->BitBtn1->Click();
    });
    // Timers tick by hand in these tests, so the splash stays until this call. The modal window
    // runs within it, which keeps the captured local alive.
    Form4->Timer1->Fire();
    EXPECT_FALSE(Form4->Visible());
    EXPECT_TRUE(beeped);
}

// Needs no Prepare, since the driver that SetUp put at D:\Dport.sys is enough. No beep means the
// driver window was not shown.
TEST_F(DriverWindowTest, SplashWithADriverJustCloses) {
    Form4 = new TForm4(Application);
    Form4->Show();
    Start();
    Form4->Timer1->Fire();
    EXPECT_FALSE(Form4->Visible());
    EXPECT_TRUE(Form1->DirectPort1->Opened());
    EXPECT_TRUE(win::user::MessageBeeps().empty());
}

// Under a window system the splash and the main window each answer their activation, the
// window manager adds its own reports; the main window is activated once, and once more when
// the driver window's modal loop ends.
TEST_F(DriverWindowTest, UnderAWindowSystemTheStartLogsOneBasePerActivation) {
    // The pass without a driver can follow the other because Prepare removes D:\Dport.sys again.
    for (const bool driver : {true, false}) {
        SCOPED_TRACE(driver ? "driver" : "no driver");
        if (driver)
            Prepare("xp", {{"Dport.sys", "D:\\Dport.sys"}});
        else
            Prepare("98", {});
        Testing::PlayWindowSystem();
        Form4 = new TForm4(Application);
        Form4->Show();
        Start();
        // Reports activations in batches, each pumped before the next one comes. The last two
        // batches repeat both windows, yet the log must hold a single base line afterwards.
        for (const auto& batch : std::vector<std::vector<TCustomForm*>>{
                 {Form4}, {Form1}, {Form4, Form1}, {Form4, Form1}}) {
            Testing::WindowReports(batch);
            Testing::Pump();
        }
        EXPECT_EQ(BaseLines(), 1);
        bool onTop = false;
        if (!driver)
            boxes_->ExpectModal([&](TCustomForm* form) {
                // The driver window gets its own activation report while its modal loop runs;
                // Active() and the stay-on-top flag are read after that.
                Testing::WindowReports({Form5});
                Testing::Pump();
                onTop = form == Form5 && Form5->Active() &&
                        Form5->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                Form5->BitBtn1->Click();
            });
        Form4->Timer1->Fire();
        Testing::WindowReports({Form1});
        Testing::Pump();
        EXPECT_FALSE(Form4->Visible());
        EXPECT_TRUE(Form1->Active());
        EXPECT_EQ(onTop, !driver) << "the driver window is above the splash";
        // With a driver no modal window came between, so this last report of Form1 adds nothing
        // and the count stays 1. Without one, the end of the modal loop activates the main window
        // again and makes it 2.
        EXPECT_EQ(BaseLines(), driver ? 1 : 2);
        Testing::ResetApplication();
    }
}

// No driver is prepared and no modal window is expected, so a driver test at this point would show
// itself by opening the driver window.
TEST_F(DriverWindowTest, SplashClosingAfterTheMainWindowTestsNothing) {
    Prepare("xp", {});
    Form4 = new TForm4(Application);
    Form4->Show();
    Start();
    Form1->Close();
    Form4->Close();  // no driver window: the port component has gone
    EXPECT_FALSE(Form4->Visible());
}

TEST_F(DriverWindowTest, SplashIsSizedToItsPicture) {
    Form4 = new TForm4(Application);
    EXPECT_EQ(Form4->Image1->Picture()->Width(), 404);
    EXPECT_EQ(Form4->Image1->Picture()->Height(), 302);
    // The form takes the picture's size by the time it has been shown; the width and height are
    // therefore read after this call.
    Form4->Show();
    EXPECT_TRUE(Testing::SavePng(Form4, QUILLET_SHOT_DIR "/splash.png"));
    EXPECT_EQ(Form4->Width(), 404);
    EXPECT_EQ(Form4->Height(), 302);
}

TEST_F(DriverWindowTest, ScreenshotAfterAnInstall) {
    Prepare("xp", {{"Dport.sys", "D:\\Drivers\\Dport.sys"}});
    Start();
    // Installs before the window is shown, so the picture holds a filled memo and gauge.
    Form5->SpeedButton1Click(Form5->SpeedButton1);
    boxes_->ExpectModal([](TCustomForm*) {
        EXPECT_TRUE(Testing::SavePng(Form5, QUILLET_SHOT_DIR "/driver_window.png"));
        Form5->BitBtn1->Click();
    });
    Form5->ShowModal();
}

}  // namespace
}  // namespace quillet_test
