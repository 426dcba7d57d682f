/*
 * Checks TDirectPort, which reads and writes I/O ports through a kernel driver, against an
 * emulated Windows and a simulated PC. A test plants a driver image, opens the port and compares
 * what passes through it with the simulated bus read or written directly. The rest follows the
 * service that opening creates: the two flags RemoveOnDestroy and StopOnDestroy decide what the
 * destructor undoes, and they depend on what OpenDriver found already in place. The simulated PC
 * is shared by the process, so the fixture resets it before each of its tests.
 */
#include "ports/DirectPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hw/pc.h"
#include "win/testing/emulated_windows.h"

namespace {

using win::testing::EmulatedWindows;
using Clock = std::chrono::steady_clock;

// Port 0x3FF, the scratch register of the UART at 0x3F8. It keeps the byte written to it and
// starts nothing, so it can show whether an access arrived.
constexpr WORD kScratch = 0x3F8 + 7;
constexpr const char* kSystemImage = "C:\\WINDOWS\\SYSTEM32\\Dport.sys";

// Returns 0 when the service cannot be opened. Windows numbers its service states from 1
// (SERVICE_STOPPED), so 0 cannot be mistaken for one. Both handles are closed again because
// Windows puts off deleting a service while a handle to it is open.
DWORD service_state(const char* name = "Dport") {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_ALL_ACCESS);
    SERVICE_STATUS status{};
    DWORD state = 0;  // not registered
    if (service != nullptr && QueryServiceStatus(service, &status)) state = status.dwCurrentState;
    if (service != nullptr) CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return state;
}

// Records every access to the simulated bus.
class BusRecorder {
  public:
    BusRecorder() {
        // The hook keeps a pointer to this object, so the recorder has to stay at one address for
        // as long as it is installed.
        hw::default_pc().bus().set_access_hook([this](const hw::Access& a) {
            std::lock_guard lock(mutex_);
            accesses_.push_back(a);
        });
    }
    // An empty hook replaces the recorder's own, or the bus would go on calling into a destroyed
    // object.
    ~BusRecorder() { hw::default_pc().bus().set_access_hook({}); }

    // "in 61", "out 43=B6", ... for the accesses so far.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        char text[32];
        for (const hw::Access& a : accesses_) {
            if (a.kind == hw::Access::Kind::in) {
                // Two digits are a minimum width: port 0x61 gives "in 61", while 0x3FF would give
                // "in 3FF".
                std::snprintf(text, sizeof text, "in %02X", a.port);
            } else {
                std::snprintf(text, sizeof text, "out %02X=%02X", a.port, a.value);
            }
            out.emplace_back(text);
        }
        return out;
    }

  private:
    std::mutex mutex_;
    std::vector<hw::Access> accesses_;
};

class DirectPort : public testing::Test {
  protected:
    void SetUp() override { hw::reset_default_pc(hw::PcOptions{}); }

    std::unique_ptr<TDirectPort> make() { return std::make_unique<TDirectPort>(nullptr); }

    // A fixture member, so it outlives the ports held in local variables of a test body; their
    // destructors still need the service manager.
    EmulatedWindows windows;
};

struct KindCase {
    const char* version;
    std::int32_t kind;
    DWORD read_code;
    DWORD write_code;
};

class Kinds : public testing::TestWithParam<KindCase> {};

// The port is never opened here: kind, request codes and flags must all be right straight after
// construction.
TEST_P(Kinds, FixedAtConstructionByTheWindowsVersion) {
    const KindCase& c = GetParam();
    EmulatedWindows windows(c.version);
    TDirectPort port(nullptr);
    EXPECT_EQ(port.WindowsKind, c.kind);
    EXPECT_EQ(port.IoctlCodes.ReadByte, c.read_code);
    EXPECT_EQ(port.IoctlCodes.WriteByte, c.write_code);
    EXPECT_EQ(port.DriverName, "Dport");
    EXPECT_TRUE(port.RemoveOnDestroy);
    EXPECT_TRUE(port.StopOnDestroy);
    EXPECT_EQ(port.LastError, 0u);
    EXPECT_FALSE(port.Opened());
    EXPECT_EQ(port.DriverHandle(), 0xFFFFFFFFu);
    // A port that asked Windows again would now report 5, so this tells in every case except 2000
    // and xp, where 5 is already the answer.
    windows.set_version("xp");
    EXPECT_EQ(port.WindowsKind, c.kind);
}

// The NT kinds 4 and 5 expect full control codes, the others the small numbers 2 and 3. Versions
// after xp fall to kind 0, which shares the small numbers.
INSTANTIATE_TEST_SUITE_P(All, Kinds,
                         testing::Values(KindCase{"win32s", 1, 2, 3}, KindCase{"95", 2, 2, 3},
                                         KindCase{"98", 3, 2, 3}, KindCase{"me", 6, 2, 3},
                                         KindCase{"nt4", 4, 0xF1006404, 0xF100A408},
                                         KindCase{"2000", 5, 0xF1006404, 0xF100A408},
                                         KindCase{"xp", 5, 0xF1006404, 0xF100A408},
                                         KindCase{"vista", 0, 2, 3}, KindCase{"7", 0, 2, 3}),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             return std::string("v") + info.param.version;
                         });

TEST(IoControlCode, StandardLayout) {
    // Device in the top 16 bits, access from bit 14, function from bit 2, method in the lowest
    // two: 0xF1000000 + 0x4000 + (0x901 << 2 = 0x2404) = 0xF1006404.
    EXPECT_EQ(MakeIoControlCode(0xF100, 0x901, METHOD_BUFFERED, FILE_READ_ACCESS), 0xF1006404u);
    // Write access is 2, so bit 15 is set: 0x8000 + (0x902 << 2 = 0x2408) = 0xA408 in the low
    // half.
    EXPECT_EQ(MakeIoControlCode(0xF100, 0x902, METHOD_BUFFERED, FILE_WRITE_ACCESS), 0xF100A408u);
}

TEST_F(DirectPort, WithoutADriverReadsGiveZeroAndWritesNothing) {
    // 0x5A differs both from the 0 a failed read returns and from the 0x11 written below, so
    // either access reaching the bus would show.
    hw::default_pc().bus().out(kScratch, 0x5A);
    auto port = make();
    EXPECT_EQ(port->ReadPortByte(kScratch), 0);
    EXPECT_EQ(port->LastError, ERROR_INVALID_HANDLE);
    // Cleared so that the next check proves the write sets the error itself, not that the read
    // left it there.
    port->LastError = 0;
    port->WritePortByte(kScratch, 0x11);
    EXPECT_EQ(port->LastError, ERROR_INVALID_HANDLE);
    EXPECT_EQ(hw::default_pc().bus().in(kScratch), 0x5A);
}

TEST_F(DirectPort, FirstOpenRegistersAndStartsDestructionStopsAndDeletes) {
    windows.put_driver("Dport.sys", kSystemImage);
    auto port = make();
    ASSERT_TRUE(port->OpenDriver()) << port->LastError;
    EXPECT_EQ(port->LastError, 0u);
    EXPECT_TRUE(port->Opened());
    EXPECT_NE(port->DriverHandle(), 0xFFFFFFFFu);
    EXPECT_EQ(service_state(), SERVICE_RUNNING);
    EXPECT_TRUE(port->RemoveOnDestroy);
    EXPECT_TRUE(port->StopOnDestroy);

    port->WritePortByte(kScratch, 0x1A5);  // the low byte only
    EXPECT_EQ(hw::default_pc().bus().in(kScratch), 0xA5);
    EXPECT_EQ(port->ReadPortByte(kScratch), 0xA5);

    // Both flags are still true, so the destructor stops the service and then deletes it, which
    // leaves state 0.
    port.reset();
    EXPECT_EQ(service_state(), 0u);
}

// The second open finds the service registered and running, as if someone else had installed it.
// Both flags are cleared, and the destructor then leaves the service alone.
TEST_F(DirectPort, SecondOpenInTheSameRunLeavesTheServiceBehind) {
    windows.put_driver("Dport.sys", kSystemImage);
    auto port = make();
    ASSERT_TRUE(port->OpenDriver());
    DWORD first = port->DriverHandle();
    ASSERT_TRUE(port->OpenDriver());  // the open handle is closed first: the device is exclusive
    EXPECT_NE(port->DriverHandle(), first);
    EXPECT_FALSE(port->RemoveOnDestroy);
    EXPECT_FALSE(port->StopOnDestroy);
    // A failed read would return 0, so 0xFF from this address shows that the new handle works.
    EXPECT_EQ(port->ReadPortByte(0x0300), 0xFF);
    port.reset();
    EXPECT_EQ(service_state(), SERVICE_RUNNING);
}

TEST_F(DirectPort, AServiceLeftByAnEarlierRunClearsBothFlags) {
    windows.put_driver("Dport.sys", kSystemImage);
    // The callback hands back only an int, so success is coded as 0. It opens twice because a
    // single open would keep both flags set and remove the service on destruction.
    int status = EmulatedWindows::run_later([] {
        auto earlier = std::make_unique<TDirectPort>(nullptr);
        bool opened = earlier->OpenDriver() && earlier->OpenDriver();
        earlier.reset();
        return opened ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    ASSERT_EQ(service_state(), SERVICE_RUNNING);

    auto port = make();
    ASSERT_TRUE(port->OpenDriver());
    EXPECT_FALSE(port->RemoveOnDestroy);
    EXPECT_FALSE(port->StopOnDestroy);
    port.reset();
    EXPECT_EQ(service_state(), SERVICE_RUNNING);
}

TEST_F(DirectPort, ImageFromTheCurrentDirectoryWhenItIsThere) {
    // The only copy has a relative path, so a successful open must have used the current
    // directory.
    windows.put_driver("Dport.sys", "Dport.sys");
    auto port = make();
    EXPECT_TRUE(port->OpenDriver()) << port->LastError;
}

// Shows that the flags are independent. The first port registers the service but cannot start it;
// the second finds it registered but stopped, so it loses only RemoveOnDestroy.
TEST_F(DirectPort, WithoutTheImageTheSystemPathIsRegisteredAndTheStartFails) {
    auto port = make();
    EXPECT_FALSE(port->OpenDriver());
    EXPECT_EQ(port->LastError, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(port->Opened());
    EXPECT_EQ(service_state(), SERVICE_STOPPED);

    // The registered image is the system folder's: once the file is there the service starts.
    windows.put_driver("Dport.sys", kSystemImage);
    auto second = make();
    EXPECT_TRUE(second->OpenDriver()) << second->LastError;
    EXPECT_FALSE(second->RemoveOnDestroy);
    EXPECT_TRUE(second->StopOnDestroy);
    // The second port goes first: it started the service, so it stops it, but the registration
    // stays until the first port is destroyed.
    second.reset();
    EXPECT_EQ(service_state(), SERVICE_STOPPED);
    port.reset();  // this one registered it and still may delete it
    EXPECT_EQ(service_state(), 0u);
}

TEST_F(DirectPort, On9xAVxdReachableOnlyByItsSystemPathOpens) {
    for (const char* version : {"95", "98", "me"}) {
        windows.set_version(version);
        windows.put_driver("dport.vxd", "C:\\WINDOWS\\SYSTEM\\dport.vxd");
        // The decoy has the driver's own file name in the current directory, so the open succeeds
        // only if it gets past this file to the system folder.
        windows.put_file("dport.vxd", "a stale copy, not a driver");
        auto port = make();
        EXPECT_TRUE(port->OpenDriver()) << version;
        hw::default_pc().bus().out(kScratch, 0x3C);
        EXPECT_EQ(port->ReadPortByte(kScratch), 0x3C);
        port->WritePortByte(kScratch, 0xC3);
        EXPECT_EQ(hw::default_pc().bus().in(kScratch), 0xC3);
        port.reset();
        // Without the decoy the same open must work too. The first port was destroyed above, so
        // its handle is not in the way.
        DeleteFileA("dport.vxd");
        auto plain = make();
        EXPECT_TRUE(plain->OpenDriver()) << version;
    }
}

TEST_F(DirectPort, On9xWithoutTheVxdOpenFails) {
    windows.set_version("98");
    auto port = make();
    EXPECT_FALSE(port->OpenDriver());
    EXPECT_EQ(port->LastError, ERROR_FILE_NOT_FOUND);
}

// Both driver images are present, so the failure comes from the kind and not from a missing file.
// State 0 at the end shows that the service route was not tried.
TEST_F(DirectPort, KindZeroTakesTheVxdBranchAndFails) {
    windows.set_version("7");
    windows.put_driver("Dport.sys", kSystemImage);
    windows.put_driver("dport.vxd", "C:\\WINDOWS\\SYSTEM32\\dport.vxd");
    auto port = make();
    EXPECT_EQ(port->WindowsKind, 0);
    EXPECT_FALSE(port->OpenDriver());
    EXPECT_NE(port->LastError, 0u);
    EXPECT_EQ(service_state(), 0u);  // no service was made
}

// Each call passes the state the port is already in and gets the opposite one: false on a closed
// port opens it, true on an open one closes it.
TEST_F(DirectPort, WritingOpenedToggles) {
    windows.put_driver("Dport.sys", kSystemImage);
    auto port = make();
    port->SetOpened(false);  // closed: opens
    EXPECT_TRUE(port->Opened());
    port->SetOpened(true);  // open: closes
    EXPECT_FALSE(port->Opened());
    EXPECT_EQ(port->DriverHandle(), 0xFFFFFFFFu);
    port->CloseDriver();  // already closed: nothing
    EXPECT_FALSE(port->Opened());
}

TEST_F(DirectPort, AFailedRequestReadsZeroWithTheWindowsError) {
    windows.put_driver("Dport.sys", kSystemImage);
    auto port = make();
    ASSERT_TRUE(port->OpenDriver());
    hw::default_pc().bus().out(kScratch, 0x77);
    // Closes the handle behind the port's back, so the port goes on using a dead one.
    // DriverHandle() is a 32-bit DWORD and is widened to pointer size before the cast.
    CloseHandle(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(port->DriverHandle())));
    EXPECT_EQ(port->ReadPortByte(kScratch), 0);
    EXPECT_EQ(port->LastError, ERROR_INVALID_HANDLE);
}

TEST_F(DirectPort, SpeakerBeepProgramsTheTimerAndHoldsTheCaller) {
    windows.put_driver("Dport.sys", kSystemImage);
    auto port = make();
    ASSERT_TRUE(port->OpenDriver());
    // Created after OpenDriver, so the list holds the accesses of the beep alone.
    BusRecorder recorder;
    auto start = Clock::now();
    port->SpeakerBeep(1000, 150);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));

    std::vector<std::string> lines = recorder.lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "in 61");
    EXPECT_EQ(lines[1].substr(0, 7), "out 61=");
    // Bits 0 and 1 of port 0x61 are the timer gate and the speaker data line. Only these are
    // compared, because the other bits depend on what was read just before.
    EXPECT_EQ(std::stoi(lines[1].substr(7), nullptr, 16) & 3, 3);
    // 0xB6 selects timer channel 2, low byte then high byte, square wave. The two bytes that
    // follow make 0x04A9 = 1193, the timer clock of about 1193180 Hz divided by 1000.
    EXPECT_EQ(lines[2], "out 43=B6");
    EXPECT_EQ(lines[3], "out 42=A9");
    EXPECT_EQ(lines[4], "out 42=04");
    EXPECT_EQ(lines[5], "in 61");
    EXPECT_EQ(lines[6].substr(0, 7), "out 61=");
    EXPECT_EQ(std::stoi(lines[6].substr(7), nullptr, 16) & 3, 0);

    std::vector<hw::Tone> tones = hw::default_pc().speaker().tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].divisor, 1193u);
    ASSERT_TRUE(tones[0].length.has_value());
    EXPECT_GE(*tones[0].length, std::chrono::milliseconds(149));
    EXPECT_FALSE(hw::default_pc().speaker().sounding());
}

TEST_F(DirectPort, SpeakerDivisorsAcrossTheRange) {
    windows.put_driver("Dport.sys", kSystemImage);
    auto port = make();
    ASSERT_TRUE(port->OpenDriver());
    struct Case {
        WORD frequency;
        unsigned divisor;  // as the timer counts: 0 is 65536
    };
    // The quotient is rounded to nearest: 1193180 / 1600 = 745.7 gives 746. At 19 Hz it is 62799
    // and still fits 16 bits; at 18 Hz it would be about 66288, so the longest count, 65536, is
    // used.
    const Case cases[] = {{100, 11932}, {1000, 1193}, {1600, 746},
                          {19, 62799},  {18, 65536},  {1, 65536}};
    for (const Case& c : cases) {
        hw::default_pc().speaker().clear_tones();
        port->SpeakerBeep(c.frequency, 1);
        // The gate opens before the new count is loaded, so the last count may sound first.
        std::vector<hw::Tone> tones = hw::default_pc().speaker().tones();
        ASSERT_FALSE(tones.empty()) << c.frequency;
        EXPECT_EQ(tones.back().divisor, c.divisor) << c.frequency;
    }
    hw::default_pc().speaker().clear_tones();
    BusRecorder recorder;
    auto start = Clock::now();
    // Frequency 0 has no divisor: the bus is not touched at all, yet the caller is still held for
    // the full time.
    port->SpeakerBeep(0, 30);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_TRUE(recorder.lines().empty());
    EXPECT_TRUE(hw::default_pc().speaker().tones().empty());
}

TEST_F(DirectPort, SpeakerIsSilentWithoutADriver) {
    auto port = make();
    port->SpeakerBeep(1000, 5);
    EXPECT_TRUE(hw::default_pc().speaker().tones().empty());
    EXPECT_EQ(port->LastError, ERROR_INVALID_HANDLE);
}

TEST_F(DirectPort, OwnerFreesTheComponentAndItsService) {
    windows.put_driver("Dport.sys", kSystemImage);
    {
        TComponent owner(nullptr);
        // Never deleted here: the owner's destructor frees it at the end of the block, and that in
        // turn stops and removes the service.
        auto* port = new TDirectPort(&owner);
        ASSERT_TRUE(port->OpenDriver());
        EXPECT_EQ(service_state(), SERVICE_RUNNING);
    }
    EXPECT_EQ(service_state(), 0u);
}

}  // namespace
