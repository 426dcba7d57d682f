// The program block and the frames of the five windows.
#include <QTimer>

#include "fixture.h"
#include "monitor/Project2.h"
#include "monitor/Unit4.h"

namespace quillet_test {
namespace {

// Runs the program block from start to finish, then checks the windows' captions and frames, the
// closing of the splash window, and pictures of the main window with its tabs. The first test
// enters through Project2, which returns only after the main window closes, so a queued callback
// looks at the running program and then ends it. The other tests build the windows through the
// fixture and fire timers by hand instead of waiting for them.
TEST_F(QuilletTest, ProgramBlockCreatesTheWindowsInOrderAndRunsUntilTheMainWindowCloses) {
    std::vector<TCustomForm*> forms;
    bool mainVisible = false;
    bool othersHidden = false;
    bool splashShown = false;
    // Queued before Project2 is called, since that call blocks; it fires once events are
    // processed. It notes the state in locals, because the checks come after the windows have
    // closed.
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < Screen->FormCount(); ++i) forms.push_back(Screen->Forms(i));
        mainVisible = Form1->Visible();
        othersHidden = !Form2->Visible() && !Form3->Visible() && !Form5->Visible();
        splashShown = Form4->Visible();
        Form1->Close();
    });
    char name[] = "quillet";
    char* argv[] = {name, nullptr};
    int argc = 1;
    EXPECT_EQ(Project2(argc, argv), 0);
    ASSERT_EQ(forms.size(), 5u);
    EXPECT_EQ(forms[0], Form4);
    // The splash window is created before the main window, yet Form1 must become the application's
    // main form.
    EXPECT_EQ(forms[1], Form1);
    EXPECT_EQ(forms[2], Form2);
    EXPECT_EQ(forms[3], Form3);
    EXPECT_EQ(forms[4], Form5);
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Application->Title(), "QUILLET");
    EXPECT_EQ(Form4->Owner(), Application);
    EXPECT_TRUE(mainVisible);
    EXPECT_TRUE(othersHidden);
    EXPECT_TRUE(splashShown);
    EXPECT_EQ(Setting("Speeker"), 1);
}

TEST_F(QuilletTest, WindowsCarryTheirCaptionsAndFrames) {
    // The splash window is made first, the same order as in the program block.
    Form4 = new TForm4(Application);
    CreateWindows();
    EXPECT_EQ(Form1->Caption(), "  QUILLET");
    EXPECT_EQ(Form1->WindowState(), wsMaximized);
    EXPECT_EQ(Form1->Position(), poDesktopCenter);
    EXPECT_TRUE(Form1->AutoSize());
    EXPECT_EQ(Form1->Menu(), Form1->MainMenu1);
    EXPECT_EQ(Form2->Caption(), "Просмотр");
    EXPECT_EQ(Form3->Caption(), "О программе");
    EXPECT_EQ(Form3->BorderStyle(), bsDialog);
    EXPECT_EQ(Form4->BorderStyle(), bsNone);
    EXPECT_EQ(Form4->FormStyle(), fsStayOnTop);
    EXPECT_EQ(Form4->Color(), clWhite);
    // The 46 leading spaces are part of the caption.
    EXPECT_EQ(Form5->Caption(), std::string(46, ' ') + "Установка драйвера");
    EXPECT_EQ(Form5->BorderStyle(), bsDialog);
    EXPECT_EQ(Form5->BorderIcons(), TBorderIcons{biSystemMenu});
    // The casts give the three different classes one element type, which the braced list needs.
    for (TCustomForm* form : {static_cast<TCustomForm*>(Form3), static_cast<TCustomForm*>(Form4),
                              static_cast<TCustomForm*>(Form5)})
        EXPECT_EQ(form->Position(), poDesktopCenter);
}

TEST_F(QuilletTest, SplashClosesItselfOnlyOnceTheMainWindowShows) {
    Form4 = new TForm4(Application);
    Form4->Show();
    CreateWindows();
    EXPECT_EQ(Form4->Timer1->Interval(), 5000u);
    // With the main window still hidden, the tick leaves the splash visible but stops its timer.
    // The timer must be enabled again for the second half.
    Form4->Timer1->Fire();
    EXPECT_TRUE(Form4->Visible());
    EXPECT_FALSE(Form4->Timer1->Enabled());

    Form4->Timer1->SetEnabled(true);
    Form1->Show();
    Form4->Timer1->Fire();
    EXPECT_FALSE(Form4->Visible());
    EXPECT_FALSE(Form4->Timer1->Enabled());
}

TEST_F(QuilletTest, ScreenshotOfTheMainWindowOnComOne) {
    Start();
    pc_->bus().out(0x3FB, 0x03);
    pc_->bus().out(0x3FF, 0xA5);
    Form1->Timer1->Fire();
    Testing::Pump(50);
    const String file = String(QUILLET_SHOT_DIR) + "/quillet-com1.png";
    ASSERT_TRUE(Testing::SavePng(Form1, file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    // The other two tabs, for a look at their layout.
    for (int page : {1, 2}) {
        Form1->PageControl1->SetActivePageIndex(page);
        Testing::Pump(20);
        const String tab = String(QUILLET_SHOT_DIR) + "/quillet-tab" + IntToStr(page + 1) + ".png";
        EXPECT_TRUE(Testing::SavePng(Form1->PageControl1, tab));
    }
}

}  // namespace
}  // namespace quillet_test
