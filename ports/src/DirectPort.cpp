#include "ports/DirectPort.h"

#include <bit>
#include <cmath>
#include <string>

namespace {

constexpr DWORD kDeviceType = 0xF100;
constexpr WORD kSpeakerGatePort = 0x61;
constexpr WORD kTimerControlPort = 0x43;
constexpr WORD kTimer2Port = 0x42;
constexpr BYTE kTimer2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3, binary
constexpr double kTimerInputHz = 1193180.0;

bool file_exists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string system_directory() {
    char buffer[MAX_PATH] = {};
    GetSystemDirectoryA(buffer, MAX_PATH);
    return buffer;
}

}  // namespace

// Packs the fields of a Windows control code. The read code below is 0xF100 << 16, plus access 1
// << 14 (0x4000), plus 0x901 << 2 (0x2404), plus method 0: 0xF1006404.
DWORD MakeIoControlCode(DWORD DeviceType, DWORD Function, DWORD Method, DWORD Access) {
    return DeviceType << 16 | Access << 14 | Function << 2 | Method;
}

TDirectPort::TDirectPort(TComponent* AOwner) : TComponent(AOwner) {
    // WriteRequest goes to the driver as raw bytes: port low, port high, value, reserved. Padding
    // or another byte order would change that layout.
    static_assert(sizeof(WriteRequest) == 4 && std::endian::native == std::endian::little);
    DriverName = "Dport";
    WindowsKind = DetectWindowsKind();
    if (ServiceKind()) {
        IoctlCodes.ReadByte =
            MakeIoControlCode(kDeviceType, 0x901, METHOD_BUFFERED, FILE_READ_ACCESS);
        IoctlCodes.WriteByte =
            MakeIoControlCode(kDeviceType, 0x902, METHOD_BUFFERED, FILE_WRITE_ACCESS);
    } else {
        IoctlCodes.ReadByte = 2;
        IoctlCodes.WriteByte = 3;
    }
    LastError = 0;
}

// The device handle is closed first, and the stop comes before the removal because Windows only
// completes the deletion of a running service after it has stopped.
TDirectPort::~TDirectPort() {
    CloseDriver();
    if (ServiceKind()) {
        ConnectServiceManager();
        if (ServiceManager != nullptr) {
            if (StopOnDestroy) StopDriverService();
            if (RemoveOnDestroy) UnregisterDriverService();
            DisconnectServiceManager();
        }
    }
}

// On the Windows 95 line the minor version decides: 0 gives 2, 10 (Windows 98) gives 3 and 90
// (Windows Me) gives 6. On NT the major version 4 or 5 is the kind itself. Other versions give 0.
std::int32_t TDirectPort::DetectWindowsKind() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    switch (info.dwPlatformId) {
        case VER_PLATFORM_WIN32s:
            return 1;
        case VER_PLATFORM_WIN32_WINDOWS:
            if (info.dwMinorVersion == 0) return 2;
            if (info.dwMinorVersion == 10) return 3;
            if (info.dwMinorVersion == 90) return 6;
            return 0;
        case VER_PLATFORM_WIN32_NT:
            if (info.dwMajorVersion == 4) return 4;
            if (info.dwMajorVersion == 5) return 5;
            return 0;
        default:
            return 0;
    }
}

bool TDirectPort::OpenDriver() {
    return ServiceKind() ? OpenServiceBranch() : OpenVxdBranch();
}

bool TDirectPort::OpenServiceBranch() {
    if (Opened()) CloseDriver();
    ConnectServiceManager();
    if (LastError != 0) return false;
    RegisterDriverService();
    // An existing registration counts as success, and the destructor will leave it in place. Any
    // other error ends the attempt.
    if (LastError == ERROR_SERVICE_EXISTS) {
        RemoveOnDestroy = false;
        LastError = 0;
    } else if (LastError != 0) {
        DisconnectServiceManager();
        return false;
    }
    StartDriverService();
    // A driver that is already running is equally fine and will not be stopped by the destructor.
    if (LastError == ERROR_SERVICE_ALREADY_RUNNING) {
        StopOnDestroy = false;
        LastError = 0;
    }
    // Disconnecting leaves LastError alone, so the test after it still sees the result of the
    // start. The manager handle is thus released on both outcomes.
    DisconnectServiceManager();
    if (LastError != 0) return false;
    std::string device = "\\\\.\\" + DriverName;
    FDriverHandle = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (FDriverHandle == INVALID_HANDLE_VALUE) {
        LastError = GetLastError();
        return false;
    }
    return true;
}

bool TDirectPort::OpenVxdBranch() {
    if (Opened()) CloseDriver();
    FDriverHandle = CreateFileA("\\\\.\\dport.vxd", 0, 0, nullptr, 0, 0, nullptr);
    if (FDriverHandle != INVALID_HANDLE_VALUE) return true;
    // The second try names the full path in the system directory; LastError reports only this
    // one's failure.
    std::string by_path = "\\\\.\\" + system_directory() + "\\dport.vxd";
    FDriverHandle = CreateFileA(by_path.c_str(), 0, 0, nullptr, 0, 0, nullptr);
    if (FDriverHandle != INVALID_HANDLE_VALUE) return true;
    LastError = GetLastError();
    return false;
}

void TDirectPort::CloseDriver() {
    if (FDriverHandle == INVALID_HANDLE_VALUE) return;
    CloseHandle(FDriverHandle);
    FDriverHandle = INVALID_HANDLE_VALUE;
}

bool TDirectPort::Opened() const {
    return FDriverHandle != INVALID_HANDLE_VALUE;
}

void TDirectPort::SetOpened(bool) {
    if (Opened()) {
        CloseDriver();
    } else {
        OpenDriver();
    }
}

DWORD TDirectPort::DriverHandle() const {
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(FDriverHandle));
}

void TDirectPort::ConnectServiceManager() {
    // An existing connection is kept, and LastError is then not cleared.
    if (ServiceManager != nullptr) return;
    LastError = 0;
    ServiceManager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (ServiceManager == nullptr) LastError = GetLastError();
}

void TDirectPort::DisconnectServiceManager() {
    if (ServiceManager == nullptr) return;
    CloseServiceHandle(ServiceManager);
    ServiceManager = nullptr;
}

void TDirectPort::RegisterDriverService() {
    LastError = 0;
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    std::string image = std::string(current) + "\\" + DriverName + ".sys";
    if (!file_exists(image)) image = system_directory() + "\\" + DriverName + ".sys";
    // Demand start means that registering does not load the driver; StartDriverService has to
    // follow.
    SC_HANDLE service =
        CreateServiceA(ServiceManager, DriverName.c_str(), DriverName.c_str(), SERVICE_ALL_ACCESS,
                       SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                       image.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (service != nullptr) {
        CloseServiceHandle(service);
        LastError = 0;
    } else {
        LastError = GetLastError();
    }
}

// Runs one step on the opened service and leaves its outcome in LastError. Needs a connected
// ServiceManager. The error is read before CloseServiceHandle, which could overwrite it.
template <class Step>
void TDirectPort::OnDriverService(Step step) {
    LastError = 0;
    SC_HANDLE service = OpenServiceA(ServiceManager, DriverName.c_str(), SERVICE_ALL_ACCESS);
    if (service == nullptr) {
        LastError = GetLastError();
        return;
    }
    if (!step(service)) LastError = GetLastError();
    CloseServiceHandle(service);
}

void TDirectPort::UnregisterDriverService() {
    OnDriverService([](SC_HANDLE service) { return DeleteService(service); });
}

void TDirectPort::StartDriverService() {
    OnDriverService([](SC_HANDLE service) { return StartServiceA(service, 0, nullptr); });
}

void TDirectPort::StopDriverService() {
    OnDriverService([](SC_HANDLE service) {
        SERVICE_STATUS status{};
        return ControlService(service, SERVICE_CONTROL_STOP, &status);
    });
}

WORD TDirectPort::ReadPortByte(WORD Port) {
    if (FDriverHandle == INVALID_HANDLE_VALUE) {
        LastError = ERROR_INVALID_HANDLE;
        return 0;
    }
    BYTE request[2] = {static_cast<BYTE>(Port), static_cast<BYTE>(Port >> 8)};
    BYTE reply[2] = {};
    if (DeviceIoControl(FDriverHandle, IoctlCodes.ReadByte, request, sizeof request, reply,
                        sizeof reply, &BytesReturned, nullptr)) {
        return reply[0];
    }
    LastError = GetLastError();
    return 0;
}

void TDirectPort::WritePortByte(WORD Port, WORD Value) {
    if (FDriverHandle == INVALID_HANDLE_VALUE) {
        LastError = ERROR_INVALID_HANDLE;
        return;
    }
    Request.RequestPort = Port;
    Request.RequestValue = static_cast<BYTE>(Value & 0xFF);
    BYTE scratch[2] = {};
    if (!DeviceIoControl(FDriverHandle, IoctlCodes.WriteByte, &Request, sizeof Request, scratch,
                         sizeof scratch, &BytesReturned, nullptr)) {
        LastError = GetLastError();
    }
}

// Bits 0 and 1 of the gate port connect timer 2 to the speaker; the OR keeps the other bits. The
// control word must precede the divisor, which it announces as low byte, then high byte: 1193
// (0x04A9) goes out as 0xA9, 0x04.
void TDirectPort::SpeakerOn(WORD Divisor) {
    WritePortByte(kSpeakerGatePort, ReadPortByte(kSpeakerGatePort) | 3);
    WritePortByte(kTimerControlPort, kTimer2SquareWave);
    WritePortByte(kTimer2Port, Divisor & 0xFF);
    WritePortByte(kTimer2Port, Divisor >> 8);
}

void TDirectPort::SpeakerOff() {
    // Clears only the two speaker bits.
    WritePortByte(kSpeakerGatePort, ReadPortByte(kSpeakerGatePort) & 0xFC);
}

void TDirectPort::SpeakerBeep(WORD Frequency, DWORD Milliseconds) {
    if (Frequency == 0) {
        Sleep(Milliseconds);
        return;
    }
    // 440 Hz gives 2711.8, rounded to 2712. At 18 Hz the result is 66288, too large for 16 bits,
    // so 0 is sent; 19 Hz gives 62799 and still fits.
    double divisor = std::nearbyint(kTimerInputHz / Frequency);
    SpeakerOn(divisor > 0xFFFF ? 0 : static_cast<WORD>(divisor));  // 0 counts 65536
    Sleep(Milliseconds);
    SpeakerOff();
}
