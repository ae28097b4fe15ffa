// Cost of keeping the frames before an activity, per frame of a 640x480, 24-bit picture, beside
// the detector's own step on the same frame (the whole-box watch area, default parameters):
//  - Offer that keeps the frame (tarnwick-detect: every frame; a copy into the ring),
//  - the same at 8 bits from top-down rows at the decoder's stride (laid out as a bitmap),
//  - Offer that skips it (the program at 5 frames a second from a 25 fps preview),
//  - DetectorStep::Step, for the ratio.
// The ring's memory is printed once: frames x frame size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "StepRig.h"
#include "monitor/PreActivityFrames.h"

using namespace tarnwick;
using namespace tarnwick::bench;

namespace {

constexpr std::size_t kBytes = kWidth * kHeight * 3;

void BM_OfferKept(benchmark::State& state) {
    PreActivityFrames ring;
    ring.Reset(PreActivityFrames::CapacityFor(2, 25), DibFormat{kWidth, kHeight, 24}, 0);
    const std::vector<std::uint8_t> frame = Picture(1, 24);
    std::int64_t t = 0;
    for (auto _ : state) {
        ring.Offer(frame.data(), t += 40000);
        benchmark::DoNotOptimize(ring.Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
    static bool once = false;
    if (!once) {
        once = true;
        std::printf("ring of 2 s at 25 fps, 640x480x24: %zu frames, %.1f MB\n", ring.Capacity(),
                    ring.MemoryBytes() / 1e6);
    }
}
BENCHMARK(BM_OfferKept);

// tarnwick-detect at 8 bits: the decoder's luma rows, top-down at the decoder's stride, laid
// out as a bitmap in the ring.
void BM_OfferKeptStrided8(benchmark::State& state) {
    constexpr std::ptrdiff_t kStride = kWidth + 64;
    PreActivityFrames ring;
    ring.Reset(PreActivityFrames::CapacityFor(2, 25), DibFormat{kWidth, kHeight, 8}, 0);
    const std::vector<std::uint8_t> rows = Picture(1, 24);  // more than kStride * kHeight bytes
    std::int64_t t = 0;
    for (auto _ : state) {
        ring.Offer(rows.data(), t += 40000, kStride);
        benchmark::DoNotOptimize(ring.Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_OfferKeptStrided8);

void BM_OfferSkipped(benchmark::State& state) {
    PreActivityFrames ring;
    ring.Reset(PreActivityFrames::CapacityFor(2, 5), DibFormat{kWidth, kHeight, 24}, 200000);
    const std::vector<std::uint8_t> frame = Picture(1, 24);
    ring.Offer(frame.data(), 0);
    for (auto _ : state) {
        // Always inside the period of the frame kept last.
        ring.Offer(frame.data(), 40000);
        benchmark::DoNotOptimize(ring.Size());
    }
}
BENCHMARK(BM_OfferSkipped);

void BM_DetectorStep(benchmark::State& state) {
    StepRig rig(24);
    const std::vector<std::uint8_t> a = Picture(1, 24);
    const std::vector<std::uint8_t> b = Picture(2, 24);
    bool flip = false;
    for (auto _ : state) {
        rig.step.Step((flip = !flip) ? a.data() : b.data(), kBytes);
    }
}
BENCHMARK(BM_DetectorStep);

}  // namespace

BENCHMARK_MAIN();
