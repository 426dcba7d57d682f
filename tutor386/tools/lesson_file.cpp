// Writes a lesson or question file of tutor386 in code page 866 from its UTF-8 source.
// Usage: tutor386_lesson_file SOURCE.txt OUTPUT.txt
#include <dos/cp866.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tutor386_lesson_file SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bytes = dos::cp866::from_utf8(text);
    if (!bytes) {
        std::cerr << argv[1] << ": holds a character outside code page 866\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << *bytes;
    if (!out) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
