#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "DetectTestSupport.h"
#include "tools/detect/ActivityRecorder.h"

namespace tarnwick::detect::testing {
namespace {

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TEST(RecordingPath, NamedByStartTimeWithASuffixWhenTaken) {
    TempDir dir;
    std::time_t start = LocalTime(2024, 3, 7, 9, 5, 2);
    std::string first = RecordingPath(dir.path().string(), start);
    EXPECT_EQ(first, dir / "tarnwick-20240307-090502.avi");
    std::ofstream(first).put('x');
    std::string second = RecordingPath(dir.path().string(), start);
    EXPECT_EQ(second, dir / "tarnwick-20240307-090502-2.avi");
    std::ofstream(second).put('x');
    EXPECT_EQ(RecordingPath(dir.path().string(), start), dir / "tarnwick-20240307-090502-3.avi");
}

}  // namespace
}  // namespace tarnwick::detect::testing
