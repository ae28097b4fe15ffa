// The per-frame path allocates nothing: every plane and table lives from SetWatchArea on.
// This test program counts heap allocations through its own operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "EngineRig.h"
#include "Scene.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Not inlined: GCC would otherwise see the free() of a pointer that it took for one from the
// library's operator new and warn of a mismatch (-Wmismatched-new-delete, at -O1 and above).
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tarnwick::test {
namespace {

TEST(PerFramePath, AllocatesNothing) {
    for (int bits : {8, 24}) {
        const int w = 160, h = 120;
        MotionParameters p = LoaderDefaults();
        p.VideoGamma = 0.8f;
        EngineRig rig(p, w, h, bits, EngineRig::Whole(w, h));
        rig.shown = {true, true, true, true, true};
        rig.engine.SetWatchArea();
        Scene scene(w, h, 9);
        std::vector<std::vector<std::uint8_t>> frames;
        const std::size_t stride = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4;
        for (int n = 0; n < 12; ++n) {
            const std::vector<std::uint8_t> points = scene.Frame(n);
            std::vector<std::uint8_t> frame(stride * h, 0);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    frame[stride * y + static_cast<std::size_t>(bits / 8) * x] =
                        points[static_cast<std::size_t>(y) * w + x];
                }
            }
            frames.push_back(std::move(frame));
        }
        const long before = allocations.load();
        int reacting = 0;
        for (const std::vector<std::uint8_t>& frame : frames) {
            MotionEngine& e = rig.engine;
            e.CopyFrameToLuma(e.Current(), frame.data(), frame.size());
            e.ProcessFrame();
            e.UpdateAttention();
            reacting += e.ReactionCount > 0;
            e.SwapFrameImages();
        }
        EXPECT_EQ(allocations.load() - before, 0) << bits << " bits";
        EXPECT_GT(reacting, 0);  // the content moved and was measured
    }
}

}  // namespace
}  // namespace tarnwick::test
