// The communications functions over the port objects of the handle table.
#include <atomic>
#include <memory>

#include "comm_port.h"
#include "win/comm.h"
#include "win/kernel.h"

namespace {

using win::comm::CommPort;

// Success leaves the last error as it was, so a caller may read GetLastError only after FALSE.
// Pending requests also pass through here and give FALSE with ERROR_IO_PENDING.
BOOL Answer(DWORD error) {
    if (error == ERROR_SUCCESS) return TRUE;
    SetLastError(error);
    return FALSE;
}

// Runs one port method and turns its error code into the API's answer. The call must return a
// DWORD code, not a BOOL, since zero means success here.
template <class Call>
BOOL OnPort(HANDLE handle, Call call) {
    // The shared pointer keeps the port object alive for the whole call, even if another thread
    // closes the handle meanwhile.
    std::shared_ptr<CommPort> port = win::LookupHandleAs<CommPort>(handle);
    if (!port) return Answer(ERROR_INVALID_HANDLE);
    return Answer(call(*port));
}

// Starts a request on a record of its own and waits for its completion.
template <class Begin>
DWORD Synchronously(CommPort& port, DWORD& transferred, Begin begin) {
    // The record lives on this stack frame, so the function must not return while the port can
    // still write to it. That is why Result is asked to wait.
    OVERLAPPED own{};
    DWORD error = begin(&own);
    // A request that finished at once also goes through Result, which fills in the byte count. Any
    // other code means that nothing was started, and transferred keeps the caller's value.
    if (error == ERROR_IO_PENDING || error == ERROR_SUCCESS)
        error = port.Result(&own, transferred, true);
    return error;
}

// Overlapped starts: TRUE when completed at once, FALSE with ERROR_IO_PENDING otherwise.
BOOL Started(DWORD error, LPOVERLAPPED overlapped, LPDWORD transferred) {
    // The count is known only when the request completed at once. A read that finishes with 8
    // bytes gives TRUE and 8; a pending one gives FALSE, error 997 and 0, and GetOverlappedResult
    // delivers the count later.
    if (transferred != nullptr)
        *transferred = (error == ERROR_SUCCESS && overlapped != nullptr)
                           ? static_cast<DWORD>(overlapped->InternalHigh)
                           : 0;
    return Answer(error);
}

}  // namespace

DWORD GetFileType(HANDLE hFile) {
    std::shared_ptr<win::KernelObject> object = win::LookupHandle(hFile);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    // FILE_TYPE_UNKNOWN is both the failure answer and the proper answer for other kinds of
    // object, such as an event. Clearing the last error lets the caller tell the two apart.
    SetLastError(ERROR_SUCCESS);
    switch (object->Kind()) {
        case win::HandleKind::Comm:
            return FILE_TYPE_CHAR;
        case win::HandleKind::File:
            return FILE_TYPE_DISK;
        default:
            return FILE_TYPE_UNKNOWN;
    }
}

BOOL SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD dwOutQueue) {
    return OnPort(hFile, [&](CommPort& p) { return p.Setup(dwInQueue, dwOutQueue); });
}

BOOL GetCommState(HANDLE hFile, LPDCB lpDCB) {
    // The port method gets a reference, so NULL has to be refused before the pointer is
    // dereferenced. Because this comes before the handle lookup, a NULL pointer with a bad handle
    // reports ERROR_INVALID_PARAMETER.
    if (lpDCB == nullptr) return Answer(ERROR_INVALID_PARAMETER);
    return OnPort(hFile, [&](CommPort& p) { return p.GetState(*lpDCB); });
}

BOOL SetCommState(HANDLE hFile, LPDCB lpDCB) {
    if (lpDCB == nullptr) return Answer(ERROR_INVALID_PARAMETER);
    return OnPort(hFile, [&](CommPort& p) { return p.SetState(*lpDCB); });
}

BOOL GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
    if (lpCommTimeouts == nullptr) return Answer(ERROR_INVALID_PARAMETER);
    return OnPort(hFile, [&](CommPort& p) { return p.GetTimeouts(*lpCommTimeouts); });
}

BOOL SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
    if (lpCommTimeouts == nullptr) return Answer(ERROR_INVALID_PARAMETER);
    return OnPort(hFile, [&](CommPort& p) { return p.SetTimeouts(*lpCommTimeouts); });
}

BOOL SetCommMask(HANDLE hFile, DWORD dwEvtMask) {
    return OnPort(hFile, [&](CommPort& p) { return p.SetMask(dwEvtMask); });
}

BOOL GetCommMask(HANDLE hFile, LPDWORD lpEvtMask) {
    if (lpEvtMask == nullptr) return Answer(ERROR_INVALID_PARAMETER);
    return OnPort(hFile, [&](CommPort& p) { return p.GetMask(*lpEvtMask); });
}

BOOL WaitCommEvent(HANDLE hFile, LPDWORD lpEvtMask, LPOVERLAPPED lpOverlapped) {
    return OnPort(hFile, [&](CommPort& p) {
        // With a caller's record the wait only starts, and pending comes back as FALSE with
        // ERROR_IO_PENDING. Without one the call blocks until the wait ends; its byte count has no
        // meaning to the caller and is dropped.
        if (lpOverlapped != nullptr) return p.WaitEvent(lpEvtMask, lpOverlapped);
        DWORD ignored = 0;
        return Synchronously(p, ignored,
                             [&](OVERLAPPED* own) { return p.WaitEvent(lpEvtMask, own); });
    });
}

BOOL ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat) {
    // Both pointers go to the port unchecked, unlike in the calls that dereference them here.
    return OnPort(hFile, [&](CommPort& p) { return p.ClearError(lpErrors, lpStat); });
}

BOOL GetCommModemStatus(HANDLE hFile, LPDWORD lpModemStat) {
    if (lpModemStat == nullptr) return Answer(ERROR_INVALID_PARAMETER);
    return OnPort(hFile, [&](CommPort& p) { return p.ModemStatus(*lpModemStat); });
}

BOOL EscapeCommFunction(HANDLE hFile, DWORD dwFunc) {
    return OnPort(hFile, [&](CommPort& p) { return p.Escape(dwFunc); });
}

BOOL PurgeComm(HANDLE hFile, DWORD dwFlags) {
    return OnPort(hFile, [&](CommPort& p) { return p.Purge(dwFlags); });
}

BOOL GetCommConfig(HANDLE hCommDev, LPCOMMCONFIG lpCC, LPDWORD lpdwSize) {
    if (lpdwSize == nullptr) return Answer(ERROR_INVALID_PARAMETER);
    return OnPort(hCommDev, [&](CommPort& p) -> DWORD {
        // Serves as the size query too: a call with NULL or a short buffer fails but stores the
        // needed size, so the caller can allocate and call again.
        if (lpCC == nullptr || *lpdwSize < sizeof(COMMCONFIG)) {
            *lpdwSize = sizeof(COMMCONFIG);
            return ERROR_INSUFFICIENT_BUFFER;
        }
        // Filled in locally first, so that a failing GetState leaves the caller's record and size
        // untouched.
        COMMCONFIG config{};
        if (DWORD error = p.GetState(config.dcb)) return error;
        config.dwSize = sizeof(COMMCONFIG);
        config.wVersion = 1;
        config.dwProviderSubType = PST_RS232;
        *lpCC = config;
        *lpdwSize = sizeof(COMMCONFIG);
        return ERROR_SUCCESS;
    });
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
    // Looks the port up itself instead of using OnPort, because the raw error code is still needed
    // to set the byte count. With a bad handle the count is not written at all.
    std::shared_ptr<CommPort> port = win::LookupHandleAs<CommPort>(hFile);
    if (!port) return Answer(ERROR_INVALID_HANDLE);
    if (lpOverlapped == nullptr) {
        DWORD transferred = 0;
        DWORD error = Synchronously(*port, transferred, [&](OVERLAPPED* own) {
            return port->Read(static_cast<BYTE*>(lpBuffer), nNumberOfBytesToRead, own);
        });
        // Stored on failure as well; it is 0 when the read could not be started.
        if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = transferred;
        return Answer(error);
    }
    // The caller's buffer and record must stay valid until the request completes, which may be
    // long after this call returns.
    DWORD error = port->Read(static_cast<BYTE*>(lpBuffer), nNumberOfBytesToRead, lpOverlapped);
    return Started(error, lpOverlapped, lpNumberOfBytesRead);
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    std::shared_ptr<CommPort> port = win::LookupHandleAs<CommPort>(hFile);
    if (!port) return Answer(ERROR_INVALID_HANDLE);
    const BYTE* bytes = static_cast<const BYTE*>(lpBuffer);
    if (lpOverlapped == nullptr) {
        DWORD transferred = 0;
        DWORD error = Synchronously(*port, transferred, [&](OVERLAPPED* own) {
            return port->Write(bytes, nNumberOfBytesToWrite, own);
        });
        if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = transferred;
        return Answer(error);
    }
    // As for an overlapped read, the bytes are not to be changed or freed before completion.
    DWORD error = port->Write(bytes, nNumberOfBytesToWrite, lpOverlapped);
    return Started(error, lpOverlapped, lpNumberOfBytesWritten);
}

BOOL GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                         LPDWORD lpNumberOfBytesTransferred, BOOL bWait) {
    if (lpOverlapped == nullptr) return Answer(ERROR_INVALID_PARAMETER);
    // Waiting on the record's event holds no reference to the port, so that closing the handle
    // meanwhile still ends the request.
    if (bWait && lpOverlapped->hEvent != nullptr && !HasOverlappedIoCompleted(lpOverlapped))
        WaitForSingleObject(lpOverlapped->hEvent, INFINITE);
    DWORD transferred = 0;
    BOOL ok;
    // Tested again after the wait. A finished request is answered from its record alone, without
    // looking up the handle, so its result can be collected even after the port was closed.
    if (HasOverlappedIoCompleted(lpOverlapped)) {
        transferred = static_cast<DWORD>(lpOverlapped->InternalHigh);
        // Internal holds a status code, not a Windows error, hence the translation. The field is a
        // plain integer in a public record, so atomic_ref supplies the atomic read.
        ok = Answer(win::comm::ErrorOfStatus(
            std::atomic_ref<ULONG_PTR>(lpOverlapped->Internal).load(std::memory_order_acquire)));
    } else {
        // Reached by a poll (bWait FALSE) of an unfinished request, or by a wait on a record
        // without an event; only the port can answer these, so the handle must still be open.
        ok = OnPort(hFile, [&](CommPort& p) {
            return p.Result(lpOverlapped, transferred, bWait != FALSE);
        });
    }
    // Written whatever the outcome, so a request that ended in an error still reports the count
    // its record holds.
    if (lpNumberOfBytesTransferred != nullptr) *lpNumberOfBytesTransferred = transferred;
    return ok;
}

BOOL CancelIo(HANDLE hFile) {
    return OnPort(hFile, [](CommPort& p) { return p.Cancel(); });
}
