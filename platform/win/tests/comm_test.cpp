#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "hw/null_modem_link.h"
#include "hw/pc.h"
#include "hw/testing/test_line.h"
#include "win/windows.h"

namespace {

using namespace std::chrono_literals;

// Polls about once a millisecond. The condition is tested before the clock, so it runs at least
// once even with a zero limit. It may run many times, so a condition with side effects must add up
// its results, as queued() does with errors_seen.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 2000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The share mode is 0 and the handle is overlapped, so requests that cannot finish at once return
// FALSE with ERROR_IO_PENDING instead of blocking.
HANDLE open_com(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
}

// An overlapped record with its own manual-reset event.
struct Overlapped {
    // Manual reset keeps the event set after a successful wait, so signalled() can be followed by
    // GetOverlappedResult with waiting on. The record must stay alive until its request has ended,
    // because completion writes to it.
    Overlapped() { ov.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr); }
    ~Overlapped() { CloseHandle(ov.hEvent); }
    bool signalled(DWORD ms = 2000) { return WaitForSingleObject(ov.hEvent, ms) == WAIT_OBJECT_0; }
    OVERLAPPED ov{};
};

// Gives each test a fresh PC with COM1 open at 115200 baud and a test line on its UART. The reset
// comes first because uart() looks the port up in the default PC, and the line is attached before
// the open so that it sees the modem outputs the open sets.
class SimulatedPort : public ::testing::Test {
  protected:
    void SetUp() override {
        hw::reset_default_pc(hw::PcOptions{});
        line = hw::TestLine::attach_to(uart());
        port = open_com("COM1");
        ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
        // An interval of MAXDWORD with both read totals zero means that a read returns at once
        // with whatever is queued, even nothing. read_all() depends on this.
        COMMTIMEOUTS immediate{MAXDWORD, 0, 0, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(port, &immediate));
        // 115200 is the UART's top rate, giving divisor 1, which later tests take as their
        // starting point.
        set_state([](DCB& dcb) { dcb.BaudRate = 115200; });
    }

    void TearDown() override {
        if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
    }

    static hw::Uart16550& uart(unsigned n = 1) { return hw::default_pc().com(n); }
    // Reads through the bus at the UART's base address plus r, as a program using port input
    // would.
    static BYTE reg(unsigned r) { return hw::default_pc().bus().in(uart().base() + r); }

    // Changes only what the callback touches, since the current state is read first. The result of
    // SetCommState is passed on rather than checked, so tests can also expect a refusal.
    BOOL set_state(const std::function<void(DCB&)>& change) {
        DCB dcb{};
        EXPECT_TRUE(GetCommState(port, &dcb));
        change(dcb);
        return SetCommState(port, &dcb);
    }

    DWORD queued() {
        COMSTAT stat{};
        DWORD errors = 0;
        EXPECT_TRUE(ClearCommError(port, &errors, &stat));
        // ClearCommError resets the error flags it reports, so a polling loop would lose them;
        // they are collected here until a test sets errors_seen back to zero.
        errors_seen |= errors;
        return stat.cbInQue;
    }

    // A read of four bytes that waits until all have come.
    BOOL start_blocking_read(Overlapped& o, char (&buffer)[4]) {
        // All-zero timeouts mean no time limit, so the read ends only with four bytes, a cancel, a
        // purge or a close. The setting stays on the port, so a later read_all() would wait for
        // its full 256 bytes. The caller's record and buffer must outlive the read.
        COMMTIMEOUTS blocking{};
        EXPECT_TRUE(SetCommTimeouts(port, &blocking));
        DWORD n = 0;
        return ReadFile(port, buffer, 4, &n, &o.ov);
    }

    // Takes at most 256 bytes and needs the immediate timeouts from SetUp, since it uses the count
    // without waiting for completion.
    std::string read_all() {
        char buffer[256];
        DWORD n = 0;
        Overlapped o;
        EXPECT_TRUE(ReadFile(port, buffer, sizeof buffer, &n, &o.ov));
        return std::string(buffer, n);
    }

    // Starts a wait and gives the mask it completes with (0 when it does not in time).
    DWORD wait_event(const std::function<void()>& cause) {
        // The wait is started before the cause runs, so the event normally completes a pending
        // wait. If an earlier event is already recorded, the call returns TRUE and the mask may
        // describe that one instead.
        Overlapped o;
        DWORD mask = 0;
        if (!WaitCommEvent(port, &mask, &o.ov)) {
            EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
        }
        cause();
        if (!o.signalled()) {
            // Clearing the mask ends the pending wait before the local record and mask go out of
            // scope; otherwise a late event would write to dead stack memory.
            SetCommMask(port, 0);
            return 0;
        }
        return mask;
    }

    std::shared_ptr<hw::TestLine> line;
    HANDLE port = INVALID_HANDLE_VALUE;
    DWORD errors_seen = 0;
};

TEST(CommNames, MapToPortsOrFailWithFileNotFound) {
    hw::reset_default_pc(hw::PcOptions{});
    struct Case {
        const char* name;
        DWORD error;  // 0: opens
    };
    // Names match in any case and with the device prefix. COM1 to COM4 reach the PC's UARTs, while
    // higher numbers have nothing behind them unless the environment maps them.
    const Case cases[] = {{"Com1", 0},
                          {"com2", 0},
                          {"COM3", 0},
                          {"cOm4", 0},
                          {"\\\\.\\COM1", 0},
                          {"Com9", ERROR_FILE_NOT_FOUND},
                          {"COM5", ERROR_FILE_NOT_FOUND},
                          {"COM256", ERROR_FILE_NOT_FOUND}};
    for (const Case& c : cases) {
        HANDLE h = open_com(c.name);
        if (c.error == 0) {
            EXPECT_NE(h, INVALID_HANDLE_VALUE) << c.name;
            EXPECT_EQ(GetFileType(h), FILE_TYPE_CHAR) << c.name;
            CloseHandle(h);
        } else {
            EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.name;
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
    }
    ::setenv("KIT_WINDOWS_COM2", "none", 1);
    // A mapping of "none" hides a port that the PC does have, so COM2 now fails although the table
    // above opened it.
    EXPECT_EQ(open_com("COM2"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ::setenv("KIT_WINDOWS_COM7", "uart:3", 1);
    // "uart:3" puts COM7 on the UART that COM3 uses by default. Exclusive use follows the UART and
    // not the name, so COM3 is refused while COM7 is open.
    HANDLE seven = open_com("COM7");
    EXPECT_NE(seven, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_com("COM3"), INVALID_HANDLE_VALUE) << "COM7 holds the third UART";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(seven);
    ::unsetenv("KIT_WINDOWS_COM2");
    ::unsetenv("KIT_WINDOWS_COM7");
}

TEST_F(SimulatedPort, IsNeverShared) {
    EXPECT_EQ(open_com("com1"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The claim ends with the handle, so the same name opens again straight after the close.
    CloseHandle(port);
    port = open_com("COM1");
    EXPECT_NE(port, INVALID_HANDLE_VALUE);
}

TEST_F(SimulatedPort, OpenProgramsTheUartAndCloseReleasesIt) {
    EXPECT_EQ(uart().divisor(), 1u);
    // 0x03 is eight data bits, no parity and one stop bit. The 0x0F read from the interrupt enable
    // register below turns on all four 16550 sources: received data, transmitter empty, line
    // status and modem status.
    EXPECT_EQ(reg(hw::kLcr), 0x03);
    EXPECT_EQ(reg(hw::kMcr), 0x0B) << "DTR, RTS and OUT2";
    EXPECT_EQ(reg(hw::kIer), 0x0F);
    EXPECT_TRUE(line->outputs().dtr);
    EXPECT_TRUE(line->outputs().rts);
    CloseHandle(port);
    // Keeps TearDown from closing the handle a second time.
    port = INVALID_HANDLE_VALUE;
    EXPECT_EQ(reg(hw::kMcr), 0x00);
    EXPECT_EQ(reg(hw::kIer), 0x00);
    EXPECT_FALSE(line->outputs().dtr);
}

TEST_F(SimulatedPort, CommStateReachesTheRegistersOrIsRefused) {
    struct Case {
        DWORD baud;
        BYTE size, parity, stop;
        unsigned divisor;  // 0: refused
        BYTE lcr;
    };
    // The divisor is 115200 / baud: 9600 gives 12, and 110 gives 1047.27, taken as 1047. 56000
    // would need 2.06, and 128000 and 256000 less than 1, so they are refused. In the line control
    // value, bits 0-1 hold size - 5, bit 2 the longer stop and bits 3-5 the parity: 7 bits with
    // even parity is 0x02 + 0x18 = 0x1A. One and a half stop bits go only with 5 data bits, and
    // two stop bits do not.
    const Case cases[] = {
        {110, 8, NOPARITY, ONESTOPBIT, 1047, 0x03},
        {9600, 7, EVENPARITY, ONESTOPBIT, 12, 0x1A},
        {14400, 8, ODDPARITY, TWOSTOPBITS, 8, 0x0F},
        {19200, 5, MARKPARITY, ONE5STOPBITS, 6, 0x2C},
        {57600, 6, SPACEPARITY, ONESTOPBIT, 2, 0x39},
        {115200, 8, NOPARITY, ONESTOPBIT, 1, 0x03},
        {56000, 8, NOPARITY, ONESTOPBIT, 0, 0},
        {128000, 8, NOPARITY, ONESTOPBIT, 0, 0},
        {256000, 8, NOPARITY, ONESTOPBIT, 0, 0},
        {9600, 4, NOPARITY, ONESTOPBIT, 0, 0},
        {9600, 8, NOPARITY, ONE5STOPBITS, 0, 0},
        {9600, 5, NOPARITY, TWOSTOPBITS, 0, 0},
        {9600, 8, 5, ONESTOPBIT, 0, 0},
    };
    for (const Case& c : cases) {
        BOOL ok = set_state([&](DCB& dcb) {
            dcb.BaudRate = c.baud;
            dcb.ByteSize = c.size;
            dcb.Parity = c.parity;
            dcb.StopBits = c.stop;
        });
        if (c.divisor == 0) {
            EXPECT_FALSE(ok) << c.baud << " " << int(c.size);
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
            EXPECT_EQ(uart().divisor(), 1u) << "a refused setting leaves the port as it was";
            continue;
        }
        EXPECT_TRUE(ok) << c.baud;
        EXPECT_EQ(uart().divisor(), c.divisor) << c.baud;
        EXPECT_EQ(reg(hw::kLcr), c.lcr) << c.baud;
        // Puts divisor 1 back, so that a refused row after this one can show that the port kept
        // its setting.
        set_state([](DCB& dcb) {
            dcb.BaudRate = 115200;
            dcb.ByteSize = 8;
            dcb.Parity = NOPARITY;
            dcb.StopBits = ONESTOPBIT;
        });
    }
}

TEST_F(SimulatedPort, WriteCompletesWhenTheUartHasTakenTheBytes) {
    Overlapped o;
    DWORD n = 0;
    const std::string text(100, 'x');
    BOOL done = WriteFile(port, text.data(), 100, &n, &o.ov);
    // The write may finish at once or stay pending, and both are accepted; the event is set either
    // way.
    if (!done) {
        EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    }
    ASSERT_TRUE(o.signalled());
    EXPECT_TRUE(GetOverlappedResult(port, &o.ov, &n, FALSE));
    EXPECT_EQ(n, 100u);
    // Completion says the UART has accepted the bytes, not that they have left it, so the line's
    // record is polled separately.
    EXPECT_TRUE(eventually([&] { return line->sent().size() == 100; }));
    EXPECT_EQ(line->sent(), text);
}

TEST_F(SimulatedPort, ReadReturnsAtOnceWithWhatIsQueued) {
    // An empty queue gives a successful read of zero bytes, not an error or a pending request.
    EXPECT_EQ(read_all(), "");
    line->inject("abc");
    ASSERT_TRUE(eventually([&] { return queued() == 3; }));
    EXPECT_EQ(read_all(), "abc");
    EXPECT_EQ(queued(), 0u);
}

TEST_F(SimulatedPort, BlockingReadWaitsForItsCount) {
    Overlapped o;
    char buffer[4];
    DWORD n = 0;
    EXPECT_FALSE(start_blocking_read(o, buffer));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    // With waiting off, an unfinished request reports ERROR_IO_INCOMPLETE; the same call with
    // waiting on, further down, blocks until the fourth byte arrives.
    EXPECT_FALSE(GetOverlappedResult(port, &o.ov, &n, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    line->inject("wxyz");
    EXPECT_TRUE(GetOverlappedResult(port, &o.ov, &n, TRUE));
    EXPECT_EQ(std::string(buffer, n), "wxyz");
}

TEST_F(SimulatedPort, ReadTotalTimeoutEndsAReadWithWhatCame) {
    // The read limit is multiplier * count + constant, here 0 * 8 + 50 = 50 ms. Two of the eight
    // bytes come, and the timeout ends the read as a success with n = 2.
    COMMTIMEOUTS total{0, 0, 50, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port, &total));
    Overlapped o;
    char buffer[8];
    DWORD n = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadFile(port, buffer, 8, &n, &o.ov));
    line->inject("hi");
    EXPECT_TRUE(GetOverlappedResult(port, &o.ov, &n, TRUE));
    EXPECT_EQ(std::string(buffer, n), "hi");
    // The clock starts before the read is issued, so the elapsed time covers the whole timeout;
    // the bound leaves 5 ms of tolerance.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);
}

TEST_F(SimulatedPort, EventsFollowTheLine) {
    // 0x1FF is the sum of the nine event flags from EV_RXCHAR (1) to EV_RING (0x100).
    ASSERT_TRUE(SetCommMask(port, 0x1FF));
    struct Case {
        const char* what;
        std::function<void(hw::TestLine&)> cause;
        DWORD event;
        DWORD error;
    };
    // Each row changes a different input, so the modem lines left high by earlier rows do not
    // disturb later ones. EV_RING belongs to the end of a ring, so that row raises the line and
    // drops it again.
    const Case cases[] = {
        {"byte", [](hw::TestLine& l) { l.inject("a"); }, EV_RXCHAR, 0},
        {"cts", [](hw::TestLine& l) { l.set_cts(true); }, EV_CTS, 0},
        {"dsr", [](hw::TestLine& l) { l.set_dsr(true); }, EV_DSR, 0},
        {"dcd", [](hw::TestLine& l) { l.set_dcd(true); }, EV_RLSD, 0},
        {"ring ends", [](hw::TestLine& l) { l.set_ri(true), l.set_ri(false); }, EV_RING, 0},
        {"break", [](hw::TestLine& l) { l.inject_break(); }, EV_BREAK, CE_BREAK},
        {"parity", [](hw::TestLine& l) { l.inject_parity_error('p'); }, EV_ERR, CE_RXPARITY},
        {"frame", [](hw::TestLine& l) { l.inject_framing_error('f'); }, EV_ERR, CE_FRAME},
    };
    for (const Case& c : cases) {
        DWORD mask = wait_event([&] { c.cause(*line); });
        // Tests a single bit, because other events may be reported in the same mask.
        EXPECT_TRUE(mask & c.event) << c.what << " gave " << mask;
        // The wait can complete before the whole cause has been handled. Once no frame is under
        // way, the short sleep lets the port take in the last one before the errors are collected.
        ASSERT_TRUE(eventually([&] { return !uart().frames_on_the_way(); }));
        std::this_thread::sleep_for(1ms);
        errors_seen = 0;
        queued();
        // Rows with no error compare 0 with 0, so they do not check that errors are absent.
        EXPECT_EQ(errors_seen & c.error, c.error) << c.what;
        read_all();
        SetCommMask(port, 0x1FF);  // forgets the events that came after the first
    }
}

TEST_F(SimulatedPort, EventCharacterRaisesRxFlag) {
    set_state([](DCB& dcb) { dcb.EvtChar = '\n'; });
    // With only EV_RXFLAG monitored, the four letters before the newline cannot complete the wait,
    // so the mask is exactly this flag.
    ASSERT_TRUE(SetCommMask(port, EV_RXFLAG));
    EXPECT_EQ(wait_event([&] { line->inject("line\n"); }), EV_RXFLAG);
}

TEST_F(SimulatedPort, EventsWithoutAWaitCompleteTheNextOneAtOnce) {
    ASSERT_TRUE(SetCommMask(port, EV_CTS));
    // The change comes while no wait is pending. It is remembered, and the next wait returns TRUE
    // at once with its event set as well.
    line->set_cts(true);
    Overlapped o;
    DWORD mask = 0;
    EXPECT_TRUE(WaitCommEvent(port, &mask, &o.ov));
    EXPECT_EQ(mask, EV_CTS);
    EXPECT_TRUE(o.signalled(0));
}

TEST_F(SimulatedPort, BytesOfOneInterruptCompleteOneWait) {
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
    // Eight bytes reach the receive trigger level together and are served in one interrupt.
    EXPECT_EQ(wait_event([&] { line->inject("12345678"); }), EV_RXCHAR);
    ASSERT_TRUE(eventually([&] { return queued() == 8u; }));
    Overlapped o;
    DWORD mask = 0;
    EXPECT_FALSE(WaitCommEvent(port, &mask, &o.ov)) << "no event is left over from that batch";
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    line->inject("9");
    ASSERT_TRUE(o.signalled());
    EXPECT_EQ(mask, EV_RXCHAR);
}

TEST_F(SimulatedPort, SetCommMaskEndsAPendingWait) {
    Overlapped o;
    DWORD mask = 0;
    EXPECT_FALSE(WaitCommEvent(port, &mask, &o.ov)) << "nothing monitored";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
    // A marker value, so that the zero checked at the end must have been written by the
    // completion.
    mask = 0xDEAD;
    EXPECT_FALSE(WaitCommEvent(port, &mask, &o.ov));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    Overlapped second;
    DWORD other = 0;
    EXPECT_FALSE(WaitCommEvent(port, &other, &second.ov));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << "one wait at a time";
    // Setting a mask, even an empty one, completes the pending wait successfully with an event
    // mask of 0. wait_event() relies on this to clean up after a timeout.
    ASSERT_TRUE(SetCommMask(port, 0));
    ASSERT_TRUE(o.signalled());
    EXPECT_EQ(mask, 0u);
}

TEST_F(SimulatedPort, CtsLowHoldsAWriteUntilCancelled) {
    // The test line starts with CTS low, so turning on CTS flow control is enough to hold the
    // write back.
    set_state([](DCB& dcb) { dcb.Flags |= dcb::fOutxCtsFlow; });
    Overlapped o;
    DWORD n = 0;
    EXPECT_FALSE(WriteFile(port, "0123456789", 10, &n, &o.ov));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(o.signalled(50));
    COMSTAT stat{};
    ASSERT_TRUE(ClearCommError(port, nullptr, &stat));
    EXPECT_TRUE(stat.fCtsHold);
    // All ten bytes still count as queued for output, which shows that none slipped into the UART
    // before the hold.
    EXPECT_EQ(stat.cbOutQue, 10u);
    ASSERT_TRUE(CancelIo(port));
    EXPECT_FALSE(GetOverlappedResult(port, &o.ov, &n, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    EXPECT_EQ(line->sent(), "");
}

TEST_F(SimulatedPort, CtsRisingReleasesAHeldWrite) {
    set_state([](DCB& dcb) { dcb.Flags |= dcb::fOutxCtsFlow; });
    Overlapped o;
    DWORD n = 0;
    WriteFile(port, "held", 4, &n, &o.ov);
    EXPECT_FALSE(o.signalled(20));
    // The rising input alone must restart the held transmission; no further API call is made on
    // the port.
    line->set_cts(true);
    ASSERT_TRUE(o.signalled());
    EXPECT_TRUE(eventually([&] { return line->sent() == "held"; }));
}

TEST_F(SimulatedPort, CancelIoLeavesOtherThreadsRequests) {
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
    Overlapped o;
    DWORD mask = 0;
    // The request belongs to the helper thread, which has finished by the time CancelIo runs here.
    // CancelIo covers only the calling thread's requests, so the wait stays pending. The record
    // and mask live in the test body and so outlast the thread.
    std::thread([&] { WaitCommEvent(port, &mask, &o.ov); }).join();
    ASSERT_TRUE(CancelIo(port));
    EXPECT_FALSE(o.signalled(20));
    line->inject("x");
    EXPECT_TRUE(o.signalled());
    EXPECT_EQ(mask, EV_RXCHAR);
}

TEST_F(SimulatedPort, FullInputQueueDropsBytesAsRxOver) {
    ASSERT_TRUE(SetupComm(port, 16, 16));
    // Twenty bytes into a queue of 16 leaves 16 kept and four lost.
    line->inject(std::string(20, 'q'));
    // The queue fills to its size and stays there; the rest is reported as lost.
    ASSERT_TRUE(eventually([&] { return !uart().frames_on_the_way() && queued() == 16u; }));
    // queued() stands first in the condition because it is what updates errors_seen before the
    // flag is tested.
    EXPECT_TRUE(eventually([&] { return queued() == 16u && (errors_seen & CE_RXOVER); }));
    EXPECT_EQ(queued(), 16u);
}

TEST_F(SimulatedPort, RtsHandshakeDropsRtsNearlyFullAndRaisesItWhenRead) {
    ASSERT_TRUE(SetupComm(port, 64, 64));
    set_state([](DCB& dcb) {
        // Assigning the flags instead of adding to them removes any other flow control that could
        // affect the result.
        dcb.Flags = dcb::fBinary | (RTS_CONTROL_HANDSHAKE << dcb::fRtsControlShift);
        dcb.XonLim = 8;
        dcb.XoffLim = 16;
    });
    EXPECT_TRUE(line->outputs().rts);
    // RTS drops when the free space is down to XoffLim: 64 - 16 = 48 queued bytes. So 47 leave it
    // on, and one more turns it off.
    line->inject(std::string(47, 'a'));
    ASSERT_TRUE(eventually([&] { return queued() == 47; }));
    EXPECT_TRUE(line->outputs().rts);
    line->inject("b");
    ASSERT_TRUE(eventually([&] { return !line->outputs().rts; }));
    EXPECT_EQ(read_all().size(), 48u);
    // Emptying the queue brings it under XonLim (8). There is no polling here, so RTS must be up
    // again by the time the read returns.
    EXPECT_TRUE(line->outputs().rts);
}

TEST_F(SimulatedPort, SoftwareFlowControlBothWays) {
    ASSERT_TRUE(SetupComm(port, 64, 64));
    set_state([](DCB& dcb) {
        dcb.Flags = dcb::fBinary | dcb::fOutX | dcb::fInX | dcb::fTXContinueOnXoff;
        dcb.XonLim = 8;
        dcb.XoffLim = 16;
    });
    // 0x13 is XOFF and 0x11 is XON. The write below must not start before the XOFF has been
    // handled, hence the wait for an idle line and the short sleep.
    line->inject({0x13});
    ASSERT_TRUE(eventually([&] { return !uart().frames_on_the_way(); }));
    std::this_thread::sleep_for(1ms);
    Overlapped o;
    DWORD n = 0;
    WriteFile(port, "out", 3, &n, &o.ov);
    EXPECT_FALSE(o.signalled(20)) << "XOFF holds transmission";
    line->inject({0x11});
    ASSERT_TRUE(o.signalled());
    EXPECT_TRUE(eventually([&] { return line->sent() == "out"; }));
    EXPECT_EQ(queued(), 0u) << "XON and XOFF are not data";

    // Forgets "out", so that the record afterwards holds just the flow control characters the port
    // sends itself.
    line->clear_record();
    // Again 64 - 16 = 48 bytes reach the limit and make the port send XOFF; reading them all takes
    // the queue below XonLim and makes it send XON.
    line->inject(std::string(48, 'z'));
    ASSERT_TRUE(eventually([&] { return line->sent() == "\x13"; }));
    read_all();
    EXPECT_TRUE(eventually([&] { return line->sent() == "\x13\x11"; }));
}

// Keeps the clock's thread in a callback of its own until released: every wake of the chip comes
// late, and its interrupts are met by whichever thread touches it next.
class StalledClock {
  public:
    StalledClock() {
        hw::Clock& clock = hw::default_pc().clock();
        clock.schedule(clock.now(), [gate = opened_.get_future().share()] { gate.wait(); });
    }
    ~StalledClock() { opened_.set_value(); }
    StalledClock(const StalledClock&) = delete;
    StalledClock& operator=(const StalledClock&) = delete;

  private:
    std::promise<void> opened_;
};

TEST_F(SimulatedPort, XoffServedLateStillHoldsTheWriteAfterIt) {
    set_state([](DCB& dcb) { dcb.Flags = dcb::fBinary | dcb::fOutX; });
    Overlapped o;
    DWORD n = 0;
    {
        StalledClock late;
        line->inject({0x13});
        // The XOFF and its character timeout fall due; the write is the first to touch the chip.
        std::this_thread::sleep_for(1ms);
        WriteFile(port, "out", 3, &n, &o.ov);
        COMSTAT stat{};
        EXPECT_TRUE(ClearCommError(port, nullptr, &stat));
        EXPECT_TRUE(stat.fXoffHold);
        EXPECT_EQ(stat.cbOutQue, 3u) << "nothing went past the XOFF";
    }
    EXPECT_FALSE(o.signalled(20));
    line->inject({0x11});
    ASSERT_TRUE(o.signalled());
    EXPECT_TRUE(eventually([&] { return line->sent() == "out"; }));
}

TEST_F(SimulatedPort, EscapesDriveTheModemLinesAndBreak) {
    struct Case {
        DWORD function;
        bool dtr, rts, brk;
    };
    // The rows build on one another, starting from DTR and RTS on after the open. Each row lists
    // all three outputs, so a function that disturbs another line is noticed.
    const Case cases[] = {{CLRDTR, false, true, false}, {CLRRTS, false, false, false},
                          {SETDTR, true, false, false}, {SETRTS, true, true, false},
                          {SETBREAK, true, true, true}, {CLRBREAK, true, true, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(EscapeCommFunction(port, c.function)) << c.function;
        hw::LineOutputs out = line->outputs();
        EXPECT_EQ(out.dtr, c.dtr) << c.function;
        EXPECT_EQ(out.rts, c.rts) << c.function;
        EXPECT_EQ(out.brk, c.brk) << c.function;
    }
    EXPECT_FALSE(EscapeCommFunction(port, 7));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Under handshake control the port drives RTS and DTR by itself, so setting them by hand is
    // refused.
    set_state([](DCB& dcb) {
        dcb.Flags = dcb::fBinary | (RTS_CONTROL_HANDSHAKE << dcb::fRtsControlShift) |
                    (DTR_CONTROL_HANDSHAKE << dcb::fDtrControlShift);
    });
    for (DWORD function : {SETRTS, CLRRTS, SETDTR, CLRDTR}) {
        EXPECT_FALSE(EscapeCommFunction(port, function)) << function;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST_F(SimulatedPort, SetXoffHoldsTransmissionUntilSetXon) {
    // Acts as though an XOFF had been received, although this test turns on no software flow
    // control.
    ASSERT_TRUE(EscapeCommFunction(port, SETXOFF));
    Overlapped o;
    DWORD n = 0;
    WriteFile(port, "wait", 4, &n, &o.ov);
    EXPECT_FALSE(o.signalled(20));
    ASSERT_TRUE(EscapeCommFunction(port, SETXON));
    EXPECT_TRUE(o.signalled());
}

TEST_F(SimulatedPort, ModemStatusShowsTheInputs) {
    // Starts non-zero, so that the 0 below must come from the call.
    DWORD status = 0xFF;
    ASSERT_TRUE(GetCommModemStatus(port, &status));
    EXPECT_EQ(status, 0u);
    line->set_modem({true, true, true, true});
    ASSERT_TRUE(GetCommModemStatus(port, &status));
    EXPECT_EQ(status, MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON);
    line->set_dsr(false);
    ASSERT_TRUE(GetCommModemStatus(port, &status));
    EXPECT_EQ(status, MS_CTS_ON | MS_RING_ON | MS_RLSD_ON);
}

TEST_F(SimulatedPort, PurgeEndsPendingRequestsAndEmptiesTheQueue) {
    line->inject("stale");
    ASSERT_TRUE(eventually([&] { return queued() == 5; }));
    ASSERT_TRUE(PurgeComm(port, PURGE_RXCLEAR));
    EXPECT_EQ(queued(), 0u);
    Overlapped o;
    char buffer[4];
    DWORD n = 0;
    start_blocking_read(o, buffer);
    // The abort flags end pending requests, while the clear flags empty the queues. The aborted
    // read then reports ERROR_OPERATION_ABORTED instead of a short success.
    ASSERT_TRUE(PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR));
    EXPECT_FALSE(GetOverlappedResult(port, &o.ov, &n, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    // 0x10 lies outside the four purge flags, which take up the bits 1 to 8.
    EXPECT_FALSE(PurgeComm(port, 0x10));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SimulatedPort, ClosingEndsPendingRequests) {
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
    Overlapped o;
    DWORD mask = 0;
    WaitCommEvent(port, &mask, &o.ov);
    CloseHandle(port);
    port = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(o.signalled());
    // The handle is gone, so the status is read from the record itself: 0xC0000120 is
    // STATUS_CANCELLED.
    EXPECT_EQ(o.ov.Internal, 0xC0000120u);
}

TEST_F(SimulatedPort, ClosingEndsAWaitForAResultOnAnotherThread) {
    Overlapped o;
    char buffer[4];
    start_blocking_read(o, buffer);
    DWORD error = 0;
    std::thread waiter([&] {
        DWORD got = 0;
        // The last error is kept per thread, so the waiter has to fetch it. The main thread reads
        // the variable after join(), so the two accesses do not race.
        if (!GetOverlappedResult(port, &o.ov, &got, TRUE)) error = GetLastError();
    });
    // Gives the waiter time to block inside the call before the handle is closed under it.
    std::this_thread::sleep_for(20ms);
    CloseHandle(port);
    port = INVALID_HANDLE_VALUE;
    waiter.join();
    EXPECT_EQ(error, ERROR_OPERATION_ABORTED);
}

TEST_F(SimulatedPort, CommConfigNamesAnRs232Port) {
    COMMCONFIG config{};
    // Ten bytes are too few, so the call fails and writes the needed size, 52, into the variable;
    // the second call passes that same variable and succeeds.
    DWORD size = 10;
    EXPECT_FALSE(GetCommConfig(port, &config, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 52u);
    ASSERT_TRUE(GetCommConfig(port, &config, &size));
    EXPECT_EQ(config.dwProviderSubType, PST_RS232);
    EXPECT_EQ(config.dcb.BaudRate, 115200u);
}

TEST_F(SimulatedPort, TransmitterEmptyFollowsTheLastByte) {
    ASSERT_TRUE(SetCommMask(port, EV_TXEMPTY));
    DWORD mask = wait_event([&] {
        DWORD n = 0;
        Overlapped o;
        WriteFile(port, "bye", 3, &n, &o.ov);
        // Waits for the write to finish before its record, local to this callback, is destroyed.
        o.signalled();
    });
    EXPECT_EQ(mask, EV_TXEMPTY);
}

TEST(CommNullModem, TwoSimulatedPortsTalk) {
    hw::reset_default_pc(hw::PcOptions{});
    hw::NullModemLink::connect(hw::default_pc().com(1), hw::default_pc().com(2));
    HANDLE a = open_com("COM1");
    HANDLE b = open_com("COM2");
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    DCB dcb{};
    GetCommState(a, &dcb);
    dcb.BaudRate = 115200;
    // CTS low would hold the write, so it can finish only if the link brings a control line across
    // to the sender's CTS.
    dcb.Flags |= dcb::fOutxCtsFlow;
    ASSERT_TRUE(SetCommState(a, &dcb));
    ASSERT_TRUE(SetCommState(b, &dcb));
    std::string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char>('A' + i % 26);
    DWORD n = 0;
    // Without an overlapped record the call waits for completion, so n is valid on return. The
    // other end is read only afterwards, so the port must buffer what has arrived by then.
    ASSERT_TRUE(WriteFile(a, text.data(), static_cast<DWORD>(text.size()), &n, nullptr));
    EXPECT_EQ(n, text.size());
    COMMTIMEOUTS blocking{};
    // No time limit: the read returns when all 300 bytes are there.
    SetCommTimeouts(b, &blocking);
    std::string got(text.size(), '\0');
    ASSERT_TRUE(ReadFile(b, got.data(), static_cast<DWORD>(got.size()), &n, nullptr));
    EXPECT_EQ(got, text);
    CloseHandle(a);
    CloseHandle(b);
}

// Opens COM8 on a pty's slave side while the test acts as the device on the master side. The
// descriptors start at -1, and TearDown skips a master that a test has already closed.
class HostPort : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[64];
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        ::setenv("KIT_WINDOWS_COM8", name, 1);
        port = open_com("COM8");
        ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
        COMMTIMEOUTS immediate{MAXDWORD, 0, 0, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(port, &immediate));
    }

    void TearDown() override {
        if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
        if (master >= 0) ::close(master);
        ::close(slave);
        ::unsetenv("KIT_WINDOWS_COM8");
    }

    // Collects until n bytes have come or the time is up, and returns what it has, so a shortage
    // shows in the caller's comparison. The master must be non-blocking, or one read could hang
    // past the limit.
    std::string from_master(std::size_t n) {
        std::string got;
        eventually([&] {
            char buffer[256];
            ssize_t r = ::read(master, buffer, sizeof buffer);
            if (r > 0) got.append(buffer, static_cast<std::size_t>(r));
            return got.size() >= n;
        });
        return got;
    }

    int master = -1;
    int slave = -1;
    HANDLE port = INVALID_HANDLE_VALUE;
};

TEST_F(HostPort, BytesGoBothWays) {
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    DWORD n = 0;
    // The 0xFF, and the zero byte sent the other way, check that the terminal layer passes data
    // unchanged. Lengths are given explicitly because a zero byte would end a C string.
    ASSERT_TRUE(WriteFile(port, "to host\xFF", 8, &n, nullptr));
    EXPECT_EQ(from_master(8), "to host\xFF");
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
    Overlapped o;
    DWORD mask = 0;
    WaitCommEvent(port, &mask, &o.ov);
    ASSERT_EQ(::write(master, "from host\xFF\x00", 11), 11);
    ASSERT_TRUE(o.signalled());
    EXPECT_EQ(mask, EV_RXCHAR);
    std::string got;
    // The bytes may arrive in several pieces. Each read returns at once, with r = 0 when nothing
    // is there, so the pieces are joined until all 11 have come.
    ASSERT_TRUE(eventually([&] {
        char buffer[32];
        DWORD r = 0;
        Overlapped ro;
        ReadFile(port, buffer, sizeof buffer, &r, &ro.ov);
        got.append(buffer, r);
        return got.size() >= 11;
    }));
    EXPECT_EQ(got, std::string("from host\xFF\x00", 11));
}

TEST_F(HostPort, EveryRateAndFrameOfTheDataModelOrARefusal) {
    // Unlike the simulated UART, a host port also accepts 56000, 128000 and 256000.
    const DWORD rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                           19200, 38400, 56000, 57600, 115200, 128000, 256000};
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port, &dcb));
    for (DWORD rate : rates) {
        dcb.BaudRate = rate;
        EXPECT_TRUE(SetCommState(port, &dcb)) << rate << " " << GetLastError();
    }
    dcb.ByteSize = 4;
    EXPECT_FALSE(SetCommState(port, &dcb));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    dcb.ByteSize = 7;
    dcb.Parity = MARKPARITY;
    EXPECT_TRUE(SetCommState(port, &dcb));
}

TEST_F(HostPort, NoModemLinesReadAsOffAndFailNothing) {
    DWORD status = 0xFF;
    ASSERT_TRUE(GetCommModemStatus(port, &status));
    EXPECT_EQ(status, 0u);
    // A pty has no modem lines to drive, yet these functions still report success.
    for (DWORD function : {SETDTR, CLRDTR, SETRTS, CLRRTS, SETBREAK, CLRBREAK})
        EXPECT_TRUE(EscapeCommFunction(port, function)) << function;
    COMMCONFIG config{};
    DWORD size = sizeof config;
    ASSERT_TRUE(GetCommConfig(port, &config, &size));
    EXPECT_EQ(config.dwProviderSubType, PST_RS232);
}

TEST_F(HostPort, ADeviceThatGoesAwayGivesErrors) {
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
    Overlapped o;
    DWORD mask = 0;
    WaitCommEvent(port, &mask, &o.ov);
    ::close(master);
    // TearDown must not close this number again, since it could by then belong to another
    // descriptor.
    master = -1;
    ASSERT_TRUE(o.signalled());
    DWORD n = 0;
    // The lost device ends the pending wait with an error, and new reads and waits fail at once
    // with the same code instead of staying pending.
    EXPECT_FALSE(GetOverlappedResult(port, &o.ov, &n, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    char buffer[4];
    Overlapped ro;
    EXPECT_FALSE(ReadFile(port, buffer, 4, &n, &ro.ov));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_FALSE(WaitCommEvent(port, &mask, &o.ov));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
}

TEST(CommHost, MissingDeviceIsNotFound) {
    ::setenv("KIT_WINDOWS_COM9", "/dev/no-such-tty", 1);
    // A mapping to a host path that does not exist looks to the program like a port the machine
    // lacks.
    EXPECT_EQ(open_com("COM9"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ::unsetenv("KIT_WINDOWS_COM9");
}

}  // namespace
