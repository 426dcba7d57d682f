#pragma once
// The EGA/VGA driver as a file of ours (EGAVGA.BGI): a signature, a format version, the
// driver's name, its table of modes and a CRC-32 of everything before it. Little-endian.
//
//   0  "KITBGI" 1Ah          7 bytes
//   7  version (1)           1 byte
//   8  name "EGAVGA", NUL-padded to 8 bytes
//  16  number of modes       2 bytes
//  18  modes, 12 bytes each: driver, mode, BIOS mode, pages, width, height (2 bytes each but
//      BIOS mode and pages 1 byte each), aspect in 1/10000 (2 bytes)
//  ..  CRC-32                4 bytes

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bgi {

struct DriverMode {
    int driver = 0;     // EGA ...
    int mode = 0;       // EGALO, EGAHI
    int bios_mode = 0;  // for the video BIOS mode set
    int pages = 0;
    int width = 0, height = 0;
    int aspect = 10000;  // vertical radius of a circle per 10000 of the horizontal one
};

struct Driver {
    std::string name;
    std::vector<DriverMode> modes;

    const DriverMode* find(int driver, int mode) const;
    int highest_mode(int driver) const;  // -1 when the driver is not served
};

// The driver the kit ships, as bytes (the file, and the copy linked into the library).
std::vector<uint8_t> egavga_image();

// The driver held in `bytes`; nullopt when they are not a valid driver of ours.
std::optional<Driver> parse_driver(const std::vector<uint8_t>& bytes);

// Reads the driver file `name` from folder `dir` (empty: the current directory; DOS
// backslashes allowed), its name matched without regard to case. Returns grOk and fills
// `driver`, or grFileNotFound or grInvalidDriver.
int read_driver_file(const std::string& dir, const std::string& name, Driver& driver);

uint32_t crc32(const uint8_t* data, size_t n);

}  // namespace bgi
