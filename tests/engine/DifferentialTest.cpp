// The engine's optimised steps against their straightforward versions: per-plane kernels on
// random planes, the run labelling against the point-by-point labelling, and whole frames
// of moving content against a step-by-step model of the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "EngineRig.h"
#include "Reference.h"
#include "Scene.h"
#include "engine/EngineKernels.h"

namespace tarnwick::test {
namespace {

// Sizes from 1 x 1, which has no interior point, to 333 x 7; the widths 64, 65, 130 and 333 give
// rows at, just past and well past 64 and 128 points.
const int kSizes[][2] = {{1, 1}, {2, 2}, {3, 3}, {17, 5}, {64, 3}, {65, 9}, {130, 4}, {333, 7}};

// Sets each point with the given density, either to set or, when set is 0, to 128 or 255 at
// random, the values change maps hold; every other point becomes 0.
void RandomFill(Plane& plane, std::mt19937& rng, double density, std::uint8_t set) {
    std::bernoulli_distribution on(density);
    std::uniform_int_distribution<int> pick(0, 1);
    for (std::size_t i = 0; i < plane.Size(); ++i) {
        plane.Data()[i] = on(rng) ? (set == 0 ? (pick(rng) ? 128 : 255) : set) : 0;
    }
}

// Uniform bytes in lo..hi, both ends included.
void RandomBytes(Plane& plane, std::mt19937& rng, int lo, int hi) {
    std::uniform_int_distribution<int> v(lo, hi);
    for (std::size_t i = 0; i < plane.Size(); ++i) {
        plane.Data()[i] = static_cast<std::uint8_t>(v(rng));
    }
}

// Equal when the sizes match and every byte of Data matches.
bool SamePlane(const Plane& a, const Plane& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Data(), a.Data() + a.Size(), b.Data());
}

// A rig of w x h points with SetWatchArea already called, so the engine's planes are allocated at
// that size.
struct Planes {
    EngineRig rig;
    explicit Planes(int w, int h) : rig(Quiet(), w, -h, 8, EngineRig::Whole(w, h)) {
        rig.engine.SetWatchArea();
    }
    MotionEngine& e() { return rig.engine; }
};

TEST(Differential, ContourMatchesReference) {
    std::mt19937 rng(1);
    for (const auto& size : kSizes) {
        // Levels below 0 and above 255 are included. Range 16 keeps neighbour differences small,
        // so levels 7 and 10 fall among them, while range 255 lets differences reach the high
        // levels.
        for (int level : {-5, 0, 1, 7, 10, 128, 255, 256, 999}) {
            for (int range : {16, 255}) {
                Planes p(size[0], size[1]);
                FrameImages& slot = p.e().Current();
                RandomBytes(slot.Luma, rng, 0, range);
                // The reference works on its own copy of the luma, so neither result can be read
                // from the other's planes.
                FrameImages expected;
                expected.Luma = slot.Luma;
                expected.Raw.Allocate(size[0], size[1]);
                reference::BuildContour(expected, level);
                p.e().BuildContour(slot, static_cast<std::int16_t>(level));
                ASSERT_TRUE(SamePlane(slot.Raw, expected.Raw))
                    << size[0] << "x" << size[1] << " level " << level;
            }
        }
    }
}

TEST(Differential, FilterMatchesReference) {
    std::mt19937 rng(2);
    for (const auto& size : kSizes) {
        for (int minimum : {-1, 0, 1, 2, 3, 4, 5, 9}) {
            for (double density : {0.1, 0.5, 0.9}) {
                Planes p(size[0], size[1]);
                Plane& source = p.e().ChangeImages.Raw;
                RandomFill(source, rng, density, 0);
                Plane expected;
                expected.Allocate(size[0], size[1]);
                // The destination starts as a copy of this random plane on both sides, so the
                // border, which the filter never writes, must match as well.
                RandomFill(expected, rng, 0.5, 33);  // border: whatever was there stays
                Plane& destination = p.e().ChangeImages.Luma;
                destination = expected;
                reference::FilterByNeighbours(expected, source, minimum);
                p.e().FilterByNeighbours(destination, source, static_cast<std::int16_t>(minimum));
                ASSERT_TRUE(SamePlane(destination, expected))
                    << size[0] << "x" << size[1] << " minimum " << minimum;
            }
        }
    }
}

TEST(Differential, ComparisonsCountAndRangeMatchReference) {
    std::mt19937 rng(3);
    for (const auto& size : kSizes) {
        Planes p(size[0], size[1]);
        MotionEngine& e = p.e();
        // Contours of 255 points at density 0.3, so gone, appeared and kept points all occur.
        RandomFill(e.FrameSlots[0].BoldEdge, rng, 0.3, 255);
        RandomFill(e.FrameSlots[1].BoldEdge, rng, 0.3, 255);
        Plane expected;
        expected.Allocate(size[0], size[1]);
        reference::CompareContours(expected, e.FrameSlots[0].BoldEdge, e.FrameSlots[1].BoldEdge);
        e.CompareContours(e.ChangeImages.Raw, e.FrameSlots[0].BoldEdge, e.FrameSlots[1].BoldEdge);
        ASSERT_TRUE(SamePlane(e.ChangeImages.Raw, expected));
        EXPECT_EQ(e.Count_NonZeros(e.ChangeImages.Raw), reference::CountNonZeros(expected));

        // Levels beyond the byte range cover the ends: every difference reaches -1 and 0, and none
        // reaches 300. Both sides write over the same planes the contour comparison used.
        for (int level : {-1, 0, 1, 5, 200, 255, 300}) {
            RandomBytes(e.FrameSlots[0].Luma, rng, 0, 255);
            RandomBytes(e.FrameSlots[1].Luma, rng, 0, 255);
            reference::CompareLuma(expected, e.FrameSlots[0], e.FrameSlots[1], level);
            e.CompareLuma(e.ChangeImages.Raw, e.FrameSlots[0], e.FrameSlots[1],
                          static_cast<std::int16_t>(level));
            ASSERT_TRUE(SamePlane(e.ChangeImages.Raw, expected)) << "level " << level;
        }

        // Ranges 0..100, 30..130 and 255..255; the last is a uniform plane whose minimum equals
        // its maximum.
        for (int lo : {0, 30, 255}) {
            RandomBytes(e.FrameSlots[0].Luma, rng, lo, std::min(255, lo + 100));
            FrameImages model;
            model.Luma = e.FrameSlots[0].Luma;
            reference::FindLumaMinMax(model);
            e.FindLumaMinMax(e.FrameSlots[0]);
            EXPECT_EQ(e.FrameSlots[0].LumaMin, model.LumaMin);
            EXPECT_EQ(e.FrameSlots[0].LumaMax, model.LumaMax);
            float gamma = 0.7f;
            // The engine's table feeds both sides, so the check covers applying the table and the
            // minimum and maximum it leaves, not the table's values.
            e.BuildGammaTable(gamma);
            reference::ApplyGammaMinMax(model, e.GammaTable.data());
            e.ApplyGammaMinMax(e.FrameSlots[0]);
            EXPECT_TRUE(SamePlane(e.FrameSlots[0].Luma, model.Luma));
            EXPECT_EQ(e.FrameSlots[0].LumaMin, model.LumaMin);
            EXPECT_EQ(e.FrameSlots[0].LumaMax, model.LumaMax);
        }
    }
}

// Each row of width points of bpp bytes is reduced to width bytes, and the engine's kernel must
// match the reference for 2, 3 and 4 bytes per point.
TEST(Differential, FirstBytesMatchReference) {
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int bpp : {2, 3, 4}) {
        for (int width : {1, 5, 16, 17, 100, 333}) {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * bpp);
            for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(byte(rng));
            std::vector<std::uint8_t> got(static_cast<std::size_t>(width));
            std::vector<std::uint8_t> want(static_cast<std::size_t>(width));
            kernels::FirstBytesRow(row.data(), got.data(), width, bpp);
            reference::FirstBytesRow(row.data(), want.data(), width, bpp);
            ASSERT_EQ(got, want) << "bpp " << bpp << " width " << width;
        }
    }
}

// Thin planes (1 x 40, 40 x 1) and large ones, at densities from sparse specks to nearly full,
// over 12 seeds; equal boxes mean both labellings pick the same object and extent.
TEST(Differential, RunLabellingMatchesDirectLabellingOnRandomMaps) {
    const int sizes[][2] = {{1, 1},   {3, 2},   {1, 40},  {40, 1},
                            {64, 64}, {65, 40}, {130, 7}, {200, 150}};
    int compared = 0;
    for (std::uint32_t seed = 0; seed < 12; ++seed) {
        std::mt19937 rng(seed);
        for (const auto& size : sizes) {
            for (double density : {0.01, 0.05, 0.2, 0.35, 0.45, 0.55, 0.7, 0.95}) {
                Planes p(size[0], size[1]);
                Plane& map = p.e().ChangeImages.Luma;
                RandomFill(map, rng, density, 0);
                const ObjectBox expected = reference::Detect_LargestSolidNonZero(map);
                ASSERT_EQ(p.e().Detect_LargestSolidNonZero(map), expected)
                    << size[0] << "x" << size[1] << " density " << density << " seed " << seed;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 0);
}

TEST(Differential, RunLabellingMatchesDirectLabellingOnManyEqualObjects) {
    // Scattered short bars and small blocks of equal extent: ties everywhere.
    std::mt19937 rng(77);
    for (int round = 0; round < 200; ++round) {
        Planes p(48, 32);
        Plane& map = p.e().ChangeImages.BoldEdge;
        // x0 and y0 stop at 45 and 29, so every shape, at most 3 x 3 from its corner, fits in the
        // 48 x 32 plane.
        std::uniform_int_distribution<int> x(0, 45), y(0, 29), kind(0, 3);
        for (int k = 0; k < 25; ++k) {
            const int x0 = x(rng), y0 = y(rng);
            switch (kind(rng)) {
                case 0:
                    for (int i = 0; i < 3; ++i) map(x0 + i, y0) = 255;
                    break;
                case 1:
                    for (int i = 0; i < 3; ++i) map(x0, y0 + i) = 128;
                    break;
                case 2:
                    // Three points touching only at their corners, so both labellings must agree
                    // on whether such points form one object.
                    map(x0, y0 + 2) = map(x0 + 1, y0 + 1) = map(x0 + 2, y0) = 255;
                    break;
                default:
                    // Three points with gaps between them.
                    map(x0, y0) = map(x0 + 2, y0) = map(x0 + 1, y0 + 2) = 255;
                    break;
            }
        }
        // Shapes land at random and may overlap, so many objects share one extent, and equal boxes
        // show both implementations break ties the same way.
        ASSERT_EQ(p.e().Detect_LargestSolidNonZero(map), reference::Detect_LargestSolidNonZero(map))
            << "round " << round;
    }
}

// A straightforward model of one frame's processing, following the rules step by step.
struct Model {
    // Two frame slots and the change maps, mirroring the engine's FrameSlots and ChangeImages.
    FrameImages slots[2];
    FrameImages change;
    // Both indices start at 0, so the first frame is compared with itself; after each frame they
    // advance together at the end of the test loop.
    int current = 0;
    int previous = 0;
    // -1 when no minimum and maximum were found this frame.
    std::int16_t lumaDelta = -1;
    std::int16_t edgeLevel = 0;
    std::int16_t lumaLevel = 0;

    explicit Model(int w, int h) {
        for (FrameImages* f : {&slots[0], &slots[1], &change}) {
            f->Luma.Allocate(w, h);
            f->Raw.Allocate(w, h);
            f->BoldEdge.Allocate(w, h);
        }
    }

    // A fixed level is returned unchanged; a relative one is scaled by the frame's largest
    // brightness and raised to minLevel: max 200 and level 10 give 7.84, rounded half to even to
    // 8.
    static std::int16_t Level(std::uint8_t max, std::int16_t level, bool relative,
                              std::int16_t minLevel) {
        if (!relative) return level;
        auto now = static_cast<std::int16_t>(RoundHalfEven(max * static_cast<double>(level) / 255));
        return now < minLevel ? minLevel : now;
    }

    void Process(const MotionParameters& p, const std::array<bool, 5>& shown,
                 const std::uint8_t* gammaTable) {
        FrameImages& cur = slots[current];
        FrameImages& prev = slots[previous];
        // A gamma other than 1 rewrites the luma through the table and yields the minimum and
        // maximum; otherwise they are found only when view 0, a relative level or the
        // minimum-delta test needs them.
        if (p.VideoGamma != 1.0f) {
            reference::ApplyGammaMinMax(cur, gammaTable);
            lumaDelta = static_cast<std::uint8_t>(cur.LumaMax - cur.LumaMin);
        } else if (shown[0] || p.EdgeLevelRelative || p.LumaLevelRelative || p.DetectLumaMinDelta) {
            reference::FindLumaMinMax(cur);
            lumaDelta = static_cast<std::uint8_t>(cur.LumaMax - cur.LumaMin);
        } else {
            lumaDelta = -1;
        }
        // Reads cur.LumaMax even when it was not found this frame; it matters only for a relative
        // level, which forces it to be found.
        edgeLevel =
            Level(cur.LumaMax, p.EdgeDetectLevel, p.EdgeLevelRelative, p.EdgeDetectMinLevel);
        lumaLevel =
            Level(cur.LumaMax, p.LumaDetectLevel, p.LumaLevelRelative, p.LumaDetectMinLevel);
        // The contour-change condition implies this one, so the comparison below always sees a
        // contour built this frame for cur, while prev may hold a contour from long ago.
        if (shown[2] || shown[3] || p.DetectEdgeArea || p.DetectEdgeSize) {
            reference::BuildContour(cur, edgeLevel);
            reference::FilterByNeighbours(cur.BoldEdge, cur.Raw, p.EdgePointsAround);
        }
        if (shown[3] || p.DetectEdgeArea || p.DetectEdgeSize) {
            reference::CompareContours(change.Raw, prev.BoldEdge, cur.BoldEdge);
            reference::FilterByNeighbours(change.BoldEdge, change.Raw, p.EdgeDiffPointsAround);
        }
        // Runs after the contour comparison, so change.Raw ends with the brightness result.
        if (shown[1] || p.DetectLumaArea || p.DetectLumaSize) {
            reference::CompareLuma(change.Raw, prev, cur, lumaLevel);
            reference::FilterByNeighbours(change.Luma, change.Raw, p.LumaDiffPointsAround);
        }
    }

    // The measures and the decision of the frame, read from the model's maps.
    std::int16_t edgeArea = -1, edgeSize = -1, lumaArea = -1, lumaSize = -1;
    ObjectBox edgeBox, lumaBox;
    std::int32_t reactionCount = 0;

    // Area is the percent of set points in a map, size the longer side of the largest object's box
    // in percent of the frame width, both rounded half to even: 30 of 3072 points is 0.98 percent,
    // so 1; a box 10 wide and 4 tall in a 64-wide frame is 15.6 percent, so 16.
    void Measure(const MotionParameters& p, const std::array<bool, 5>& shown, int frameWidth) {
        const auto area = [](const Plane& map) {
            return static_cast<std::int16_t>(RoundHalfEven(reference::CountNonZeros(map) * 100.0 /
                                                           (map.Width() * map.Height())));
        };
        const auto size = [&](const ObjectBox& b) {
            const int side = std::max(b.MaxX - b.MinX + 1, b.MaxY - b.MinY + 1);
            return static_cast<std::int16_t>(RoundHalfEven(side * 100.0 / frameWidth));
        };
        // Reset each frame, so a measure that is not computed reads -1 and its box is empty.
        edgeArea = edgeSize = lumaArea = lumaSize = -1;
        edgeBox = lumaBox = ObjectBox{};
        bool reacts = false;
        if (shown[3] || p.DetectEdgeArea) {
            edgeArea = area(change.BoldEdge);
            // A shown view computes a measure only for display; only an enabled test can make the
            // frame react, by going above its percentage.
            reacts |= p.DetectEdgeArea && edgeArea > p.PerCents_EdgeAreaDetect;
        }
        if (shown[3] || p.DetectEdgeSize) {
            edgeBox = reference::Detect_LargestSolidNonZero(change.BoldEdge);
            edgeSize = size(edgeBox);
            reacts |= p.DetectEdgeSize && edgeSize > p.PerCents_EdgeSizeDetect;
        }
        if (shown[1] || p.DetectLumaArea) {
            lumaArea = area(change.Luma);
            reacts |= p.DetectLumaArea && lumaArea > p.PerCents_LumaAreaDetect;
        }
        if (shown[1] || p.DetectLumaSize) {
            lumaBox = reference::Detect_LargestSolidNonZero(change.Luma);
            lumaSize = size(lumaBox);
            reacts |= p.DetectLumaSize && lumaSize > p.PerCents_LumaSizeDetect;
        }
        reacts |= p.DetectLumaMinDelta && lumaDelta < p.LumaMinDelta;
        // Counts consecutive reacting frames; a frame that does not react starts the count again
        // at 0.
        reactionCount = reacts ? reactionCount + 1 : 0;
    }
};

// Run 0 uses the loader defaults; runs 1 to 5 draw random levels and neighbour minimums, with each
// test on at probability 0.15, and gamma 0.6 on run 3 only.
TEST(Differential, WholeFramesOfMovingContentMatchTheModel) {
    const int sizes[][2] = {{64, 48}, {97, 31}, {160, 120}, {3, 3}, {2, 9}};
    std::mt19937 rng(5);
    std::bernoulli_distribution coin(0.5);
    std::bernoulli_distribution rare(0.15);
    std::uniform_int_distribution<int> around(0, 5), level(0, 40), minLevel(0, 12);
    int framesWithBoth = 0;
    for (const auto& size : sizes) {
        for (int run = 0; run < 6; ++run) {
            MotionParameters p = run == 0 ? LoaderDefaults() : Quiet();
            if (run > 0) {
                p.EdgeDetectLevel = static_cast<std::int16_t>(level(rng));
                p.LumaDetectLevel = static_cast<std::int16_t>(level(rng));
                p.EdgeLevelRelative = coin(rng);
                p.LumaLevelRelative = coin(rng);
                p.EdgeDetectMinLevel = static_cast<std::int16_t>(minLevel(rng));
                p.LumaDetectMinLevel = static_cast<std::int16_t>(minLevel(rng));
                p.EdgePointsAround = static_cast<std::int16_t>(around(rng));
                p.EdgeDiffPointsAround = static_cast<std::int16_t>(around(rng));
                p.LumaDiffPointsAround = static_cast<std::int16_t>(around(rng));
                p.DetectEdgeArea = rare(rng);
                p.DetectEdgeSize = rare(rng);
                p.DetectLumaArea = rare(rng);
                p.DetectLumaSize = rare(rng);
                p.DetectLumaMinDelta = rare(rng);
                p.VideoGamma = run == 3 ? 0.6f : 1.0f;
            }
            const int w = size[0], h = size[1];
            EngineRig rig(p, w, -h, 8, EngineRig::Whole(w, h));
            rig.engine.SetWatchArea();
            Model model(w, h);
            Scene scene(w, h, static_cast<std::uint32_t>(run * 31 + w));
            for (int n = 0; n < 14; ++n) {
                // Each view is shown with probability 1/4 and changes every frame, so maps go
                // stale and are taken up again mid-run.
                for (bool& s : rig.shown) s = coin(rng) && coin(rng);
                const std::vector<std::uint8_t> points = scene.Frame(n);
                rig.Copy(points);
                MotionEngine& e = rig.engine;
                FrameImages& cur = model.slots[model.current];
                // The model takes the luma the engine copied in, and the assertion checks that the
                // copy kept the scene's points exactly.
                std::memcpy(cur.Luma.Data(), e.Current().Luma.Data(), cur.Luma.Size());
                ASSERT_TRUE(std::equal(points.begin(), points.end(), cur.Luma.Data()));
                e.ProcessFrame();
                // The model applies the engine's own gamma table, so this test does not check the
                // table's values.
                model.Process(rig.pars, rig.shown, e.GammaTable.data());
                const std::string where = std::to_string(w) + "x" + std::to_string(h) + " run " +
                                          std::to_string(run) + " frame " + std::to_string(n);
                ASSERT_EQ(e.LumaDelta, model.lumaDelta) << where;
                ASSERT_EQ(e.EdgeLevelNow, model.edgeLevel) << where;
                ASSERT_EQ(e.LumaLevelNow, model.lumaLevel) << where;
                // Both slots are compared, so a map skipped this frame must hold the same stale
                // contents on both sides.
                for (int s = 0; s < 2; ++s) {
                    ASSERT_TRUE(SamePlane(e.FrameSlots[s].Luma, model.slots[s].Luma)) << where;
                    ASSERT_TRUE(SamePlane(e.FrameSlots[s].Raw, model.slots[s].Raw)) << where;
                    ASSERT_TRUE(SamePlane(e.FrameSlots[s].BoldEdge, model.slots[s].BoldEdge))
                        << where;
                    ASSERT_EQ(e.FrameSlots[s].LumaMin, model.slots[s].LumaMin) << where;
                    ASSERT_EQ(e.FrameSlots[s].LumaMax, model.slots[s].LumaMax) << where;
                }
                ASSERT_TRUE(SamePlane(e.ChangeImages.Raw, model.change.Raw)) << where;
                ASSERT_TRUE(SamePlane(e.ChangeImages.BoldEdge, model.change.BoldEdge)) << where;
                ASSERT_TRUE(SamePlane(e.ChangeImages.Luma, model.change.Luma)) << where;
                // The real change maps also feed the labelling comparison.
                ASSERT_EQ(e.Detect_LargestSolidNonZero(e.ChangeImages.Luma),
                          reference::Detect_LargestSolidNonZero(model.change.Luma))
                    << where;
                ASSERT_EQ(e.Detect_LargestSolidNonZero(e.ChangeImages.BoldEdge),
                          reference::Detect_LargestSolidNonZero(model.change.BoldEdge))
                    << where;
                // Counts frames in which both change maps have set points, for the check after the
                // loops that the content moved.
                if (reference::CountNonZeros(model.change.Luma) > 0 &&
                    reference::CountNonZeros(model.change.BoldEdge) > 0) {
                    ++framesWithBoth;
                }
                // Measures are taken only after the maps are known to be equal, so a mismatch here
                // lies in measuring or deciding.
                e.UpdateAttention();
                model.Measure(rig.pars, rig.shown, w);
                ASSERT_EQ(e.EdgeAreaPercent, model.edgeArea) << where;
                ASSERT_EQ(e.EdgeSizePercent, model.edgeSize) << where;
                ASSERT_EQ(e.EdgeObjectBox, model.edgeBox) << where;
                ASSERT_EQ(e.LumaAreaPercent, model.lumaArea) << where;
                ASSERT_EQ(e.LumaSizePercent, model.lumaSize) << where;
                ASSERT_EQ(e.LumaObjectBox, model.lumaBox) << where;
                ASSERT_EQ(e.ReactionCount, model.reactionCount) << where;
                // Engine and model advance together: after the first frame, previous is 0 and
                // current is 1; after the second, the reverse.
                e.SwapFrameImages();
                model.previous = model.current;
                model.current = (model.current + 1) % 2;
            }
        }
    }
    // The content did move: most comparisons were made on non-empty change maps.
    EXPECT_GT(framesWithBoth, 20);
}

}  // namespace
}  // namespace tarnwick::test
