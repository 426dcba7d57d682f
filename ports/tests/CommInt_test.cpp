/*
 * Checks what TComm does on the calling thread: the values it stores, what reaches the serial
 * device, and the errors it raises. Tests that build a plain TComm need no device, while those on
 * SimulatedComm share that fixture's comm, its line as the far end, and the device state read
 * through uart() and State(). Calls made before Open are judged by what the device holds after it,
 * calls made later by their immediate effect. Refusals are compared as text through CommErrorOf,
 * where an empty string stands for success.
 */
#include "ports/CommInt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "comm_fixture.h"

namespace {

using namespace std::chrono_literals;
using commtest::SimulatedComm;

// Runs action and gives the message of the ECommError it raises ("" when none).
std::string CommErrorOf(const std::function<void()>& action) {
    // Only ECommError is caught, so an exception of another type still fails the calling test
    // instead of passing for a message.
    try {
        action();
    } catch (const ECommError& e) {
        return e.Message;
    }
    return "";
}

TEST(TComm, ConstructorValues) {
    TComm comm(nullptr);
    EXPECT_EQ(comm.DeviceName(), "Com2");
    EXPECT_EQ(comm.ReadTimeout(), 1000);
    EXPECT_EQ(comm.WriteTimeout(), 1000);
    EXPECT_EQ(comm.ReadBufSize(), 4096);
    EXPECT_EQ(comm.WriteBufSize(), 2048);
    // 0x1FF has the nine lowest bits set, one for each of the nine events that have a handler, so
    // a new component monitors them all.
    EXPECT_EQ(comm.MonitorEvents().Bits(), 0x1FF);
    EXPECT_EQ(comm.BaudRate(), br9600);
    EXPECT_EQ(comm.Parity(), paNone);
    EXPECT_EQ(comm.Stopbits(), sb10);
    EXPECT_EQ(comm.Databits(), da8);
    EXPECT_EQ(comm.Options().Bits(), 0);
    EXPECT_EQ(comm.FlowControl(), fcDefault);
    const char chars[] = {17, 19, 0, 0, 0};
    // GetEventChar counts from 1, hence chars[i - 1]: index 1 gives 17, the value XonChar() also
    // starts with.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(comm.EventChars()->GetEventChar(i), chars[i - 1]);
    EXPECT_EQ(comm.EventChars()->CommOwner, &comm);
    EXPECT_FALSE(comm.PortOpened());
}

// Subtypes outside the table share one fallback name. That covers the gap after 6 as well as -1,
// the value ProviderSubType gives for a closed port.
TEST(TComm, ProviderSubTypeNames) {
    const std::pair<int, const char*> names[] = {
        {0, "Unspecified"},         {1, "RS-232 serial port"},
        {2, "Parallel port"},       {3, "RS-422 port"},
        {4, "RS-423 port"},         {5, "RS-449 port"},
        {6, "Modem device"},        {0x21, "FAX device"},
        {0x22, "Scanner device"},   {0x100, "Unspecified network bridge"},
        {0x101, "LAT protocol"},    {0x102, "TCP/IP Telnet protocol"},
        {0x103, "X.25 standards"},  {7, "Unknown provider id"},
        {-1, "Unknown provider id"}};
    for (const auto& [subtype, name] : names) EXPECT_EQ(ProviderSubTypeName(subtype), name);
}

// Queries and Close are harmless on a closed port, but calls that must drive a line raise. The -1
// in the message marks a refusal by the component itself, where other messages carry a Windows
// error code; the text ends with a space after the bracket.
TEST(TComm, ClosedPortAnswersWithoutRaising) {
    TComm comm(nullptr);
    EXPECT_NO_THROW(comm.Close());
    EXPECT_FALSE(comm.ModemSignalOn(1));
    EXPECT_EQ(comm.ProviderSubType(), -1);
    comm.SetBaudRate(br128000);  // only stored while closed
    EXPECT_EQ(comm.BaudRate(), br128000);
    const std::string not_open = "Port not open, unable to complete operation (Error: -1) ";
    EXPECT_EQ(CommErrorOf([&] { comm.SetDtrLine(true); }), not_open);
    EXPECT_EQ(CommErrorOf([&] { comm.SetRtsLine(false); }), not_open);
    EXPECT_EQ(CommErrorOf([&] { comm.SetBreakState(true); }), not_open);
    EXPECT_EQ(CommErrorOf([&] { comm.SetXonState(true); }), not_open);
}

TEST_F(SimulatedComm, OpenOnAMissingPortRaisesAndStaysClosed) {
    comm->SetDeviceName("Com9");
    // Written out instead of using CommErrorOf because ErrorCode is checked too. Code 2 is
    // ERROR_FILE_NOT_FOUND, and FAIL leaves the test if Open returns normally.
    try {
        comm->Open();
        FAIL() << "Open did not raise";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.Message, "Error accessing specified device (Error: 2) ");
        EXPECT_EQ(e.ErrorCode, 2);
    }
    EXPECT_FALSE(comm->PortOpened());
}

TEST_F(SimulatedComm, SettingsThatNeedAClosedPort) {
    comm->Open();
    ASSERT_TRUE(comm->PortOpened());
    const std::string assigned = "Port already assigned (open) (Error: -1) ";
    EXPECT_EQ(CommErrorOf([&] { comm->SetDeviceName("Com3"); }), assigned);
    EXPECT_EQ(CommErrorOf([&] { comm->SetReadBufSize(100); }), assigned);
    EXPECT_EQ(CommErrorOf([&] { comm->SetWriteBufSize(100); }), assigned);
    EXPECT_EQ(CommErrorOf([&] { comm->SetMonitorEvents({evCts}); }), assigned);
    EXPECT_EQ(CommErrorOf([&] { comm->Open(); }), assigned);
    // A value equal to the stored one is accepted even while the port is open; only a real change
    // is refused. 4096 below passes for the same reason, where 100 raised.
    EXPECT_EQ(CommErrorOf([&] { comm->SetDeviceName("Com1"); }), "") << "the same name";
    EXPECT_EQ(CommErrorOf([&] { comm->SetReadBufSize(4096); }), "");
    EXPECT_EQ(comm->DeviceName(), "Com1");
    comm->Close();
    EXPECT_FALSE(comm->PortOpened());
    comm->SetDeviceName("Com3");
    EXPECT_EQ(comm->DeviceName(), "Com3");
}

// The divisor is 115200 divided by the rate: 19200 gives 6, 2400 gives 48 and 115200 gives 1.
// Opening programs the stored rate, and each later setter reprograms the device without a reopen.
TEST_F(SimulatedComm, OpenAppliesWhatWasStoredAndLaterChangesApplyAtOnce) {
    comm->SetBaudRate(br19200);
    comm->Open();
    EXPECT_EQ(uart().divisor(), 6u);
    struct Case {
        std::function<void()> change;
        unsigned divisor;
        BYTE lcr;
    };
    // The rows build on each other, so their order matters. The line control value starts at 0x03
    // for eight data bits, becomes 0x02 for seven, gains 0x18 for even parity (0x1A) and then 0x04
    // for two stop bits (0x1E). The last row changes only the divisor.
    const Case cases[] = {
        {[&] { comm->SetBaudRate(br2400); }, 48, 0x03},
        {[&] { comm->SetDatabits(da7); }, 48, 0x02},
        {[&] { comm->SetParity(paEven); }, 48, 0x1A},
        {[&] { comm->SetStopbits(sb20); }, 48, 0x1E},
        {[&] { comm->SetBaudRate(br115200); }, 1, 0x1E},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(uart().divisor(), c.divisor);
        // 0x3FB is the line control register of the first PC serial port, base 0x3F8 plus 3.
        // Reading it on the bus shows what the hardware got, not what the component remembers.
        EXPECT_EQ(hw::default_pc().bus().in(0x3FB), c.lcr);
    }
    const DCB dcb = State();
    EXPECT_EQ(dcb.XonLim, 1024);
    EXPECT_EQ(dcb.XoffLim, 1024);
}

TEST_F(SimulatedComm, ARefusedSettingRaisesAndStaysStored) {
    comm->Open();
    EXPECT_EQ(CommErrorOf([&] { comm->SetBaudRate(br56000); }),
              "Error updating DataControlBlock (Error: 87) ");
    // A refused rate is not rolled back, so the component and the device disagree: BaudRate() says
    // 56000 while divisor 1 means 115200. 115200 / 56000 is about 2.06, so no whole divisor gives
    // that rate.
    EXPECT_EQ(comm->BaudRate(), br56000);
    EXPECT_EQ(uart().divisor(), 1u);
}

// Four data bits are refused only once the device is open, so Open raises and yet leaves an open
// port with a running event thread. A caller that catches this error still has to call Close.
TEST_F(SimulatedComm, AFailureAfterTheDeviceOpenedLeavesThePortOpen) {
    comm->SetDatabits(da4);
    EXPECT_EQ(CommErrorOf([&] { comm->Open(); }), "Error updating DataControlBlock (Error: 87) ");
    EXPECT_TRUE(comm->PortOpened());
    line->inject("x");
    int deliveries = 0;
    comm->OnRxChar = [&](TObject*, int) { ++deliveries; };
    EXPECT_TRUE(commtest::PumpUntil([&] { return deliveries > 0; })) << "its event thread runs";
    // Closing here also ends the deliveries before the local counter, which OnRxChar holds by
    // reference, goes out of scope.
    comm->Close();
    EXPECT_FALSE(comm->PortOpened());
}

TEST_F(SimulatedComm, FlowControlAndOptionsShapeTheFlagWord) {
    comm->Open();
    const DWORD defaults = State().Flags;
    struct Case {
        TFlowControl flow;
        DWORD flags;
    };
    // Each row is compared with the whole flag word, so a bit left over from the previous mode
    // would fail it. fcNone comes last because the fcDefault check below relies on the port then
    // holding fBinary alone.
    const Case cases[] = {
        {fcCTS,
         dcb::fBinary | dcb::fOutxCtsFlow | (RTS_CONTROL_HANDSHAKE << dcb::fRtsControlShift)},
        {fcDTR,
         dcb::fBinary | dcb::fOutxDsrFlow | (DTR_CONTROL_HANDSHAKE << dcb::fDtrControlShift)},
        {fcSoftware, dcb::fBinary | dcb::fOutX | dcb::fInX},
        {fcNone, dcb::fBinary},
    };
    for (const Case& c : cases) {
        comm->SetFlowControl(c.flow);
        EXPECT_EQ(State().Flags, c.flags) << int(c.flow);
    }
    comm->SetFlowControl(fcDefault);
    EXPECT_EQ(State().Flags, dcb::fBinary) << "fcDefault keeps what the port has";
    comm->SetOptions({coParityCheck, coDsrSensitivity, coIgnoreXOff, coErrorChar, coNullStrip});
    // The options add the bits 0x2, 0x40, 0x80, 0x400 and 0x800 in the order listed. Setting
    // coNullStrip alone afterwards leaves 0x800, so a new set replaces the old one instead of
    // adding to it.
    EXPECT_EQ(State().Flags, dcb::fBinary | 0x2 | 0x40 | 0x80 | 0x400 | 0x800);
    comm->SetOptions({coNullStrip});
    EXPECT_EQ(State().Flags, dcb::fBinary | 0x800);
    EXPECT_NE(defaults, 0u);
}

TEST_F(SimulatedComm, EventCharsReachTheOpenPort) {
    comm->Open();
    comm->EventChars()->SetEvtChar('\r');
    comm->EventChars()->SetXonChar(0x01);
    EXPECT_EQ(State().EvtChar, '\r');
    EXPECT_EQ(State().XonChar, 0x01);

    TCommEventChars other(nullptr);
    other.SetErrorChar('?');
    // Assign copies the whole set: the 0x01 stored above gives way to the 17 that other was built
    // with. Unlike the single setters it does not touch the open port, whose error character stays
    // 0.
    comm->EventChars()->Assign(&other);
    EXPECT_EQ(comm->EventChars()->ErrorChar(), '?');
    EXPECT_EQ(comm->EventChars()->XonChar(), 17);
    EXPECT_EQ(State().ErrorChar, 0) << "an assignment applies nothing";
}

// Read takes what is queued and does not wait for the rest. Of five bytes, a request for 3 gets 3
// and a request for 16 gets the remaining 2.
TEST_F(SimulatedComm, ReadWithNothingQueuedGivesZeroAtOnce) {
    comm->Open();
    char buffer[16];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(comm->Read(buffer, sizeof buffer), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    line->inject("hello");
    Settle();
    EXPECT_EQ(comm->Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "hel");
    EXPECT_EQ(comm->Read(buffer, sizeof buffer), 2);
}

TEST_F(SimulatedComm, WriteHeldByCtsTimesOutAndTheNextStartsClean) {
    comm->SetFlowControl(fcCTS);
    comm->SetWriteTimeout(200);
    comm->Open();
    const auto start = std::chrono::steady_clock::now();
    // CTS is off, so nothing can leave and the write gives up after its 200 ms. A timeout is
    // reported as -1, not raised; the lower bound of 190 ms leaves room for timer rounding.
    EXPECT_EQ(comm->Write("0123456789", 10), -1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, 1000ms);
    EXPECT_EQ(line->sent(), "");
    line->set_cts(true);
    EXPECT_EQ(comm->Write("abc", 3), 3);
    // Exactly "abc" must arrive. Had the ten bytes of the timed-out write stayed queued, they
    // would go out first once CTS is on.
    EXPECT_TRUE(commtest::PumpUntil([&] { return line->sent() == "abc"; }));
}

TEST_F(SimulatedComm, WriteAndReadRefuseANegativeCount) {
    comm->Open();
    char buffer[4];
    EXPECT_EQ(CommErrorOf([&] { comm->Write(buffer, -1); }), "Write error (Error: 87) ");
    EXPECT_EQ(CommErrorOf([&] { comm->Read(buffer, -1); }), "Read error (Error: 87) ");
}

TEST_F(SimulatedComm, BreakSetsTheLineAndDiscardsBothQueues) {
    comm->Open();
    line->inject("queued");
    // The six bytes must be in the receive queue before the break starts, or the Read below would
    // give 0 without proving that they were discarded.
    Settle();
    comm->SetBreakState(true);
    EXPECT_TRUE(line->outputs().brk);
    char buffer[16];
    EXPECT_EQ(comm->Read(buffer, sizeof buffer), 0);
    comm->SetBreakState(false);
    EXPECT_FALSE(line->outputs().brk);
}

TEST_F(SimulatedComm, EscapesAndTheirRefusal) {
    // With fcNone the program may drive DTR and RTS itself. Under fcCTS the RTS line belongs to
    // the handshake, so the same call is refused with error 87, ERROR_INVALID_PARAMETER.
    comm->SetFlowControl(fcNone);
    comm->Open();
    comm->SetDtrLine(false);
    comm->SetRtsLine(false);
    EXPECT_FALSE(line->outputs().dtr);
    EXPECT_FALSE(line->outputs().rts);
    comm->SetDtrLine(true);
    EXPECT_TRUE(line->outputs().dtr);
    comm->SetFlowControl(fcCTS);
    EXPECT_EQ(CommErrorOf([&] { comm->SetRtsLine(true); }),
              "EscapeCommFunction failure (Error: 87) ");
    EXPECT_NO_THROW(comm->SetXonState(false));
    EXPECT_NO_THROW(comm->SetXonState(true));
}

TEST_F(SimulatedComm, ModemSignalsAndProviderSubType) {
    comm->Open();
    EXPECT_EQ(comm->ProviderSubType(), 1);
    EXPECT_EQ(ProviderSubTypeName(comm->ProviderSubType()), "RS-232 serial port");
    line->set_modem({true, false, true, false});
    // Signals are numbered 1 to 4 in the order of the set_modem values: CTS, DSR, ring, RLSD. The
    // numbers 0 and 5 lie outside and give false instead of raising.
    const bool expected[] = {false, true, false, true, false, false};
    for (int line_number = 0; line_number <= 5; ++line_number)
        EXPECT_EQ(comm->ModemSignalOn(line_number), expected[line_number]) << line_number;
    line->set_modem({false, true, false, true});
    EXPECT_TRUE(comm->ModemSignalOn(2));
    EXPECT_TRUE(comm->ModemSignalOn(4));
    EXPECT_FALSE(comm->ModemSignalOn(5));
}

TEST_F(SimulatedComm, DestructorClosesAnOpenPort) {
    comm->Open();
    comm.reset();
    // The share mode of 0 asks for exclusive use, so this open succeeds only if the destructor has
    // released the device.
    HANDLE again = CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

}  // namespace
