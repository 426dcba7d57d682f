#pragma once
// The resident image of egafont, as offsets in its code segment (the program prefix's segment;
// the load image starts at 0100h).

#include <cstdint>

namespace egafont {

inline constexpr uint16_t kKeepMemoryFlag = 0x0100;
inline constexpr uint16_t kFiller = 0x0101;
inline constexpr uint16_t kSignatureAt = 0x0102;
inline constexpr uint16_t kDriverSignature = 0x1234;
inline constexpr uint16_t kHookEntry = 0x0104;
inline constexpr uint16_t kHookSize = 360;
inline constexpr uint16_t kChainJump = kHookEntry + 0x0158;  // JMP FAR: EAh, offset, segment
inline constexpr uint16_t kChainOperand = kChainJump + 1;
inline constexpr uint16_t kFont8x8 = kHookEntry + kHookSize;
inline constexpr uint16_t kFont8x8Upper = kFont8x8 + 1024;
inline constexpr uint16_t kFont8x14 = kFont8x8 + 2048;
inline constexpr uint16_t kResidentEnd = kFont8x14 + 3584;
inline constexpr uint16_t kResidentParagraphs = (kResidentEnd + 15) / 16;
inline constexpr uint16_t kInstall = kResidentEnd;
inline constexpr uint16_t kInstallSize = 0x40;
inline constexpr uint16_t kInstalledMessage = kInstall + kInstallSize;

static_assert(kChainJump + 5 <= kFont8x8, "chain_jump lies inside the hook");
static_assert(kResidentParagraphs == 391, "the prefix and the resident image take 391 paragraphs");

extern const unsigned char cyrillic_8x8[2048];
extern const unsigned char cyrillic_8x14[3584];

// The load image (from offset 0100h) and the offset of the already-installed message in it.
const unsigned char* load_image(size_t* size);
uint16_t already_installed_message();

}  // namespace egafont
