// Files and devices: CreateFileA and its path rules, file copies, deletion, attributes, and
// device control requests.
//
// CreateFileA names:
//   "\\.\Dport"              the port driver's device: only while the service "Dport" runs;
//                            opens once at a time (a second open fails with ERROR_ACCESS_DENIED)
//   "\\.\dport.vxd"          the port driver's VxD (9x kinds only), found in the current
//                            directory, the system folder or the Windows folder
//   "\\.\C:\...\dport.vxd"   the VxD by its full path (9x kinds only)
//   anything else            a file, by the path rules of win/emulation.h
//
// Threads: any thread.
#pragma once

#include "win/errors.h"
#include "win/types.h"

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;

inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

// Gives INVALID_HANDLE_VALUE and the reason in GetLastError on failure.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// bFailIfExists FALSE overwrites an existing target.
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
// A read-only file (FILE_ATTRIBUTE_READONLY: no owner write bit on the host) is refused with
// ERROR_ACCESS_DENIED, as a file in use is.
BOOL DeleteFileA(LPCSTR lpFileName);
DWORD GetFileAttributesA(LPCSTR lpFileName);

// Device control codes: DeviceType << 16 | Access << 14 | Function << 2 | Method.
inline constexpr DWORD METHOD_BUFFERED = 0;
inline constexpr DWORD FILE_ANY_ACCESS = 0;
inline constexpr DWORD FILE_READ_ACCESS = 1;
inline constexpr DWORD FILE_WRITE_ACCESS = 2;

constexpr DWORD CTL_CODE(DWORD DeviceType, DWORD Function, DWORD Method, DWORD Access) {
    return (DeviceType << 16) | (Access << 14) | (Function << 2) | Method;
}

// The port driver answers two buffered requests (codes 0xF1006404 and 0xF100A408 on the
// device, 2 and 3 on the VxD):
//   read byte:  in 2 bytes (port, little-endian); out 2 bytes, the byte read first
//   write byte: in 4 bytes (port, value, 0); out 2 bytes, not used
// Any other code or buffer size fails with ERROR_INVALID_PARAMETER.
BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                     LPOVERLAPPED lpOverlapped);
