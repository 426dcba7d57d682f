#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "win/testing/emulated_windows.h"
#include "win/windows.h"

namespace {

namespace fs = std::filesystem;
using win::testing::EmulatedWindows;

// The fixture puts a driver at this path, so a service created with the default image can start.
constexpr const char* kImage = "C:\\WINDOWS\\SYSTEM32\\Dport.sys";

// `name` serves as both service name and display name. Creation succeeds even when the image is
// missing or malformed, because those errors appear only at StartServiceA.
SC_HANDLE create_driver(SC_HANDLE manager, const char* name, const char* image = kImage) {
    return CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                          SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, image, nullptr, nullptr,
                          nullptr, nullptr, nullptr);
}

// Gives 0 when the service cannot be opened. No service state has that value, so it cannot be
// mistaken for SERVICE_STOPPED, which is 1.
DWORD state_of(SC_HANDLE manager, const char* name) {
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_ALL_ACCESS);
    if (service == nullptr) return 0;
    SERVICE_STATUS status{};
    QueryServiceStatus(service, &status);
    CloseServiceHandle(service);
    return status.dwCurrentState;
}

// `windows` is a member, so it exists before SetUp opens the manager and outlives the closing in
// TearDown.
class Services : public testing::Test {
  protected:
    void SetUp() override {
        windows.put_driver("Dport.sys", kImage);
        manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { CloseServiceHandle(manager); }

    EmulatedWindows windows;
    SC_HANDLE manager = nullptr;
};

TEST_F(Services, LifeCycleWithTheErrorsOfEachStep) {
    SC_HANDLE service = create_driver(manager, "Dport");
    ASSERT_NE(service, nullptr);
    SetLastError(0);
    // Service names ignore case, so "DPORT" collides with "Dport", and `state_of` finds it as
    // "dport" further down.
    EXPECT_EQ(create_driver(manager, "DPORT"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_EXISTS);

    SERVICE_STATUS status{};
    SetLastError(0);
    EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);

    EXPECT_TRUE(StartServiceA(service, 0, nullptr));
    SetLastError(0);
    EXPECT_FALSE(StartServiceA(service, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
    EXPECT_EQ(state_of(manager, "dport"), SERVICE_RUNNING);

    EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
    EXPECT_EQ(state_of(manager, "Dport"), SERVICE_STOPPED);

    EXPECT_TRUE(DeleteService(service));
    EXPECT_TRUE(CloseServiceHandle(service));
    SetLastError(0);
    EXPECT_EQ(OpenServiceA(manager, "Dport", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST_F(Services, StartChecksTheImageFile) {
    struct Case {
        const char* image;
        const char* content;  // nullptr: no file
        DWORD error;
    };
    // The D: path fails only because no driver was put in the current directory here;
    // ImagePathsAsTheKernelReadsThem starts the same path after adding one. The last image has a
    // proper driver header, but its kind is vxd, which gives the same error as a file of another
    // format.
    const Case cases[] = {
        {"C:\\WINDOWS\\SYSTEM32\\Missing.sys", nullptr, ERROR_FILE_NOT_FOUND},
        {"D:\\\\Dport.sys", nullptr, ERROR_FILE_NOT_FOUND},
        {"C:\\WINDOWS\\SYSTEM32\\Bad.sys", "MZ not ours", ERROR_BAD_EXE_FORMAT},
        {"C:\\WINDOWS\\SYSTEM32\\Vxd.sys", "KIT STAND-IN DRIVER 1\nkind=vxd\ndevice=X\n",
         ERROR_BAD_EXE_FORMAT},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The services are not deleted between cases, so each needs a new name to avoid
        // ERROR_SERVICE_EXISTS.
        std::string name = "Driver" + std::to_string(n++);
        if (c.content != nullptr) windows.put_file(c.image, c.content);
        SC_HANDLE service = create_driver(manager, name.c_str(), c.image);
        ASSERT_NE(service, nullptr);
        SetLastError(0);
        EXPECT_FALSE(StartServiceA(service, 0, nullptr)) << c.image;
        EXPECT_EQ(GetLastError(), c.error) << c.image;
        CloseServiceHandle(service);
    }
}

TEST_F(Services, ImagePathsAsTheKernelReadsThem) {
    const char* images[] = {"D:\\\\Dport.sys", "\\SystemRoot\\SYSTEM32\\Dport.sys",
                            "system32\\dport.sys", "\\??\\C:\\WINDOWS\\SYSTEM32\\Dport.sys"};
    windows.put_driver("Dport.sys", "Dport.sys");  // the current directory
    int n = 0;
    for (const char* image : images) {
        std::string name = "Driver" + std::to_string(n++);
        SC_HANDLE service = create_driver(manager, name.c_str(), image);
        EXPECT_TRUE(StartServiceA(service, 0, nullptr)) << image << " " << GetLastError();
        ControlService(service, SERVICE_CONTROL_STOP, nullptr);
        CloseServiceHandle(service);
    }
}

TEST_F(Services, RunningServiceDeletedGoesWhenStoppedAndClosed) {
    SC_HANDLE service = create_driver(manager, "Dport");
    ASSERT_TRUE(StartServiceA(service, 0, nullptr));
    // Deleting a running service only marks it. Its name stays taken, so deleting, creating and
    // opening it again all report the mark until the service is stopped and its handle closed.
    EXPECT_TRUE(DeleteService(service));
    SetLastError(0);
    EXPECT_FALSE(DeleteService(service));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
    SetLastError(0);
    EXPECT_EQ(create_driver(manager, "Dport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
    SetLastError(0);
    EXPECT_EQ(OpenServiceA(manager, "Dport", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);

    SERVICE_STATUS status{};
    EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
    EXPECT_TRUE(CloseServiceHandle(service));
    SetLastError(0);
    EXPECT_EQ(OpenServiceA(manager, "Dport", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST_F(Services, AServiceLeftRunningIsFoundRunningByTheNextRun) {
    // The later run uses handles of its own. The fixture's manager was opened before it, yet must
    // see the service that it created and started.
    int status = EmulatedWindows::run_later([] {
        SC_HANDLE m = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE s = create_driver(m, "Dport");
        return s != nullptr && StartServiceA(s, 0, nullptr) ? 0 : 1;  // handles left open
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(state_of(manager, "Dport"), SERVICE_RUNNING);
    SC_HANDLE service = OpenServiceA(manager, "Dport", SERVICE_ALL_ACCESS);
    SetLastError(0);
    EXPECT_FALSE(StartServiceA(service, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
    CloseServiceHandle(service);
}

TEST_F(Services, BadHandlesFailWithInvalidHandle) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The cast changes only the type, so the service calls receive a real handle of the wrong
    // kind.
    auto as_sc = [](HANDLE h) { return reinterpret_cast<SC_HANDLE>(h); };
    SC_HANDLE service = create_driver(manager, "Dport");
    SC_HANDLE bad[] = {nullptr, as_sc(event), manager /* not a service */};
    for (SC_HANDLE handle : bad) {
        SetLastError(0);
        EXPECT_FALSE(StartServiceA(handle, 0, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(DeleteService(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    SetLastError(0);
    EXPECT_EQ(create_driver(service /* not a manager */, "Other"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(CloseServiceHandle(as_sc(event)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    // Service handles and ordinary handles are closed by different functions. The refused
    // CloseHandle must leave the service handle open, since CloseServiceHandle succeeds on it
    // afterwards.
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(service)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseServiceHandle(service));
    SetLastError(0);
    EXPECT_FALSE(CloseServiceHandle(service));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
}

TEST_F(Services, CorruptDatabaseIsSetAsideAndStartsEmpty) {
    SC_HANDLE service = create_driver(manager, "Dport");
    CloseServiceHandle(service);
    // The stream closes at the end of the statement, so the next call finds the damaged text. The
    // manager handle stays usable, and "Dport" can be created again in the fresh database.
    std::ofstream(windows.root() / "services.db") << "garbage\n[";
    SetLastError(0);
    EXPECT_EQ(OpenServiceA(manager, "Dport", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
    EXPECT_TRUE(fs::exists(windows.root() / "services.db.corrupt-1"));
    service = create_driver(manager, "Dport");
    EXPECT_NE(service, nullptr);
    CloseServiceHandle(service);
}

// A database cut short: a record without all its fields is set aside like any damage, and the
// service can be registered whole again.
TEST(ServiceDatabase, ARecordMissingFieldsSetsItAside) {
    const std::string whole =
        "[Dport]\ndisplay=Dport\ntype=1\nstart=3\nerror=1\nimage=C:\\WINDOWS\\SYSTEM32\\Dport.sys\n"
        "state=stopped\ndeleted=0\ndevice=\n";
    const std::string cases[] = {
        "[Dport]",
        "[Dport]\n",
        whole.substr(0, whole.find("image=")),
        whole + "[Other]\ndisplay=Other\n",
    };
    for (const std::string& body : cases) {
        EmulatedWindows windows;
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        const std::string content = "KIT SERVICE DATABASE 1\n" + body;
        std::ofstream(windows.root() / "services.db", std::ios::binary) << content;
        testing::internal::CaptureStderr();
        SetLastError(0);
        EXPECT_EQ(OpenServiceA(manager, "Dport", SERVICE_ALL_ACCESS), nullptr) << body;
        EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
        const std::string said = testing::internal::GetCapturedStderr();
        const fs::path aside = windows.root() / "services.db.corrupt-1";
        EXPECT_NE(said.find("services.db could not be read; kept as " + aside.string()),
                  std::string::npos)
            << said;
        std::ifstream kept(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), content);
        SC_HANDLE service = create_driver(manager, "Dport");
        EXPECT_NE(service, nullptr) << body;
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
    }
}

// What an edit of the database in a Windows editor leaves: every line ends in CR LF.
TEST_F(Services, DatabaseWithCrLfLinesIsReadAndWrittenBackWithLf) {
    std::ofstream(windows.root() / "services.db", std::ios::binary)
        << "KIT SERVICE DATABASE 1\r\n[Dport]\r\ndisplay=Dport\r\ntype=1\r\nstart=3\r\n"
           "error=1\r\nimage=C:\\WINDOWS\\SYSTEM32\\Dport.sys\r\nstate=running\r\n"
           "deleted=0\r\ndevice=\r\n";
    EXPECT_EQ(state_of(manager, "Dport"), DWORD(SERVICE_RUNNING));
    // Creating a second service causes the database to be rewritten. Dport must still be running
    // afterwards, so its state has to survive both the reading and the writing.
    SC_HANDLE other = create_driver(manager, "Other");
    ASSERT_NE(other, nullptr);
    CloseServiceHandle(other);
    EXPECT_FALSE(fs::exists(windows.root() / "services.db.corrupt-1"));
    std::ifstream in(windows.root() / "services.db", std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written.find('\r'), std::string::npos);
    EXPECT_EQ(state_of(manager, "Dport"), DWORD(SERVICE_RUNNING));
    EXPECT_EQ(state_of(manager, "Other"), DWORD(SERVICE_STOPPED));
}

// These tests do without the fixture, whose SetUp requires a manager handle. On these versions
// opening one fails with ERROR_CALL_NOT_IMPLEMENTED.
TEST(ServiceManager, AbsentOnThe9xKinds) {
    for (const char* version : {"95", "98", "me", "win32s"}) {
        EmulatedWindows windows(version);
        SetLastError(0);
        EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr) << version;
        EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED) << version;
    }
}

}  // namespace
