// Local wall-clock time as text, for the activity lines, logs and file names: plain C++, no Qt.
#pragma once

#include <ctime>
#include <string>

namespace tarnwick {

// The stamp in the names of recordings made one per activity: 20261215-143005.
inline constexpr const char* kFileNameStamp = "%Y%m%d-%H%M%S";

// `time` (seconds since the epoch) in the local time zone, written by strftime's `format`.
inline std::string LocalTimeText(std::time_t time, const char* format = "%Y-%m-%d %H:%M:%S") {
    std::tm local{};
    localtime_r(&time, &local);
    char text[64];
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

}  // namespace tarnwick
