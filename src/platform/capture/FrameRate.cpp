/*
 * Turns a frame rate into an exact num/den pair: FrameRateFraction snaps a double to a whole rate,
 * an n/1001 rate or thousandths and reduces it, and SequenceRateFraction uses a fixed microsecond
 * interval when one is given and falls back to FrameRateFraction otherwise.
 */
#include "platform/capture/FrameRate.h"

#include <cmath>
#include <numeric>

namespace tarnwick {

void FrameRateFraction(double fps, int& num, int& den) {
    if (!(fps > 0) || !std::isfinite(fps) || fps > 1000) {
        num = 25;
        den = 1;
        return;
    }
    if (std::fabs(fps - std::round(fps)) < 1e-3) {
        num = static_cast<int>(std::lround(fps));
        den = 1;
    } else if (std::fabs(fps * 1001 - std::round(fps * 1001)) < 0.01) {
        num = static_cast<int>(std::lround(fps * 1001));  // 30000/1001 and the like
        den = 1001;
    } else {
        num = static_cast<int>(std::lround(fps * 1000));
        den = 1000;
    }
    const int g = std::gcd(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
}

void SequenceRateFraction(std::uint32_t microSecPerFrame, double sourceFps, int& num, int& den) {
    if (microSecPerFrame == 0) {
        FrameRateFraction(sourceFps, num, den);
        return;
    }
    // With 33367 µs per frame the gcd with 1000000 is 1, so the rate stays 1000000/33367.
    const std::int64_t g = std::gcd<std::int64_t>(1000000, microSecPerFrame);
    num = static_cast<int>(1000000 / g);
    den = static_cast<int>(microSecPerFrame / g);
}

}  // namespace tarnwick
