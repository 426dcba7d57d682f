/*
 * Builds the EGA/VGA driver's byte image and turns such bytes back into a Driver, from memory or
 * from a file on disk. egavga_image and parse_driver are the two halves of one layout, so a change
 * to a field, its order or its size must be made in both. read_driver_file finds and loads the
 * bytes, then hands them to parse_driver, which checks size, signature, version and CRC before it
 * reads any mode.
 */
#include "driver_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "bgi/graphics.h"

namespace bgi {

namespace {

constexpr char kSignature[7] = {'K', 'I', 'T', 'B', 'G', 'I', 0x1A};
constexpr uint8_t kVersion = 1;
// 18 is 7 signature bytes, 1 version, 8 name and 2 count; 12 is five 2-byte fields and two single
// bytes.
constexpr size_t kHeader = 18, kModeSize = 12;

// The last column sets how flat a circle is drawn: a radius of 100 gets a vertical radius of 44 at
// aspect 4430 and 78 at 7750.
const DriverMode kEgaVgaModes[] = {
    {3, 0, 0x0E, 4, 640, 200, 4430},  // EGA, EGALO
    {3, 1, 0x10, 2, 640, 350, 7750},  // EGA, EGAHI
};

// Low byte first, so 350 (15Eh) becomes 5Eh 01h. Only the low 16 bits survive.
void put16(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// The caller must know that at + 1 is inside the vector. The result is 0 to 65535, never negative.
int get16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

}  // namespace

// The pointer leads into `modes` and is good only while that vector's storage lives unchanged.
const DriverMode* Driver::find(int driver, int mode) const {
    for (const auto& m : modes)
        if (m.driver == driver && m.mode == mode) return &m;
    return nullptr;
}

int Driver::highest_mode(int driver) const {
    int best = -1;
    for (const auto& m : modes)
        if (m.driver == driver && m.mode > best) best = m.mode;
    return best;
}

// Works bit by bit without a table: 0u - (crc & 1) is all ones when the low bit is set and zero
// otherwise, so the polynomial is applied without a branch. Empty input gives 0.
uint32_t crc32(const uint8_t* data, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::vector<uint8_t> egavga_image() {
    std::vector<uint8_t> b(kSignature, kSignature + sizeof kSignature);
    b.push_back(kVersion);
    const char name[8] = {'E', 'G', 'A', 'V', 'G', 'A', 0, 0};
    b.insert(b.end(), name, name + 8);
    put16(b, int(std::size(kEgaVgaModes)));
    for (const auto& m : kEgaVgaModes) {
        put16(b, m.driver);
        put16(b, m.mode);
        b.push_back(uint8_t(m.bios_mode));
        b.push_back(uint8_t(m.pages));
        put16(b, m.width);
        put16(b, m.height);
        put16(b, m.aspect);
    }
    // Taken before the four CRC bytes are appended, as the sum must not cover itself. With two
    // modes the image is 18 + 24 + 4 = 46 bytes.
    uint32_t crc = crc32(b.data(), b.size());
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(crc >> (8 * k)));
    return b;
}

std::optional<Driver> parse_driver(const std::vector<uint8_t>& b) {
    // The size test must come first: it keeps the memcmp and the reads of bytes 7, 16 and 17
    // inside the vector.
    if (b.size() < kHeader + 4 || std::memcmp(b.data(), kSignature, sizeof kSignature) != 0 ||
        b[7] != kVersion)
        return std::nullopt;
    size_t count = size_t(get16(b, 16));
    // The size must match exactly, so a cut-off file and one with extra bytes are both refused,
    // and the mode loop below cannot run past the end.
    if (count == 0 || b.size() != kHeader + count * kModeSize + 4) return std::nullopt;
    size_t body = b.size() - 4;
    uint32_t stored = uint32_t(b[body]) | uint32_t(b[body + 1]) << 8 | uint32_t(b[body + 2]) << 16 |
                      uint32_t(b[body + 3]) << 24;
    if (crc32(b.data(), body) != stored) return std::nullopt;

    Driver d;
    d.name.assign(reinterpret_cast<const char*>(&b[8]), 8);
    // Cuts the name at its first NUL, or keeps all 8 bytes when there is none.
    d.name.resize(d.name.find('\0') == std::string::npos ? 8 : d.name.find('\0'));
    for (size_t i = 0; i < count; ++i) {
        size_t at = kHeader + i * kModeSize;
        DriverMode m{get16(b, at),     get16(b, at + 2), b[at + 4],        b[at + 5],
                     get16(b, at + 6), get16(b, at + 8), get16(b, at + 10)};
        // One zero among these fields refuses the whole driver, so later code can rely on at least
        // one page and on sizes of 1 or more.
        if (m.pages < 1 || m.width < 1 || m.height < 1 || m.aspect < 1) return std::nullopt;
        d.modes.push_back(m);
    }
    return d;
}

namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

// Tries the name exactly as given first, and scans the folder only when that fails, for file
// systems that tell upper from lower case. `driver` is left untouched unless grOk is returned.
int read_driver_file(const std::string& dir, const std::string& name, Driver& driver) {
    namespace fs = std::filesystem;
    std::string folder = dir;
    for (char& c : folder)
        if (c == '\\') c = '/';
    fs::path base = folder.empty() ? fs::path(".") : fs::path(folder);
    fs::path file = base / name;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        file.clear();
        // The error_code forms keep a missing or unreadable folder from throwing; the loop then
        // finds nothing and the result is grFileNotFound.
        for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
            if (lower(it->path().filename().string()) == lower(name) && it->is_regular_file(ec)) {
                file = it->path();
                break;
            }
        if (file.empty()) return grFileNotFound;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return grFileNotFound;
    std::vector<uint8_t> bytes;
    constexpr size_t kLimit = 64 * 1024;  // a driver never comes near this
    char buf[4096];
    // The last, partly filled read fails but still has gcount() > 0, so its bytes are taken too.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buf, buf + in.gcount());
        if (bytes.size() > kLimit) return grInvalidDriver;
    }
    auto parsed = parse_driver(bytes);
    if (!parsed) return grInvalidDriver;
    driver = std::move(*parsed);
    return grOk;
}

}  // namespace bgi
