// The Windows API subset of the kit, with Windows' names, types and values.
#pragma once

#include "win/comm.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/registry.h"
#include "win/services.h"
#include "win/sysinfo.h"
#include "win/types.h"
#include "win/user.h"
