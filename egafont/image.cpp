// The load image of egafont: resident part, then the transient install part with its messages.
#include <cstring>
#include <string>
#include <vector>

#include "layout.h"

namespace egafont {

namespace {

// The $ ends the text for DOS function 09h and is not printed.
constexpr char kBanner[] =
    "VARNOLIS (C) 1991  Enhanced Graphics Adapter Cyrillic Driver  Version 1.0\n\r$";
constexpr char kAlreadyInstalled[] = "VARNOLIS  Driver  for  EGA  already   installed\n\r$";

std::vector<unsigned char> build() {
    const size_t banner = std::strlen(kBanner), refusal = std::strlen(kAlreadyInstalled);
    // Offsets count from the program prefix, so 100h comes off to give an index. The size runs
    // from 0100h to the end of the second message, and bytes not set below stay 90h.
    std::vector<unsigned char> image(kInstalledMessage - 0x100 + banner + refusal, 0x90);
    auto at = [&](uint16_t off) { return image.data() + (off - 0x100); };
    *at(kKeepMemoryFlag) = 0x00;
    *at(kFiller) = 0x90;
    *at(kSignatureAt) = uint8_t(kDriverSignature);
    *at(kSignatureAt + 1) = uint8_t(kDriverSignature >> 8);
    *at(kHookEntry + kHookSize - 1) = 0xCF;  // IRET
    *at(kChainJump) = 0xEA;
    // Zero until install() writes the previous handler's address here.
    std::memset(at(kChainOperand), 0, 4);
    std::memcpy(at(kFont8x8), cyrillic_8x8, sizeof cyrillic_8x8);
    std::memcpy(at(kFont8x14), cyrillic_8x14, sizeof cyrillic_8x14);
    std::memcpy(at(kInstalledMessage), kBanner, banner);
    std::memcpy(at(uint16_t(kInstalledMessage + banner)), kAlreadyInstalled, refusal);
    return image;
}

const std::vector<unsigned char>& image() {
    // Built on the first call and kept, so the pointer load_image returns stays valid afterwards.
    static const std::vector<unsigned char> bytes = build();
    return bytes;
}

}  // namespace

const unsigned char* load_image(size_t* size) {
    *size = image().size();
    return image().data();
}

uint16_t already_installed_message() {
    // build() puts this message directly after the banner; the two places must change together.
    return uint16_t(kInstalledMessage + std::strlen(kBanner));
}

}  // namespace egafont
