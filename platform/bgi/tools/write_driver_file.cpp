// Writes the kit's EGA/VGA driver file.
//
//   bgi_write_driver_file OUT/EGAVGA.BGI

#include <cstdio>
#include <fstream>

#include "driver_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bgi_write_driver_file FILE\n");
        return 2;
    }
    auto bytes = bgi::egavga_image();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Exit code 1 means the file did not open or the write reported an error; a wrong argument
    // count has already returned 2.
    return out ? 0 : 1;
}
