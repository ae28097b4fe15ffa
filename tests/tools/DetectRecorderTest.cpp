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

TEST(FrameRateFraction, KeepsCommonRatesExact) {
    struct Case {
        double fps;
        int num, den;
    };
    for (Case c : {Case{25, 25, 1}, Case{30000.0 / 1001, 30000, 1001}, Case{12.5, 12500, 1000},
                   Case{0, 25, 1}, Case{-3, 25, 1}}) {
        int num = 0, den = 0;
        FrameRateFraction(c.fps, num, den);
        EXPECT_EQ(num, c.num) << c.fps;
        EXPECT_EQ(den, c.den) << c.fps;
    }
}

}  // namespace
}  // namespace tarnwick::detect::testing
