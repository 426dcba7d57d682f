/*
 * Names the BIOS data area fields that the machine's code shares with programs; at() turns an
 * offset into a far pointer for the Machine's read and write calls.
 */
#pragma once
// Offsets in the BIOS data area (segment 0040h).

#include <cstdint>

#include "dos/machine.h"

namespace dos::bda {

inline constexpr uint16_t kShiftFlags = 0x17;
inline constexpr uint16_t kKeyHead = 0x1A;
inline constexpr uint16_t kKeyTail = 0x1C;
// The key ring is 32 bytes, 16 key words, from 1Eh up to but not including 3Eh.
inline constexpr uint16_t kKeyBuffer = 0x1E;
inline constexpr uint16_t kKeyBufferEnd = 0x3E;
inline constexpr uint16_t kVideoMode = 0x49;
inline constexpr uint16_t kColumns = 0x4A;
inline constexpr uint16_t kPageSize = 0x4C;
inline constexpr uint16_t kPageStart = 0x4E;
inline constexpr uint16_t kCursorPositions = 0x50;
inline constexpr uint16_t kCursorType = 0x60;
inline constexpr uint16_t kActivePage = 0x62;
inline constexpr uint16_t kCrtcPort = 0x63;
inline constexpr uint16_t kKeyBufferStart = 0x80;
inline constexpr uint16_t kKeyBufferStop = 0x82;
// Stored as the row count less one, so 25 rows read as 24.
inline constexpr uint16_t kRowsMinusOne = 0x84;
inline constexpr uint16_t kPoints = 0x85;
inline constexpr uint16_t kEgaInfo = 0x87;
inline constexpr uint16_t kEgaSwitches = 0x88;

inline FarPtr at(uint16_t off) {
    return FarPtr{off, Machine::kBiosDataSegment};
}

}  // namespace dos::bda
