#pragma once
// The program loader: finds a program image by name, builds its program prefix, runs it and
// keeps it resident or unloads it. Also DOS memory: resident programs keep the paragraphs they
// asked for; everything above the last of them is free for the next program.
//
// Threads: the machine's thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos/program.h"

namespace dos {

class Machine;

// Where program images are looked for: the folder of the running executable by default.
void set_program_folder(const std::string& folder);
std::string program_folder();

// The file of a program image for a name typed at the prompt ("EGAFONT", "egafont.com"),
// empty when there is none. After program_folder() come the folders of KIT_DOS_PATH
// (separated by ':'; the tests' own programs lie there).
std::string find_program(const std::string& name);

// Runs a program as typed at the DOS prompt and returns its exit code. Throws
// std::runtime_error when the image is missing or bad (the prompt's "Bad command or file name").
int run_program(Machine& m, const std::string& name, const std::string& command_tail = "");

// Called for every program that ends without staying resident, however it ends (return, exit,
// or an exception unwinding it), before its memory is freed: as DOS closes a program's files.
// A library that can be unloaded removes its hook first.
using ProgramEndHook = std::function<void(const ProgramInfo&)>;
int add_program_end_hook(ProgramEndHook hook);
void remove_program_end_hook(int id);

// The first free paragraph: where the next program's prefix goes.
uint16_t first_free_segment(const Machine& m);

}  // namespace dos
