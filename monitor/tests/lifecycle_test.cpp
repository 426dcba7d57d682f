// Start-up, settings, close and the exception policy of the main window.
#include <fstream>

#include "fixture.h"

namespace quillet_test {
namespace {

using ::testing::ElementsAre;

TEST_F(QuilletTest, StartUpShowsDriverSettingsPortsAndBase) {
    Start();
    EXPECT_EQ(Form1->Caption(), "  QUILLET");
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Form1->N19->Caption(), "Закрыть драйвер");
    EXPECT_EQ(Form1->StatusBar1->Panels()->Items(1)->Text(), "Ввод данных в регистры доступен");
    EXPECT_TRUE(Form1->N22->Checked());
    EXPECT_TRUE(Form1->CheckBox2->Checked());
    EXPECT_TRUE(Form1->CheckBox3->Checked());
    // The log holds a header, the four ports that the default test machine has, then three base
    // lines. The empty strings are lines of their own, so a lost or added blank line fails the
    // comparison.
    EXPECT_THAT(Lines(Form1->RichEdit1->Lines()),
                ElementsAre("Колличество установленных СОМ портов:", "COM1", "COM2", "COM3", "COM4",
                            "", " Базовый регистр порта : $3F8", ""));
    EXPECT_EQ(Form1->RichEdit2->Lines()->Count(), 0);
    // 1016 is the $3F8 of the log line above in decimal: 3 * 256 + 15 * 16 + 8.
    EXPECT_EQ(BasePort, 1016);
    EXPECT_EQ(Application->HintColor(), clLime);
    // The settings key is made at start when missing.
    HKEY key = nullptr;
    // ASSERT rather than EXPECT, so that a failed open ends the test before RegCloseKey gets a
    // null handle.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Quillet\\user", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // Nothing is stored, so no control changes state while the window starts and no confirmation
    // sounds. A stored 0 does sound, as RestoringABoxWithSoundsOnConfirmsTheChange shows.
    EXPECT_TRUE(Tones().empty());
}

// A port missing from mappings keeps the state the fixture gives it, which for COM1 to COM4 is
// present. The listed names are those expected between the header and the base lines.
struct PortsCase {
    std::vector<std::pair<unsigned, const char*>> mappings;
    std::vector<String> listed;
};

class InstalledPortsTest : public QuilletTest, public ::testing::WithParamInterface<PortsCase> {};

TEST_P(InstalledPortsTest, TheRightLogListsTheMachinesSerialPorts) {
    const PortsCase& c = GetParam();
    // The mappings have to be in place before Start, because the port list is written during
    // start-up.
    for (const auto& [n, mapping] : c.mappings) windows_->set_com_port(n, mapping);
    Start();
    std::vector<String> expected{"Колличество установленных СОМ портов:"};
    expected.insert(expected.end(), c.listed.begin(), c.listed.end());
    for (const char* line : {"", " Базовый регистр порта : $3F8", ""}) expected.push_back(line);
    EXPECT_EQ(Lines(Form1->RichEdit1->Lines()), expected);
}

// The second case names only ports 1, 3 and 6. COM2 and COM4 stay from the default machine and
// COM6 is added, so the list is COM2, COM4, COM6: ascending, with gaps kept and numbers above four
// included.
INSTANTIATE_TEST_SUITE_P(
    Machines, InstalledPortsTest,
    ::testing::Values(PortsCase{{{3, "none"}, {4, "none"}}, {"COM1", "COM2"}},
                      PortsCase{{{1, "none"}, {3, "none"}, {6, "uart:1"}},
                                {"COM2", "COM4", "COM6"}},
                      // No serial port: no key, the header alone.
                      PortsCase{{{1, "none"}, {2, "none"}, {3, "none"}, {4, "none"}}, {}}));

TEST_F(QuilletTest, StatusBarHasThreeCentredPanels) {
    CreateWindows();
    TStatusPanels* panels = Form1->StatusBar1->Panels();
    // Stops here when the count is wrong, since the loop below indexes panels 0 to 2.
    ASSERT_EQ(panels->Count(), 3);
    const int widths[] = {330, 220, 300};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panels->Items(i)->Width(), widths[i]);
        EXPECT_EQ(panels->Items(i)->Alignment(), taCenter);
    }
    EXPECT_TRUE(Form1->StatusBar1->AutoHint);
    ASSERT_EQ(Form1->PageControl1->PageCount(), 3);
    EXPECT_EQ(Form1->PageControl1->ActivePage(), Form1->TabSheet1);
    EXPECT_EQ(Form1->TabSheet1->Caption(), "Тест");
    EXPECT_EQ(Form1->TabSheet2->Caption(), "UART контр.");
    EXPECT_EQ(Form1->TabSheet3->Caption(), "Инстр");
    EXPECT_TRUE(Form1->PageControl1->HotTrack());
}

TEST_F(QuilletTest, NoDriverLeavesInputForbiddenAndReadsZero) {
    // The driver goes before Start, because the menu caption and the status text checked below are
    // set from its state at start-up.
    RemoveDriver();
    Start();
    EXPECT_EQ(Form1->N19->Caption(), "Открыть драйвер");
    EXPECT_EQ(Form1->StatusBar1->Panels()->Items(1)->Text(), "Ввод данных в регистры запрещён");
    Form1->Timer1->Fire();
    EXPECT_EQ(Form1->Edit8->Text(), "0");
    EXPECT_EQ(Form1->Edit7->Text(), "$00");
    EXPECT_EQ(Form1->Edit40->Text(), "0 0 0 0 0 0 0 0");
    // The zeros above are shown without a single port read, so they can't be values that came from
    // the hardware.
    EXPECT_EQ(Reads(), 0);
}

// A service database cut after a record's name: set aside with a word, and the driver service
// is registered whole again, so the driver opens at once.
TEST_F(QuilletTest, AHalfServiceRecordIsSetAsideAndTheDriverOpens) {
    std::ofstream(windows_->root() / "services.db", std::ios::binary)
        << "KIT SERVICE DATABASE 1\n[Dport]";
    testing::internal::CaptureStderr();
    Start();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Form1->N19->Caption(), "Закрыть драйвер");
    EXPECT_EQ(Form1->StatusBar1->Panels()->Items(1)->Text(), "Ввод данных в регистры доступен");
    EXPECT_NE(said.find("services.db could not be read"), std::string::npos) << said;
}

// Real ports asked for where their device does not open: as without a driver, and every
// close path still ends the program.
TEST_F(QuilletTest, RealPortsOutOfReachLeaveTheDriverClosed) {
    ::setenv("KIT_HW_PORTS", "/nonexistent/kit-port", 1);
    hw::reset_default_ports();
    testing::internal::CaptureStderr();
    Start();
    Form1->Timer1->Fire();
    Form1->Timer1->Fire();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Form1->N19->Caption(), "Открыть драйвер");
    EXPECT_EQ(Form1->StatusBar1->Panels()->Items(1)->Text(), "Ввод данных в регистры запрещён");
    EXPECT_EQ(Form1->Edit7->Text(), "$00");
    EXPECT_NE(said.find("/nonexistent/kit-port: No such file or directory"), std::string::npos)
        << said;
    Form1->N6->Click();
    ::unsetenv("KIT_HW_PORTS");
    hw::reset_default_ports();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Form1->DirectPort1, nullptr);
}

// One row of stored values. With -1 the StoreSetting call is skipped and the value stays missing
// from the registry, which is a different case from a stored 0.
struct StoredSettings {
    int speeker, dataControl, modalShow;  // -1: not stored
    friend void PrintTo(const StoredSettings& s, std::ostream* os) {
        *os << s.speeker << " " << s.dataControl << " " << s.modalShow;
    }
};

class SettingsTest : public QuilletTest, public ::testing::WithParamInterface<StoredSettings> {};

TEST_P(SettingsTest, StoredValuesSetTheControls) {
    const StoredSettings s = GetParam();
    if (s.speeker >= 0) StoreSetting("Speeker", DWORD(s.speeker));
    if (s.dataControl >= 0) StoreSetting("DataControl", DWORD(s.dataControl));
    if (s.modalShow >= 0) StoreSetting("ModalShow", DWORD(s.modalShow));
    Start();
    // A single comparison covers the three cases: -1 (missing) and nonzero values both differ from
    // 0 and expect a checked control. The row {1, 7, 1} therefore expects CheckBox2 checked, as 1
    // would give.
    EXPECT_EQ(Form1->N22->Checked(), s.speeker != 0);
    EXPECT_EQ(Form1->CheckBox2->Checked(), s.dataControl != 0);
    EXPECT_EQ(Form1->CheckBox3->Checked(), s.modalShow != 0);
    // The header line proves that start-up got past reading the settings. When a setting can't be
    // read, the port list is skipped, as ASettingOfAnotherTypeEndsFormShowSilently checks.
    EXPECT_EQ(Form1->RichEdit1->Lines()->Get(0), "Колличество установленных СОМ портов:");
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsTest,
                         ::testing::Values(StoredSettings{-1, -1, -1}, StoredSettings{0, 1, 1},
                                           StoredSettings{1, 1, 0}, StoredSettings{1, 0, 1},
                                           StoredSettings{0, 0, 0}, StoredSettings{1, 7, 1}));

// Speeker isn't stored, so sounds are on. Restoring the 0 turns CheckBox2 from checked to
// unchecked, and that one change gives the single 1300/50 tone.
TEST_F(QuilletTest, RestoringABoxWithSoundsOnConfirmsTheChange) {
    StoreSetting("DataControl", 0);
    Start();
    EXPECT_FALSE(Form1->CheckBox2->Checked());
    ExpectTones({{1300, 50}});
}

TEST_F(QuilletTest, ASettingOfAnotherTypeEndsFormShowSilently) {
    // A string where a number is expected makes the read fail. DataControl is read before
    // ModalShow, so the 0 stored for ModalShow is never applied and CheckBox3 keeps its checked
    // state.
    StoreText("DataControl", "1");
    StoreSetting("ModalShow", 0);
    Testing::Responder responder;  // no box may show
    Start();
    EXPECT_TRUE(Form1->CheckBox3->Checked());  // not reached
    // The serial-port list is skipped too; the base lines of the activation follow.
    EXPECT_THAT(Lines(Form1->RichEdit1->Lines()),
                ElementsAre("", " Базовый регистр порта : $3F8", ""));
}

TEST_F(QuilletTest, FirstCloseWritesEverySettingAsOneAndPlaysTheFarewell) {
    Start();
    // Drops whatever sounded before, so the three tones below can only come from Close.
    ClearTones();
    Form1->Close();
    EXPECT_EQ(Setting("Speeker"), 1);
    EXPECT_EQ(Setting("DataControl"), 1);
    EXPECT_EQ(Setting("ModalShow"), 1);
    ExpectTones({{200, 150}, {600, 150}, {400, 150}});
    EXPECT_EQ(Form1->DirectPort1, nullptr);
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_TRUE(Application->Terminated());
}

// A full disk under the settings: the close still ends the program, and stderr says what was
// not kept and why.
TEST_F(QuilletTest, ASettingThatCannotBeSavedDoesNotStopTheClose) {
    Start();
    Form1->N22->SetChecked(false);
    win::testing::StderrPipe said;
    {
        win::testing::FullDisk full;
        Form1->Close();
    }
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Form1->DirectPort1, nullptr);
    EXPECT_NE(said.text().find("HKEY_CURRENT_USER\\Quillet\\user\\Speeker not saved: " +
                               (windows_->root() / "registry" / "user.hive").string() +
                               ": File too large"),
              std::string::npos)
        << said.text();
    EXPECT_EQ(Setting("Speeker"), -1);
}

TEST_F(QuilletTest, CloseWritesTheControlsStates) {
    Start();
    Form1->N22->SetChecked(false);
    Form1->CheckBox3->SetChecked(false);
    // Cleared after the controls change, because changing a box can sound by itself. The empty
    // list at the end then speaks for Close alone, which leaves out the farewell when N22 is
    // unchecked.
    ClearTones();
    Form1->Close();
    EXPECT_EQ(Setting("Speeker"), 0);
    EXPECT_EQ(Setting("DataControl"), 1);
    EXPECT_EQ(Setting("ModalShow"), 0);
    EXPECT_TRUE(Tones().empty());
}

TEST_F(QuilletTest, SpeekerStoredAsZeroEndsWithoutTones) {
    StoreSetting("Speeker", 0);
    Start();
    EXPECT_FALSE(Form1->N22->Checked());
    Form1->Close();
    EXPECT_TRUE(Tones().empty());
}

// Close sets DirectPort1 to null, yet Form1 and its handlers can still be called. The timer, the
// tone method, button clicks and the bit read must each do nothing on the port; the bit read
// answers false.
TEST_F(QuilletTest, NothingTouchesThePortComponentAfterClose) {
    Start();
    Form1->Close();
    ClearAccesses();
    ClearTones();
    Form1->Timer1->Fire();
    Form1->SoundConfirmation(1300, 50);
    Form1->Button57Click(Form1->Button57);
    Form1->SpeedButton22Click(Form1->SpeedButton22);
    EXPECT_FALSE(Form1->ReadRegisterBit(0));
    Form1->N22Click(Form1->N22);
    EXPECT_TRUE(Accesses().empty());
    EXPECT_TRUE(Tones().empty());
}

TEST_F(QuilletTest, AppExceptionDropsEveryOtherExceptionSilently) {
    Start();
    // No message is expected from this responder, and Seen stays empty only if neither exception
    // brings up a box.
    Testing::Responder responder;
    EConvertError error("'abc' is not a valid integer value");
    Application->HandleException(Form1, error);
    Exception plain("anything");
    Application->HandleException(Form1, plain);
    EXPECT_TRUE(responder.Seen().empty());
}

TEST_F(QuilletTest, AppExceptionShowsASerialPortErrorInABox) {
    Start();
    Testing::Responder responder;
    responder.ExpectMessage();
    Form1->Comm1->SetDeviceName("Com9");
    // Guard hands what the call throws to the application's exception handling. Com9 isn't among
    // the default ports, so Open fails and its error is of the kind that is shown, unlike the two
    // in the test above.
    Application->Guard(Form1->Comm1, [] { Form1->Comm1->Open(); });
    ASSERT_EQ(responder.Seen().size(), 1u);
    EXPECT_EQ(responder.Seen()[0].caption, "QUILLET");
    EXPECT_EQ(responder.Seen()[0].text, "Ошибка: Error accessing specified device (Error: 2) ");
    EXPECT_FALSE(Form1->Comm1->PortOpened());
}

TEST_F(QuilletTest, SerialPortDesignValues) {
    CreateWindows();
    EXPECT_EQ(Form1->Comm1->DeviceName(), "Com1");
    EXPECT_EQ(Form1->Comm1->FlowControl(), fcCTS);
    // Bits gives the set as a mask: 0x1FF has the nine lowest bits on, 0x1F the five lowest.
    EXPECT_EQ(Form1->Comm1->MonitorEvents().Bits(), 0x1FF);
    EXPECT_EQ(Form1->Comm1->Options().Bits(), 0x1F);
    EXPECT_EQ(Form1->Comm1->BaudRate(), br9600);
}

TEST_F(QuilletTest, ClosingTheWindowClosesAnOpenSerialPort) {
    Start();
    // The port has to be really open first, otherwise the check after N6Click would pass without
    // the window closing anything.
    Form1->Comm1->Open();
    ASSERT_TRUE(Form1->Comm1->PortOpened());
    Form1->N6Click(Form1->N6);
    EXPECT_FALSE(Form1->Comm1->PortOpened());
    EXPECT_TRUE(Application->Terminated());
}

}  // namespace
}  // namespace quillet_test
