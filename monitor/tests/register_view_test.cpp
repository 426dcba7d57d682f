// The register view: base choice, entries, poll, bit buttons and value writes.
#include <climits>

#include "fixture.h"
#include "hw/testing/register_file.h"
#include "hw/uart16550.h"

namespace quillet_test {
namespace {

using ::testing::ElementsAre;

// The captions of the 16 write buttons.
std::vector<String> WriteCaptions() {
    // The order is register by register, hex before decimal, so register k has its captions at
    // positions 2k and 2k + 1.
    std::vector<String> captions;
    for (int k = 0; k < 8; ++k) {
        captions.push_back(Form1->Register(k).HexWrite->Caption());
        captions.push_back(Form1->Register(k).DecWrite->Caption());
    }
    return captions;
}

// Start activates the window, and this replaces the design caption "write" on the 16 buttons with
// the register addresses. The base is 1016, which is $3F8.
TEST_F(QuilletTest, FirstActivationGivesComOneCaptions) {
    Start();
    EXPECT_EQ(Form1->Edit1->Text(), "$3F8");
    EXPECT_EQ(Form1->Edit2->Text(), "1016");
    EXPECT_THAT(WriteCaptions(),
                ElementsAre("$3F8", "1016", "$3F9", "1017", "$3FA", "1018", "$3FB", "1019", "$3FC",
                            "1020", "$3FD", "1021", "$3FE", "1022", "$3FF", "1023"));
    // Tag marks the entry that was edited last. Filling both entries at the start must leave
    // neither marked, or a later choice of a new port would take one of them as the user's input.
    EXPECT_EQ(Form1->Edit1->Tag, 0);
    EXPECT_EQ(Form1->Edit2->Tag, 0);
}

// Uses CreateWindows without Start, because activation replaces the captions and entries that are
// checked here.
TEST_F(QuilletTest, RegisterControlsCarryTheirDesignTexts) {
    CreateWindows();
    // One row ties a register's slots to the form's own fields. The numbers of the edits do not
    // follow a regular step, so the pairing is spelled out.
    struct Row {
        TEdit *hexDisplay, *decDisplay, *hexEntry, *decEntry, *bits;
        TSpeedButton *hexWrite, *decWrite;
        const char *valueCaption, *bitsCaption, *hexHint, *decHint;
    };
    // The spacing inside the hints and captions differs from row to row, which is why the texts
    // are written out instead of being built from the register number.
    const Row rows[] = {
        {Form1->Edit3, Form1->Edit4, Form1->Edit5, Form1->Edit6, Form1->Edit11, Form1->SpeedButton7,
         Form1->SpeedButton8, "Рег. UART [базовый]", "Биты данных [ 0 ]", "Запись в hex [ 0 ]",
         "Запись обычн. десятичное число [ 0 ]"},
        {Form1->Edit7, Form1->Edit8, Form1->Edit9, Form1->Edit10, Form1->Edit12,
         Form1->SpeedButton9, Form1->SpeedButton10, "Рег. разр. прерываний", "Биты данных [+1 ]",
         "Запись в hex  [ 1 ]", "Запись обычн. десятичное число  [ 1]"},
        {Form1->Edit13, Form1->Edit14, Form1->Edit15, Form1->Edit16, Form1->Edit21,
         Form1->SpeedButton11, Form1->SpeedButton12, "Рег. запр. прерываний", "Биты данных [+2 ]",
         "Запись в hex [ 2 ]", "Запись обычн. десятичное число   [ 2 ]"},
        {Form1->Edit17, Form1->Edit18, Form1->Edit19, Form1->Edit20, Form1->Edit22,
         Form1->SpeedButton13, Form1->SpeedButton14, "Рег. формата данных", "Биты данных [+3 ]",
         "Запись в hex  [ 3 ] ", "Запись обычн. десятичное число  [ 3 ]"},
        {Form1->Edit23, Form1->Edit24, Form1->Edit25, Form1->Edit26, Form1->Edit39,
         Form1->SpeedButton15, Form1->SpeedButton16, "Рег. управл. модемом", "Биты данных [+4 ]",
         "Запись в hex  [ 4 ] ", "Запись обычн. десятичное число [ 4 ] "},
        {Form1->Edit27, Form1->Edit28, Form1->Edit29, Form1->Edit30, Form1->Edit40,
         Form1->SpeedButton17, Form1->SpeedButton18, "Рег. сост. приёмоперед.", "Биты данных [+5 ]",
         "Запись в hex [ 5 ]", "Запись обычн. десятичное число [ 5]"},
        {Form1->Edit31, Form1->Edit32, Form1->Edit33, Form1->Edit34, Form1->Edit41,
         Form1->SpeedButton19, Form1->SpeedButton20, "Рег. состояния. модема", "Биты данных [+6 ]",
         "Запись в hex [ 6 ]", "Запись обычн. десятичное число [ 6 ]"},
        {Form1->Edit35, Form1->Edit36, Form1->Edit37, Form1->Edit38, Form1->Edit42,
         Form1->SpeedButton21, Form1->SpeedButton22, "Рег. сверхопер. памяти", "Биты данных [+7 ]",
         "Запись в hex [ 7 ]", "Запись обычн. десятичное число  [ 7]"},
    };
    for (int k = 0; k < 8; ++k) {
        const Row& row = rows[k];
        const TRegisterControls& reg = Form1->Register(k);
        SCOPED_TRACE(k);
        EXPECT_EQ(reg.HexDisplay, row.hexDisplay);
        EXPECT_EQ(reg.DecDisplay, row.decDisplay);
        EXPECT_EQ(reg.HexEntry, row.hexEntry);
        EXPECT_EQ(reg.DecEntry, row.decEntry);
        EXPECT_EQ(reg.Bits, row.bits);
        EXPECT_EQ(reg.HexWrite, row.hexWrite);
        EXPECT_EQ(reg.DecWrite, row.decWrite);
        EXPECT_EQ(reg.ValueBox->Caption(), row.valueCaption);
        EXPECT_EQ(reg.BitsBox->Caption(), row.bitsCaption);
        EXPECT_EQ(reg.HexWrite->Hint(), row.hexHint);
        EXPECT_EQ(reg.DecWrite->Hint(), row.decHint);
        EXPECT_EQ(reg.HexWrite->Caption(), "write");
        EXPECT_EQ(reg.HexDisplay->Text(), "$00");
        EXPECT_EQ(reg.DecEntry->Text(), "000");
        EXPECT_EQ(reg.Bits->Text(), "0 0 0 0 0 0 0 0");
        EXPECT_EQ(reg.HexDisplay->Hint(), "Число в hex");
        EXPECT_EQ(reg.DecDisplay->Hint(), "Обычое число");
        EXPECT_EQ(reg.HexEntry->Hint(), "Введите данные : $00 - $FF");
        EXPECT_EQ(reg.DecEntry->Hint(), "Введите данные :  0 - 255");
        EXPECT_TRUE(reg.Bits->ReadOnly());
        EXPECT_TRUE(reg.HexDisplay->ReadOnly());
        EXPECT_FALSE(reg.HexEntry->ReadOnly());
        EXPECT_EQ(reg.Bits->Color(), clBlack);
        EXPECT_EQ(reg.Bits->Font()->Color(), clLime);
        EXPECT_EQ(reg.DecEntry->Font()->Color(), clAqua);
        // Registers 0 to 3 use Panel2 and Panel3, registers 4 to 7 use Panel4 and Panel5. An
        // action meant for the whole register view has to reach all four.
        EXPECT_EQ(reg.ValueBox->Parent(), k < 4 ? Form1->Panel2 : Form1->Panel4);
        EXPECT_EQ(reg.BitsBox->Parent(), k < 4 ? Form1->Panel3 : Form1->Panel5);
        // Buttons are numbered from the highest bit down. For register 7, b = 0 gives Button57
        // with bit 7, and b = 7 gives Button64 with bit 0.
        for (int b = 0; b < 8; ++b) {
            TButton* button = reg.BitButtons[std::size_t(b)];
            EXPECT_EQ(button->Name, "Button" + IntToStr(8 * k + b + 1));
            EXPECT_EQ(button->Caption(), IntToStr(7 - b));
            EXPECT_EQ(button->Hint(), "Bit " + IntToStr(7 - b));
        }
    }
    // Looking a control up by name must yield the same object as the field, since other code
    // reaches controls by their names.
    EXPECT_EQ(Form1->FindComponent("Button57"), Form1->Button57);
    EXPECT_EQ(Form1->FindComponent("Edit42"), Form1->Edit42);
    EXPECT_EQ(Form1->ComboBox1->Hint(), "Адрес исследоваемого  базового порта ");
    EXPECT_EQ(Form1->SpeedButton24->Caption(), "НОВЫЙ  ПОРТ");
    EXPECT_EQ(Form1->GroupBox17->Caption(), "Установ. базовый порт");
    EXPECT_EQ(Form1->Edit1->Hint(), "Введите адрес порта в hex и выберите \"НОВЫЙ\"");
    EXPECT_EQ(Form1->Edit2->Hint(), "Введите адрес порта (обычн. число) и выберите \"НОВЫЙ\"");
}

struct NamedBaseCase {
    const char* name;
    const char* decimal;
    const char* hex;
    friend void PrintTo(const NamedBaseCase& c, std::ostream* os) { *os << c.decimal; }
};

class NamedBaseTest : public QuilletTest, public ::testing::WithParamInterface<NamedBaseCase> {};

// Follows one name from the combo box to the entries, the base, the captions and the log.
TEST_P(NamedBaseTest, NameSetsEntriesCaptionsAndLog) {
    const NamedBaseCase c = GetParam();
    Start();
    const int before = Form1->RichEdit1->Lines()->Count();
    Form1->ComboBox1->SetText(c.name);
    // The handler is called by hand after the text is set. As the log grows by exactly three lines
    // below, setting the text adds none itself.
    Form1->ComboBox1Change(Form1->ComboBox1);
    EXPECT_EQ(Form1->Edit2->Text(), c.decimal);
    EXPECT_EQ(Form1->Edit1->Text(), c.hex);
    EXPECT_EQ(BasePort, StrToInt(c.decimal));
    EXPECT_EQ(Form1->SpeedButton7->Caption(), c.hex);
    EXPECT_EQ(Form1->SpeedButton8->Caption(), c.decimal);
    // The last decimal caption is the base plus 7, for COM1 1016 + 7 = 1023.
    EXPECT_EQ(Form1->SpeedButton22->Caption(), IntToStr(StrToInt(c.decimal) + 7));
    std::vector<String> lines = Lines(Form1->RichEdit1->Lines());
    // Compared with the count taken before, so lines that Start wrote do not matter. The last
    // three lines may be read only once this holds.
    ASSERT_EQ(int(lines.size()), before + 3);
    EXPECT_THAT(std::vector<String>(lines.end() - 3, lines.end()),
                ElementsAre("", String(" Базовый регистр порта : ") + c.hex, ""));
}

// The hex texts have at least three digits: 64 becomes $040 and 96 becomes $060.
INSTANTIATE_TEST_SUITE_P(
    Table, NamedBaseTest,
    ::testing::Values(NamedBaseCase{"COM1", "1016", "$3F8"}, NamedBaseCase{"COM2", "760", "$2F8"},
                      NamedBaseCase{"COM3", "1000", "$3E8"}, NamedBaseCase{"COM4", "744", "$2E8"},
                      NamedBaseCase{"LPT1", "888", "$378"}, NamedBaseCase{"LPT2", "956", "$3BC"},
                      NamedBaseCase{"LPT3", "632", "$278"}, NamedBaseCase{"GAME", "513", "$201"},
                      NamedBaseCase{"SOUND", "904", "$388"},
                      NamedBaseCase{"SP TIMER", "64", "$040"},
                      NamedBaseCase{"КЛАВ-РА", "96", "$060"}));

TEST_F(QuilletTest, ChoosingFromTheListAppliesTheBase) {
    Start();
    // List indexes start at 0, so 5 is the sixth entry. Unlike the test above, the selection
    // itself has to run the change handler.
    ASSERT_TRUE(Testing::UserSelect(Form1->ComboBox1, 5));  // "LPT2"
    EXPECT_EQ(BasePort, 956);
    EXPECT_EQ(Form1->Edit2->Text(), "956");
    EXPECT_EQ(Form1->Edit1->Text(), "$3BC");
}

TEST_F(QuilletTest, TypingSpTimerAddsThreeLinesPerCharacter) {
    Start();
    Form1->ComboBox1->SetText("");
    // Taken after the text is emptied, so a line caused by that would not be counted.
    const int before = Form1->RichEdit1->Lines()->Count();
    ASSERT_TRUE(Testing::UserType(Form1->ComboBox1, "SP TIMER"));
    EXPECT_EQ(Form1->ComboBox1->Text(), "SP TIMER");
    // The handler runs for each of the eight characters and logs three lines each time, even while
    // the text is not yet a known name: 8 * 3 = 24.
    EXPECT_EQ(Form1->RichEdit1->Lines()->Count(), before + 8 * 3);
    // Only the complete name matches, so the base reaches 64 with the last character.
    EXPECT_EQ(BasePort, 64);
    EXPECT_THAT(WriteCaptions(),
                ElementsAre("$040", "64", "$041", "65", "$042", "66", "$043", "67", "$044", "68",
                            "$045", "69", "$046", "70", "$047", "71"));
}

TEST_F(QuilletTest, HexEntryEditedLastWinsWithNew) {
    Start();
    Form1->Edit1->SetText("$2F8");
    // Editing one entry marks it and clears the mark of the other, so at most one of them counts
    // as the latest.
    EXPECT_EQ(Form1->Edit1->Tag, 1);
    EXPECT_EQ(Form1->Edit2->Tag, 0);
    Form1->ComboBox1->SetText("НОВЫЙ");
    Form1->ComboBox1Change(Form1->ComboBox1);
    // The marked hex entry decides: $2F8 is 760. The decimal entry still held the old base and
    // would have kept 1016.
    EXPECT_EQ(BasePort, 760);
    EXPECT_EQ(Form1->Edit2->Text(), "760");
    // Writing Edit2 moved the mark; Edit1 kept its text.
    EXPECT_EQ(Form1->Edit2->Tag, 1);
    EXPECT_EQ(Form1->Edit1->Tag, 0);
}

TEST_F(QuilletTest, NewPortButtonTakesTheDecimalEntry) {
    Start();
    Form1->Edit2->SetText("500");
    ClearTones();
    // The button does in one step what the previous test did by hand: it puts the name for a new
    // port into the combo box and applies the marked entry.
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton24));
    EXPECT_EQ(Form1->ComboBox1->Text(), "НОВЫЙ");
    EXPECT_EQ(BasePort, 500);
    EXPECT_EQ(Form1->Edit1->Text(), "$1F4");
    // The mirror of the hex case: the base comes from Edit2, the other entry is rewritten as $1F4,
    // and this writing moves the mark to Edit1.
    EXPECT_EQ(Form1->Edit1->Tag, 1);
    ExpectTones({{100, 50}, {300, 50}, {130, 50}});
}

// Start leaves both marks at 0, so there is no entry to take a new base from. The base and the
// captions must stay as they are.
TEST_F(QuilletTest, NewWithNoMarkKeepsTheBase) {
    Start();
    Form1->ComboBox1->SetText("НОВЫЙ");
    Form1->GCP();
    EXPECT_EQ(BasePort, 1016);
    EXPECT_EQ(Form1->SpeedButton7->Caption(), "$3F8");
}

// Captions use the full sum, ports only its low 16 bits. With base 0xFFFE, register +2 is shown as
// $10000 but read at port 0, and register +7 is shown as $10005 but read at port 5.
TEST_F(QuilletTest, BaseNearTheTopWrapsPortsButNotCaptions) {
    Start();
    SetBase(0xFFFE);
    EXPECT_EQ(Form1->SpeedButton11->Caption(), "$10000");
    EXPECT_EQ(Form1->SpeedButton12->Caption(), "65536");
    EXPECT_EQ(Form1->SpeedButton21->Caption(), "$10005");
    ClearAccesses();
    Form1->Timer1->Fire();
    // One counter for each register, with the wrapped ports folded back: port 0xFFFF counts for
    // register 1, port 0 for register 2 and port 5 for register 7.
    std::vector<int> reads(8, 0);
    for (const hw::Access& a : Accesses()) {
        if (a.port >= 0xFFFE)
            ++reads[a.port - 0xFFFE];
        else if (a.port <= 5)
            ++reads[a.port + 2];
    }
    EXPECT_THAT(reads, ElementsAre(10, 10, 10, 10, 10, 10, 10, 10));
    // The eight counters add up to 80, so a total of 80 also rules out reads at ports that the
    // loop above ignores.
    EXPECT_EQ(Reads(), 80);
}

// A negative base is kept as it is and shown in hex as its 32-bit pattern: -5 is FFFFFFFB.
// Register +7 is then -5 + 7 = 2, and the first port is the low half of the pattern, FFFB.
TEST_F(QuilletTest, NegativeBaseShowsThirtyTwoBitCaptions) {
    Start();
    Form1->Edit2->SetText("-5");
    Form1->SpeedButton24Click(Form1->SpeedButton24);
    EXPECT_EQ(BasePort, -5);
    EXPECT_EQ(Form1->SpeedButton7->Caption(), "$FFFFFFFB");
    EXPECT_EQ(Form1->SpeedButton8->Caption(), "-5");
    EXPECT_EQ(Form1->SpeedButton22->Caption(), "2");
    EXPECT_EQ(Form1->Edit1->Text(), "$FFFFFFFB");
    ClearAccesses();
    Form1->Timer1->Fire();
    EXPECT_EQ(Accesses().front().port, 0xFFFB);
}

// Adding an offset to INT_MAX as a signed int would be undefined behaviour, so the sum has to
// wrap. Register +1 becomes 80000000h, which is -2147483648 in decimal, and register +7 is six
// more, -2147483642.
TEST_F(QuilletTest, LargestBaseWrapsWithoutOverflow) {
    Start();
    SetBase(INT_MAX);
    EXPECT_EQ(Form1->SpeedButton7->Caption(), "$7FFFFFFF");
    EXPECT_EQ(Form1->SpeedButton9->Caption(), "$80000000");
    EXPECT_EQ(Form1->SpeedButton10->Caption(), "-2147483648");
    EXPECT_EQ(Form1->SpeedButton22->Caption(), "-2147483642");
    ClearAccesses();
    Form1->Timer1->Fire();
    EXPECT_EQ(Accesses().front().port, 0xFFFF);
    // The poll reads register +1 second, and its port has wrapped from 0xFFFF to 0.
    EXPECT_EQ(Accesses()[1].port, 0x0000);
}

TEST_F(QuilletTest, TextThatIsNoNumberLeavesBaseCaptionsAndLog) {
    Start();
    // Lives through the whole loop and expects nothing, so a message about a bad number would show
    // up in the final check.
    Testing::Responder responder;  // no box
    const int lines = Form1->RichEdit1->Lines()->Count();
    // The texts fail in different ways: empty, letters, hex digits without the $ prefix, a prefix
    // without digits, and a number too large for 32 bits.
    for (const char* text : {"", "abc", "3F8", "$", "99999999999"}) {
        SCOPED_TRACE(text);
        Form1->Edit2->SetText(text);
        ASSERT_TRUE(Testing::UserSelect(Form1->ComboBox1, 10));  // "НОВЫЙ"
        EXPECT_EQ(BasePort, 1016);
        EXPECT_EQ(Form1->SpeedButton7->Caption(), "$3F8");
        // A failed conversion must end the change before the log is reached, so not even the blank
        // lines are added.
        EXPECT_EQ(Form1->RichEdit1->Lines()->Count(), lines);
    }
    EXPECT_TRUE(responder.Seen().empty());
}

// The two flags tell whether the hex and the decimal entry let the key through.
struct KeyCase {
    char key;
    bool hexKept;
    bool decimalKept;
    // Prints the code as an unsigned number, because control characters are unreadable and 0xC0
    // could come out negative where char is signed.
    friend void PrintTo(const KeyCase& c, std::ostream* os) {
        *os << "key " << int(static_cast<unsigned char>(c.key));
    }
};

class KeyFilterTest : public QuilletTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFilterTest, EntriesKeepOnlyTheirCharacters) {
    const KeyCase c = GetParam();
    CreateWindows();
    char key = c.key;
    Form1->Edit1KeyPress(Form1->Edit1, key);
    // The handler takes the key by reference and sets it to 0 to discard it. A key that is kept
    // must come back unchanged.
    EXPECT_EQ(key, c.hexKept ? c.key : 0);
    // Restored, because the first handler may have set the key to 0.
    key = c.key;
    Form1->Edit2KeyPress(Form1->Edit2, key);
    EXPECT_EQ(key, c.decimalKept ? c.key : 0);
}

// The hex entry keeps digits, both cases of A to F and the control codes 8, 13 and 22, but not the
// $ sign. The decimal entry keeps digits and the characters $, -, ! and @, and drops those control
// codes, Backspace included.
INSTANTIATE_TEST_SUITE_P(Characters, KeyFilterTest,
                         ::testing::Values(KeyCase{'0', true, true}, KeyCase{'9', true, true},
                                           KeyCase{'A', true, false}, KeyCase{'F', true, false},
                                           KeyCase{'a', true, false}, KeyCase{'f', true, false},
                                           KeyCase{'G', false, false}, KeyCase{'g', false, false},
                                           KeyCase{'$', false, true}, KeyCase{'-', false, true},
                                           KeyCase{'!', false, true}, KeyCase{'@', false, true},
                                           KeyCase{' ', false, false}, KeyCase{8, true, false},
                                           KeyCase{22, true, false}, KeyCase{13, true, false},
                                           KeyCase{'~', false, false},
                                           KeyCase{char(0xC0), false, false}));

TEST_F(QuilletTest, TypedKeysGoThroughTheFilters) {
    Start();
    Form1->Edit1->SetText("");
    Form1->Edit2->SetText("");
    // Of "$2fz8" the hex entry drops the $ and the z, leaving "2f8". Of "1a2 -" the decimal entry
    // drops the letter and the space, leaving "12-".
    ASSERT_TRUE(Testing::UserType(Form1->Edit1, "$2fz8"));
    ASSERT_TRUE(Testing::UserType(Form1->Edit2, "1a2 -"));
    EXPECT_EQ(Form1->Edit1->Text(), "2f8");
    EXPECT_EQ(Form1->Edit2->Text(), "12-");
    ASSERT_TRUE(Testing::UserKey(Form1->Edit2, 8));  // Backspace is discarded
    EXPECT_EQ(Form1->Edit2->Text(), "12-");
}

// The registers of a register file at 300h, which read back what was written.
class PlainRegistersTest : public QuilletTest {
  protected:
    // The fixture's own SetUp runs first, because the register file attaches to the bus of the
    // machine it provides.
    void SetUp() override {
        QuilletTest::SetUp();
        file_ = std::make_unique<hw::RegisterFile>(pc_->bus(), 0x300, 8);
    }
    // The reverse order of SetUp: the fixture is taken down while the registers are still on the
    // bus, and they are released last.
    void TearDown() override {
        QuilletTest::TearDown();
        file_.reset();
    }
    // Moves the view from the UART to the register file. Accesses are cleared last, so that a test
    // counts only its own.
    void StartOnFile() {
        Start();
        SetBase(0x300);
        ClearAccesses();
    }
    std::unique_ptr<hw::RegisterFile> file_;
};

TEST_F(PlainRegistersTest, PollShowsEachFormOfEveryRegister) {
    StartOnFile();
    // The values cover all bits clear, all set, only the lowest, only the highest and mixed
    // patterns, so a reversed bit order or a missing digit would be noticed.
    const std::uint8_t values[] = {0xA5, 0x00, 0xFF, 0x01, 0x80, 0x7F, 0x10, 0x5A};
    for (int k = 0; k < 8; ++k) file_->set(std::uint16_t(0x300 + k), values[k]);
    Form1->Timer1->Fire();
    // The highest bit comes first: 0xA5 is 10100101 and shows as "1 0 1 0 0 1 0 1".
    const char* bits[] = {"1 0 1 0 0 1 0 1", "0 0 0 0 0 0 0 0", "1 1 1 1 1 1 1 1",
                          "0 0 0 0 0 0 0 1", "1 0 0 0 0 0 0 0", "0 1 1 1 1 1 1 1",
                          "0 0 0 1 0 0 0 0", "0 1 0 1 1 0 1 0"};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Form1->Register(k).DecDisplay->Text(), IntToStr(values[k]));
        EXPECT_EQ(Form1->Register(k).HexDisplay->Text(), "$" + IntToHex(values[k], 2));
        EXPECT_EQ(Form1->Register(k).Bits->Text(), bits[k]);
    }
    EXPECT_EQ(Form1->Edit4->Text(), "165");
    EXPECT_EQ(Form1->Edit3->Text(), "$A5");
}

TEST_F(PlainRegistersTest, PollReadsEightyTimesInItsOrder) {
    StartOnFile();
    Form1->Timer1->Fire();
    std::vector<hw::Access> accesses = Accesses();
    ASSERT_EQ(accesses.size(), 80u);
    for (int i = 0; i < 80; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(accesses[std::size_t(i)].kind, hw::Access::Kind::in);
        // The first 16 reads are two rounds over all eight registers. The other 64 go register by
        // register, eight reads each: read 16 is at 0x300, read 24 at 0x301 and read 79 at 0x307.
        const int expected = i < 16 ? 0x300 + i % 8 : 0x300 + (i - 16) / 8;
        EXPECT_EQ(accesses[std::size_t(i)].port, expected);
    }
}

// The poll may write a text only when it differs from the one shown. Rewriting equal texts would
// raise a change event on every tick.
TEST_F(PlainRegistersTest, SteadyRegistersChangeNoTextOnTheNextTick) {
    StartOnFile();
    Form1->Timer1->Fire();  // the design texts give way
    // Changed after the first tick and before the handlers are attached, so that the next tick has
    // exactly one register to update.
    file_->set(0x301, 0x42);
    int changes = 0;
    for (int k = 0; k < 8; ++k)
        for (TEdit* edit : {Form1->Register(k).Bits, Form1->Register(k).DecDisplay,
                            Form1->Register(k).HexDisplay})
            edit->OnChange = [&changes](TObject*) { ++changes; };
    Form1->Timer1->Fire();
    // One changed register alters three texts: bits, decimal and hex. The next tick adds nothing,
    // and a change in another register brings the total to 6.
    EXPECT_EQ(changes, 3);
    Form1->Timer1->Fire();
    EXPECT_EQ(changes, 3);
    file_->set(0x307, 0x01);
    Form1->Timer1->Fire();
    EXPECT_EQ(changes, 6);
}

TEST_F(PlainRegistersTest, BitsTextOfAnotherLengthIsRebuilt) {
    StartOnFile();
    file_->set(0x307, 0x81);
    // A normal text has 15 characters, eight bits with seven separators. Shorter, longer and empty
    // texts must all be replaced completely.
    for (const char* text : {"", "1 1", "1 1 1 1 1 1 1 1 1 1 1", "x"}) {
        SCOPED_TRACE(text);
        Form1->Edit42->SetText(text);
        Form1->Timer1->Fire();
        EXPECT_EQ(Form1->Edit42->Text(), "1 0 0 0 0 0 0 1");
    }
    // The characters between the bits are kept from the text as it stood.
    Form1->Edit42->SetText("0-0-0-0-0-0-0-0");
    Form1->Timer1->Fire();
    EXPECT_EQ(Form1->Edit42->Text(), "1-0-0-0-0-0-0-1");
}

// Button K belongs to register (K - 1) / 8, with the highest bit first. For K = 58 this gives port
// 0x307 and mask 0x40, so 0x24 becomes 0x64.
TEST_F(PlainRegistersTest, EveryBitButtonTogglesItsBit) {
    StartOnFile();
    for (int K = 1; K <= 64; ++K) {
        SCOPED_TRACE(K);
        const std::uint16_t port = std::uint16_t(0x300 + (K - 1) / 8);
        const std::uint8_t mask = std::uint8_t(0x80 >> ((K - 1) % 8));
        // Set anew for each button. Bits 5 and 2 are on and the rest off, so the loop covers both
        // clearing a bit and setting one.
        file_->set(port, 0x24);
        ClearAccesses();
        ASSERT_TRUE(Testing::UserClick(Form1->Register((K - 1) / 8).BitButtons[(K - 1) % 8]));
        std::vector<hw::Access> accesses = Accesses();
        // A click is one read followed by one write to the same port. The new value comes from the
        // register itself and not from the text on screen, so the other seven bits survive.
        ASSERT_EQ(accesses.size(), 2u);
        EXPECT_EQ(accesses[0].kind, hw::Access::Kind::in);
        EXPECT_EQ(accesses[0].port, port);
        EXPECT_EQ(accesses[1].kind, hw::Access::Kind::out);
        EXPECT_EQ(accesses[1].port, port);
        EXPECT_EQ(accesses[1].value, std::uint8_t(0x24 ^ mask));
    }
    EXPECT_TRUE(Tones().empty());
}

// The value is ignored when nothing is to be written.
struct WriteCase {
    const char* text;
    bool written;
    std::uint8_t value;
    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class ValueWriteTest : public PlainRegistersTest,
                       public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ValueWriteTest, BothButtonsWriteTheEntrysValue) {
    const WriteCase c = GetParam();
    StartOnFile();
    Testing::Responder responder;  // no box
    // One register from each half of the view stands for the rest.
    for (int r : {2, 7}) {
        for (bool hex : {true, false}) {
            // Gives each combination its own number: 4 and 5 for register 2, 14 and 15 for
            // register 7, the odd one being hex.
            SCOPED_TRACE(r * 2 + hex);
            const TRegisterControls& reg = Form1->Register(r);
            (hex ? reg.HexEntry : reg.DecEntry)->SetText(c.text);
            ClearAccesses();
            ASSERT_TRUE(Testing::UserClick(hex ? reg.HexWrite : reg.DecWrite));
            std::vector<hw::Access> writes = RegisterWrites();
            // Text that is no number must cause no write at all, not a write of 0. There is then
            // no first write to look at, so the checks below are skipped.
            if (!c.written) {
                EXPECT_TRUE(writes.empty());
                continue;
            }
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0].port, 0x300 + r);
            EXPECT_EQ(writes[0].value, c.value);
        }
    }
    EXPECT_TRUE(Tones().empty());
    EXPECT_TRUE(responder.Seen().empty());
}

// Numbers beyond a byte are cut to their low 8 bits: 256 is 100h and writes 00, -1 writes FF, and
// $1FF also writes FF. Both entries take decimal and $ forms alike, while a space between digits
// makes the text invalid.
INSTANTIATE_TEST_SUITE_P(Entries, ValueWriteTest,
                         ::testing::Values(WriteCase{"256", true, 0x00},
                                           WriteCase{"-1", true, 0xFF},
                                           WriteCase{"$1FF", true, 0xFF},
                                           WriteCase{"$A5", true, 0xA5},
                                           WriteCase{"165", true, 0xA5}, WriteCase{"abc", false, 0},
                                           WriteCase{"", false, 0}, WriteCase{"1 0", false, 0}));

TEST_F(QuilletTest, ScratchRegisterOfTheUartTakesTheBitButtons) {
    Start();
    ClearAccesses();
    ASSERT_TRUE(Testing::UserClick(Form1->Button57));
    ASSERT_EQ(Writes(0x3FF).size(), 1u);
    // The register held 0 before, so toggling bit 7 leaves 0x80.
    EXPECT_EQ(Writes(0x3FF)[0].value, 0x80);
    ASSERT_TRUE(Testing::UserClick(Form1->Button64));
    ASSERT_EQ(Writes(0x3FF).size(), 2u);
    // The second click reads back the 0x80 just written and adds bit 0, giving 0x81, or 129. This
    // works because register +7 returns what was last stored in it.
    EXPECT_EQ(Writes(0x3FF)[1].value, 0x81);
    Form1->Timer1->Fire();
    EXPECT_EQ(Form1->Edit42->Text(), "1 0 0 0 0 0 0 1");
    EXPECT_EQ(Form1->Edit36->Text(), "129");
    EXPECT_EQ(Form1->Edit35->Text(), "$81");
}

TEST_F(QuilletTest, ReadingABitIsOnePortRead) {
    Start();
    pc_->bus().out(0x3FF, 0x24);
    ClearAccesses();
    EXPECT_TRUE(Form1->ReadRegisterBit(58));   // +7, bit 2
    EXPECT_FALSE(Form1->ReadRegisterBit(56));  // +7, bit 0
    EXPECT_EQ(Reads(), 2);
}

}  // namespace
}  // namespace quillet_test
