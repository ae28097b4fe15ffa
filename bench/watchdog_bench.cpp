// Cost of the camera watchdog per frame of a 640x480 picture (the whole-box watch area), beside
// the detector's own step on the same frames:
//  - a live camera: the brightness planes of two frames differ (sensor noise), the compare
//    stops at the first bytes;
//  - a frozen camera: the planes are identical, the compare reads both to the end;
//  - the watchdog's bookkeeping of a frame and its look at the clock;
//  - DetectorStep::Step at 24 and 8 bits, for the ratio.
// No frame is copied: the compare reads the two planes the engine keeps anyway.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "StepRig.h"
#include "monitor/CameraWatchdog.h"

using namespace tarnwick;
using namespace tarnwick::bench;

namespace {

// After two steps the engine's current and previous slots hold the two frames' planes.
void Compare(benchmark::State& state, bool frozen) {
    StepRig rig(24);
    const std::vector<std::uint8_t> a = Picture(1, 24);
    const std::vector<std::uint8_t> b = Picture(2, 24);
    rig.step.Step(a.data(), a.size());
    rig.step.Step(frozen ? a.data() : b.data(), a.size());
    const bool same = SamePictureAsBefore(rig.step.Engine());
    if (same != frozen) state.SkipWithError("the planes are not as the case needs");
    for (auto _ : state) benchmark::DoNotOptimize(SamePictureAsBefore(rig.step.Engine()));
}

void BM_CompareLiveCamera(benchmark::State& state) {
    Compare(state, false);
}
BENCHMARK(BM_CompareLiveCamera);

void BM_CompareFrozenCamera(benchmark::State& state) {
    Compare(state, true);
}
BENCHMARK(BM_CompareFrozenCamera);

void BM_WatchdogFrameAndCheck(benchmark::State& state) {
    CameraWatchdog dog([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    });
    dog.Start(5);
    for (auto _ : state) {
        dog.OnFrame(false);
        benchmark::DoNotOptimize(dog.Check());
    }
}
BENCHMARK(BM_WatchdogFrameAndCheck);

void BM_DetectorStep(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    StepRig rig(bits);
    const std::vector<std::uint8_t> a = Picture(1, bits);
    const std::vector<std::uint8_t> b = Picture(2, bits);
    bool flip = false;
    for (auto _ : state) rig.step.Step((flip = !flip) ? a.data() : b.data(), a.size());
}
BENCHMARK(BM_DetectorStep)->Arg(24)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
