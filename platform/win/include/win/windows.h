// The Windows API subset of the kit, with Windows' names, types and values.
#pragma once

#include "win/errors.h"
#include "win/kernel.h"
#include "win/types.h"
