#pragma once
// Standard output and stream files of the run-time library. printf and puts write through DOS
// (handle 1) with '\n' turned into CR LF. Files open in DOS text mode for reading: CR before LF
// is dropped and Ctrl-Z ends the file; "rb" reads the bytes as they are. Names are looked up in
// the current directory without regard to case. getc gives 0-255 or EOF (also for a null file).
// A program's streams are closed when it ends, however it ends; fclose of a stream that is not
// open gives EOF.
//
// Threads: the machine's thread only.

#include <cstdio>  // EOF

namespace crt {

struct FILE;

int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int puts(const char* s);
FILE* fopen(const char* name, const char* mode);
int getc(FILE* f);
int fclose(FILE* f);

}  // namespace crt
