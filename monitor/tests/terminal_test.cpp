// The serial test terminal through the real serial component on the simulated COM1: opening and
// closing, sending, receiving lines, the line settings, XON and break, events and line errors.
#include <string>

#include "hw/pty_line.h"
#include "terminal_fixture.h"
#include "win/comm.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace quillet_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Error 2 is the Windows code for a file that was not found. The space at the end belongs to the
// text, and the tests compare it whole.
const char* const kMissingDevice = "Ошибка: Error accessing specified device (Error: 2) ";

TEST_F(TerminalTest, ComponentKeepsItsDesignValuesUntilABoxChanges) {
    Start();
    TComm* comm = Form1->Comm1;
    EXPECT_EQ(comm->DeviceName(), "Com1");
    // The sets are compared as bit masks: 0x1FF is the nine lowest members and 0x1F the five
    // lowest.
    EXPECT_EQ(comm->MonitorEvents().Bits(), 0x1FF);
    EXPECT_EQ(comm->Options().Bits(), 0x1F);
    EXPECT_EQ(comm->FlowControl(), fcCTS);
    EXPECT_EQ(comm->BaudRate(), br9600);
    EXPECT_EQ(comm->Databits(), da8);
    EXPECT_EQ(comm->Stopbits(), sb10);
    EXPECT_EQ(comm->Parity(), paNone);
    // The boxes' design texts are not what the component holds: "CTS" would be no flow control.
    EXPECT_EQ(Form1->ComboBox6->Text(), "CTS");
    EXPECT_EQ(Form1->ComboBox5->Text(), "    Нет ");
    EXPECT_EQ(Form1->ComboBaudrate->Text(), "br9600");
    // The two buttons keep their state in Transparent with opposite senses: at rest it is true for
    // XON and false for break. The toggle tests below depend on these starting values.
    EXPECT_TRUE(Form1->SpeedButton4->Transparent()) << "XON state";
    EXPECT_FALSE(Form1->SpeedButton3->Transparent()) << "break state";
    EXPECT_EQ(Form1->RxLine, "");
}

TEST_F(TerminalTest, OpenNotesTheConnectionInBothLogsTheMemoAndTheStatusBar) {
    Start();
    ClearTones();
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    ASSERT_TRUE(Form1->Comm1->PortOpened());
    // Opening adds exactly two lines, the port name first and the port type last. Other tests rely
    // on that order when they look for the name second from the end.
    EXPECT_THAT(Memo1(), ElementsAre("Подключено к : Com1", "RS-232 serial port"));
    EXPECT_EQ(ConnectionPanel(), "UART - подключен к : Com1");
    EXPECT_THAT(Lines(Form1->RichEdit2->Lines()), ElementsAre("", " Подключено к : Com1"));
    // Just the end of this log is compared, because it may hold earlier lines; RichEdit2 above is
    // compared whole, so it must have been empty before.
    EXPECT_THAT(Tail(Form1->RichEdit1->Lines(), 3), ElementsAre("", " Подключено к : Com1", ""));
    EXPECT_EQ(Form1->SpeedButton1->Caption(), "CLOSE");
    EXPECT_EQ(Form1->SpeedButton1->Hint(), "Отключиться от порта");
    // The port name cannot be changed while the port is open; the box is enabled again on closing.
    EXPECT_FALSE(Form1->ComboBox2->Enabled());
    EXPECT_EQ(Form1->StaticText3->Color(), clLime);
    ExpectTones({{500, 200}});
}

TEST_F(TerminalTest, CloseNotesTheDisconnectionWithItsLatinLetters) {
    StartOpen();
    // StartOpen() has already sounded the opening tone, which must not be counted with the closing
    // one.
    ClearTones();
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    EXPECT_FALSE(Form1->Comm1->PortOpened());
    EXPECT_EQ(Memo1().back(), "Отключён от : Com1");
    EXPECT_EQ(ConnectionPanel(), "UART - o\u0442ключён от : Com1");
    // "UART - " takes seven bytes, so byte 7 begins the word. A Cyrillic letter would take two
    // bytes in UTF-8, and its first byte alone would not equal "o".
    EXPECT_EQ(ConnectionPanel().substr(7, 1), "o") << "a Latin o";
    EXPECT_THAT(Tail(Form1->RichEdit2->Lines(), 2), ElementsAre("", "Oтключён от : Com1"));
    // The first byte is compared with an ASCII letter for the same reason: this log starts the
    // word with a Latin capital, while RichEdit1 below has the Cyrillic one.
    EXPECT_EQ(Form1->RichEdit2->Lines()->Get(Form1->RichEdit2->Lines()->Count() - 1)[0], 'O');
    EXPECT_THAT(Tail(Form1->RichEdit1->Lines(), 3), ElementsAre("", " Отключён от : Com1", ""));
    EXPECT_EQ(Form1->SpeedButton1->Caption(), "OPEN");
    EXPECT_EQ(Form1->SpeedButton1->Hint(), "Подключиться к порту");
    EXPECT_TRUE(Form1->ComboBox2->Enabled());
    ExpectTones({{800, 150}});
    // The driver let go of the chip: no modem outputs, no interrupts.
    EXPECT_FALSE(line_->outputs().dtr);
    EXPECT_FALSE(line_->outputs().rts);
}

TEST_F(TerminalTest, OpenAndCloseAreSilentWithSoundsOff) {
    Start();
    Form1->N22->SetChecked(false);
    ClearTones();
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    // The same button closes the port again, so neither the opening nor the closing tone may
    // appear.
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    EXPECT_TRUE(Tones().empty());
}

// Names that no serial port answers: the message of a missing device, and nothing else changes.
// None of them reaches the file system or another device.
TEST_F(TerminalTest, NamesThatAreNoPortShowTheMissingDeviceMessage) {
    // The file really exists on the simulated disk, so its name fails below because it is no port,
    // not because nothing is there.
    windows_->put_file("D:\\notes.txt", "text");
    Start();
    ClearTones();
    const char* names[] = {"Com9",  "Com5",          "COM0",         "Com256",    "",
                           "Com1x", "D:\\notes.txt", "\\\\.\\Dport", "/dev/null", "NUL"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Form1->ComboBox2->SetText(name);
        // The answer is arranged before the click, since the message box comes up while the click
        // is still being handled.
        boxes_->ExpectMessage();
        EXPECT_TRUE(Testing::UserClick(Form1->SpeedButton1));
        ASSERT_FALSE(boxes_->Seen().empty());
        // Seen() keeps the boxes of earlier rounds too, so the last entry is the one for this
        // name.
        EXPECT_EQ(boxes_->Seen().back().caption, "QUILLET");
        EXPECT_EQ(boxes_->Seen().back().text, kMissingDevice);
        EXPECT_FALSE(Form1->Comm1->PortOpened());
    }
    // These checks come after the loop and so cover all the failed attempts together: none may
    // leave a log line, a panel text, a lit lamp or a tone.
    EXPECT_TRUE(Memo1().empty());
    EXPECT_EQ(ConnectionPanel(), "");
    EXPECT_EQ(Form1->SpeedButton1->Caption(), "OPEN");
    EXPECT_TRUE(Form1->ComboBox2->Enabled());
    EXPECT_EQ(Form1->StaticText3->Color(), clBtnFace);
    EXPECT_TRUE(Tones().empty());
}

TEST_F(TerminalTest, PortNamesInAnyCaseAndWithTheDevicePrefixOpen) {
    Start();
    const char* names[] = {"com2", "COM3", "\\\\.\\COM4", "Com1"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Form1->ComboBox2->SetText(name);
        ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
        EXPECT_TRUE(Form1->Comm1->PortOpened());
        // The port type line is last, so the name line is at end()[-2]. The name is logged as
        // typed, with its case and its prefix.
        EXPECT_EQ(Memo1().end()[-2], String("Подключено к : ") + name);
        ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
        EXPECT_FALSE(Form1->Comm1->PortOpened());
    }
    EXPECT_TRUE(boxes_->Seen().empty());
}

TEST_F(TerminalTest, MenuMarksRaiseTheLinesAfterOpening) {
    Start();
    // The mark is set while the port is closed, so the line can rise only if opening reads the
    // menu.
    Form1->NDTR->SetChecked(true);
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    // RTS follows the handshake; DTR, which the handshake leaves off, the menu raises.
    EXPECT_TRUE(line_->outputs().dtr);
    EXPECT_TRUE(line_->outputs().rts);
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    // The second opening, without the mark, must leave DTR low: the setting is taken afresh each
    // time and not kept from the previous opening.
    Form1->NDTR->SetChecked(false);
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    EXPECT_FALSE(line_->outputs().dtr);
}

// The handshake owns RTS, so the port refuses to raise it: the message ends OPEN after the status
// bar, leaving the port open under a button that still reads OPEN; the next press closes it.
TEST_F(TerminalTest, RtsMarkUnderTheHandshakeEndsOpenHalfWay) {
    Start();
    Form1->NRTS->SetChecked(true);
    boxes_->ExpectMessage();
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    ASSERT_EQ(boxes_->Seen().size(), 1u);
    // Error 87 is the Windows code for an invalid parameter.
    EXPECT_EQ(boxes_->Seen()[0].text, "Ошибка: EscapeCommFunction failure (Error: 87) ");
    EXPECT_TRUE(Form1->Comm1->PortOpened());
    EXPECT_EQ(ConnectionPanel(), "UART - подключен к : Com1");
    // The panel is already written and the memo still empty, which fixes the order inside the open
    // handler: status bar, then modem lines, then log.
    EXPECT_TRUE(Memo1().empty());
    EXPECT_EQ(Form1->SpeedButton1->Caption(), "OPEN");
    // The button acts on whether the port is open, not on its caption, so this press closes the
    // port although it still reads OPEN.
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    EXPECT_FALSE(Form1->Comm1->PortOpened());
    EXPECT_EQ(Memo1().back(), "Отключён от : Com1");
}

TEST_F(TerminalTest, SendOfAtGivesFourCharactersWithCrLf) {
    StartOpen();
    ClearTones();
    Form1->Edit43->SetText("AT");
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton2));
    // Two characters of text and the added CR and LF make 4.
    EXPECT_EQ(Memo1().back(), "Передано 4 Cимволов");
    // The offset of 1 proves a one-byte letter: a Cyrillic one would put "имволов" two bytes
    // further on. If the word were missing, find() would give npos, and npos + 1 is 0, which does
    // not match either.
    EXPECT_EQ(Memo1().back().find("Cимволов") + 1, Memo1().back().find("имволов")) << "a Latin C";
    // The log line counts what the port accepted; the bytes leave later at line speed, so the far
    // end is polled while the window is served.
    ASSERT_TRUE(PumpUntil([&] { return line_->sent() == "AT\r\n"; }));
    ExpectTones({{1300, 50}});
    // The transmitter ran dry after the last byte.
    EXPECT_TRUE(PumpUntil([] { return Contains(Memo1(), "ТX: Сигнал ТX обнаружен..."); }));
}

// With the handshake and CTS off, the write cannot finish within its time-out.
TEST_F(TerminalTest, AWriteThatDoesNotCompleteIsReportedWithALowTone) {
    StartOpen();
    line_->set_cts(false);
    // The test goes on only when the drop of CTS has been logged, so the port surely knows of it
    // before the write starts.
    ASSERT_TRUE(PumpUntil([] { return Memo1().back() == "CTS: Off"; }));
    ClearTones();
    Form1->Edit43->SetText("AT");
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton2));
    EXPECT_EQ(Memo1().back(), "Ошибка записи в : Com1");
    // The click is confirmed first, before the outcome is known; the 200 Hz tone follows when the
    // write has failed.
    ExpectTones({{1300, 50}, {200, 200}});
    EXPECT_TRUE(boxes_->Seen().empty());
}

TEST_F(TerminalTest, SentTextGoesOutInTheWindowsCodePage) {
    StartOpen();
    Form1->Edit43->SetText("Привет №1");
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton2));
    // Nine characters at one byte each, plus CR and LF, make 11. Counted in UTF-8 the same text
    // would give 19: six letters of two bytes, a three-byte №, the space, the digit and the line
    // end.
    EXPECT_EQ(Memo1().back(), "Передано 11 Cимволов");
    ASSERT_TRUE(PumpUntil([&] { return line_->sent().size() == 11; }));
    // The digit 1 is written as \x31 because a hex escape takes in every hex digit after it:
    // "\xB91" would be read as one escape too large for a char.
    EXPECT_EQ(line_->sent(), "\xCF\xF0\xE8\xE2\xE5\xF2 \xB9\x31\r\n");
}

TEST_F(TerminalTest, SendOnAClosedPortDoesNothing) {
    Start();
    ClearTones();
    // Send, XON and break are each pressed on the closed port; none may log, sound or change its
    // state.
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton2));
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton4));
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton3));
    EXPECT_TRUE(Memo1().empty());
    EXPECT_TRUE(Tones().empty());
    EXPECT_TRUE(Form1->SpeedButton4->Transparent());
    EXPECT_FALSE(Form1->SpeedButton3->Transparent());
    // A byte sent by mistake would need time to leave the chip, so the line is given 20 ms before
    // it is found empty.
    PumpFor(20);
    EXPECT_EQ(line_->sent(), "");
}

TEST_F(TerminalTest, ReceivedLinesEndAtCrWhileLfIsDropped) {
    StartOpen();
    ChooseBaudRate(br115200);
    line_->inject("AB\r\nC");
    // "C" has no CR after it, so it stays in RxLine as the start of the next line. When it is
    // there, everything injected has been handled.
    ASSERT_TRUE(PumpUntil([] { return Form1->RxLine == "C"; }));
    EXPECT_THAT(Memo2(), ElementsAre("AB"));
    EXPECT_TRUE(Contains(Memo1(), "Сигнал RX обнаружен..."));
    int read = 0;
    // The five bytes may come in one delivery or in several, so the logged counts are added up.
    // The total is 5, not 4, because the dropped LF was still read.
    for (const String& line : Memo1())
        if (line.rfind("Чтение ", 0) == 0) read += std::stoi(line.substr(std::strlen("Чтение ")));
    EXPECT_EQ(read, 5);
    // "D" must join the "C" left over from the earlier delivery, giving "CD" and an empty RxLine.
    line_->inject("D\r");
    ASSERT_TRUE(PumpUntil([] { return Memo2().size() == 2; }));
    EXPECT_THAT(Memo2(), ElementsAre("AB", "CD"));
    EXPECT_EQ(Form1->RxLine, "");
}

TEST_F(TerminalTest, ReceivedBytesAreReadInTheWindowsCodePage) {
    StartOpen();
    ChooseBaudRate(br115200);
    line_->inject("\xCF\xF0\xE8\xE2\xE5\xF2 \xB9\x31\r\xC0");
    // The last byte, 0xC0, is the Cyrillic А in this code page. With no CR after it, it shows that
    // the unfinished line is decoded too.
    ASSERT_TRUE(PumpUntil([] { return !Memo2().empty() && Form1->RxLine == "А"; }));
    EXPECT_THAT(Memo2(), ElementsAre("Привет №1"));
}

// The port's queue holds 4096 bytes, over 0.7 s of this line: time enough for a loaded machine.
TEST_F(TerminalTest, EveryLineOfFiveThousandBytesSentAtOnceArrives) {
    StartOpen();
    ChooseBaudRate(br57600);
    std::string bytes;
    std::vector<String> expected;
    for (int i = 0; i < 100; ++i) {
        String text = "line " + std::to_string(1000 + i) + " ";
        text += std::string(48 - text.size(), char('a' + i % 26));
        expected.push_back(text);
        bytes += text + "\r\n";
    }
    ASSERT_EQ(bytes.size(), 5000u);
    line_->inject(bytes);
    // At 57600 baud and ten bits a byte, 5000 bytes take about 0.9 s; the limit of 8 s leaves room
    // for a slow machine.
    ASSERT_TRUE(PumpUntil([] { return Memo2().size() == 100; }, 8000));
    EXPECT_THAT(Memo2(), ElementsAreArray(expected));
    for (const String& line : Memo1()) {
        if (line.rfind("Чтение ", 0) == 0) {
            // How the bytes are split into deliveries depends on timing, so just the upper bound
            // of one read is checked.
            EXPECT_LE(std::stoi(line.substr(std::strlen("Чтение "))), 4096) << line;
        }
    }
}

// The main window is busy while 5000 bytes arrive: the port's queue holds ReadBufSize of them,
// and the delivery reads those, no more; the next byte brings the next delivery.
TEST_F(TerminalTest, ADeliveryReadsAtMostTheReadBuffer) {
    StartOpen();
    ChooseBaudRate(br115200);
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += char('A' + i % 26);
    line_->inject(bytes);
    // Arrive() does not serve the window, so all 5000 bytes reach the port before any is read. The
    // queue fills at 4096 and the last 904 are lost.
    Arrive();
    ASSERT_TRUE(PumpUntil([] { return !Form1->RxLine.empty(); }));
    EXPECT_TRUE(Contains(Memo1(), "Чтение 4096 символов"));
    EXPECT_EQ(Form1->RxLine, bytes.substr(0, 4096));
    line_->inject("\r");
    ASSERT_TRUE(PumpUntil([] { return Memo2().size() == 1; }));
    // The CR ends the line at 4096 bytes, which shows that the 904 lost ones do not turn up later.
    EXPECT_EQ(Memo2()[0], bytes.substr(0, 4096));
    EXPECT_EQ(Memo1().end()[-1], "Чтение 1 символов");
}

// Told of more bytes than wait, or than its buffer holds, a delivery takes what the read gives.
TEST_F(TerminalTest, ADeliveryHandlesTheCountTheReadReturns) {
    StartOpen();
    ChooseBaudRate(br115200);
    line_->inject("XY");
    Arrive();
    // The handler is called directly, with a count of its caller's choosing. It logs 2, the number
    // of bytes read, and not the 5000 it was told.
    Form1->Comm1RxChar(Form1->Comm1, 5000);
    EXPECT_EQ(Memo1().end()[-1], "Чтение 2 символов");
    EXPECT_EQ(Form1->RxLine, "XY");
    // The call above emptied the queue, so this read gives 0 bytes; that is logged, and RxLine
    // stays as it was.
    Form1->Comm1RxChar(Form1->Comm1, 10);
    EXPECT_EQ(Memo1().end()[-1], "Чтение 0 символов");
    EXPECT_EQ(Form1->RxLine, "XY");
    PumpFor(20);  // the port's own delivery finds the queue empty
    EXPECT_EQ(Form1->RxLine, "XY");
}

TEST_F(TerminalTest, LineSettingBoxesSetTheValueOfTheirItemIndex) {
    StartOpen();
    // One choice in a box and its three effects: the component's property, the log line and the
    // chip's registers.
    struct Case {
        TComboBox* box;
        int index;
        std::function<int()> value;
        const char* logged;
        std::function<bool()> onTheChip;
    };
    TComm* comm = Form1->Comm1;
    hw::Uart16550& uart = pc_->com(1);
    // 0x3FB is the line control register of COM1: bits 0 and 1 give the data bits, bit 2 the stop
    // bits and bits 3 to 5 the parity.
    auto lcr = [&] { return pc_->bus().in(0x3FB); };
    // The divisor is 115200 over the rate: 110 baud gives 1047, 9600 gives 12 and 115200 gives 1.
    // Each setting's cases end at the value the port opened with, so an unusual one, such as 5
    // data bits, is not combined with the next setting's cases.
    const Case cases[] = {
        {Form1->ComboBaudrate, 0, [&] { return int(comm->BaudRate()); }, "Скорость: cbr110",
         [&] { return uart.divisor() == 1047; }},
        {Form1->ComboBaudrate, 12, [&] { return int(comm->BaudRate()); }, "Скорость: cbr115200",
         [&] { return uart.divisor() == 1; }},
        {Form1->ComboBaudrate, 6, [&] { return int(comm->BaudRate()); }, "Скорость: cbr9600",
         [&] { return uart.divisor() == 12; }},
        {Form1->ComboBox3, 3, [&] { return int(comm->Databits()); }, "Битов данных: 7",
         [&] { return (lcr() & 0x03) == 0x02; }},
        {Form1->ComboBox3, 1, [&] { return int(comm->Databits()); }, "Битов данных: 5",
         [&] { return (lcr() & 0x03) == 0x00; }},
        {Form1->ComboBox3, 4, [&] { return int(comm->Databits()); }, "Битов данных: 8",
         [&] { return (lcr() & 0x03) == 0x03; }},
        {Form1->ComboBox4, 2, [&] { return int(comm->Stopbits()); }, "Стоп бит: 20",
         [&] { return (lcr() & 0x04) != 0; }},
        {Form1->ComboBox4, 0, [&] { return int(comm->Stopbits()); }, "Стоп бит: 10",
         [&] { return (lcr() & 0x04) == 0; }},
        {Form1->ComboBox5, 1, [&] { return int(comm->Parity()); }, "Пров.чётности: Нечётн. ",
         [&] { return (lcr() & 0x38) == 0x08; }},
        {Form1->ComboBox5, 2, [&] { return int(comm->Parity()); }, "Пров.чётности: Чётная",
         [&] { return (lcr() & 0x38) == 0x18; }},
        {Form1->ComboBox5, 3, [&] { return int(comm->Parity()); }, "Пров.чётности: только 1",
         [&] { return (lcr() & 0x38) == 0x28; }},
        {Form1->ComboBox5, 4, [&] { return int(comm->Parity()); }, "Пров.чётности: только 0",
         [&] { return (lcr() & 0x38) == 0x38; }},
        {Form1->ComboBox5, 0, [&] { return int(comm->Parity()); }, "Пров.чётности: Нет",
         [&] { return (lcr() & 0x38) == 0x00; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        ASSERT_TRUE(Testing::UserSelect(c.box, c.index));
        // The item index is the value of the enumeration, so the order of a box's items must match
        // the order of its enumerators.
        EXPECT_EQ(c.value(), c.index);
        EXPECT_EQ(Memo1().back(), c.logged);
        EXPECT_TRUE(c.onTheChip());
    }
    EXPECT_TRUE(boxes_->Seen().empty());
}

// "CTS" selects no flow control, "RTS" the CTS/RTS handshake and "Нет" XON/XOFF.
TEST_F(TerminalTest, FlowControlItemsMapToTheEnumerationInItsOrder) {
    StartOpen();
    // The item's text, the value its position gives, and the handshake the port should then have.
    struct Case {
        const char* item;
        TFlowControl value;
        DWORD flags;  // handshake bits of the port's DCB
    };
    // Other bits of the flags word are masked out. DTR and RTS control are fields of more than one
    // bit, hence their masks here and the shifts in the cases.
    const DWORD handshake = dcb::fOutxCtsFlow | dcb::fOutxDsrFlow | dcb::fDtrControlMask |
                            dcb::fRtsControlMask | dcb::fOutX | dcb::fInX;
    // The order matters at the end: fcDefault leaves the port's handshake alone, so the last case
    // expects the XON/XOFF flags set by the case before it.
    const Case cases[] = {
        {"RTS", fcCTS, dcb::fOutxCtsFlow | (RTS_CONTROL_HANDSHAKE << dcb::fRtsControlShift)},
        {"CTS", fcNone, 0},
        {"DTR", fcDTR, dcb::fOutxDsrFlow | (DTR_CONTROL_HANDSHAKE << dcb::fDtrControlShift)},
        {"Нет", fcSoftware, dcb::fOutX | dcb::fInX},
        {"Прогр.", fcDefault, dcb::fOutX | dcb::fInX},  // the port keeps what it had
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The item is looked up by its text, so the test states which value each visible name
        // really selects.
        const int index = Form1->ComboBox6->Items()->IndexOf(c.item);
        ASSERT_TRUE(Testing::UserSelect(Form1->ComboBox6, index));
        EXPECT_EQ(Form1->Comm1->FlowControl(), c.value);
        EXPECT_EQ(Memo1().back(), String("Конроль: ") + c.item);
        DCB dcb{};
        // The settings are read back from the open port, not from the component, so a value that
        // was stored but never applied would fail here.
        ASSERT_TRUE(GetCommState(Form1->Comm1->Handle(), &dcb));
        EXPECT_EQ(dcb.Flags & handshake, c.flags);
    }
}

TEST_F(TerminalTest, IndexesOutsideTheEnumerationChangeNothingButAreLogged) {
    StartOpen();
    ASSERT_TRUE(Testing::UserSelect(Form1->ComboBaudrate, 15));  // the trailing empty item
    EXPECT_EQ(Form1->Comm1->BaudRate(), br9600);
    EXPECT_EQ(Memo1().back(), "Скорость: ");
    // Index 5 is one past da8, the last value with an item of its own, so the property keeps da8
    // while the item's empty text is logged.
    ASSERT_TRUE(Testing::UserSelect(Form1->ComboBox3, 5));
    EXPECT_EQ(Form1->Comm1->Databits(), da8);
    EXPECT_EQ(Memo1().back(), "Битов данных: ");
    // Typed text selects no item.
    struct Typed {
        TComboBox* box;
        const char* logged;
    };
    const Typed typed[] = {
        {Form1->ComboBaudrate, "Скорость: 2"}, {Form1->ComboBox3, "Битов данных: 2"},
        {Form1->ComboBox4, "Стоп бит: 2"},     {Form1->ComboBox5, "Пров.чётности: 2"},
        {Form1->ComboBox6, "Конроль: 2"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.logged);
        // The text is emptied first, so that typing leaves exactly "2" in the box.
        t.box->SetText("");
        ASSERT_TRUE(Testing::UserType(t.box, "2"));
        // With no item selected the index is -1. The typed "2" is logged as text but not taken as
        // index 2, and the settings checked after the loop are still those of the opening.
        EXPECT_EQ(t.box->ItemIndex(), -1);
        EXPECT_EQ(Memo1().back(), t.logged);
    }
    EXPECT_EQ(Form1->Comm1->BaudRate(), br9600);
    EXPECT_EQ(Form1->Comm1->Databits(), da8);
    EXPECT_EQ(Form1->Comm1->Stopbits(), sb10);
    EXPECT_EQ(Form1->Comm1->Parity(), paNone);
    EXPECT_EQ(Form1->Comm1->FlowControl(), fcCTS);
    // The chip agrees: 115200 / 12 is 9600 baud, the rate it was opened with.
    EXPECT_EQ(pc_->com(1).divisor(), 12u);
}

// The line has no 4 data bits: the port refuses "--", the box shows why, and nothing is logged.
TEST_F(TerminalTest, RefusedSettingIsShownAndEndsTheHandler) {
    StartOpen();
    // The count is taken after opening, which has logged its own lines; the refused choice must
    // not add one.
    const std::size_t lines = Memo1().size();
    boxes_->ExpectMessage();
    ASSERT_TRUE(Testing::UserSelect(Form1->ComboBox3, 0));
    ASSERT_EQ(boxes_->Seen().size(), 1u);
    // rfind with position 0 tests for a prefix. The error number after it is left open.
    EXPECT_EQ(boxes_->Seen()[0].text.rfind("Ошибка: Error updating DataControlBlock (Error: ", 0),
              0u)
        << boxes_->Seen()[0].text;
    EXPECT_EQ(Memo1().size(), lines);
}

TEST_F(TerminalTest, SettingsChosenWhileClosedApplyAtTheNextOpen) {
    Start();
    ASSERT_TRUE(Testing::UserSelect(Form1->ComboBaudrate, br19200));
    ASSERT_TRUE(Testing::UserSelect(Form1->ComboBox5, 2));
    // The choices are logged even while the port is closed, and nothing else is in the memo yet.
    EXPECT_THAT(Memo1(), ElementsAre("Скорость: cbr19200", "Пров.чётности: Чётная"));
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    // 115200 / 19200 is 6.
    EXPECT_EQ(pc_->com(1).divisor(), 6u);
    // 0x1B is 0x18 for even parity and 0x03 for 8 data bits, with one stop bit.
    EXPECT_EQ(pc_->bus().in(0x3FB), 0x1B);
}

// The first press sends SETXOFF: the port holds its output as if XOFF had come; the second
// sends SETXON and the held bytes go out.
TEST_F(TerminalTest, XonTwiceHoldsAndReleasesTheOutput) {
    StartOpen();
    ChooseBaudRate(br115200);
    ClearTones();
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton4));
    EXPECT_FALSE(Form1->SpeedButton4->Transparent());
    EXPECT_EQ(Form1->StaticText3->Color(), clBtnFace);
    // The hold is read from the port's own status, since the button and the lamp show only what
    // the form believes.
    COMSTAT stat{};
    DWORD errors = 0;
    ASSERT_TRUE(ClearCommError(Form1->Comm1->Handle(), &errors, &stat));
    EXPECT_TRUE(stat.fXoffHold);

    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton4));
    EXPECT_TRUE(Form1->SpeedButton4->Transparent());
    EXPECT_EQ(Form1->StaticText3->Color(), clLime);
    ASSERT_TRUE(ClearCommError(Form1->Comm1->Handle(), &errors, &stat));
    EXPECT_FALSE(stat.fXoffHold);
    ExpectTones({{1300, 50}, {1300, 50}});

    // The state lives on between openings; opening lights the lamp whatever it is.
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton4));
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    EXPECT_FALSE(Form1->SpeedButton4->Transparent());
    EXPECT_EQ(Form1->StaticText3->Color(), clLime);
}

TEST_F(TerminalTest, BreakTogglesTheChipsBreakBit) {
    StartOpen();
    ClearTones();
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton3));
    // Here Transparent means that the break is on, the reverse of the XON button, where it means
    // that output is running.
    EXPECT_TRUE(Form1->SpeedButton3->Transparent());
    EXPECT_TRUE(line_->outputs().brk);
    // Bit 6 of the line control register, 0x40, holds the line in break. The far end and the
    // register are both checked.
    EXPECT_EQ(pc_->bus().in(0x3FB) & 0x40, 0x40);
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton3));
    EXPECT_FALSE(Form1->SpeedButton3->Transparent());
    EXPECT_FALSE(line_->outputs().brk);
    ExpectTones({{1300, 50}, {1300, 50}});
}

TEST_F(TerminalTest, ModemLineChangesAreLoggedWithTheirState) {
    StartOpen();
    struct Case {
        std::function<void()> change;
        const char* logged;
    };
    // The fixture starts with these three lines on, so each pair goes off first and then on again;
    // setting a line to the state it has would be no change to report.
    const Case cases[] = {
        {[&] { line_->set_cts(false); }, "CTS: Off"},  {[&] { line_->set_cts(true); }, "CTS: On"},
        {[&] { line_->set_dsr(false); }, "DSR: Off"},  {[&] { line_->set_dsr(true); }, "DSR: On"},
        {[&] { line_->set_dcd(false); }, "RLSD: Off"}, {[&] { line_->set_dcd(true); }, "RLSD: On"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        c.change();
        // The change reaches the log through the message loop, so the last line is polled, and
        // printed if the wait fails.
        EXPECT_TRUE(PumpUntil([&] { return Memo1().back() == c.logged; })) << Memo1().back();
    }
    // A ring: the event comes as the ring ends.
    line_->set_ri(true);
    line_->set_ri(false);
    // Only the start of the line is compared; the state logged after it is left open.
    EXPECT_TRUE(PumpUntil([] { return Memo1().back().rfind("RING: ", 0) == 0; }));
}

TEST_F(TerminalTest, EventTextsKeepTheirLookAlikeLetters) {
    Start();
    struct Case {
        std::function<void()> fire;
        const char* logged;
    };
    const Case cases[] = {
        {[] { Form1->Comm1RxFlag(Form1->Comm1); }, "RX: Сигнал RX обнаружен..."},
        {[] { Form1->Comm1TxEmpty(Form1->Comm1); }, "\u0422X: Сигнал \u0422X обнаружен..."},
        {[] { Form1->Comm1Break(Form1->Comm1); }, "Break: Обнаружен сигнал прерывания..."},
        {[] { Form1->Comm1Cts(Form1->Comm1); }, "CTS: Off"},  // a closed port reads no line
    };
    for (const Case& c : cases) {
        c.fire();
        EXPECT_EQ(Memo1().back(), c.logged);
    }
}

// A set of error flags and the memo lines it must give, in order; an empty list means that nothing
// is logged.
struct ErrorCase {
    int errors;
    std::vector<const char*> lines;
};

// One flag gives these three lines. They stand apart because a single case and a combined case
// both expect them.
const std::vector<const char*> kOverflowLines = {
    "Произошло входное буферное переполнение .",
    "разместите входной буфер, или символ был получен впоследствии", "конец--файла (EOF) символа"};

TEST_F(TerminalTest, ErrorFlagsAreLoggedInTheTablesOrder) {
    Start();
    // The single flags are listed in the order of the table, which is not that of their values:
    // 0x0003 logs flag 0x2 before 0x1, and 0x001C logs 0x10, then 0x8, then 0x4. The last case
    // sets only bits that have no row.
    const ErrorCase cases[] = {
        {0x10, {"Аппаратными средствами обнаружено условие запроса прерывания"}},
        {0x800, {"Windows 95 only: параллельное устройство не выбрано."}},
        {0x8, {"Аппаратные Средства обнаружили ошибку конфигурации."}},
        {0x400, {"Ошибка I/O произошла в течение связи с устройством."}},
        {0x8000,
         {"Неподдерживаемый способ запроса или  hFile параметр",
          "is invalid. Если этот параметр определяется - это единственная рабочая ошибка"}},
        {0x1000, {"Windows 95 only: Принтер - проблеммы с бумагой."}},
        {0x2, {"Символьное-буферное превышение. Следующий символ потерян."}},
        {0x200, {"Windows 95 only: Задержка произошла на параллельном устройстве."}},
        {0x1, kOverflowLines},
        {0x4, {"Аппаратными средствами обнаружина ошибка четности.."}},
        {0x100, {"Приложение пыталось передать символ, но выход", "буфер был полным."}},
        {0x0003,
         {"Символьное-буферное превышение. Следующий символ потерян.", kOverflowLines[0],
          kOverflowLines[1], kOverflowLines[2]}},
        {0x001C,
         {"Аппаратными средствами обнаружено условие запроса прерывания",
          "Аппаратные Средства обнаружили ошибку конфигурации.",
          "Аппаратными средствами обнаружина ошибка четности.."}},
        {0x20 | 0x40 | 0x80 | 0x2000 | 0x4000 | 0x10000, {}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.errors);
        // The memo is emptied for each case, so the whole of it can be compared and an extra line
        // would fail.
        Form1->Memo1->Clear();
        Form1->Comm1Error(Form1->Comm1, c.errors);
        std::vector<String> expected(c.lines.begin(), c.lines.end());
        EXPECT_EQ(Memo1(), expected);
    }
    Form1->Memo1->Clear();
    // -1 sets every bit, so each row of the table is logged once.
    Form1->Comm1Error(Form1->Comm1, -1);
    // Eleven flags give one line each; MODE adds one more, RXOVER two and TXFULL one, which makes
    // 15.
    EXPECT_EQ(Memo1().size(), 15u) << "every row, MODE, RXOVER and TXFULL with theirs";
    EXPECT_EQ(Memo1().front(), "Аппаратными средствами обнаружено условие запроса прерывания");
    EXPECT_EQ(Memo1().back(), "буфер был полным.");
}

// Injected on the line in the order parity, framing, break: logged as the table orders them.
TEST_F(TerminalTest, InjectedLineErrorsAreLoggedInTheTablesOrder) {
    StartOpen();
    ChooseBaudRate(br115200);
    line_->inject_parity_error('P');
    line_->inject_framing_error('F');
    line_->inject_break();
    // All three errors must be waiting before the window is served. Served one at a time, they
    // could be logged as they came, and the table's order would not show.
    Arrive();
    const char* const ordered[] = {"Аппаратными средствами обнаружено условие запроса прерывания",
                                   "Аппаратные Средства обнаружили ошибку конфигурации.",
                                   "Аппаратными средствами обнаружина ошибка четности.."};
    ASSERT_TRUE(PumpUntil([&] { return Contains(Memo1(), ordered[2]); }));
    // The parity text is the last of the three, but the break event logs a line of its own, which
    // is given a little longer to come.
    PumpFor(20);
    std::vector<String> lines = Memo1();
    auto at = [&](const String& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(at(ordered[0]), at(ordered[1]));
    EXPECT_LT(at(ordered[1]), at(ordered[2]));
    // at() gives the size of the list for a missing line, so this check proves that the third text
    // is there, and the two above then prove the same of the others.
    EXPECT_LT(at(ordered[2]), std::ptrdiff_t(lines.size()));
    EXPECT_TRUE(Contains(lines, "Break: Обнаружен сигнал прерывания..."));
}

// The open port as the driver programmed the chip, read by the register view on COM1.
TEST_F(TerminalTest, RegisterViewShowsTheChipAsTheDriverProgrammedIt) {
    StartOpen();  // Com1, 9600 baud, 8 data bits, no parity, one stop bit
    // The register view is refreshed by the timer, fired here by hand so that the test need not
    // wait for it.
    Form1->Timer1->Fire();
    EXPECT_EQ(Form1->Edit17->Text(), "$03") << "line control";
    EXPECT_EQ(Form1->Edit18->Text(), "3");
    // The bits are shown from the highest to the lowest, so the two ones at the right are 0x03.
    EXPECT_EQ(Form1->Edit22->Text(), "0 0 0 0 0 0 1 1");
    // RTS by the handshake, OUT2 for the interrupt; DTR off, as the handshake setting leaves it.
    EXPECT_EQ(Form1->Edit23->Text(), "$0A") << "modem control";
    EXPECT_EQ(Form1->Edit39->Text(), "0 0 0 0 1 0 1 0");
    const hw::LineOutputs outputs = pc_->com(1).line_outputs();
    EXPECT_TRUE(outputs.rts);
    EXPECT_FALSE(outputs.dtr);
    EXPECT_EQ(pc_->com(1).divisor(), 12u);
}

}  // namespace
}  // namespace quillet_test

namespace quillet_test {
namespace {

// A Linux terminal program on the far end of COM1's line: a pseudo-terminal published as a link.
TEST_F(TerminalTest, ATerminalProgramOnAPseudoTerminalLineTalksWithTheTerminal) {
    // The process number keeps the link's name apart from that of another test run at the same
    // time.
    const std::string link = ::testing::TempDir() + "quillet-com1-" + std::to_string(::getpid());
    std::shared_ptr<hw::PtyLine> pty = hw::PtyLine::attach_to(pc_->com(1), link);
    StartOpen();
    ChooseBaudRate(br115200);
    // The descriptor must not block, because Hear() reads it between turns of the message loop and
    // would otherwise stop the window it waits for. O_NOCTTY keeps it from becoming the test's
    // controlling terminal.
    const int far = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(far, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(far, &raw), 0);
    ::cfmakeraw(&raw);
    // Without raw mode the terminal layer could echo bytes and turn CR into LF, and a line ends
    // here only at a CR.
    ASSERT_EQ(::tcsetattr(far, TCSANOW, &raw), 0);

    // The far end speaks the Windows code page, so the text is converted before it is written; the
    // memo must show it as it was.
    const std::string typed = Utf8ToCp1251("ATI\rПривет\r");
    ASSERT_EQ(::write(far, typed.data(), typed.size()), ssize_t(typed.size()));
    ASSERT_TRUE(PumpUntil([] { return Memo2().size() == 2; }));
    EXPECT_THAT(Memo2(), ElementsAre("ATI", "Привет"));

    Form1->Edit43->SetText("OK");
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton2));
    // Four bytes are awaited: the two letters and the CR and LF that sending adds.
    EXPECT_EQ(Hear(far, 4), "OK\r\n");
    ::close(far);
    // The port is closed while its line is still attached; then the line is taken off COM1 and the
    // link removed.
    Form1->Comm1->Close();
    pc_->com(1).attach_line(nullptr);
    ::unlink(link.c_str());
}

// A host serial device mapped to a COM name: here a pseudo-terminal standing in for one.
TEST_F(TerminalTest, AHostDeviceMappedToAComNameIsOpenedThroughTheMapping) {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    // The pair gives a device name for the port to open and a master end for the test. The slave
    // descriptor is closed at once, since the port opens the device by its name.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::setenv("KIT_WINDOWS_COM3", name, 1);
    // The mapping is in the environment before the program starts, and it is removed as soon as
    // OPEN has been pressed, so it cannot reach other tests.
    Start();
    Form1->ComboBox2->SetText("Com3");
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    ::unsetenv("KIT_WINDOWS_COM3");
    ASSERT_TRUE(Form1->Comm1->PortOpened());
    EXPECT_EQ(ConnectionPanel(), "UART - подключен к : Com3");

    // "RING" ends in CR and LF and the second line in CR alone; both count as one line end, as the
    // LF is dropped.
    const std::string typed = "RING\r\nCONNECT 9600\r";
    ASSERT_EQ(::write(master, typed.data(), typed.size()), ssize_t(typed.size()));
    ASSERT_TRUE(PumpUntil([] { return Memo2().size() == 2; }));
    EXPECT_THAT(Memo2(), ElementsAre("RING", "CONNECT 9600"));

    Form1->Edit43->SetText("ATA");
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton2));
    // Three letters and the CR and LF make 5, and as many bytes are awaited at the master end.
    EXPECT_EQ(Memo1().back(), "Передано 5 Cимволов");
    EXPECT_EQ(Hear(master, 5), "ATA\r\n");
    // The port is closed before the master end, so the device does not vanish while it is still in
    // use.
    ASSERT_TRUE(Testing::UserClick(Form1->SpeedButton1));
    ::close(master);
}

}  // namespace
}  // namespace quillet_test
