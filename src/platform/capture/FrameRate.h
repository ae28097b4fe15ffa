// The one rule for a frame rate as an exact fraction, for every file the program writes.
#pragma once

#include <cstdint>

namespace tarnwick {

// `fps` as num / den: whole rates as n/1, NTSC-like rates as n/1001 (30000/1001), others in
// thousandths, reduced. A rate that is not positive, not finite or above 1000 gives 25/1.
void FrameRateFraction(double fps, int& num, int& den);

// The rate of a capture sequence: one frame per `microSecPerFrame` (reduced, 1000000/40000 is
// 25/1), or the source's own rate when that is 0.
void SequenceRateFraction(std::uint32_t microSecPerFrame, double sourceFps, int& num, int& den);

}  // namespace tarnwick
