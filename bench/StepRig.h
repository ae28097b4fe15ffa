// What the benchmarks of the monitor's per-frame work share: pictures of sensor-like noise at
// 640x480, and the detector's step over the whole picture (the whole-box watch area, default
// parameters), against which each cost is set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "monitor/DetectorStep.h"

namespace tarnwick::bench {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;

// A frame of `bits` per pixel filled with xorshift noise; the same seed gives the same frame.
inline std::vector<std::uint8_t> Picture(int seed, int bits) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight * (bits / 8));
    unsigned x = 2463534242u + static_cast<unsigned>(seed);
    for (auto& b : frame) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return frame;
}

// The detector's step, started on frames of `bits` per pixel.
struct StepRig {
    explicit StepRig(int bits)
        : step(
              pars,
              [] {
                  return WatchRect{0, 0, kWidth, kHeight};
              },
              [](int) { return false; }, [] { return DateTime{0}; }, nullptr) {
        step.SetFormat(VideoFrameFormat{kWidth, kHeight, static_cast<std::int16_t>(bits)});
        step.Start();
    }
    MotionParameters pars;
    DetectorStep step;
};

}  // namespace tarnwick::bench
