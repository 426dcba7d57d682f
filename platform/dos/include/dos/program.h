#pragma once
// The program image contract. A DOS program is a loadable image (a shared object NAME.so in the
// folder of pcdos, built with kit_add_dos_program) with one entry point. In exactly one source of
// the program write
//
//     DOS_PROGRAM_MAIN(my_main)          // int my_main() or void my_main()
//
// (a program image must not define `main`). The loader gives the program a memory block that
// starts with its 256-byte program prefix; a program may also bring a load image, bytes that
// the loader copies to PSP:0100h before the entry runs (as a .COM file's contents):
//
//     DOS_PROGRAM_IMAGE(image_fn)        // const unsigned char* image_fn(size_t* size)
//
// A program ends by returning from its main (exit code = the int returned, 0 for void), by
// DOS function 4Ch (crt::exit does this) or by staying resident with DOS function 31h. Both
// functions throw ProgramEnd, which unwinds the program back to the loader. A program that exits
// is unloaded and its native handlers go with its memory; a resident one stays loaded.
//
// Threads: programs run on the machine's thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace dos {

// Unwinds a program to the loader: its exit code and, for a stay-resident end, the paragraphs
// kept (counted from the program prefix).
struct ProgramEnd {
    int code = 0;
    bool resident = false;
    uint16_t paragraphs = 0;
};

// The program running now (innermost when one program runs another).
struct ProgramInfo {
    std::string name;         // as typed, upper case
    uint16_t psp = 0;         // segment of the program prefix; the image starts at PSP:0100h
    uint16_t memory_end = 0;  // first segment after the program's block
    std::string command_tail;
};
const ProgramInfo& this_program();

using ProgramMain = int (*)();

namespace detail {
template <class F>
int call_main(F f) {
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        return 0;
    } else {
        return int(f());
    }
}
}  // namespace detail

}  // namespace dos

#define DOS_PROGRAM_MAIN(fn)                                                       \
    extern "C" __attribute__((visibility("default"))) int kit_dos_program_main() { \
        return ::dos::detail::call_main(fn);                                       \
    }

#define DOS_PROGRAM_IMAGE(fn)                                                                     \
    extern "C" __attribute__((visibility("default"))) const unsigned char* kit_dos_program_image( \
        size_t* n) {                                                                              \
        return (fn)(n);                                                                           \
    }
