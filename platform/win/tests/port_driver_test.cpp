#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "hw/pc.h"
#include "win/testing/emulated_windows.h"
#include "win/windows.h"

namespace {

using win::testing::EmulatedWindows;

constexpr DWORD kReadByte = 0xF1006404;
constexpr DWORD kWriteByte = 0xF100A408;
constexpr WORD kScratch = 0x3F8 + 7;  // COM1's scratch register keeps what is written

// A failed open gives INVALID_HANDLE_VALUE, not null, so callers must compare with that.
HANDLE open_device(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Passes zero even for the creation disposition, which is none of the values CreateFile defines
// for ordinary files. The VxD open has to accept it.
HANDLE open_vxd(const std::string& name) {
    return CreateFileA(name.c_str(), 0, 0, nullptr, 0, 0, nullptr);
}

// The port goes in low byte first, so 0x03FF is sent as FF 03. The value is assigned even when the
// request fails, in which case it may be just the 0xEE fill; check the result first. For a VxD
// pass code 2.
BOOL read_port(HANDLE device, WORD port, BYTE& value, DWORD code = kReadByte) {
    BYTE in[2] = {BYTE(port), BYTE(port >> 8)};
    BYTE out[2] = {0xEE, 0xEE};
    DWORD returned = 0;
    BOOL ok = DeviceIoControl(device, code, in, 2, out, 2, &returned, nullptr);
    value = out[0];
    return ok;
}

// The request is four bytes, with the value third and a zero last. The two output bytes are
// ignored here but must be offered, since a write with no output room is refused. For a VxD pass
// code 3.
BOOL write_port(HANDLE device, WORD port, BYTE value, DWORD code = kWriteByte) {
    BYTE in[4] = {BYTE(port), BYTE(port >> 8), value, 0};
    BYTE out[2] = {};
    DWORD returned = 0;
    return DeviceIoControl(device, code, in, 4, out, 2, &returned, nullptr);
}

class PortDriver : public testing::Test {
  protected:
    // Keeps a scratch byte left by an earlier test from satisfying a read in this one.
    void SetUp() override { hw::reset_default_pc(hw::PcOptions{}); }

    // Registers and starts the "Dport" service with its image in the system folder.
    void start_service() {
        windows.put_driver("Dport.sys", "C:\\WINDOWS\\SYSTEM32\\Dport.sys");
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        service = CreateServiceA(manager, "Dport", "Dport", SERVICE_ALL_ACCESS,
                                 SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                 "C:\\WINDOWS\\SYSTEM32\\Dport.sys", nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
        // The service handle stays usable after the manager is closed; tests stop the service
        // through it and TearDown closes it.
        CloseServiceHandle(manager);
        // A fatal failure here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(StartServiceA(service, 0, nullptr));
    }

    void TearDown() override {
        // Runs before the members are destroyed, so the handle is closed while the emulated
        // Windows still exists. It is null in tests that never start the service.
        if (service != nullptr) CloseServiceHandle(service);
    }

    EmulatedWindows windows;
    SC_HANDLE service = nullptr;
};

TEST_F(PortDriver, DeviceOpensOnlyWhileTheServiceRuns) {
    SetLastError(0);
    EXPECT_EQ(open_device("\\\\.\\Dport"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    start_service();
    HANDLE device = open_device("\\\\.\\Dport");
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    // The handle must survive being kept in a 32-bit variable.
    EXPECT_LE(reinterpret_cast<ULONG_PTR>(device), 0xFFFFFFFFu);

    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
    BYTE value = 0;
    EXPECT_TRUE(read_port(device, kScratch, value));  // an open handle outlives the stop
    EXPECT_TRUE(CloseHandle(device));
    SetLastError(0);
    EXPECT_EQ(open_device("\\\\.\\Dport"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(PortDriver, DeviceOpensExclusively) {
    start_service();
    HANDLE first = open_device("\\\\.\\Dport");
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    SetLastError(0);
    // The other spelling must reach the same device: were names case-sensitive, the error would be
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(open_device("\\\\.\\DPORT"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The lambda returns 0 when the open is refused with ERROR_ACCESS_DENIED and 1 otherwise, so
    // the expected 0 means the device is still held.
    EXPECT_EQ(EmulatedWindows::run_later([] {
                  return open_device("\\\\.\\Dport") == INVALID_HANDLE_VALUE &&
                                 GetLastError() == ERROR_ACCESS_DENIED
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_TRUE(CloseHandle(first));
    HANDLE again = open_device("\\\\.\\Dport");
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST_F(PortDriver, SuccessfulOpensAreCounted) {
    // The counter may already hold opens from other tests, so the checks are relative. Opens
    // refused for a missing or a held device add nothing, while a device and a VxD each add one to
    // the same counter.
    const unsigned long before = win::emu::PortDriverOpens();
    EXPECT_EQ(open_device("\\\\.\\Dport"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(win::emu::PortDriverOpens(), before);
    start_service();
    HANDLE first = open_device("\\\\.\\Dport");
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_device("\\\\.\\Dport"), INVALID_HANDLE_VALUE);  // held
    EXPECT_EQ(win::emu::PortDriverOpens(), before + 1);
    CloseHandle(first);

    windows.set_version("98");
    windows.put_driver("dport.vxd", "C:\\WINDOWS\\SYSTEM\\dport.vxd");
    HANDLE vxd = open_vxd("\\\\.\\dport.vxd");
    ASSERT_NE(vxd, INVALID_HANDLE_VALUE);
    EXPECT_EQ(win::emu::PortDriverOpens(), before + 2);
    CloseHandle(vxd);
}

TEST_F(PortDriver, RequestsReachTheBus) {
    start_service();
    HANDLE device = open_device("\\\\.\\Dport");
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    BYTE value = 0;
    for (int v : {0x00, 0x5A, 0xFF}) {
        ASSERT_TRUE(write_port(device, kScratch, BYTE(v)));
        ASSERT_TRUE(read_port(device, kScratch, value));
        EXPECT_EQ(value, v);
        // Asking the bus directly rules out a driver that merely remembers its last write. None of
        // the three values equals the 0xEE fill in read_port, so an untouched buffer would show as
        // well.
        EXPECT_EQ(hw::default_pc().bus().in(kScratch), v);
    }
    // Missing hardware is no failure of the request: it succeeds and delivers 0xFF.
    EXPECT_TRUE(read_port(device, 0x0300, value));  // nothing there
    EXPECT_EQ(value, 0xFF);
    CloseHandle(device);
}

// Each request answers for the handle as it stands: a closed device is refused on the
// thread that used it and on another, and the next one opened answers to its own codes.
TEST_F(PortDriver, RequestsFollowTheHandleAcrossCloseAndReopen) {
    start_service();
    HANDLE device = open_device("\\\\.\\Dport");
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    BYTE value = 0;
    ASSERT_TRUE(write_port(device, kScratch, 0x3C));
    ASSERT_TRUE(read_port(device, kScratch, value));
    BYTE seen = 0;
    std::thread([&] { ASSERT_TRUE(read_port(device, kScratch, seen)); }).join();
    EXPECT_EQ(seen, 0x3C);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(event);  // another handle leaving the table changes nothing for the device
    ASSERT_TRUE(read_port(device, kScratch, value));
    EXPECT_EQ(value, 0x3C);
    CloseHandle(device);
    SetLastError(0);
    EXPECT_FALSE(read_port(device, kScratch, value));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    std::thread([&] {
        EXPECT_FALSE(read_port(device, kScratch, seen));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }).join();

    windows.set_version("98");
    windows.put_driver("dport.vxd", "C:\\WINDOWS\\SYSTEM\\dport.vxd");
    HANDLE vxd = open_vxd("\\\\.\\dport.vxd");
    ASSERT_NE(vxd, INVALID_HANDLE_VALUE);
    SetLastError(0);
    EXPECT_FALSE(read_port(vxd, kScratch, value));  // the device's code, not the VxD's
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(read_port(vxd, kScratch, value, 2));
    // The byte written through the first device is still there because it lives in the emulated
    // PC, not in either driver.
    EXPECT_EQ(value, 0x3C);
    CloseHandle(vxd);
}

TEST_F(PortDriver, OtherCodesAndSizesAreInvalidParameters) {
    start_service();
    HANDLE device = open_device("\\\\.\\Dport");
    // Read as a write request, this is port 0x03FF with value 0x12, so in each case below only the
    // code or a size is wrong, not the content.
    BYTE in[8] = {0xFF, 0x03, 0x12, 0};
    BYTE out[8] = {};
    DWORD returned = 0;
    struct Case {
        DWORD code;
        DWORD in_size;
        DWORD out_size;
    };
    // Sizes must match exactly, and too large is refused like too small: a read takes 2 in and 2
    // out, a write 4 in and 2 out. Codes 2 and 3 come with the sizes a VxD accepts, yet this
    // device refuses them.
    const Case cases[] = {{2, 2, 2},          {3, 4, 2},          {kReadByte, 4, 2},
                          {kReadByte, 1, 2},  {kReadByte, 2, 1},  {kReadByte, 2, 4},
                          {kWriteByte, 2, 2}, {kWriteByte, 4, 0}, {0, 2, 2}};
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(
            DeviceIoControl(device, c.code, in, c.in_size, out, c.out_size, &returned, nullptr))
            << std::hex << c.code << " " << c.in_size << " " << c.out_size;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    SetLastError(0);
    // The declared size of 2 is right, so the null buffer alone must cause the refusal.
    EXPECT_FALSE(DeviceIoControl(device, kReadByte, nullptr, 2, out, 2, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(device);

    SetLastError(0);
    EXPECT_FALSE(DeviceIoControl(device, kReadByte, in, 2, out, 2, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetLastError(0);
    // A live handle of another kind gives ERROR_INVALID_FUNCTION, which keeps it distinct from a
    // closed handle and from a bad request.
    EXPECT_FALSE(DeviceIoControl(event, kReadByte, in, 2, out, 2, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    CloseHandle(event);
}

// KIT_HW_PORTS naming a device that does not open: neither the device nor the VxD opens, the
// host's device is tried once, and nothing is ever raised.
TEST_F(PortDriver, RealPortsOutOfReachKeepTheDriverClosed) {
    ::setenv("KIT_HW_PORTS", "/nonexistent/kit-port", 1);
    hw::reset_default_ports();
    start_service();
    windows.put_driver("dport.vxd", "C:\\WINDOWS\\SYSTEM\\dport.vxd");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        SetLastError(0);
        EXPECT_EQ(open_device("\\\\.\\Dport"), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
    windows.set_version("98");
    EXPECT_EQ(open_vxd("\\\\.\\C:\\WINDOWS\\SYSTEM\\dport.vxd"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    const std::string said = testing::internal::GetCapturedStderr();
    ::unsetenv("KIT_HW_PORTS");
    hw::reset_default_ports();
    EXPECT_EQ(said.find("cannot open /nonexistent/kit-port: No such file or directory"),
              said.rfind("cannot open /nonexistent/kit-port: No such file or directory"));
    EXPECT_NE(said.find("needs root"), std::string::npos) << said;
}

// These tests open the driver file directly and never call start_service, so the service handle
// stays null.
class Vxd : public PortDriver {};

TEST_F(Vxd, OpensFromTheSystemFolderOnThe9xKinds) {
    for (const char* version : {"95", "98", "me"}) {
        windows.set_version(version);
        SetLastError(0);
        EXPECT_EQ(open_vxd("\\\\.\\dport.vxd"), INVALID_HANDLE_VALUE) << version;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

        windows.put_driver("dport.vxd", "C:\\WINDOWS\\SYSTEM\\dport.vxd");
        // The bare name is looked up on the search path, the second names the file in full; both
        // must give a working driver.
        for (const char* name : {"\\\\.\\dport.vxd", "\\\\.\\C:\\WINDOWS\\SYSTEM\\dport.vxd"}) {
            HANDLE vxd = open_vxd(name);
            ASSERT_NE(vxd, INVALID_HANDLE_VALUE) << version << " " << name;
            BYTE value = 0;
            EXPECT_TRUE(write_port(vxd, kScratch, 0x42, 3));
            EXPECT_TRUE(read_port(vxd, kScratch, value, 2));
            EXPECT_EQ(value, 0x42);
            SetLastError(0);
            EXPECT_FALSE(read_port(vxd, kScratch, value, kReadByte));
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
            EXPECT_TRUE(CloseHandle(vxd));
        }
        // Without this the next version would find the file and its first open, which expects
        // ERROR_FILE_NOT_FOUND, would succeed.
        DeleteFileA("C:\\WINDOWS\\SYSTEM\\dport.vxd");
    }
}

TEST_F(Vxd, ABadCopyFirstOnTheSearchPathLeavesOnlyTheFullPath) {
    windows.set_version("98");
    windows.put_driver("dport.vxd", "C:\\WINDOWS\\SYSTEM\\dport.vxd");
    windows.put_file("dport.vxd", "not a driver");
    SetLastError(0);
    // The search stops at the first file of that name and reports it as bad, without going on to
    // the good copy in the system folder. The full path below skips the search.
    EXPECT_EQ(open_vxd("\\\\.\\dport.vxd"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    HANDLE vxd = open_vxd("\\\\.\\C:\\WINDOWS\\SYSTEM\\dport.vxd");
    EXPECT_NE(vxd, INVALID_HANDLE_VALUE);
    CloseHandle(vxd);
}

TEST_F(Vxd, NeverOpensOnTheNtKinds) {
    for (const char* version : {"nt4", "xp", "7"}) {
        windows.set_version(version);
        // A good driver lies in both folders, so the refusal comes from the Windows version and
        // not from a missing file, although the error is the same.
        windows.put_driver("dport.vxd", "C:\\WINDOWS\\SYSTEM32\\dport.vxd");
        windows.put_driver("dport.vxd", "C:\\WINDOWS\\SYSTEM\\dport.vxd");
        SetLastError(0);
        EXPECT_EQ(open_vxd("\\\\.\\dport.vxd"), INVALID_HANDLE_VALUE) << version;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(open_vxd("\\\\.\\C:\\WINDOWS\\SYSTEM32\\dport.vxd"), INVALID_HANDLE_VALUE);
    }
}

}  // namespace
