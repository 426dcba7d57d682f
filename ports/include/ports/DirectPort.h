// Byte access to any I/O port through the outside port driver "Dport", its installation as a
// kernel service on the NT family, and PC-speaker tones.
//
// The component never raises: a failure shows as a False or 0 result and in LastError.
// Threads: main thread only; the component holds no lock and keeps its write request inside.
#pragma once

#include <cstdint>

#include "vcl/classes.h"
#include "win/windows.h"

struct TIoctlCodes {
    DWORD ReadByte;
    DWORD WriteByte;
};

DWORD MakeIoControlCode(DWORD DeviceType, DWORD Function, DWORD Method, DWORD Access);

class TDirectPort : public TComponent {
  public:
    explicit TDirectPort(TComponent* AOwner);
    ~TDirectPort() override;

    // Opens the driver, closing an open handle first; on kinds 4 and 5 it registers and starts
    // the driver service as needed. True when a device handle is open afterwards.
    bool OpenDriver();
    void CloseDriver();

    // Writing toggles: an open driver is closed, a closed one opened; the value is not looked at.
    bool Opened() const;
    void SetOpened(bool Value);
    // INVALID_HANDLE_VALUE (0xFFFFFFFF) while closed.
    DWORD DriverHandle() const;

    // The byte read, or 0 when no driver is open or the request fails.
    WORD ReadPortByte(WORD Port);
    // Sends the low byte of Value.
    void WritePortByte(WORD Port, WORD Value);

    void SpeakerOn(WORD Divisor);
    void SpeakerOff();
    // Holds the caller for the whole tone. Below 19 Hz the tone is the lowest the timer makes
    // (divisor 65536); 0 Hz is silence for the time given.
    void SpeakerBeep(WORD Frequency, DWORD Milliseconds);

    // Fields, in declaration order.
    DWORD LastError = 0;
    std::int32_t WindowsKind = 0;
    TIoctlCodes IoctlCodes{};
    String DriverName;
    bool RemoveOnDestroy = true;
    bool StopOnDestroy = true;

  private:
    std::int32_t DetectWindowsKind();
    bool ServiceKind() const { return WindowsKind == 4 || WindowsKind == 5; }
    void ConnectServiceManager();
    void DisconnectServiceManager();
    void RegisterDriverService();
    void UnregisterDriverService();
    void StartDriverService();
    void StopDriverService();
    template <class Step>
    void OnDriverService(Step step);
    bool OpenServiceBranch();
    bool OpenVxdBranch();

    SC_HANDLE ServiceManager = nullptr;
    HANDLE FDriverHandle = INVALID_HANDLE_VALUE;
    DWORD BytesReturned = 0;
    struct WriteRequest {
        WORD RequestPort;
        BYTE RequestValue;
        BYTE Reserved;
    } Request{0, 0, 0};
};
