/*
 * Passes waits, signals and locking straight to the Windows objects and turns wait codes into
 * TWaitResult.
 */
#include "ports/CommObjs.h"

THandleObject::~THandleObject() {
    CloseHandle(FHandle);
}

TWaitResult TEvent::Wait(DWORD Timeout) {
    switch (WaitForSingleObject(FHandle, Timeout)) {
        case WAIT_OBJECT_0:
            return WaitSignalled;
        case WAIT_TIMEOUT:
            return WaitTimedOut;
        case WAIT_ABANDONED:
            return WaitAbandoned;
        case WAIT_FAILED:
            // Read at once, before another call can replace the thread's error code.
            FLastError = GetLastError();
            return WaitFailed;
        default:
            return WaitFailed;
    }
}

void TEvent::Signal() {
    SetEvent(FHandle);
}

void TEvent::Reset() {
    ResetEvent(FHandle);
}

TSimpleEvent::TSimpleEvent() {
    // TRUE makes it manual-reset: it stays signalled until Reset, so users must clear it between
    // waits.
    FHandle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

TCriticalSection::TCriticalSection() {
    InitializeCriticalSection(&FSection);
}

TCriticalSection::~TCriticalSection() {
    DeleteCriticalSection(&FSection);
}

void TCriticalSection::Lock() {
    EnterCriticalSection(&FSection);
}

void TCriticalSection::Unlock() {
    LeaveCriticalSection(&FSection);
}
