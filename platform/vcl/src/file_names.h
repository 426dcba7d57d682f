// How the string lists and pictures turn a file name into a host path (the identity unless the
// visual part sets the Windows layer's mapping).
#pragma once

#include <functional>

#include "vcl/object.h"

void SetHostFileNames(std::function<String(const String&)> mapping);
String HostFileName(const String& fileName);
