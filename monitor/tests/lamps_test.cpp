// The UART lamps and the terminal lamps, set at the end of each poll tick from single reads.
#include "hw/testing/register_file.h"
#include "terminal_fixture.h"

namespace quillet_test {
namespace {

// Checks which register bit lights which lamp on Form1, in what colour and with how many port
// reads. LampsTest takes the COM1 chip off the bus and puts a plain register file in its place, so
// a test can set any bit pattern; ChipLampsTest keeps the chip and lets it produce the values. In
// both, lamps change when Timer1 is fired by hand, and the recorded bus accesses show what that
// tick read. The table kUartLamps serves as the list of lamps, their bits and the order of their
// reads.
struct LampBit {
    // A pointer to member, so the table can be built before Form1 exists; the lamp is reached
    // later with Form1->*lamp.
    TStaticText* TForm1::*lamp;
    // Offset from the base port, so register 5 of COM1 is 0x3F8 + 5 = 0x3FD.
    int reg;
    int bit;
    TColor lit;
};

using F = TForm1;
// The order of the rows matters: captions are matched by index and the reads of a tick are
// compared in this sequence. StaticText12 is lit by a set bit 0 of register 2, which the UART sets
// when no interrupt is pending.
const LampBit kUartLamps[] = {
    {&F::StaticText6, 5, 6, clLime},    {&F::StaticText7, 5, 5, clLime},
    {&F::StaticText8, 5, 3, clLime},    {&F::StaticText9, 5, 2, clLime},
    {&F::StaticText10, 5, 1, clLime},   {&F::StaticText11, 5, 0, clLime},
    {&F::StaticText12, 2, 0, clLime},   {&F::StaticText13, 3, 7, clLime},
    {&F::StaticText14, 6, 7, clLime},   {&F::StaticText15, 6, 6, clLime},
    {&F::StaticText16, 6, 5, clLime},   {&F::StaticText17, 6, 4, clLime},
    {&F::StaticText18, 4, 2, clLime},   {&F::StaticText19, 4, 3, clLime},
    {&F::StaticText20, 4, 1, clLime},   {&F::StaticText21, 4, 0, clAqua},
    {&F::StaticText22, 3, 6, clYellow},
};

// A function and not a table, because these pointers are valid only once the windows exist. The
// order is RTS, DTR, XON, BRK, LOP.
std::vector<TStaticText*> TerminalLamps() {
    return {Form1->StaticText1, Form1->StaticText2, Form1->StaticText3, Form1->StaticText4,
            Form1->StaticText5};
}

// COM1's ports answered by a register file in place of the chip, so each bit is the test's.
class LampsTest : public TerminalTest {
  protected:
    void SetUp() override {
        TerminalTest::SetUp();
        // The chip must leave its ports before the register file takes the same eight, 0x3F8 to
        // 0x3FF, so that one device answers each of them.
        pc_->bus().detach(pc_->com(1));
        file_ = std::make_unique<hw::RegisterFile>(pc_->bus(), 0x3F8, 8);
    }
    void TearDown() override {
        // The base teardown runs while the register file still answers the ports; the file is
        // released after it.
        TerminalTest::TearDown();
        file_.reset();
    }
    void SetRegisters(std::uint8_t value) {
        for (std::uint16_t port = 0x3F8; port < 0x400; ++port) file_->set(port, value);
    }
    // One tick; the reads it made after the view's 80.
    std::vector<hw::Access> Tick() {
        // Starts the record afresh, so that the reads counted belong to this tick.
        ClearAccesses();
        Form1->Timer1->Fire();
        std::vector<hw::Access> reads;
        for (const hw::Access& a : Accesses())
            if (a.kind == hw::Access::Kind::in) reads.push_back(a);
        EXPECT_GE(reads.size(), 80u);
        // The first 80 reads belong to the register view, and what remains is from the lamps. The
        // minimum keeps the erase in bounds after a short tick: with 30 reads all 30 go and the
        // result is empty.
        reads.erase(reads.begin(), reads.begin() + std::min<std::size_t>(80, reads.size()));
        return reads;
    }
    // A second tick on the same registers: the change log of a new value reads nothing more.
    std::vector<hw::Access> SteadyTick() {
        // The result of the first tick is dropped on purpose, as it may hold the extra reads made
        // for a changed value.
        Tick();
        return Tick();
    }
    std::unique_ptr<hw::RegisterFile> file_;
};

TEST_F(LampsTest, AllLampsStartUnlitWithTheirCaptions) {
    CreateWindows();
    const char* captions[] = {"TXE", "TBE", "FRM", "PAR", "OVR", "RRD", "PND", "DLB", "DCD",
                              "RI",  "DSR", "CTS", "OU1", "OU2", "RTS", "DTR", "BRK"};
    for (std::size_t i = 0; i < std::size(kUartLamps); ++i) {
        TStaticText* lamp = Form1->*kUartLamps[i].lamp;
        EXPECT_EQ(lamp->Caption(), captions[i]);
        EXPECT_EQ(lamp->Color(), clBtnFace);
    }
    const char* terminal[] = {"RTS", "DTR", "XON", "BRK", "LOP"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(TerminalLamps()[i]->Caption(), terminal[i]);
        EXPECT_EQ(TerminalLamps()[i]->Color(), clBtnFace);
    }
    EXPECT_EQ(Form1->StaticText5->Hint(), "LOOP : Обратная связь");
}

// Sets one bit with the other registers at zero and checks all the lamps, so a lamp wired to a
// wrong or a second bit is caught. For StaticText13, register 3 and bit 7, port 0x3FB gets 0x80.
TEST_F(LampsTest, EachUartLampIsLitByItsBitAlone) {
    Start();
    for (const LampBit& row : kUartLamps) {
        TStaticText* lit = Form1->*row.lamp;
        SCOPED_TRACE(lit->Caption());
        SetRegisters(0);
        file_->set(std::uint16_t(0x3F8 + row.reg), std::uint8_t(1u << row.bit));
        Tick();
        for (const LampBit& other : kUartLamps) {
            TStaticText* lamp = Form1->*other.lamp;
            EXPECT_EQ(lamp->Color(), lamp == lit ? row.lit : clBtnFace) << lamp->Caption();
        }
    }
    SetRegisters(0xFF);
    Tick();
    for (const LampBit& row : kUartLamps) EXPECT_EQ((Form1->*row.lamp)->Color(), row.lit);
    // Even with all bits set the terminal lamps stay dark, because no terminal port is open.
    for (TStaticText* lamp : TerminalLamps()) EXPECT_EQ(lamp->Color(), clBtnFace);
}

// Lamps that share a register do not share a read: the first six rows alone give six reads of
// 0x3FD in a row.
TEST_F(LampsTest, UartLampsReadOncePerLampInTheirOrder) {
    Start();
    const std::vector<hw::Access> reads = SteadyTick();
    ASSERT_EQ(reads.size(), std::size(kUartLamps));
    for (std::size_t i = 0; i < reads.size(); ++i)
        EXPECT_EQ(reads[i].port, 0x3F8 + kUartLamps[i].reg) << i;
}

// Only the names "COM1" to "COM4" light them; the same ports by address do not.
TEST_F(LampsTest, OtherBasesLeaveTheUartLampsUnlitWithoutReading) {
    Start();
    SetRegisters(0xFF);
    // Lights the lamps on COM1 first, so the bases below have to turn them off and not merely
    // leave them alone.
    Tick();
    struct Base {
        const char* name;
        const char* address;  // typed into the decimal entry first
    };
    // 1016 is 0x3F8 in decimal, so these entries reach COM1's ports without its exact name. Lower
    // case or a trailing space is enough to miss it.
    const Base bases[] = {{"LPT1", ""},      {"НОВЫЙ", "1016"}, {"com1", "1016"},
                          {"COM1 ", "1016"}, {"SP TIMER", ""},  {"", "1016"}};
    for (const Base& base : bases) {
        SCOPED_TRACE(base.name);
        // An empty address leaves the decimal entry as the previous base left it.
        if (*base.address != 0) Form1->Edit2->SetText(base.address);
        Form1->ComboBox1->SetText(base.name);
        Form1->GCP();
        EXPECT_TRUE(SteadyTick().empty());
        for (const LampBit& row : kUartLamps) EXPECT_EQ((Form1->*row.lamp)->Color(), clBtnFace);
    }
    // Ends on COM1, whose register file still holds 0xFF, so the BRK lamp can be checked after the
    // loop.
    for (const char* name : {"COM2", "COM3", "COM4", "COM1"}) {
        SCOPED_TRACE(name);
        Form1->ComboBox1->SetText(name);
        Form1->GCP();
        EXPECT_EQ(SteadyTick().size(), std::size(kUartLamps));
    }
    EXPECT_EQ(Form1->StaticText22->Color(), clYellow);
}

// The terminal lamps read the registers of the view's base, whatever port the terminal opened.
TEST_F(LampsTest, TerminalLampsReadTheBaseWhileThePortIsOpen) {
    Start();
    // The terminal opens another port than the one in view. Values set at 0x3F8 and up can then
    // reach the lamps only through the view's base.
    Form1->ComboBox2->SetText("Com2");
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    ASSERT_TRUE(Form1->Comm1->PortOpened());
    SetRegisters(0);
    // 0x13 has bits 0, 1 and 4 set in the modem control register: DTR, RTS and loopback.
    file_->set(0x3FC, 0x13);
    std::vector<hw::Access> reads = SteadyTick();
    // Four reads for the terminal lamps come before the 17 of the UART lamps, 21 in all. XON needs
    // none, as opening the port lights it.
    ASSERT_EQ(reads.size(), 4 + std::size(kUartLamps));
    const std::uint16_t order[] = {0x3FB, 0x3FC, 0x3FC, 0x3FC};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(reads[i].port, order[i]) << i;
    EXPECT_EQ(Form1->StaticText1->Color(), clLime) << "RTS";
    EXPECT_EQ(Form1->StaticText2->Color(), clAqua) << "DTR";
    EXPECT_EQ(Form1->StaticText3->Color(), clLime) << "XON, lit by opening";
    EXPECT_EQ(Form1->StaticText4->Color(), clBtnFace) << "BRK";
    EXPECT_EQ(Form1->StaticText5->Color(), clLime) << "LOP";

    // Bit 6 of the line control register is the break bit; one value must light the BRK lamp in
    // both groups.
    file_->set(0x3FB, 0x40);
    Tick();
    EXPECT_EQ(Form1->StaticText4->Color(), clYellow);
    EXPECT_EQ(Form1->StaticText22->Color(), clYellow);

    // The second press closes the port. The terminal lamps go dark without a read, while the UART
    // group keeps following the registers.
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    reads = SteadyTick();
    EXPECT_EQ(reads.size(), std::size(kUartLamps)) << "no reads for the terminal lamps";
    for (TStaticText* lamp : TerminalLamps()) EXPECT_EQ(lamp->Color(), clBtnFace);
    EXPECT_EQ(Form1->StaticText22->Color(), clYellow) << "the UART's BRK lamp stays";
}

// On the chip itself, with the terminal open on it.
class ChipLampsTest : public TerminalTest {};

TEST_F(ChipLampsTest, AnIdleChipLightsTxeAndTbeOfItsLineStatus) {
    Start();
    Form1->Timer1->Fire();
    // $60 is 0x40 + 0x20, bits 6 and 5 of the line status, which the table gives to StaticText6
    // and StaticText7. The four lamps of bits 3 to 0 stay dark.
    EXPECT_EQ(Form1->Edit27->Text(), "$60");
    EXPECT_EQ(Form1->StaticText6->Color(), clLime);
    EXPECT_EQ(Form1->StaticText7->Color(), clLime);
    for (TStaticText* lamp :
         {Form1->StaticText8, Form1->StaticText9, Form1->StaticText10, Form1->StaticText11})
        EXPECT_EQ(lamp->Color(), clBtnFace) << lamp->Caption();
    EXPECT_EQ(Form1->StaticText12->Color(), clLime) << "no interrupt pending";
}

TEST_F(ChipLampsTest, ModemControlOfThirteenLightsRtsDtrAndLoop) {
    StartOpen();
    // Written straight to the bus and not through the terminal's buttons, so the lamps are shown
    // to follow the chip's register. Bit 3, OUT2, is 0x08 and not part of 0x13.
    pc_->bus().out(0x3FC, 0x13);
    Form1->Timer1->Fire();
    EXPECT_EQ(Form1->StaticText1->Color(), clLime);
    EXPECT_EQ(Form1->StaticText2->Color(), clAqua);
    EXPECT_EQ(Form1->StaticText5->Color(), clLime);
    EXPECT_EQ(Form1->StaticText20->Color(), clLime);
    EXPECT_EQ(Form1->StaticText21->Color(), clAqua);
    EXPECT_EQ(Form1->StaticText19->Color(), clBtnFace) << "OUT2 is off in 0x13";
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    Form1->Timer1->Fire();
    for (TStaticText* lamp : TerminalLamps()) EXPECT_EQ(lamp->Color(), clBtnFace);
}

// The same button sets and clears the break, and a tick is needed after each press before the
// lamps follow.
TEST_F(ChipLampsTest, BreakLightsBothBreakLampsWhileThePortIsOpen) {
    StartOpen();
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton3));
    Form1->Timer1->Fire();
    EXPECT_EQ(Form1->StaticText4->Color(), clYellow);
    EXPECT_EQ(Form1->StaticText22->Color(), clYellow);
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton3));
    Form1->Timer1->Fire();
    EXPECT_EQ(Form1->StaticText4->Color(), clBtnFace);
    EXPECT_EQ(Form1->StaticText22->Color(), clBtnFace);
}

TEST_F(ChipLampsTest, ScreenshotsOfTheOpenTerminalAndTheLamps) {
    StartOpen();
    ChooseBaudRate(br115200);
    Form1->Edit43->SetText("AT");
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton2));
    line_->inject(Utf8ToCp1251("OK\r\nПривет\r\n"));
    // Received text arrives while messages are pumped, so the test waits for both lines before it
    // goes on.
    ASSERT_TRUE(PumpUntil([] { return Form1->Memo2->Lines()->Count() == 2; }));
    // Turns the break on so that its lamps are lit in both pictures.
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton3));
    Form1->Timer1->Fire();
    Testing::Pump(30);
    const String terminal = String(QUILLET_SHOT_DIR) + "/quillet-terminal-open.png";
    ASSERT_TRUE(Testing::SavePng(Form1, terminal));
    // A size above 1000 bytes tells a real picture from an empty or cut-off file.
    EXPECT_GT(std::filesystem::file_size(terminal), 1000u);
    Form1->PageControl1->SetActivePageIndex(1);
    Testing::Pump(30);
    const String lamps = String(QUILLET_SHOT_DIR) + "/quillet-lamps.png";
    ASSERT_TRUE(Testing::SavePng(Form1->PageControl1, lamps));
    EXPECT_GT(std::filesystem::file_size(lamps), 1000u);
}

}  // namespace
}  // namespace quillet_test
