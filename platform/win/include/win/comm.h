// Communications functions: serial ports opened by CreateFileA with a COM name.
//
// Names: "COMn" (n from 1 to 255, any letter case, optionally "\\.\COMn") never reach the file
// system. Each is mapped by the setting KIT_WINDOWS_COMn, read at every open:
//   unset or "uart"  COM1 to COM4: the simulated 16550A UART of the same number on the hardware
//                    bus; the host serial devices /dev/ttyS0 to /dev/ttyS3 when the real ports
//                    are selected; COM5 and above: not mapped
//   "uart:N"         the simulated UART N (1 to 4)
//   "/dev/..."       a host serial device or pseudo-terminal (termios)
//   "none"           not mapped
// A name the mapping does not know fails with ERROR_FILE_NOT_FOUND; a port that is already
// open fails with ERROR_ACCESS_DENIED (ports are never shared).
//
// For a simulated UART the layer is the serial driver: it programs the chip at open and at
// every SetCommState and services its interrupt as soon as it rises. Closing the handle drops
// DTR, RTS and OUT2, disables the chip's interrupts and ends every pending request with
// ERROR_OPERATION_ABORTED. Do not replace the process's simulated PC while a port is open.
//
// Overlapped requests (ReadFile, WriteFile, WaitCommEvent) reset their event when they start and
// signal it when they complete, also when they complete at once. The OVERLAPPED record and the
// buffer must stay valid until the request has completed.
//
// Threads: every function may be called from any thread. CancelIo ends the requests that the
// calling thread issued on the handle.
#pragma once

#include <atomic>

#include "win/files.h"
#include "win/types.h"

using WCHAR = std::uint16_t;

inline constexpr ULONG_PTR STATUS_PENDING = 0x103;

// Flag word of the DCB (the Windows DCB's bit fields, as one word).
namespace dcb {
inline constexpr DWORD fBinary = 0x0001;
inline constexpr DWORD fParity = 0x0002;
inline constexpr DWORD fOutxCtsFlow = 0x0004;
inline constexpr DWORD fOutxDsrFlow = 0x0008;
inline constexpr DWORD fDtrControlShift = 4;  // two bits: DTR_CONTROL_*
inline constexpr DWORD fDtrControlMask = 0x0030;
inline constexpr DWORD fDsrSensitivity = 0x0040;
inline constexpr DWORD fTXContinueOnXoff = 0x0080;
inline constexpr DWORD fOutX = 0x0100;
inline constexpr DWORD fInX = 0x0200;
inline constexpr DWORD fErrorChar = 0x0400;
inline constexpr DWORD fNull = 0x0800;
inline constexpr DWORD fRtsControlShift = 12;  // two bits: RTS_CONTROL_*
inline constexpr DWORD fRtsControlMask = 0x3000;
inline constexpr DWORD fAbortOnError = 0x4000;
}  // namespace dcb

inline constexpr DWORD DTR_CONTROL_DISABLE = 0;
inline constexpr DWORD DTR_CONTROL_ENABLE = 1;
inline constexpr DWORD DTR_CONTROL_HANDSHAKE = 2;
inline constexpr DWORD RTS_CONTROL_DISABLE = 0;
inline constexpr DWORD RTS_CONTROL_ENABLE = 1;
inline constexpr DWORD RTS_CONTROL_HANDSHAKE = 2;
inline constexpr DWORD RTS_CONTROL_TOGGLE = 3;

inline constexpr BYTE NOPARITY = 0;
inline constexpr BYTE ODDPARITY = 1;
inline constexpr BYTE EVENPARITY = 2;
inline constexpr BYTE MARKPARITY = 3;
inline constexpr BYTE SPACEPARITY = 4;

inline constexpr BYTE ONESTOPBIT = 0;
inline constexpr BYTE ONE5STOPBITS = 1;
inline constexpr BYTE TWOSTOPBITS = 2;

struct DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD Flags;  // dcb::f* bits
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
};
using LPDCB = DCB*;
static_assert(sizeof(DCB) == 28);

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;
inline constexpr DWORD MAXDWORD = 0xFFFFFFFF;

struct COMSTAT {
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    DWORD fReserved : 25;
    DWORD cbInQue;
    DWORD cbOutQue;
};
using LPCOMSTAT = COMSTAT*;

struct COMMCONFIG {
    DWORD dwSize;
    WORD wVersion;
    WORD wReserved;
    DCB dcb;
    DWORD dwProviderSubType;
    DWORD dwProviderOffset;
    DWORD dwProviderSize;
    WCHAR wcProviderData[1];
};
using LPCOMMCONFIG = COMMCONFIG*;
static_assert(sizeof(COMMCONFIG) == 52);

inline constexpr DWORD PST_UNSPECIFIED = 0x00;
inline constexpr DWORD PST_RS232 = 0x01;

inline constexpr DWORD EV_RXCHAR = 0x0001;
inline constexpr DWORD EV_RXFLAG = 0x0002;
inline constexpr DWORD EV_TXEMPTY = 0x0004;
inline constexpr DWORD EV_CTS = 0x0008;
inline constexpr DWORD EV_DSR = 0x0010;
inline constexpr DWORD EV_RLSD = 0x0020;
inline constexpr DWORD EV_BREAK = 0x0040;
inline constexpr DWORD EV_ERR = 0x0080;
inline constexpr DWORD EV_RING = 0x0100;

inline constexpr DWORD CE_RXOVER = 0x0001;
inline constexpr DWORD CE_OVERRUN = 0x0002;
inline constexpr DWORD CE_RXPARITY = 0x0004;
inline constexpr DWORD CE_FRAME = 0x0008;
inline constexpr DWORD CE_BREAK = 0x0010;
inline constexpr DWORD CE_TXFULL = 0x0100;
inline constexpr DWORD CE_PTO = 0x0200;
inline constexpr DWORD CE_IOE = 0x0400;
inline constexpr DWORD CE_DNS = 0x0800;
inline constexpr DWORD CE_OOP = 0x1000;
inline constexpr DWORD CE_MODE = 0x8000;

inline constexpr DWORD PURGE_TXABORT = 0x0001;
inline constexpr DWORD PURGE_RXABORT = 0x0002;
inline constexpr DWORD PURGE_TXCLEAR = 0x0004;
inline constexpr DWORD PURGE_RXCLEAR = 0x0008;

inline constexpr DWORD MS_CTS_ON = 0x0010;
inline constexpr DWORD MS_DSR_ON = 0x0020;
inline constexpr DWORD MS_RING_ON = 0x0040;
inline constexpr DWORD MS_RLSD_ON = 0x0080;

inline constexpr DWORD SETXOFF = 1;
inline constexpr DWORD SETXON = 2;
inline constexpr DWORD SETRTS = 3;
inline constexpr DWORD CLRRTS = 4;
inline constexpr DWORD SETDTR = 5;
inline constexpr DWORD CLRDTR = 6;
inline constexpr DWORD SETBREAK = 8;
inline constexpr DWORD CLRBREAK = 9;

inline constexpr DWORD FILE_TYPE_UNKNOWN = 0;
inline constexpr DWORD FILE_TYPE_DISK = 1;
inline constexpr DWORD FILE_TYPE_CHAR = 2;

// FILE_TYPE_CHAR for a serial port, FILE_TYPE_DISK for a file; FILE_TYPE_UNKNOWN with
// ERROR_INVALID_HANDLE for anything else.
DWORD GetFileType(HANDLE hFile);

// Sizes of the input and output queues; 0 fails with ERROR_INVALID_PARAMETER.
BOOL SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD dwOutQueue);
BOOL GetCommState(HANDLE hFile, LPDCB lpDCB);
// A setting the device cannot take (a rate the UART's divisor cannot make within 1%, 4 data
// bits, 1.5 stop bits with more than 5 data bits, 2 with 5, an unknown parity) fails with
// ERROR_INVALID_PARAMETER and leaves the port as it was.
BOOL SetCommState(HANDLE hFile, LPDCB lpDCB);
BOOL GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
BOOL SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts);
// Completes a pending WaitCommEvent with the mask 0 and forgets events not yet reported.
BOOL SetCommMask(HANDLE hFile, DWORD dwEvtMask);
BOOL GetCommMask(HANDLE hFile, LPDWORD lpEvtMask);
// Overlapped only. Events that came while no wait was pending complete the next wait at once.
// A mask of 0 or a second pending wait fails with ERROR_INVALID_PARAMETER.
BOOL WaitCommEvent(HANDLE hFile, LPDWORD lpEvtMask, LPOVERLAPPED lpOverlapped);
// Gives and clears the CE_ flags gathered since the last call.
BOOL ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat);
BOOL GetCommModemStatus(HANDLE hFile, LPDWORD lpModemStat);
// SETRTS/CLRRTS under RTS handshake or toggle, SETDTR/CLRDTR under DTR handshake, and unknown
// functions fail with ERROR_INVALID_PARAMETER.
BOOL EscapeCommFunction(HANDLE hFile, DWORD dwFunc);
BOOL PurgeComm(HANDLE hFile, DWORD dwFlags);
// *lpdwSize below sizeof(COMMCONFIG) fails with ERROR_INSUFFICIENT_BUFFER and gives the size.
BOOL GetCommConfig(HANDLE hCommDev, LPCOMMCONFIG lpCC, LPDWORD lpdwSize);

// Serial ports only (other handles fail with ERROR_INVALID_HANDLE). With lpOverlapped null the
// call waits for the completion. Pending: FALSE with ERROR_IO_PENDING.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// Still pending without bWait: FALSE with ERROR_IO_INCOMPLETE.
BOOL GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                         LPDWORD lpNumberOfBytesTransferred, BOOL bWait);
BOOL CancelIo(HANDLE hFile);

inline bool HasOverlappedIoCompleted(const OVERLAPPED* lpOverlapped) {
    auto& status = const_cast<ULONG_PTR&>(lpOverlapped->Internal);
    return std::atomic_ref<ULONG_PTR>(status).load(std::memory_order_acquire) != STATUS_PENDING;
}
