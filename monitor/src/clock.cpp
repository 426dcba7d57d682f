#include "monitor/clock.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace {

TTimeSource& CurrentSource() {
    static TTimeSource source;
    return source;
}

// The local time is broken down again only when the second changes.
TTimeOfDay LocalTime() {
    static std::time_t brokenAt = -1;
    static TTimeOfDay broken;
    const std::time_t now = std::time(nullptr);
    if (now != brokenAt) {
        std::tm local{};
        localtime_r(&now, &local);
        broken = {local.tm_hour, local.tm_min, local.tm_sec};
        brokenAt = now;
    }
    return broken;
}

}  // namespace

TTimeOfDay TimeOfDay() {
    return CurrentSource() ? CurrentSource()() : LocalTime();
}

// Passing an empty source brings the local clock back.
void SetTimeSource(TTimeSource Source) {
    CurrentSource() = std::move(Source);
}

String TimeText(const TTimeOfDay& Time) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", Time.Hour, Time.Minute, Time.Second);
    return text;
}
