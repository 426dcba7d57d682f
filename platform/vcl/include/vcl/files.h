// File functions of the run-time library over the Windows layer's files: names are Windows
// paths ("Doc\Tool.txt", "C:\WINDOWS\SYSTEM\dport.vxd"). They never raise. Any thread.
//
// Differs from the library it stands in for: names go through the Windows layer's path rules,
// so they reach the emulated Windows' folders.
#pragma once

#include "vcl/object.h"

bool FileExists(const String& fileName);
bool DeleteFile(const String& fileName);

// Makes the string lists' and pictures' file operations take Windows paths; a name starting
// with "/" stays a host path (the file dialogs give those). The application does this when it
// starts.
void UseWindowsFileNames();
