#pragma once
// The BIOS's own ROM fonts (code page 437) in segment F000h of machine memory.

#include "dos/machine.h"

namespace dos::rom {

inline constexpr FarPtr kFont8x8{0xA000, Machine::kBiosSegment};  // 256 glyphs of 8 bytes
inline constexpr FarPtr kFont8x8Upper{0xA400, Machine::kBiosSegment};
inline constexpr FarPtr kFont8x14{0xA800, Machine::kBiosSegment};  // 256 glyphs of 14 bytes
// The alternate (9-dot) table, empty: the answer for every other font information request.
inline constexpr FarPtr kAltFont9x14{0xB600, Machine::kBiosSegment};

}  // namespace dos::rom
