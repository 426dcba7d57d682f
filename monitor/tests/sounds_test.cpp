// Sound confirmations: the pattern, its gate and the sound switch.
#include "fixture.h"

namespace quillet_test {
namespace {

TEST_F(QuilletTest, ConfirmationSoundsThroughTheSpeakerWhenOn) {
    Start();
    ClearTones();
    // The speaker model keeps its own record apart from the one ExpectTones reads, so both are
    // emptied before the call under test.
    pc_->speaker().clear_tones();
    Form1->SoundConfirmation(1300, 50);
    ExpectTones({{1300, 50}});
    // The speaker model sounded it too, for as long.
    EXPECT_FALSE(pc_->speaker().sounding());
    const std::vector<hw::Tone> heard = pc_->speaker().tones();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().divisor, Divisor(1300));
    // Only a lower bound is set: 50 ms less half a millisecond, so 49.5 ms passes and a late stop
    // on a loaded machine does too. The ASSERT above guards back() against an empty record.
    EXPECT_GE(*heard.back().length, std::chrono::milliseconds(50) - std::chrono::microseconds(500));
}

TEST_F(QuilletTest, ConfirmationIsSilentWhenSwitchedOff) {
    Start();
    Form1->N22->SetChecked(false);
    ClearTones();
    // Accesses are checked as well as tones: with the switch off, a confirmation must not touch
    // the ports at all, not merely stay inaudible.
    ClearAccesses();
    Form1->SoundConfirmation(1300, 50);
    EXPECT_TRUE(Tones().empty());
    EXPECT_TRUE(Accesses().empty());
}

TEST_F(QuilletTest, ConfirmationIsSilentWithoutDriver) {
    // The driver goes before Start(), so the form comes up without it, and the steps below,
    // closing included, run in that state.
    RemoveDriver();
    Start();
    ClearTones();
    Form1->SoundConfirmation(1300, 50);
    Form1->SpeedButton24Click(Form1->SpeedButton24);
    Form1->N22Click(Form1->N22);
    Form1->Close();
    EXPECT_TRUE(Tones().empty());
    EXPECT_FALSE(Form1->N22->Checked());  // the switch still works
}

TEST_F(QuilletTest, SwitchSoundsOnlyWhenTurnedOff) {
    Start();
    ClearTones();
    // N22Click itself flips the mark. The first call turns sounds off and still plays 1600 Hz for
    // 60 ms; the second turns them on and plays nothing.
    Form1->N22Click(Form1->N22);
    EXPECT_FALSE(Form1->N22->Checked());
    ExpectTones({{1600, 60}});
    ClearTones();
    Form1->N22Click(Form1->N22);
    EXPECT_TRUE(Form1->N22->Checked());
    EXPECT_TRUE(Tones().empty());
}

TEST_F(QuilletTest, SwitchHasItsShortCut) {
    Start();
    EXPECT_EQ(Form1->N22->ShortCut(), TextToShortCut("F4"));
    EXPECT_EQ(Form1->N22->Caption(), "Использов. звуковые подтвержд.");
    ClearTones();
    ASSERT_TRUE(Testing::PressShortCut(Form1, TextToShortCut("F4")));
    EXPECT_FALSE(Form1->N22->Checked());
    ExpectTones({{1600, 60}});
}

TEST_F(QuilletTest, ConfirmationReopensAClosedDriver) {
    Start();
    // The driver is closed behind the form's back, without its menu item, so the caption checked
    // at the end shows that reopening for a tone leaves the menu alone.
    Form1->DirectPort1->CloseDriver();
    ClearTones();
    Form1->SoundConfirmation(1300, 50);
    ExpectTones({{1300, 50}});
    EXPECT_TRUE(Form1->DirectPort1->Opened());
    EXPECT_EQ(Form1->N19->Caption(), "Закрыть драйвер");  // left as FormShow set it
}

TEST_F(QuilletTest, SettingBoxesConfirmTheirClicks) {
    Start();
    for (TCheckBox* box : {Form1->CheckBox2, Form1->CheckBox3}) {
        ClearTones();
        ASSERT_TRUE(Testing::UserClick(box));
        // Both boxes start checked, so one click clears them; the tone comes with a clearing click
        // too.
        EXPECT_FALSE(box->Checked());
        ExpectTones({{1300, 50}});
    }
}

TEST_F(QuilletTest, ModalBoxClosesAShownViewer) {
    Start();
    Form2->Show();
    ASSERT_TRUE(Form2->Visible());
    Form1->CheckBox3Click(Form1->CheckBox3);
    EXPECT_FALSE(Form2->Visible());
}

TEST_F(QuilletTest, BitAndWriteButtonsAndBaseChoicePlayNothing) {
    Start();
    ClearTones();
    Testing::UserClick(Form1->Button64);
    Testing::UserClick(Form1->SpeedButton22);
    Testing::UserSelect(Form1->ComboBox1, 4);
    // The timer is fired by hand so that one refresh falls within the silent stretch being
    // checked.
    Form1->Timer1->Fire();
    EXPECT_TRUE(Tones().empty());
}

}  // namespace
}  // namespace quillet_test
