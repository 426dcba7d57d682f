// The register-change log, the data log and the log tools of the main window.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "hw/testing/register_file.h"
#include "monitor/clock.h"
#include "windows_fixture.h"

namespace quillet_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr std::uint16_t kCom1 = 0x3F8;

// The main window at 12:34:56 with plain registers in place of COM1's UART, so every register
// holds what the test puts there.
class LogTest : public WindowsTest {
  protected:
    // The base class runs first because pc_ is used here. COM1's UART must leave the bus before
    // the register file takes the same eight ports, 3F8h to 3FFh.
    void SetUp() override {
        WindowsTest::SetUp();
        SetTimeSource([] { return TTimeOfDay{12, 34, 56}; });
        pc_->bus().detach(pc_->com(1));
        registers_ = std::make_unique<hw::RegisterFile>(pc_->bus(), kCom1, 8);
    }
    // The windows go first, while the ports they poll still answer, and the registers after them.
    // The time source is set through a free function and would outlast the fixture, so it is
    // emptied here.
    void TearDown() override {
        WindowsTest::TearDown();
        registers_.reset();
        SetTimeSource({});
    }
    // Started on COM1, with the first poll behind it.
    void StartOnCom1() {
        // With the registers as SetUp leaves them, this poll writes no block. That is why the
        // tests below can compare the whole left log and expect the first block to carry number 1.
        Start();
        Form1->Timer1->Fire();
    }
    // Only stores the value. Nothing is logged until the next timer tick, so a test can put
    // several registers in place before one poll. The cast is needed because the sum is an int.
    void Set(int k, std::uint8_t value) { registers_->set(std::uint16_t(kCom1 + k), value); }
    // Register k takes the value and the poll sees it.
    void Change(int k, std::uint8_t value) {
        Set(k, value);
        Form1->Timer1->Fire();
    }
    // The names run against the positions: RichEdit2 is the left log with the register changes,
    // RichEdit1 the right one with the data lines.
    static std::vector<String> Left() { return Lines(Form1->RichEdit2->Lines()); }
    static std::vector<String> Right() { return Lines(Form1->RichEdit1->Lines()); }

    std::unique_ptr<hw::RegisterFile> registers_;
};

// One register change and the complete block it must write: a blank line, the numbered header,
// another blank line, then a line for each logged bit.
struct BlockCase {
    int reg;
    std::uint8_t value;
    std::vector<String> lines;
    friend void PrintTo(const BlockCase& c, std::ostream* os) {
        *os << "+" << c.reg << " = " << int(c.value);
    }
};

class ChangeBlockTest : public LogTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ChangeBlockTest, ChangeWritesANumberedBlockOfTheNamedBits) {
    const BlockCase& c = GetParam();
    StartOnCom1();
    // Cleared after the start, so the last check shows that writing a block makes no sound.
    ClearTones();
    Change(c.reg, c.value);
    EXPECT_THAT(Left(), ElementsAreArray(c.lines));
    EXPECT_TRUE(Tones().empty());
}

// A bit line holds the time, the value in hex and binary, the register number, the bit's mask, its
// state and its name. For 05h (0000 0101) on register 1, masks 1 and 4 are ON and masks 2 and 8
// OFF; unset bits get a line too. Bits without a name get none: C1h on register 2 shows its two
// top bits in the binary text, but only masks 1, 2 and 4 have lines. The uneven spaces around ON
// and OFF are part of the expected text.
INSTANTIATE_TEST_SUITE_P(
    Registers, ChangeBlockTest,
    ::testing::Values(
        BlockCase{1,
                  0x05,
                  {"", " [ 1 ]    Разрешение прерываний:  регистр  $3F9", "",
                   " 12:34:56  $05     0 0 0 0 0 1 0 1  : [ 1 ] > [ 1 ]    ON  >  RxRD",
                   " 12:34:56  $05     0 0 0 0 0 1 0 1  : [ 1 ] > [ 2 ]    OFF >  TDE",
                   " 12:34:56  $05     0 0 0 0 0 1 0 1  : [ 1 ] > [ 4 ]    ON  >  ERBK",
                   " 12:34:56  $05     0 0 0 0 0 1 0 1  : [ 1 ] > [ 8 ]    OFF >  SINP"}},
        BlockCase{2,
                  0xC1,
                  {"", " [ 1 ]    Индентификация прерываний:  регистр  $3FA", "",
                   " 12:34:56  $C1     1 1 0 0 0 0 0 1  : [ 2 ] > [ 1 ]    ON  >  PND",
                   " 12:34:56  $C1     1 1 0 0 0 0 0 1  : [ 2 ] > [ 2 ]    OFF >  ID0",
                   " 12:34:56  $C1     1 1 0 0 0 0 0 1  : [ 2 ] > [ 4 ]    OFF >  ID1"}},
        BlockCase{3,
                  0x9B,
                  {"", " [ 1 ]    Формат данных:  регистр  $3FB", "",
                   " 12:34:56  $9B     1 0 0 1 1 0 1 1  : [ 3 ] > [ 1 ]    ON   > DAB0",
                   " 12:34:56  $9B     1 0 0 1 1 0 1 1  : [ 3 ] > [ 2 ]    ON   > DAB1",
                   " 12:34:56  $9B     1 0 0 1 1 0 1 1  : [ 3 ] > [ 4 ]    OFF >  STOP",
                   " 12:34:56  $9B     1 0 0 1 1 0 1 1  : [ 3 ] > [ 8 ]    ON   > PAR0",
                   " 12:34:56  $9B     1 0 0 1 1 0 1 1  : [ 3 ] > [ 16 ]  ON  >  PAR1",
                   " 12:34:56  $9B     1 0 0 1 1 0 1 1  : [ 3 ] > [ 32 ]  OFF >  PAR2",
                   " 12:34:56  $9B     1 0 0 1 1 0 1 1  : [ 3 ] > [ 64 ]  OFF >  BRK",
                   " 12:34:56  $9B     1 0 0 1 1 0 1 1  : [ 3 ] > [128]  ON  >  DLAB"}},
        // Bits 5 to 7 are not logged: the five lines look as for 08h.
        BlockCase{4,
                  0xE8,
                  {"", " [ 1 ]    Управление модемом:  регистр  $3FC", "",
                   " 12:34:56  $E8     1 1 1 0 1 0 0 0  : [ 4 ] > [ 1 ]    OFF >  DTR",
                   " 12:34:56  $E8     1 1 1 0 1 0 0 0  : [ 4 ] > [ 2 ]    OFF >  RTS",
                   " 12:34:56  $E8     1 1 1 0 1 0 0 0  : [ 4 ] > [ 4 ]    OFF >  OUT1",
                   " 12:34:56  $E8     1 1 1 0 1 0 0 0  : [ 4 ] > [ 8 ]    ON  >  OUT2",
                   " 12:34:56  $E8     1 1 1 0 1 0 0 0  : [ 4 ] > [ 16 ]  OFF >  LOOP"}},
        BlockCase{5,
                  0x61,
                  {"", " [ 1 ]    Состояние UART приёмопередатчика:  регистр  $3FD", "",
                   " 12:34:56  $61     0 1 1 0 0 0 0 1  : [ 5 ] > [ 1 ]    ON   > RxRD",
                   " 12:34:56  $61     0 1 1 0 0 0 0 1  : [ 5 ] > [ 2 ]    OFF >  OVRE",
                   " 12:34:56  $61     0 1 1 0 0 0 0 1  : [ 5 ] > [ 4 ]    OFF >  PARE",
                   " 12:34:56  $61     0 1 1 0 0 0 0 1  : [ 5 ] > [ 8 ]    OFF >  FRME",
                   " 12:34:56  $61     0 1 1 0 0 0 0 1  : [ 5 ] > [ 16 ]  OFF >  BREK",
                   " 12:34:56  $61     0 1 1 0 0 0 0 1  : [ 5 ] > [ 32 ]  ON  >  TBE",
                   " 12:34:56  $61     0 1 1 0 0 0 0 1  : [ 5 ] > [ 64 ]  ON  >  TXE"}},
        BlockCase{6,
                  0xB0,
                  {"", " [ 1 ]    Состояние модема:  регистр  $3FE", "",
                   " 12:34:56  $B0     1 0 1 1 0 0 0 0  : [ 6 ] > [ 1 ]    OFF >  DCTS",
                   " 12:34:56  $B0     1 0 1 1 0 0 0 0  : [ 6 ] > [ 2 ]    OFF >  DDSR",
                   " 12:34:56  $B0     1 0 1 1 0 0 0 0  : [ 6 ] > [ 4 ]    OFF >  DRI",
                   " 12:34:56  $B0     1 0 1 1 0 0 0 0  : [ 6 ] > [ 8 ]    OFF >  DDCD",
                   " 12:34:56  $B0     1 0 1 1 0 0 0 0  : [ 6 ] > [ 16 ]  ON  >  CTS",
                   " 12:34:56  $B0     1 0 1 1 0 0 0 0  : [ 6 ] > [ 32 ]  ON  >  DSR",
                   " 12:34:56  $B0     1 0 1 1 0 0 0 0  : [ 6 ] > [ 64 ]  OFF >  RI",
                   " 12:34:56  $B0     1 0 1 1 0 0 0 0  : [ 6 ] > [128]  ON  >  DCD"}}));

TEST_F(LogTest, OnAndOffLinesOfOneBitHaveTheSameLength) {
    StartOnCom1();
    // FFh writes a block with the named bits ON, 00h a second one with them OFF, appended below
    // the first. Line i of the first block is compared with line on.size() + i. Clearing the log
    // for each register keeps those indexes valid, and ending at 00h leaves the register as it
    // began.
    for (int reg = 1; reg <= 6; ++reg) {
        Form1->RichEdit2->Clear();
        Change(reg, 0xFF);
        const std::vector<String> on = Left();
        Change(reg, 0x00);
        const std::vector<String> both = Left();
        ASSERT_EQ(both.size(), 2 * on.size());
        for (std::size_t i = 0; i < on.size(); ++i)
            EXPECT_EQ(Utf8Length(both[i]), Utf8Length(both[on.size() + i])) << reg << " " << i;
    }
}

TEST_F(LogTest, BlocksAreNumberedPerRegisterAndTakeTheTimeOfEachLine) {
    StartOnCom1();
    int second = 0;
    // Each request for the time returns the next second, so the stamps count how often the clock
    // is asked. The five lines of the first block take 00 to 04, the four of the second 05 to 08,
    // and the third block starts at 09. Headers and blank lines take none.
    SetTimeSource([&second] { return TTimeOfDay{23, 59, second++}; });
    Change(4, 0x08);
    Change(1, 0x01);
    Change(4, 0x00);
    const std::vector<String> log = Left();
    // A block is three lines of heading plus its bit lines: 3 + 5 for register 4 and 3 + 4 for
    // register 1. The blocks therefore start at indexes 0, 8 and 15.
    ASSERT_EQ(log.size(), 8u + 7u + 8u);
    EXPECT_EQ(log[1], " [ 1 ]    Управление модемом:  регистр  $3FC");
    EXPECT_EQ(log[8 + 1], " [ 1 ]    Разрешение прерываний:  регистр  $3F9");
    EXPECT_EQ(log[15 + 1], " [ 2 ]    Управление модемом:  регистр  $3FC");
    EXPECT_EQ(log[3].substr(0, 10), " 23:59:00 ");
    EXPECT_EQ(log[7].substr(0, 10), " 23:59:04 ");
    EXPECT_EQ(log[15 + 3], " 23:59:09  $00     0 0 0 0 0 0 0 0  : [ 4 ] > [ 1 ]    OFF >  DTR");
    // The block number is the Tag of the register's edit: Edit39 counts register 4, Edit12
    // register 1.
    EXPECT_EQ(Form1->Edit39->Tag, 2);
    EXPECT_EQ(Form1->Edit12->Tag, 1);
}

TEST_F(LogTest, SteadyRegistersWriteNoMoreBlocks) {
    StartOnCom1();
    Change(5, 0x60);
    const std::size_t lines = Left().size();
    // The poll compares with the value it saw last, so ticks without a change must add nothing,
    // even though the register isn't zero.
    for (int tick = 0; tick < 3; ++tick) Form1->Timer1->Fire();
    EXPECT_EQ(Left().size(), lines);
}

TEST_F(LogTest, BitStatesComeFromFreshReadsAfterTheTextsOfTheTick) {
    StartOnCom1();
    // +1 reads 05h for the displays and the bits text, then 0Ah for the four lines.
    Set(1, 0x05);
    int reads = 0;
    pc_->bus().set_access_hook([this, &reads](const hw::Access& a) {
        if (a.kind == hw::Access::Kind::in && a.port == kCom1 + 1 && ++reads == 10)
            registers_->set_locked(kCom1 + 1, 0x0A);
    });
    Form1->Timer1->Fire();
    pc_->bus().set_access_hook({});
    EXPECT_THAT(Left(),
                ElementsAre("", " [ 1 ]    Разрешение прерываний:  регистр  $3F9", "",
                            " 12:34:56  $05     0 0 0 0 0 1 0 1  : [ 1 ] > [ 1 ]    OFF >  RxRD",
                            " 12:34:56  $05     0 0 0 0 0 1 0 1  : [ 1 ] > [ 2 ]    ON  >  TDE",
                            " 12:34:56  $05     0 0 0 0 0 1 0 1  : [ 1 ] > [ 4 ]    OFF >  ERBK",
                            " 12:34:56  $05     0 0 0 0 0 1 0 1  : [ 1 ] > [ 8 ]    ON  >  SINP"));
    EXPECT_EQ(reads, 10 + 4) << "one read per bit line";
}

struct BaseCase {
    const char* text;
    bool logged;
    friend void PrintTo(const BaseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class BaseGateTest : public LogTest, public ::testing::WithParamInterface<BaseCase> {};

// Only the exact names of the serial bases log changes; the register view itself reads on from
// COM1's ports, where the test has put its registers.
TEST_P(BaseGateTest, OnlyTheFourSerialNamesLogChanges) {
    const BaseCase& c = GetParam();
    StartOnCom1();
    SetBase(kCom1);  // "НОВЫЙ" at 3F8h
    // This changes the name only, not the port being read. The poll sees the same two changes in
    // each case, and a difference in the log can come from nothing but the name.
    Form1->ComboBox1->SetText(c.text);
    Change(1, 0x01);
    Change(0, 0x41);
    // Seven lines are one block of register 1: three of heading and four bits. The Tag below stays
    // 0 when the name doesn't match, so an unlogged change isn't counted either.
    EXPECT_EQ(Left().size(), c.logged ? 7u : 0u);
    EXPECT_EQ(Form1->Edit12->Tag, c.logged ? 1 : 0);
    EXPECT_EQ(Right().back(), " 12:34:56   $41      0 1 0 0 0 0 0 1      [ 1 ]     65")
        << "the data log works whatever the base";
}

// "com1" and "COM1 " are there to show that the comparison minds case and a trailing space. COM5
// has the right form but isn't one of the four.
INSTANTIATE_TEST_SUITE_P(Names, BaseGateTest,
                         ::testing::Values(BaseCase{"COM1", true}, BaseCase{"COM2", true},
                                           BaseCase{"COM3", true}, BaseCase{"COM4", true},
                                           BaseCase{"com1", false}, BaseCase{"COM1 ", false},
                                           BaseCase{"COM5", false}, BaseCase{"LPT1", false},
                                           BaseCase{"НОВЫЙ", false}, BaseCase{"", false}));

TEST_F(LogTest, ChangeBlockOfAnotherComPortNamesItsAddress) {
    Start();
    Testing::UserSelect(Form1->ComboBox1, 3);  // COM4 at 2E8h, a UART of its own
    pc_->bus().out(0x2EC, 0x01);
    Form1->Timer1->Fire();
    EXPECT_THAT(Left(), ::testing::Contains(" [ 1 ]    Управление модемом:  регистр  $2EC"));
    EXPECT_THAT(Left(), ::testing::Contains(
                            " 12:34:56  $01     0 0 0 0 0 0 0 1  : [ 4 ] > [ 1 ]    ON  >  DTR"));
}

// Built on WindowsTest, not LogTest, so COM1 keeps its UART and the registers hold what the UART
// itself reports.
TEST_F(WindowsTest, FirstPollOnTheUartLogsEveryRegisterThatReadsNonzero) {
    SetTimeSource([] { return TTimeOfDay{8, 5, 9}; });
    Start();
    Form1->Timer1->Fire();
    // WindowsTest isn't seen to set a time source of its own here, so the test takes its fixed
    // clock back itself.
    SetTimeSource({});
    // Collects the headers only. Searching backwards from position 0 matches just at the start of
    // a line, so bit lines, which have " [ " further in, are left out.
    std::vector<String> heads;
    for (const String& line : Lines(Form1->RichEdit2->Lines()))
        if (line.rfind(" [ ", 0) == 0) heads.push_back(line);
    // A UART at rest: no interrupt pending (IIR 01h), transmitter empty (LSR 60h).
    EXPECT_THAT(heads, ElementsAre(" [ 1 ]    Индентификация прерываний:  регистр  $3FA",
                                   " [ 1 ]    Состояние UART приёмопередатчика:  регистр  $3FD"));
    EXPECT_THAT(
        Lines(Form1->RichEdit2->Lines()),
        ::testing::Contains(" 08:05:09  $60     0 1 1 0 0 0 0 0  : [ 5 ] > [ 32 ]  ON  >  TBE"));
    EXPECT_EQ(Form1->Edit11->Tag, 0) << "register +0 reads zero: no data line";
}

TEST_F(LogTest, DataLineShowsRegisterZeroInItsThreeForms) {
    StartOnCom1();
    const std::size_t before = Right().size();
    // Each value differs from the one before it, and the first differs from the zero the register
    // starts with, so seven changes give seven lines. A data line has no heading: 41h appears as
    // hex, as 0100 0001, and as 65 after its number.
    for (std::uint8_t value : {1, 2, 3, 4, 5, 6, 0x41}) Change(0, value);
    const std::vector<String> log = Right();
    ASSERT_EQ(log.size(), before + 7);
    EXPECT_EQ(log[before], " 12:34:56   $01      0 0 0 0 0 0 0 1      [ 1 ]     1");
    EXPECT_EQ(log.back(), " 12:34:56   $41      0 1 0 0 0 0 0 1      [ 7 ]     65");
    EXPECT_TRUE(Left().empty());
}

TEST_F(LogTest, UncheckedDataBoxStopsTheLinesAndTheirCount) {
    StartOnCom1();
    Change(0, 0x10);
    // The two changes made while the box is unchecked are neither written nor counted. After
    // checking it again the next line is therefore number 2, not 4.
    Form1->CheckBox2->SetChecked(false);
    const std::size_t before = Right().size();
    Change(0, 0x20);
    Change(0, 0x30);
    EXPECT_EQ(Right().size(), before);
    EXPECT_EQ(Form1->Edit11->Tag, 1);
    Form1->CheckBox2->SetChecked(true);
    Change(0, 0xFF);
    EXPECT_EQ(Right().back(), " 12:34:56   $FF      1 1 1 1 1 1 1 1      [ 2 ]     255");
}

TEST_F(LogTest, ClearingALogKeepsTheNumbering) {
    StartOnCom1();
    Change(1, 0x01);
    Change(0, 0x01);
    ClearTones();
    // The button clears the chosen log, which is the left one until RadioButton2 is clicked. The
    // numbers are kept in the edits' Tags and not taken from the log's lines, so the block after
    // the clearing is [ 2 ].
    Form1->SpeedButton28Click(Form1->SpeedButton28);  // "L"
    EXPECT_TRUE(Left().empty());
    EXPECT_FALSE(Right().empty()) << "the other log stays";
    ExpectTones({{300, 150}, {500, 150}});
    Change(1, 0x02);
    EXPECT_EQ(Left()[1], " [ 2 ]    Разрешение прерываний:  регистр  $3F9");
    Testing::UserClick(Form1->RadioButton2);
    Form1->SpeedButton28Click(Form1->SpeedButton28);
    EXPECT_TRUE(Right().empty());
    Change(0, 0x02);
    EXPECT_THAT(Right(), ElementsAre(" 12:34:56   $02      0 0 0 0 0 0 1 0      [ 2 ]     2"));
}

TEST_F(LogTest, EachEntryTakesTheFocusToItsLog) {
    // The user's focus on another control, its window events handled.
    auto TypeInto = [](TWinControl* control) {
        control->SetFocus();
        Testing::Pump();
    };
    StartOnCom1();
    TypeInto(Form1->Edit43);
    Change(6, 0x10);
    EXPECT_EQ(Form1->ActiveControl(), Form1->RichEdit2);
    TypeInto(Form1->Edit43);
    Change(0, 0x10);
    EXPECT_EQ(Form1->ActiveControl(), Form1->RichEdit1);
    Form1->CheckBox2->SetChecked(false);
    TypeInto(Form1->Edit5);
    // Remembers what is really focused before the change, so the check holds the focus to that
    // control. The data box is unchecked, so Change(0, 0x11) writes no line.
    TWinControl* focused = Form1->ActiveControl();
    Change(0, 0x11);
    EXPECT_EQ(Form1->ActiveControl(), focused) << "no line, no focus change";
}

TEST_F(LogTest, ManyChangesLeaveEveryLineInTheLog) {
    StartOnCom1();
    // The cast wraps, so i = 256 gives 0 after 255 and 257 gives 1. Neighbouring values still
    // differ, which makes 300 changes of ten lines each: three of heading and seven bits.
    for (int i = 1; i <= 300; ++i) Change(5, std::uint8_t(i));
    EXPECT_EQ(Left().size(), 300u * 10u);
    EXPECT_EQ(Form1->Edit40->Tag, 300);
    // Block 300 starts at index 2990, and its header is the line after the blank one.
    EXPECT_EQ(Left()[299 * 10 + 1], " [ 300 ]    Состояние UART приёмопередатчика:  регистр  $3FD");
}

TEST_F(WindowsTest, ScreenshotOfTheLogsAfterChangesOnComOne) {
    Start();
    Form1->Timer1->Fire();
    for (TButton* bit : {Form1->Button37, Form1->Button40, Form1->Button31, Form1->Button32}) {
        ASSERT_TRUE(Testing::UserClick(bit));  // OUT2, DTR, word length 8
        // A poll after each click keeps the changes apart. OUT2 and DTR are both in register 4;
        // polled once together they would make one block, and the [ 2 ] expected at the end would
        // be missing.
        Form1->Timer1->Fire();
    }
    Form1->Edit6->SetText("65");
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton8));  // a byte sent from THR
    for (int tick = 0; tick < 3; ++tick) Form1->Timer1->Fire();
    Testing::Pump(50);
    const String file = String(QUILLET_SHOT_DIR) + "/quillet-logs-com1.png";
    ASSERT_TRUE(Testing::SavePng(Form1, file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    EXPECT_THAT(Lines(Form1->RichEdit2->Lines()),
                ::testing::Contains(" [ 2 ]    Управление модемом:  регистр  $3FC"));
}

// ---- log tools

TEST_F(LogTest, ToolButtonsStandInOrderWithTheirHints) {
    Start();
    const struct {
        TSpeedButton* button;
        const char* hint;
    } tools[] = {
        {Form1->SpeedButton30, "Открыть LOG файл"},
        {Form1->SpeedButton29, "Сохранить LOG "},
        {Form1->SpeedButton28, "Очистить LOG"},
        {Form1->SpeedButton27, "Cмотреть LOG"},
        {Form1->SpeedButton25, "Найти в LOG файле то что надо"},
        {Form1->SpeedButton26, "Помощь"},
    };
    // Starting at -1 lets the first button stand at 0. Each Left must then exceed the one before,
    // so the table's order is also the order on the toolbar.
    int left = -1;
    for (const auto& tool : tools) {
        EXPECT_EQ(tool.button->Hint(), tool.hint);
        EXPECT_EQ(tool.button->Parent(), Form1->ToolBar10);
        EXPECT_GT(tool.button->Left(), left);
        left = tool.button->Left();
    }
    // ToolButton1 isn't in the table; it has to stand between the clear button and the view
    // button.
    EXPECT_GT(Form1->ToolButton1->Left(), Form1->SpeedButton28->Left());
    EXPECT_LT(Form1->ToolButton1->Left(), Form1->SpeedButton27->Left());
    EXPECT_EQ(Form1->RadioButton1->Hint(), "Управлять левой панелью");
    EXPECT_EQ(Form1->RadioButton2->Hint(), "Управлять правой панелью");
    EXPECT_EQ(Form1->CheckBox3->Caption(), "Mодал. окно");
    EXPECT_EQ(Form1->CheckBox3->Hint(), "Смотреть LOG файл в модальном окне");
    // The cast gives both list elements one pointer type, without which the loop's braced list has
    // no deducible type.
    for (TOpenDialog* dialog : {static_cast<TOpenDialog*>(Form1->SaveDialog1), Form1->OpenDialog1})
        EXPECT_EQ(dialog->Filter,
                  "Текстовый LOG файл  (*.LOG.txt)|*.LOG.txt|Текстовый файл  (*.txt)|*.TXT");
}

TEST_F(LogTest, LogChoiceConfirmsAndSwitchesTheTools) {
    Start();
    EXPECT_EQ(Form1->ChosenLog(), Form1->RichEdit2);
    ClearTones();
    // UserClick acts as the user would, and the one tone shows that a choice is confirmed exactly
    // once.
    ASSERT_TRUE(Testing::UserClick(Form1->RadioButton2));
    ExpectTones({{1300, 50}});
    EXPECT_EQ(Form1->ChosenLog(), Form1->RichEdit1);
    ClearTones();
    ASSERT_TRUE(Testing::UserClick(Form1->RadioButton1));
    ExpectTones({{1300, 50}});
    EXPECT_EQ(Form1->ChosenLog(), Form1->RichEdit2);
}

// Opens the find dialog over a left log of known text. Start is used without a poll, so the two
// added lines are the whole log and the offsets in the tests can be counted by hand.
class FindTest : public LogTest {
  protected:
    void SetUp() override {
        LogTest::SetUp();
        Start();
        // The first line takes positions 0 to 5 and its break counts as one, so the second starts
        // at 7. "TDE" is therefore found at 3, 7 and 11.
        for (const char* line : {"xx TDE", "TDE TDE"}) Form1->RichEdit2->Lines()->Add(line);
        ClearTones();
        Form1->SpeedButton25Click(Form1->SpeedButton25);
    }
    static std::pair<int, int> Selection(TRichEdit* log) {
        return {log->SelStart(), log->SelLength()};
    }
    static void FindNext(const String& text, TFindOptions options = {frDown}) {
        Form1->FindDialog1->FindNext(text, options);
    }
};

TEST_F(FindTest, FindOpensTheDialogAndEachStepConfirmsTwice) {
    EXPECT_TRUE(Form1->FindDialog1->Showing());
    ExpectTones({{1300, 150}});
    // The pairs are start and length. The fourth search has no further match and leaves the third
    // selection where it is, but sounds the same two tones.
    const std::pair<int, int> steps[] = {{3, 3}, {7, 3}, {11, 3}, {11, 3}};
    for (const auto& selection : steps) {
        ClearTones();
        FindNext("TDE");
        EXPECT_EQ(Selection(Form1->RichEdit2), selection);
        ExpectTones({{700, 50}, {400, 100}});
    }
    EXPECT_TRUE(Form1->FindDialog1->Showing()) << "the dialog stays open";
}

TEST_F(FindTest, SearchKeepsToCaseWhateverTheDialogSays) {
    // The text is in capitals and the search in small letters. It must fail with and without
    // frMatchCase, so the option makes no difference.
    for (TFindOptions options : {TFindOptions{frDown}, TFindOptions{frDown, frMatchCase}}) {
        ClearTones();
        FindNext("tde", options);
        EXPECT_EQ(Form1->RichEdit2->SelLength(), 0);
        ExpectTones({{700, 50}, {400, 100}});  // not found, still confirmed
    }
}

TEST_F(FindTest, AClickIntoTheLogStartsAgainFromTheTop) {
    FindNext("TDE");
    FindNext("TDE");
    // Dropping the selection stands for the click. The search would otherwise go on from the
    // second match at 7 to the one at 11; without a selection it finds 3 again.
    Form1->RichEdit2->SetSelLength(0);
    FindNext("TDE");
    EXPECT_EQ(Selection(Form1->RichEdit2), (std::pair<int, int>{3, 3}));
}

TEST_F(FindTest, ChoosingTheRightLogWhileTheDialogIsOpenSearchesIt) {
    FindNext("TDE");
    Testing::UserClick(Form1->RadioButton2);
    Form1->RichEdit1->Lines()->Add("TDE here");
    FindNext("TDE");
    // The last line starts after every earlier line and its break.
    int lineStart = 0;
    const std::vector<String> lines = Right();
    // Stops before the last line, whose start is wanted. Lengths are counted in characters, not
    // bytes, because the log has Russian text and selection positions count characters; each break
    // adds one.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) lineStart += int(Utf8Length(lines[i])) + 1;
    EXPECT_EQ(Selection(Form1->RichEdit1), (std::pair<int, int>{lineStart, 3}));
    EXPECT_EQ(Form1->ActiveControl(), Form1->RichEdit1);
    EXPECT_EQ(Selection(Form1->RichEdit2), (std::pair<int, int>{3, 3})) << "the left one stays";
}

TEST_F(FindTest, MenuItemAndItsShortCutOpenTheDialog) {
    // SetUp has already opened the dialog, so it is closed first. Otherwise Showing would be true
    // even if the shortcut did nothing.
    Form1->FindDialog1->CloseDialog();
    ClearTones();
    ASSERT_TRUE(Testing::PressShortCut(Form1, TextToShortCut("Ctrl+F")));
    EXPECT_TRUE(Form1->FindDialog1->Showing());
    ExpectTones({{1300, 150}});
}

TEST_F(LogTest, ViewCopiesTheChosenLogIntoTheModalViewerAndConfirmsAfterIt) {
    StartOnCom1();
    Change(1, 0x03);
    ClearTones();
    // The checks are handed over before the click, because the click doesn't return until the
    // modal viewer is closed. Inside them only the viewer's tone has sounded; the 300/150
    // confirmation follows after closing.
    ExpectViewer([this] {
        EXPECT_TRUE(Form2->Modal());
        EXPECT_EQ(Lines(Form2->RichEdit1->Lines()), Left());
        EXPECT_EQ(Form2->Caption(), "Просмотр");
        ExpectTones({{1300, 150}});  // only the viewer's own activation so far
    });
    Form1->SpeedButton27Click(Form1->SpeedButton27);
    ExpectTones({{1300, 150}, {300, 150}});
    EXPECT_EQ(Form1->RichEdit2->SelText(), Form1->RichEdit2->Text()) << "the log stays selected";
    EXPECT_FALSE(Form2->Visible());
}

TEST_F(LogTest, ViewWithoutTheModalBoxLeavesTheViewerOpen) {
    Start();
    // Without the modal box the click returns with the viewer still open, so the checks can follow
    // it directly and no ExpectViewer is needed.
    Form1->CheckBox3->SetChecked(false);
    Testing::UserClick(Form1->RadioButton2);
    ClearTones();
    Form1->SpeedButton27Click(Form1->SpeedButton27);
    EXPECT_TRUE(Form2->Visible());
    EXPECT_FALSE(Form2->Modal());
    EXPECT_EQ(Lines(Form2->RichEdit1->Lines()), Right());
    ExpectTones({{1300, 150}, {300, 150}});
    // Ticking the modal box closes it again.
    ASSERT_TRUE(Testing::UserClick(Form1->CheckBox3));
    EXPECT_FALSE(Form2->Visible());
}

TEST_F(LogTest, ViewOfAnEmptyLogShowsAnEmptyViewer) {
    Start();
    // Text left in the viewer from before must be replaced even when the chosen log has no lines.
    Form2->RichEdit1->Lines()->Add("earlier text");
    ExpectViewer([] { EXPECT_EQ(Form2->RichEdit1->Lines()->Count(), 0); });
    Form1->SpeedButton27Click(Form1->SpeedButton27);
}

TEST_F(LogTest, SaveWritesTheChosenLogAsCp1251Lines) {
    Start();
    Testing::UserClick(Form1->RadioButton2);
    const std::filesystem::path file = windows_->host("D:\\right.LOG.txt");
    // The answer to the save box is queued before the click that opens it.
    Boxes().ExpectFile(Testing::BoxKind::Save, file.string());
    ClearTones();
    Form1->SpeedButton29Click(Form1->SpeedButton29);
    ExpectTones({{1300, 150}});
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    String expected;
    // The last line gets its CR LF too, so the file ends with a line break.
    for (const String& line : Right()) expected += line + "\r\n";
    EXPECT_EQ(bytes, Utf8ToCp1251(expected));
    // Five letters are five bytes in CP1251 but ten in UTF-8, so this fails if the file is written
    // without conversion.
    EXPECT_EQ(bytes.substr(0, 5), Utf8ToCp1251("Колли"));
    EXPECT_NE(bytes.find(Utf8ToCp1251(" Базовый регистр порта : $3F8\r\n")), std::string::npos);
}

TEST_F(LogTest, SaveReplacesAFileAndGivesATypedNameItsExtension) {
    StartOnCom1();
    Change(6, 0x80);
    // The old file is much longer than the new log. If it were overwritten without being cut off,
    // the rest of the x's would show in the final comparison.
    windows_->put_file("D:\\left.TXT", std::string(100000, 'x'));
    Boxes().ExpectFile(Testing::BoxKind::Save, windows_->host("D:\\left").string());
    Form1->LOG1Click(Form1->LOG1);
    std::ifstream in(windows_->host("D:\\left.TXT"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // The log begins with the blank line of its first block, so the file begins with a bare line
    // break.
    EXPECT_EQ(bytes.substr(0, 2), "\r\n");
    EXPECT_EQ(bytes, Utf8ToCp1251(Form1->RichEdit2->Text()));
}

TEST_F(LogTest, CancelledSaveWritesNothingAndStillConfirms) {
    Start();
    Boxes().ExpectCancel(Testing::BoxKind::Save);
    ClearTones();
    Form1->SpeedButton29Click(Form1->SpeedButton29);
    ExpectTones({{1300, 150}});
}

TEST_F(LogTest, SaveThatCannotWriteEndsSilently) {
    Start();
    // The folder doesn't exist, so choosing the file succeeds and writing it fails. Unlike a
    // cancelled box, this gives no confirmation tone.
    Boxes().ExpectFile(Testing::BoxKind::Save,
                       windows_->host("D:\\no such folder\\x.txt").string());
    ClearTones();
    ASSERT_TRUE(Testing::PressShortCut(Form1, TextToShortCut("Ctrl+S")));
    EXPECT_TRUE(Tones().empty());
    // The one box seen is the save box itself; an error message would make it two.
    EXPECT_EQ(Boxes().Seen().size(), 1u) << "no message";
}

TEST_F(LogTest, OpenShowsTheFileUnderItsNameAndTheNameStays) {
    Start();
    PutText("D:\\old.LOG.txt", " [ 1 ]    Формат данных:  регистр  $3FB\r\nвторая\r\n");
    const String file = windows_->host("D:\\old.LOG.txt").string();
    Boxes().ExpectFile(Testing::BoxKind::Open, file);
    ClearTones();
    ExpectViewer([&file] {
        EXPECT_EQ(Form2->Caption(), file);
        EXPECT_THAT(Lines(Form2->RichEdit1->Lines()),
                    ElementsAre(" [ 1 ]    Формат данных:  регистр  $3FB", "вторая"));
    });
    Form1->SpeedButton30Click(Form1->SpeedButton30);
    ExpectTones({{1300, 150}, {1300, 150}});
    // The file's name is the caption only while the viewer is showing; after it closes the
    // standard caption is back.
    EXPECT_EQ(Form2->Caption(), "Просмотр");
    // Cancelled later: the last name chosen captions the viewer, over the text it holds.
    Form2->RichEdit1->Lines()->Add("more");
    Boxes().ExpectCancel(Testing::BoxKind::Open);
    ExpectViewer([&file] {
        EXPECT_EQ(Form2->Caption(), file);
        // Two lines from the file and the one added above: cancelling loads nothing, yet the
        // viewer still opens.
        EXPECT_EQ(Form2->RichEdit1->Lines()->Count(), 3);
    });
    Form1->N5Click(Form1->N5);
}

TEST_F(LogTest, OpenCancelledBeforeAnyChoiceShowsThePreviousTextWithoutCaption) {
    Start();
    Form2->RichEdit1->Lines()->Add("previous");
    Form1->CheckBox3->SetChecked(false);
    Boxes().ExpectCancel(Testing::BoxKind::Open);
    Form1->SpeedButton30Click(Form1->SpeedButton30);
    EXPECT_TRUE(Form2->Visible());
    // No file has been chosen yet, so the remembered name is empty and replaces the caption until
    // the viewer closes.
    EXPECT_EQ(Form2->Caption(), "");
    EXPECT_THAT(Lines(Form2->RichEdit1->Lines()), ElementsAre("previous"));
    Form2->Close();
    EXPECT_EQ(Form2->Caption(), "Просмотр");
}

TEST_F(LogTest, OpenOfAFileThatCannotBeReadShowsNothing) {
    Start();
    Form2->RichEdit1->Lines()->Add("kept");
    // The name is accepted by the box, but there is no such file to read. The viewer then stays
    // hidden with its text and caption as they were, whereas a cancelled box does open it.
    Boxes().ExpectFile(Testing::BoxKind::Open, windows_->host("D:\\missing.txt").string());
    ClearTones();
    ASSERT_TRUE(Testing::PressShortCut(Form1, TextToShortCut("Ctrl+O")));
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Form2->Caption(), "Просмотр");
    EXPECT_THAT(Lines(Form2->RichEdit1->Lines()), ElementsAre("kept"));
    EXPECT_TRUE(Tones().empty());
}

// The logs' context menu names no key that does something else here: Ctrl+X leaves quillet, so
// cutting shows another key of its own.
TEST_F(WindowsTest, TheLogsContextMenuClaimsNoKeyOfTheMainMenu) {
    Start();
    for (TRichEdit* log : {Form1->RichEdit1, Form1->RichEdit2}) {
        log->SetText("a line\r\n");
        log->SetFocus();
        log->SelectAll();
        std::vector<QString> texts;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions()) texts.push_back(action->text());
                menu->close();
            }
        });
        Testing::UserKey(log, 0x79, TShiftState{ssShift});  // Shift+F10
        ASSERT_EQ(texts.size(), 8u) << "Undo, -, Cut, Copy, Paste, Delete, -, Select All";
        for (const QString& text : texts)
            EXPECT_FALSE(text.endsWith(QLatin1String("\tCtrl+X"))) << text.toStdString();
        EXPECT_TRUE(texts[3].endsWith(QLatin1String("\tCtrl+C"))) << texts[3].toStdString();
        EXPECT_TRUE(Form1->Visible());
    }
}

}  // namespace
}  // namespace quillet_test
