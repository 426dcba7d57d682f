/*
 * Answers file questions through the Windows layer and turns the library's file names into host
 * paths.
 */
#include "vcl/files.h"

#include "file_names.h"
#include "win/emulation.h"
#include "win/files.h"

bool FileExists(const String& fileName) {
    const DWORD attributes = GetFileAttributesA(fileName.c_str());
    // A directory does not count as a file.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DeleteFile(const String& fileName) {
    return DeleteFileA(fileName.c_str()) != FALSE;
}

void UseWindowsFileNames() {
    SetHostFileNames([](const String& name) -> String {
        if (!name.empty() && name[0] == '/') return name;  // a host path, from a file dialog
        const auto host = win::emu::HostPath(name);
        // A name without a host path becomes empty.
        return host ? host->string() : String();
    });
}
