/*
 * Supplies the time of day from a replaceable source, or from the system's local clock while none
 * is set, and formats it as text.
 */
#include "monitor/clock.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace {

TTimeSource& CurrentSource() {
    static TTimeSource source;
    return source;
}

TTimeOfDay LocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec};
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
