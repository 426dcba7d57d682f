// Event delivery: the event thread, its hand-off to the main thread and the stopping rules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "comm_fixture.h"
#include "hw/loopback_plug.h"
#include "ports/CommInt.h"

namespace {

using namespace std::chrono_literals;
using commtest::PumpFor;
using commtest::PumpUntil;
using commtest::SimulatedComm;

// Gives each of the nine events a handler that writes one line to log, so a test can compare which
// events came, in what order and with what numbers. Handlers run only while the main thread serves
// hand-offs, which lets a test pile up events first and serve them later.
class EventDelivery : public SimulatedComm {
  protected:
    void SetUp() override {
        // The base part comes first because the handlers below are set on the comm it prepares.
        SimulatedComm::SetUp();
        comm->OnBreak = [this](TObject* s) { Note(s, "break"); };
        comm->OnCts = [this](TObject* s) { Note(s, "cts"); };
        comm->OnDsr = [this](TObject* s) { Note(s, "dsr"); };
        comm->OnError = [this](TObject* s, int e) { Note(s, "error " + std::to_string(e)); };
        comm->OnRing = [this](TObject* s) { Note(s, "ring"); };
        comm->OnRlsd = [this](TObject* s) { Note(s, "rlsd"); };
        // Reading the bytes is part of the bookkeeping: it empties the queue, so a later delivery
        // that still carries EV_RXCHAR has nothing to report and logs no second "rx". The buffer
        // holds twice the default read queue of 4096 bytes.
        comm->OnRxChar = [this](TObject* s, int n) {
            Note(s, "rx " + std::to_string(n));
            char buffer[8192];
            comm->Read(buffer, n);
        };
        comm->OnRxFlag = [this](TObject* s) { Note(s, "flag"); };
        comm->OnTxEmpty = [this](TObject* s) { Note(s, "txempty"); };
    }

    // Runs inside each logging handler of this fixture, so every test that keeps them also checks
    // the sender and the thread.
    void Note(TObject* sender, const std::string& what) {
        EXPECT_EQ(sender, comm.get());
        EXPECT_TRUE(IsMainThread());
        log.push_back(what);
    }

    // Serves the hand-offs until the log holds `expected` (or a long time has passed), then a
    // little longer, and checks that nothing more came.
    void ExpectLog(const std::vector<std::string>& expected, const std::string& what = "") {
        PumpUntil([&] { return log == expected; }, 10s);
        PumpFor(20ms);
        EXPECT_EQ(log, expected) << what;
    }

    // Waits until the event thread is blocked in a hand-off that nobody serves yet.
    void BringADeliveryOnItsWay() {
        line->inject("x");
        Settle();
        const auto end = std::chrono::steady_clock::now() + 10s;
        // Sleeps instead of calling PumpUntil, which would serve the very hand-off that has to
        // stay pending.
        while (PendingSynchronizeCount() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(PendingSynchronizeCount(), 1u);
    }
};

TEST_F(EventDelivery, SeveralBytesBeforeTheDeliveryGiveOneRxChar) {
    comm->Open();
    // The event thread hands over before the main thread looks, and the count is taken when the
    // delivery runs: three bytes give one "rx 3", not three calls.
    line->inject("abc");
    Settle();
    EXPECT_TRUE(log.empty()) << "nothing fires before the main thread serves the hand-off";
    ExpectLog(std::vector<std::string>{"rx 3"}, "the next delivery finds the queue empty");
}

TEST_F(EventDelivery, OneMaskFiresInTheOrderOfTheEventTypes) {
    comm->EventChars()->SetEvtChar('y');
    comm->Open();
    // While this first hand-off blocks the event thread, the changes below collect into a single
    // mask. The byte used here is "x", so the "flag" in the log can only come from the later "y".
    BringADeliveryOnItsWay();
    line->set_modem({true, true, false, true});
    line->inject("y");
    Settle();
    // The first delivery reads both bytes; the second holds EV_RXCHAR with the queue empty.
    ExpectLog(std::vector<std::string>{"rx 2", "cts", "dsr", "rlsd", "flag"});
}

TEST_F(EventDelivery, ModemChangesBreaksAndErrors) {
    comm->Open();
    struct Case {
        std::function<void(hw::TestLine&)> cause;
        std::vector<std::string> expected;
    };
    // The line keeps its state from row to row: CTS stays on after the first, and as it no longer
    // changes it adds nothing to later logs. Ring is reported once for a full on and off. A
    // damaged byte is still delivered, with its error first: 4 is CE_RXPARITY and 8 is CE_FRAME.
    const Case cases[] = {
        {[](hw::TestLine& l) { l.set_cts(true); }, {"cts"}},
        {[](hw::TestLine& l) { l.set_ri(true), l.set_ri(false); }, {"ring"}},
        {[](hw::TestLine& l) { l.inject_break(); }, {"break"}},
        {[](hw::TestLine& l) { l.inject_parity_error('p'); }, {"error 4", "rx 1"}},
        {[](hw::TestLine& l) { l.inject_framing_error('f'); }, {"error 8", "rx 1"}},
    };
    for (const Case& c : cases) {
        log.clear();
        c.cause(*line);
        Settle();
        ExpectLog(c.expected, c.expected.empty() ? "" : c.expected.front());
    }
}

TEST_F(EventDelivery, ErrorsReadWithoutEvErrAreClearedSilently) {
    // Must precede Open, since an open port refuses a new buffer size. With room for 16, the 20
    // bytes below leave "rx 16".
    comm->SetReadBufSize(16);
    comm->Open();
    line->inject(std::string(20, 'o'));  // four bytes overflow the queue: CE_RXOVER
    Settle();
    ExpectLog(std::vector<std::string>{"rx 16"});
    log.clear();
    line->inject_parity_error('p');
    Settle();
    // The overflow raised no OnError, but its flag was cleared when the first delivery read the
    // state. Otherwise the two would add up here and give "error 5" (4 plus CE_RXOVER, 1).
    ExpectLog(std::vector<std::string>{"error 4", "rx 1"}, "only what came since");
}

TEST_F(EventDelivery, TransmitterEmptyAfterAWrite) {
    // With only this event monitored, the log must hold a single entry once the two bytes have
    // left.
    comm->SetMonitorEvents({evTxEmpty});
    comm->Open();
    EXPECT_EQ(comm->Write("hi", 2), 2);
    EXPECT_TRUE(PumpUntil([&] { return !log.empty(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"txempty"}));
}

TEST_F(EventDelivery, OnlyMonitoredEventsArrive) {
    comm->SetMonitorEvents({evCts});
    comm->Open();
    // Three things happen on the line, but the two unmonitored ones never reach a handler. The
    // mask is fixed before Open because it cannot be changed on an open port.
    line->inject("ignored");
    line->set_dsr(true);
    line->set_cts(true);
    Settle();
    ExpectLog(std::vector<std::string>{"cts"});
}

TEST_F(EventDelivery, CloseWithoutEventsEndsTheThreadAndClosesTheHandle) {
    const int threads = commtest::ThreadCount();
    comm->Open();
    EXPECT_EQ(commtest::ThreadCount(), threads + 1);
    const auto start = std::chrono::steady_clock::now();
    comm->Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_FALSE(comm->PortOpened());
    // Close returns quickly, but the end of the thread is waited for rather than expected at once.
    // The count is compared with the one taken before Open, which added exactly one thread.
    EXPECT_TRUE(PumpUntil([&] { return commtest::ThreadCount() == threads; }));
}

TEST_F(EventDelivery, CloseWhileADeliveryWaitsFiresNothing) {
    comm->Open();
    BringADeliveryOnItsWay();
    // Close runs on the main thread, the one the blocked event thread is waiting for, so waiting
    // for that thread without releasing it would hang. The delivery already on its way is dropped:
    // not even the "x" is logged.
    comm->Close();
    EXPECT_FALSE(comm->PortOpened());
    line->inject("more");
    Settle();
    PumpFor(20ms);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDelivery, CloseFromInsideOnRxChar) {
    const int threads = commtest::ThreadCount();
    bool rest_ran = false;
    // This handler runs on the main thread while the event thread waits for it to return, so Close
    // cannot wait for the thread to finish here. rest_ran shows that Close came back and the
    // handler ran to its end.
    comm->OnRxChar = [&](TObject*, int n) {
        log.push_back("rx " + std::to_string(n));
        comm->Close();
        EXPECT_FALSE(comm->PortOpened());
        rest_ran = true;
    };
    comm->Open();
    line->inject("a");
    ASSERT_TRUE(PumpUntil([&] { return rest_ran; }));
    line->inject("b");
    Settle();
    ExpectLog(std::vector<std::string>{"rx 1"});
    // The thread can end only after the handler has returned, hence the wait.
    EXPECT_TRUE(PumpUntil([&] { return commtest::ThreadCount() == threads; }));
    comm->Open();  // the device is free again at once
    EXPECT_TRUE(comm->PortOpened());
}

TEST_F(EventDelivery, CloseAndOpenFromInsideAHandlerEndThatDelivery) {
    // Makes the single byte "z" raise both EV_RXCHAR and EV_RXFLAG, so OnRxFlag is still due when
    // OnRxChar returns.
    comm->EventChars()->SetEvtChar('z');
    comm->OnRxChar = [&](TObject*, int) {
        log.push_back("rx");
        comm->Close();
        // The port is open again when the handler returns, so checking PortOpened alone would let
        // the old delivery go on to OnRxFlag. It has to recognise that its own opening is over.
        comm->Open();
    };
    comm->Open();
    line->inject("z");
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
    ExpectLog(std::vector<std::string>{"rx"}, "no OnRxFlag of the closed delivery");
    EXPECT_TRUE(comm->PortOpened());
}

TEST_F(EventDelivery, AHandlerThatRaisesEndsTheThreadAndCloseStillWorks) {
    const int threads = commtest::ThreadCount();
    comm->OnRxChar = [&](TObject*, int) {
        log.push_back("rx");
        // The exception does not come out of PumpUntil on the main thread; it ends the event
        // thread. The port stays open but silent: "b" and the CTS change below fire nothing until
        // it is closed and opened again.
        throw std::runtime_error("handler failed");
    };
    comm->Open();
    line->inject("a");
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
    EXPECT_TRUE(PumpUntil([&] { return commtest::ThreadCount() == threads; }));
    EXPECT_TRUE(comm->PortOpened());
    line->inject("b");
    line->set_cts(true);
    Settle();
    ExpectLog(std::vector<std::string>{"rx"}, "no further events");
    const auto start = std::chrono::steady_clock::now();
    // The thread is already gone, so Close must not wait for an answer from it.
    comm->Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_FALSE(comm->PortOpened());
    comm->Open();
    line->inject("c");
    // The handler raises again on "c", after logging it, so the log grows from one entry to two.
    EXPECT_TRUE(PumpUntil([&] { return log.size() == 2; })) << "events again after reopening";
}

TEST_F(EventDelivery, ModemChangeReachesOnCtsOnTheMainThread) {
    comm->Open();
    line->set_cts(true);
    EXPECT_TRUE(PumpUntil([&] { return !log.empty(); }, 500ms));
    EXPECT_EQ(log.front(), "cts");
    // ModemSignalOn asks for the present state of the line, so it agrees with the event that was
    // just delivered.
    EXPECT_TRUE(comm->ModemSignalOn(1));
}

TEST_F(EventDelivery, ThousandCyclesLeaveNothingBehind) {
    hw::LoopbackPlug::plug_into(uart());
    // Leaves the received bytes as the only source of events in each cycle. The lambda supplies
    // that traffic and reports whether all four bytes were accepted.
    comm->SetMonitorEvents({evRxChar});
    commtest::ExpectCyclesLeaveNothingBehind(*comm, [&] { return comm->Write("ping", 4) == 4; });
}

// Runs TComm on a pseudo terminal of the host instead of the simulated UART. The environment
// variable maps COM6 to the slave side, and the test plays the remote device on the master side.
class HostComm : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[64];
        // The master is made non-blocking below because tests read it inside PumpUntil. A blocking
        // read would stop the main thread, and with it the serving of hand-offs.
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        ::setenv("KIT_WINDOWS_COM6", name, 1);
        comm = std::make_unique<TComm>(nullptr);
        comm->SetDeviceName("COM6");
    }

    void TearDown() override {
        // The component goes first, while its terminal still exists; CheckSynchronize then serves
        // what its thread may have left queued. Only after that are the descriptors closed.
        comm.reset();
        CheckSynchronize();
        if (master >= 0) ::close(master);
        ::close(slave);
        ::unsetenv("KIT_WINDOWS_COM6");
    }

    // -1 means closed. A test that closes the master itself must reset this, or TearDown would
    // close the same number twice.
    int master = -1;
    int slave = -1;
    std::unique_ptr<TComm> comm;
};

TEST_F(HostComm, TerminalSettingsOnAPseudoTerminal) {
    comm->SetFlowControl(fcCTS);
    comm->SetOptions({coParityCheck, coDsrSensitivity, coIgnoreXOff, coErrorChar, coNullStrip});
    std::string got;
    comm->OnRxChar = [&](TObject*, int n) {
        char buffer[64];
        // The bytes may come in several deliveries, so they are collected, and the test waits for
        // the total instead of for one call.
        got.append(buffer, static_cast<std::size_t>(comm->Read(buffer, n)));
    };
    comm->Open();
    EXPECT_EQ(ProviderSubTypeName(comm->ProviderSubType()), "RS-232 serial port");
    EXPECT_FALSE(comm->ModemSignalOn(1)) << "no modem lines";
    EXPECT_NO_THROW(comm->SetBreakState(true));
    EXPECT_NO_THROW(comm->SetBreakState(false));
    // 56000 passes here although the simulated UART refuses it, so which rates are accepted
    // depends on the device behind the port.
    for (TBaudrate rate : {br14400, br56000, br128000, br256000})
        EXPECT_NO_THROW(comm->SetBaudRate(rate));
    // The length is given because the text contains a NUL. Six bytes go in and five come out, with
    // CR and LF unchanged, which shows that the terminal does not translate line ends.
    ASSERT_EQ(::write(master, "AB\r\n\0C", 6), 6);
    EXPECT_TRUE(PumpUntil([&] { return got.size() == 5; }));
    EXPECT_EQ(got, "AB\r\nC") << "NUL stripped";
    EXPECT_EQ(comm->Write("AT\r\n", 4), 4);
    char back[8] = {};
    EXPECT_TRUE(PumpUntil([&] { return ::read(master, back, sizeof back) == 4; }));
    EXPECT_EQ(std::string(back, 4), "AT\r\n");
}

TEST_F(HostComm, ReadFailureInsideOnRxCharEndsTheThread) {
    std::string failure;
    // Closing the far end between the event and the Read makes the Read itself fail. The pause
    // gives the hang-up time to take effect.
    comm->OnRxChar = [&](TObject*, int n) {
        ::close(master);
        master = -1;
        std::this_thread::sleep_for(20ms);
        char buffer[64];
        try {
            comm->Read(buffer, n);
        } catch (const ECommError& e) {
            // The message is kept before the exception goes on, because the test body never sees
            // it: it ends the event thread, as any raising handler does. Error 31 is
            // ERROR_GEN_FAILURE.
            failure = e.Message;
            throw;
        }
    };
    comm->Open();
    ASSERT_EQ(::write(master, "x", 1), 1);
    ASSERT_TRUE(PumpUntil([&] { return !failure.empty(); }));
    EXPECT_EQ(failure, "Read error (Error: 31) ");
    EXPECT_TRUE(comm->PortOpened());
    const auto start = std::chrono::steady_clock::now();
    comm->Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_FALSE(comm->PortOpened());
}

TEST_F(HostComm, ADeviceThatGoesAwayGivesErrorsNeverAHang) {
    // Here the failing calls come from the test body, outside any handler, so the errors reach the
    // caller directly. A vanished device raises at once, unlike a held write, which returns -1.
    comm->Open();
    ::close(master);
    master = -1;
    std::this_thread::sleep_for(20ms);
    char buffer[4];
    try {
        comm->Read(buffer, 4);
        FAIL() << "Read did not raise";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.Message, "Read error (Error: 31) ");
    }
    try {
        comm->Write("x", 1);
        FAIL() << "Write did not raise";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.ErrorCode, 31);
    }
    PumpFor(20ms);
    const auto start = std::chrono::steady_clock::now();
    comm->Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

TEST_F(HostComm, ThousandCyclesLeaveNoDescriptorThreadOrHandle) {
    // The four bytes come from the master side, so each cycle brings received data to a real
    // descriptor of the host.
    commtest::ExpectCyclesLeaveNothingBehind(*comm,
                                             [&] { return ::write(master, "ping", 4) == 4; });
}

}  // namespace
