// The help texts shown in the viewer and the about box.
#include <fstream>
#include <sstream>

#include "windows_fixture.h"

namespace quillet_test {
namespace {

using ::testing::ElementsAre;

// Checks the texts the program shows: help files in the viewer Form2 and the about box Form3. Each
// help case writes a small file to the emulated disk, opens it by a button, a key or a handler,
// and reads the viewer's caption and lines while it is up, since the caption returns to its
// default afterwards. Other tests cover a missing file and the help files that ship with the
// program. The about tests copy the text of Form3 once in SetUp and then check its layout line by
// line.
struct HelpCase {
    const char* name;
    // Kept as a callable because the table is built before the windows exist. Form1 and Form5 are
    // looked up when the case runs, after Start.
    std::function<void()> open;
    const char* file;
    const char* caption;
    bool mainWindowTones;  // 500/150, then 700/150 after the viewer closes
};

// Makes GoogleTest report a failing case by its name; the callable in the struct has no readable
// form.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpTest : public WindowsTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpTest, ShowsItsFileModallyUnderItsCaption) {
    const HelpCase& c = GetParam();
    Start();
    // The case's relative name goes under D:\, for example D:\Doc\Tool.txt, before the help is
    // opened.
    PutText(String("D:\\") + c.file, "Строка 1\r\nСтрока 2\r\n");
    String caption;
    std::vector<String> text;
    // The callback runs while the viewer is up. Caption and lines are copied out here because the
    // caption is back to "Просмотр" once the viewer has closed.
    ExpectViewer([&] {
        caption = Form2->Caption();
        text = Lines(Form2->RichEdit1->Lines());
        // Forgets what sounded until now, so the 500 and 700 tones expected below must both come
        // after this point.
        ClearTones();
    });
    ClearTones();
    c.open();
    EXPECT_EQ(caption, c.caption);
    // The line break at the end of the file does not produce a third, empty line.
    EXPECT_THAT(text, ElementsAre("Строка 1", "Строка 2"));
    EXPECT_EQ(Form2->Caption(), "Просмотр");
    if (c.mainWindowTones) {
        ExpectTones({{500, 150}, {700, 150}});
    } else {
        EXPECT_TRUE(Tones().empty());
    }
}

// F1 and the tools button must lead to the same file and caption. The driver window's help goes
// through the same viewer but is opened from Form5, and no tones are expected for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpTest,
    ::testing::Values(HelpCase{"ToolsButton", [] { Testing::UserClick(Form1->SpeedButton26); },
                               "Doc\\Tool.txt", "Работа с панелью инструментов контроллера", true},
                      HelpCase{"F1", [] { Testing::PressShortCut(Form1, TextToShortCut("F1")); },
                               "Doc\\Tool.txt", "Работа с панелью инструментов контроллера", true},
                      HelpCase{"TerminalButton", [] { Testing::UserClick(Form1->SpeedButton23); },
                               "Doc\\uart.txt", "Работа с панелью приёмопередатчиком UART", true},
                      HelpCase{"DriverWindow", [] { Form5->BitBtn2Click(Form5->BitBtn2); },
                               "Doc\\Install.txt", "Установка драйвера", false}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return String(info.param.name); });

// No help file is written here, so each button has to give up quietly. The "kept" line shows that
// the viewer's text is not cleared by a failed attempt.
TEST_F(WindowsTest, MissingHelpFileShowsNothingAndSoundsNothing) {
    Start();
    Form2->RichEdit1->Lines()->Add("kept");
    ClearTones();
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton26));  // a viewer shown would fail here
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton23));
    // Start creates Form5 but does not show it. It is shown here because its button is pressed as
    // a user would, not by calling the handler.
    Form5->Show();
    ASSERT_TRUE(Testing::UserClick(Form5->BitBtn2));
    EXPECT_TRUE(Tones().empty());
    EXPECT_TRUE(Boxes().Seen().empty());
    EXPECT_EQ(Form2->Caption(), "Просмотр");
    EXPECT_THAT(Lines(Form2->RichEdit1->Lines()), ElementsAre("kept"));
}

// Sends the shipped copy of each help text through the viewer's loader and compares the lines with
// the copy in the source folder, so a letter lost or changed on the way shows up as a difference.
TEST_F(WindowsTest, ShippedHelpTextsAreReadable) {
    Start();
    for (const char* file : {"Tool.txt", "uart.txt", "Install.txt"}) {
        SCOPED_TRACE(file);
        const std::filesystem::path shipped = std::filesystem::path(QUILLET_BIN_DIR) / "Doc" / file;
        // Reports a help text that was not shipped by its name; copy_file below would throw
        // instead.
        ASSERT_TRUE(std::filesystem::exists(shipped));
        // Does nothing if the folder exists, as it does from the second file on.
        std::filesystem::create_directories(windows_->cwd() / "Doc");
        std::filesystem::copy_file(shipped, windows_->cwd() / "Doc" / file,
                                   std::filesystem::copy_options::overwrite_existing);
        Form2->RichEdit1->Lines()->LoadFromFile(String("Doc\\") + file);
        std::ifstream source(std::filesystem::path(QUILLET_SOURCE_DIR) / "Doc" / file);
        std::stringstream text;
        text << source.rdbuf();
        EXPECT_EQ(Lines(Form2->RichEdit1->Lines()), SplitLines(text.str()))
            << "every letter comes through code page 1251";
    }
}

TEST_F(WindowsTest, ScreenshotOfTheViewerWithAHelpText) {
    Start();
    std::filesystem::create_directories(windows_->cwd() / "Doc");
    std::filesystem::copy_file(std::filesystem::path(QUILLET_BIN_DIR) / "Doc" / "Tool.txt",
                               windows_->cwd() / "Doc" / "Tool.txt");
    // The picture has to be taken from inside the viewer's modal showing, so it is registered
    // before the click that opens it.
    ExpectViewer([] { EXPECT_TRUE(Testing::SavePng(Form2, QUILLET_SHOT_DIR "/viewer_help.png")); });
    Form1->SpeedButton26->Click();
}

// Reads the about text from the created window without showing it. The base SetUp must come first
// because Start needs the emulated Windows and PC.
class AboutTest : public WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        Start();
        about_ = Lines(Form3->RichEdit1->Lines());
    }
    std::vector<String> about_;
};

TEST_F(AboutTest, TextBeginsWithThePurposeAndEndsWithTheVersion) {
    // Guards the fixed indices below and keeps n - 3 from wrapping around on a short text.
    ASSERT_GE(about_.size(), 10u);
    EXPECT_EQ(about_[0], "Программа предназначена для визуального ");
    EXPECT_TRUE(about_[6].ends_with("следующие возможности:"));
    // The six lines are joined without a separator, so the list of systems is found even when it
    // runs across a line break.
    const String purpose = about_[0] + about_[1] + about_[2] + about_[3] + about_[4] + about_[5];
    EXPECT_NE(purpose.find("Windows 9x/ME/NT/2000/XP"), String::npos);
    EXPECT_EQ(about_[7], "");
    const std::size_t n = about_.size();
    EXPECT_EQ(about_[n - 3], String(11, ' '));
    EXPECT_EQ(about_[n - 2], String(12, ' ') + String(25, '^'));
    EXPECT_EQ(about_[n - 1], "            Версия  1.1    (  13. 09. 04)");
}

// Each search starts where the previous paragraph was found, so a paragraph that is present but
// out of order fails as well.
TEST_F(AboutTest, EightNumberedParagraphsFollowInOrderBetweenEmptyLines) {
    const char* const starts[] = {
        "1. Постоянный мониторинг  всех восьми регистров ",
        "2. Запись в регистры значений в форматах HEX и ",
        "3. Отслеживание изменений в регистрах  и ",
        "4. Ведение LOGa принятых и переданных данных на ",
        "5. Просмотр и сохранение LOG файлов, поиск.",
        "6. Имеется встроенный приёмопередатчик для ",
        "7. Индикатор контроля активного состояния ",
        "8. Возможность  контроля любого порта ",
    };
    std::size_t at = 0;
    for (const char* start : starts) {
        auto it = std::find(about_.begin() + std::ptrdiff_t(at), about_.end(), String(start));
        // Has to stop the test here: the position and the look at the line before it need a real
        // match.
        ASSERT_NE(it, about_.end()) << start;
        at = std::size_t(it - about_.begin());
        EXPECT_EQ(about_[at - 1], "") << start;
    }
    String all;
    // Joined with line breaks this time, so each phrase looked for below must stand within a
    // single line.
    for (const String& line : about_) all += line + "\n";
    EXPECT_NE(all.find("HEX ($00-$FF)"), String::npos);
    EXPECT_NE(all.find("(1-2-4-8-16-32-64-128)"), String::npos);
    EXPECT_NE(all.find("(17 основных команд)"), String::npos);
}

// Walks down from the driver line d: the component line is d + 1, four pairs of empty and indented
// line fill d + 2 to d + 9, and the line of eleven spaces that
// TextBeginsWithThePurposeAndEndsWithTheVersion finds third from the end is d + 10.
TEST_F(AboutTest, DriverLineThenIndentedContactsBetweenEmptyLines) {
    auto it = std::find(about_.begin(), about_.end(), "Программа использует драйвер I/O dport.");
    ASSERT_NE(it, about_.end());
    EXPECT_EQ(*(it - 1), "");
    ++it;
    EXPECT_FALSE(it->empty()) << "the line naming the serial component";
    ++it;
    for (int contact = 0; contact < 4; ++contact) {
        // Both lines of the pair must exist before the iterator is read and moved.
        ASSERT_LT(it + 1, about_.end());
        EXPECT_EQ(*it++, "") << contact;
        EXPECT_TRUE(it->starts_with(String(12, ' '))) << *it;
        // With the check before it this fixes the indent at exactly twelve spaces.
        EXPECT_NE(it->at(12), ' ') << *it;
        ++it;
    }
    EXPECT_EQ(*it, String(11, ' '));
}

TEST_F(AboutTest, BoxShowsModallyFromTheMenuAndItsButtonClosesIt) {
    EXPECT_EQ(Form3->Label1->Caption(), "Quillet");
    EXPECT_EQ(Form3->Label1->Font()->Color(), clRed);
    EXPECT_EQ(Form3->Label1->Font()->Size(), 15);
    EXPECT_EQ(Form3->Label1->Font()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(Form3->Label1->Font()->Name(), "Small Fonts");
    EXPECT_EQ(Form3->RichEdit1->BorderStyle(), bsNone);
    EXPECT_EQ(Form3->RichEdit1->Color(), clBtnFace);
    EXPECT_EQ(Form3->RichEdit1->ScrollBars(), ssVertical);
    EXPECT_EQ(Form3->RichEdit1->Width(), 281);
    EXPECT_EQ(Form3->RichEdit1->Height(), 157);
    EXPECT_EQ(Form3->Image1->Picture()->Width(), 32);
    EXPECT_EQ(Form3->Image2->Picture()->Width(), 132);
    EXPECT_EQ(Form3->Image2->Picture()->Height(), 34);
    EXPECT_EQ(Form3->BitBtn1->Caption(), "Это хорошо");
    EXPECT_EQ(Form3->BitBtn1->Kind(), bkOK);
    EXPECT_EQ(Form3->Panel1->BorderStyle(), bsSingle);

    // Stays false if the menu item opens nothing, so an absent box fails the test too. The
    // callback must press the button, as the click on the menu returns only after the box has
    // closed.
    bool modal = false;
    boxes_->ExpectModal([&](TCustomForm* form) {
        modal = form == Form3 && Form3->Visible();
        EXPECT_TRUE(Testing::SavePng(Form3, QUILLET_SHOT_DIR "/about.png"));
        EXPECT_TRUE(Testing::UserClick(Form3->BitBtn1));
    });
    Form1->N16->Click();
    EXPECT_TRUE(modal);
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(Form3->Width(), 299);
    EXPECT_EQ(Form3->Height(), 296);
}

}  // namespace
}  // namespace quillet_test
