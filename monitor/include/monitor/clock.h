// The time of day that stamps the lines of the logs. The local clock by default; tests put in
// a clock of their own.
//
// Threads: main thread only.
#pragma once

#include <functional>

#include "vcl/object.h"

struct TTimeOfDay {
    int Hour = 0;  // 0 to 23
    int Minute = 0;
    int Second = 0;
};

using TTimeSource = std::function<TTimeOfDay()>;

// The time of day now, from the clock in use.
TTimeOfDay TimeOfDay();
// Puts in another clock; an empty one brings back the local clock.
void SetTimeSource(TTimeSource Source);
// "hh:mm:ss", 24-hour, two digits each.
String TimeText(const TTimeOfDay& Time);
