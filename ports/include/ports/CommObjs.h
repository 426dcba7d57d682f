// Thin wrappers around the kernel's synchronisation objects, for the serial component.
//
// Threads: any thread may call Wait, Signal, Reset, Lock and Unlock; the classes add no locking
// of their own. LastError is written by the waiting thread; only the wait's caller reads it.
#pragma once

#include <cstdint>

#include "vcl/object.h"
#include "win/windows.h"

enum TWaitResult : std::uint8_t { WaitSignalled, WaitTimedOut, WaitAbandoned, WaitFailed };

// Owns one kernel handle and closes it when destroyed.
class THandleObject : public TObject {
  public:
    ~THandleObject() override;

    HANDLE Handle() const { return FHandle; }
    // The Windows error of the last failed wait; 0 until one fails.
    DWORD LastError() const { return FLastError; }

  protected:
    THandleObject() = default;

    HANDLE FHandle = nullptr;
    DWORD FLastError = 0;
};

class TEvent : public THandleObject {
  public:
    // Timeout in milliseconds; INFINITE (0xFFFFFFFF) waits without limit.
    TWaitResult Wait(DWORD Timeout);
    void Signal();
    void Reset();

  protected:
    TEvent() = default;
};

// An unnamed manual-reset event, not signalled at first. A failed creation leaves Handle 0.
class TSimpleEvent : public TEvent {
  public:
    TSimpleEvent();
};

// A critical section; the thread that holds it may lock it again.
class TCriticalSection : public TObject {
  public:
    TCriticalSection();
    ~TCriticalSection() override;

    void Lock();
    void Unlock();

  private:
    CRITICAL_SECTION FSection;
};
