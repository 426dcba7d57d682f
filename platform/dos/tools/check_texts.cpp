// check_texts STAMP SOURCE...
// Stops the build of a DOS program when one of its sources holds a narrow literal with UTF-8
// bytes that no _cp866 suffix converts; otherwise writes STAMP.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "unconverted_texts.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: check_texts STAMP SOURCE...\n");
        return 2;
    }
    int faults = 0;
    for (int a = 2; a < argc; ++a) {
        std::ifstream in(argv[a], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read\n", argv[a]);
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        for (const auto& t : dos::tools::find_unconverted_texts(text.str())) {
            std::fprintf(stderr,
                         "%s:%d: error: text for the DOS screen without the _cp866 suffix: %s\n",
                         argv[a], t.line, t.literal.c_str());
            ++faults;
        }
    }
    if (faults) return 1;
    std::ofstream(argv[1]) << "checked\n";
    return 0;
}
