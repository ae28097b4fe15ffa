/*
 * Checks how a frame rate becomes a numerator and denominator: FrameRateFraction works from frames
 * per second, and SequenceRateFraction from a frame period in microseconds or, at period 0, from
 * the source's rate.
 */
#include <gtest/gtest.h>

#include "platform/capture/FrameRate.h"

namespace tarnwick {
namespace {

TEST(FrameRateFraction, KeepsCommonRatesExactAndReduced) {
    struct Case {
        double fps;
        int num, den;
    };
    // Zero, negative and very large rates all give 25/1, and 29.97 stays 2997/100 instead of
    // becoming 30000/1001.
    for (Case c : {Case{25, 25, 1}, Case{30000.0 / 1001, 30000, 1001}, Case{12.5, 25, 2},
                   Case{29.97, 2997, 100}, Case{0, 25, 1}, Case{-3, 25, 1}, Case{5000, 25, 1}}) {
        int num = 0, den = 0;
        FrameRateFraction(c.fps, num, den);
        EXPECT_EQ(num, c.num) << c.fps;
        EXPECT_EQ(den, c.den) << c.fps;
    }
}

TEST(SequenceRateFraction, PeriodOrTheSourceRate) {
    struct Case {
        std::uint32_t period;
        double source;
        int num, den;
    };
    // A period gives 1000000/period reduced: 40000 gives 25/1, while 142857 shares no factor with
    // a million and stays as it is.
    for (Case c : {Case{40000, 50, 25, 1}, Case{142857, 25, 1000000, 142857},
                   Case{33367, 25, 1000000, 33367}, Case{0, 50, 50, 1},
                   Case{0, 30000.0 / 1001, 30000, 1001}, Case{0, 0, 25, 1}}) {
        int num = 0, den = 0;
        SequenceRateFraction(c.period, c.source, num, den);
        EXPECT_EQ(num, c.num) << c.period << " " << c.source;
        EXPECT_EQ(den, c.den) << c.period << " " << c.source;
    }
}

}  // namespace
}  // namespace tarnwick
