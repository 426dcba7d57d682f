// Behaviours seen only through the program as it runs: driver opens counted on the port
// driver, reads counted on the bus.
#include <climits>
#include <deque>
#include <map>

#include "terminal_fixture.h"
#include "win/comm.h"
#include "win/emulation.h"
#include "windows_fixture.h"

namespace quillet_test {
namespace {

using ::testing::ElementsAre;

// Opens of the port driver from the moment it is made.
class DriverOpens {
  public:
    unsigned long operator()() const { return win::emu::PortDriverOpens() - from_; }

  private:
    unsigned long from_ = win::emu::PortDriverOpens();
};

// The tones heard, and the tones of these frequencies, as timer divisors.
std::vector<unsigned> Divisors(const std::vector<hw::Tone>& tones) {
    std::vector<unsigned> divisors;
    for (const hw::Tone& tone : tones) divisors.push_back(tone.divisor);
    return divisors;
}
std::vector<unsigned> Divisors(std::initializer_list<unsigned> hz) {
    std::vector<unsigned> divisors;
    for (unsigned f : hz) divisors.push_back(Divisor(f));
    return divisors;
}

// ---- the driver behind the tones

TEST_F(QuilletTest, FarewellPlaysItsThreeTonesBehindOneDriverOpen) {
    for (bool closedFromTheMenu : {false, true}) {
        SCOPED_TRACE(closedFromTheMenu ? "driver closed from the menu" : "driver open");
        Start();
        if (closedFromTheMenu) {
            Form1->N19Click(Form1->N19);
            ASSERT_FALSE(Form1->DirectPort1->Opened());
        }
        ClearTones();
        const DriverOpens opens;
        Form1->Close();
        EXPECT_EQ(opens(), 1u);
        ExpectTones({{200, 150}, {600, 150}, {400, 150}});
        Testing::ResetApplication();
        Application->SetTitle("QUILLET");
    }
}

enum class Command { open, close, timedOutSend };

struct TerminalToneCase {
    const char* name;
    Command command;
    bool driverClosedFromTheMenu;
    std::vector<unsigned> tones;  // divisors
    unsigned long opens;
    bool driverOpenAfter;
};

void PrintTo(const TerminalToneCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalToneTest : public TerminalTest,
                         public ::testing::WithParamInterface<TerminalToneCase> {};

// OPEN, CLOSE and a timed-out SEND sound their own tones through the driver as it stands: a
// closed one stays closed and silent. Only SEND's confirmation before the write opens it.
TEST_P(TerminalToneTest, TerminalTonesOpenNoDriverOfTheirOwn) {
    const TerminalToneCase& c = GetParam();
    if (c.command == Command::open) {
        Start();
    } else {
        StartOpen();
    }
    if (c.command == Command::timedOutSend) {
        // With the handshake and CTS off, the write cannot finish within its time-out.
        line_->set_cts(false);
        ASSERT_TRUE(PumpUntil([] { return Memo1().back() == "CTS: Off"; }));
    }
    if (c.driverClosedFromTheMenu) {
        Form1->N19Click(Form1->N19);
        ASSERT_FALSE(Form1->DirectPort1->Opened());
    }
    ClearTones();
    const DriverOpens opens;
    if (c.command == Command::timedOutSend) {
        ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton2));
        ASSERT_EQ(Memo1().back(), "Ошибка записи в : Com1");
    } else {
        ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
        ASSERT_EQ(Form1->Comm1->PortOpened(), c.command == Command::open);
    }
    EXPECT_EQ(opens(), c.opens);
    EXPECT_EQ(Divisors(Tones()), c.tones);
    EXPECT_EQ(Form1->DirectPort1->Opened(), c.driverOpenAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TerminalToneTest,
    ::testing::Values(TerminalToneCase{"open", Command::open, false, Divisors({500}), 0, true},
                      TerminalToneCase{"open, driver closed", Command::open, true, {}, 0, false},
                      TerminalToneCase{"close", Command::close, false, Divisors({800}), 0, true},
                      TerminalToneCase{"close, driver closed", Command::close, true, {}, 0, false},
                      TerminalToneCase{"timed-out send", Command::timedOutSend, false,
                                       Divisors({1300, 200}), 1, true},
                      TerminalToneCase{"timed-out send, driver closed", Command::timedOutSend, true,
                                       Divisors({1300, 200}), 1, true}));

// ---- the poll's read order

// COM1's ports, each giving the values of its list one per read and keeping the last; a port
// without a list reads 0. Set the lists before the reads, from the test's thread.
class ReadSequences final : public hw::Device {
  public:
    explicit ReadSequences(hw::Bus& bus) : bus_(bus) { bus_.attach(0x3F8, 8, *this); }
    ~ReadSequences() override { bus_.detach(*this); }
    ReadSequences(const ReadSequences&) = delete;
    ReadSequences& operator=(const ReadSequences&) = delete;

    void set(std::uint16_t port, std::deque<std::uint8_t> values) {
        values_[port] = std::move(values);
    }

    std::uint8_t read(std::uint16_t port) override {
        std::deque<std::uint8_t>& values = values_[port];
        if (values.empty()) return 0;
        const std::uint8_t value = values.front();
        if (values.size() > 1) values.pop_front();
        return value;
    }
    void write(std::uint16_t, std::uint8_t) override {}

  private:
    hw::Bus& bus_;
    std::map<std::uint16_t, std::deque<std::uint8_t>> values_;
};

// COM1 answered by the stand-in in place of the chip.
class Com1StandInTest : public QuilletTest {
  protected:
    void SetUp() override {
        QuilletTest::SetUp();
        pc_->bus().detach(pc_->com(1));
        ports_ = std::make_unique<ReadSequences>(pc_->bus());
    }
    void TearDown() override {
        QuilletTest::TearDown();
        ports_.reset();
    }
    std::unique_ptr<ReadSequences> ports_;
};

// Registers that change when read, as a UART's interrupt identification and line status do:
// the decimal display takes the first read, the hex display the second, bit 0 the third and so
// on up to bit 7.
TEST_F(Com1StandInTest, PollReadsTheBitsFromBitZeroUp) {
    Start();
    ports_->set(0x3FA, {0xC1, 0xC2, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x00});
    ports_->set(0x3FD, {0x60, 0x61, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x60});
    ClearAccesses();
    Form1->Timer1->Fire();

    EXPECT_EQ(Form1->Edit14->Text(), "193");
    EXPECT_EQ(Form1->Edit13->Text(), "$C2");
    EXPECT_EQ(Form1->Edit21->Text(), "1 1 1 1 1 1 1 1");
    EXPECT_EQ(Form1->Edit28->Text(), "96");
    EXPECT_EQ(Form1->Edit27->Text(), "$61");
    EXPECT_EQ(Form1->Edit40->Text(), "0 1 0 1 0 1 0 1");

    // Ten reads of each register for the view; the change blocks of +2 (3 bits) and +5 (7 bits)
    // and the UART lamps (+2: 1, +3: 2, +4: 4, +5: 6, +6: 4) read again after them.
    std::vector<int> reads(8, 0);
    for (const hw::Access& a : Accesses())
        if (a.kind == hw::Access::Kind::in && a.port >= 0x3F8 && a.port < 0x400)
            ++reads[a.port - 0x3F8];
    EXPECT_THAT(reads, ElementsAre(10, 10, 14, 12, 14, 23, 14, 10));
    EXPECT_EQ(Reads(), 107);

    // The block's states come from those later reads, its texts from the view's.
    const std::vector<String> left = Lines(Form1->RichEdit2->Lines());
    auto endsWith = [&left](const String& tail) {
        return std::any_of(left.begin(), left.end(), [&tail](const String& line) {
            return line.size() >= tail.size() && line.substr(line.size() - tail.size()) == tail;
        });
    };
    EXPECT_TRUE(endsWith("  $C2     1 1 1 1 1 1 1 1  : [ 2 ] > [ 1 ]    OFF >  PND"));
    EXPECT_TRUE(endsWith("  $61     0 1 0 1 0 1 0 1  : [ 5 ] > [ 64 ]  ON  >  TXE"));
    EXPECT_EQ(Form1->StaticText6->Color(), clLime);      // TXE
    EXPECT_EQ(Form1->StaticText11->Color(), clBtnFace);  // RRD
}

// ---- the base-port routine

TEST_F(QuilletTest, NewPortButtonRunsTheBaseRoutineOnce) {
    Start();
    Form1->Edit2->SetText("500");
    const int before = Form1->RichEdit1->Lines()->Count();
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton24));
    std::vector<String> lines = Lines(Form1->RichEdit1->Lines());
    lines.erase(lines.begin(), lines.begin() + before);
    EXPECT_THAT(lines, ElementsAre("", " Базовый регистр порта : $1F4", ""));
}

// ---- the find dialog

TEST_F(QuilletTest, ClosingTheMainWindowClosesItsFindDialog) {
    Start();
    Form1->SpeedButton25Click(Form1->SpeedButton25);
    ASSERT_TRUE(Form1->FindDialog1->Showing());
    Form1->Close();
    EXPECT_FALSE(Form1->FindDialog1->Showing());
}

// ---- the receive handler's buffer

// The driver's queue made larger than ReadBufSize holds all 5000 bytes while the main window is
// busy: the delivery reads ReadBufSize of them, and the rest come with a later one.
TEST_F(TerminalTest, ADeliveryReadsAtMostReadBufSizeOfALongerQueue) {
    StartOpen();
    ChooseBaudRate(br115200);
    ASSERT_EQ(Form1->Comm1->ReadBufSize(), 4096);
    ASSERT_TRUE(SetupComm(Form1->Comm1->Handle(), 8192, 2048));
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += char('a' + i % 26);
    line_->inject(bytes);
    Arrive();
    ASSERT_TRUE(PumpUntil([] { return !Form1->RxLine.empty(); }));
    std::vector<String> reads;
    for (const String& line : Memo1())
        if (line.rfind("Чтение ", 0) == 0) reads.push_back(line);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads[0], "Чтение 4096 символов");
    line_->inject("\r");
    ASSERT_TRUE(PumpUntil([] { return Memo2().size() == 1; }));
    EXPECT_EQ(Memo2()[0], bytes);
}

// ---- the change counters

// A counter at its largest value goes on as a 32-bit number does, to the smallest.
TEST_F(Com1StandInTest, CounterAtItsLargestValueWraps) {
    Start();
    Form1->Edit12->Tag = INT_MAX;
    Form1->Edit11->Tag = INT_MAX - 1;
    const std::pair<std::uint8_t, std::vector<const char*>> ticks[] = {
        {0x05, {" [ -2147483648 ]", " [ 2147483647 ]"}},
        {0x04, {" [ -2147483647 ]", " [ -2147483648 ]"}},
    };
    for (const auto& [value, numbers] : ticks) {
        SCOPED_TRACE(value);
        ports_->set(0x3F8, {value});
        ports_->set(0x3F9, {value});
        Form1->Timer1->Fire();
        const std::vector<String> left = Lines(Form1->RichEdit2->Lines());
        const std::vector<String> right = Lines(Form1->RichEdit1->Lines());
        ASSERT_GE(left.size(), 7u);
        EXPECT_EQ(left[left.size() - 6],
                  String(numbers[0]) + "    Разрешение прерываний:  регистр  $3F9");
        EXPECT_NE(right.back().find(numbers[1]), String::npos) << right.back();
    }
    EXPECT_EQ(Form1->Edit12->Tag, INT_MIN + 1);
    EXPECT_EQ(Form1->Edit11->Tag, INT_MIN);
}

// ---- a driver file that cannot be deleted

struct FailedDeleteCase {
    const char* version;
    const char* driver;
    const char* target;
    std::vector<String> memoEnd;
};

TEST_F(WindowsTest, FailedDriverDeleteShowsItsBoxWithTheGaugeAtSeven) {
    const FailedDeleteCase cases[] = {
        {"xp",
         "Dport.sys",
         "C:\\WINDOWS\\SYSTEM32\\Dport.sys",
         {"Windows NT/2000/XP - Драйвер обнаружен... ",
          "Попытка удаления драйвера  C:\\WINDOWS\\SYSTEM32\\Dport.sys..."}},
        {"98",
         "dport.vxd",
         "C:\\WINDOWS\\SYSTEM\\dport.vxd",
         {"Windows 9x - Драйвер обнаружен... ",
          "Попытка удаления драйвера  C:\\WINDOWS\\SYSTEM\\dport.vxd...", "Выход ! "}},
    };
    for (const FailedDeleteCase& c : cases) {
        SCOPED_TRACE(c.version);
        RemoveDriver();
        windows_->set_version(c.version);
        windows_->put_driver(c.driver, c.target);
        // A read-only file is refused as a driver in use is.
        const std::filesystem::path file = windows_->host(c.target);
        std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        Start();
        const std::size_t seen = Boxes().Seen().size();
        Boxes().ExpectMessage();
        Form5->SpeedButton2Click(Form5->SpeedButton2);
        ASSERT_EQ(Boxes().Seen().size(), seen + 1);
        EXPECT_EQ(Boxes().Seen().back().text, "Ошибка удаления !");
        EXPECT_EQ(Boxes().Seen().back().caption, "QUILLET");
        EXPECT_EQ(Form5->Gauge1->Progress(), 7);
        const std::vector<String> memo = Lines(Form5->Memo1->Lines());
        ASSERT_GE(memo.size(), c.memoEnd.size());
        EXPECT_EQ(std::vector<String>(memo.end() - std::ptrdiff_t(c.memoEnd.size()), memo.end()),
                  c.memoEnd);
        EXPECT_TRUE(std::filesystem::exists(file));
        std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        Testing::ResetApplication();
        Application->SetTitle("QUILLET");
    }
}

}  // namespace
}  // namespace quillet_test
