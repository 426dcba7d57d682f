// Kernel objects: handles, the last error, events and waits, critical sections, time.
//
// Threads: every function may be called from any thread. The last error is per thread.
// A handle closed while another thread waits on it keeps its object alive until that wait ends.
#pragma once

#include "win/errors.h"
#include "win/types.h"

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// Closes a handle of any kernel object kind. A closed or unknown handle fails with
// ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE hObject);

// Unnamed events only; a name fails with ERROR_NOT_SUPPORTED. Failure gives NULL.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// dwMilliseconds INFINITE waits without limit. An auto-reset event is reset by the wait that
// it ends.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

// The layer's own critical-section record; only the functions below touch its fields.
// The holding thread may enter again; it must leave as often as it entered.
struct CRITICAL_SECTION {
    DWORD Initialized;                   // marks a record set up by InitializeCriticalSection
    DWORD OwningThread;                  // thread id of the holder, 0 when free
    LONG RecursionCount;                 // entries of the holder
    alignas(16) unsigned char Lock[64];  // the layer's mutex
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// A thread that does not hold the section leaves nothing.
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// Deletes a section that no other thread holds.
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

DWORD GetCurrentThreadId();

void Sleep(DWORD dwMilliseconds);
// Milliseconds since the system started; wraps after 49.7 days.
DWORD GetTickCount();
