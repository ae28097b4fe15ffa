// Contour and change maps: contour rule, neighbour filter, comparisons, levels and which
// map is computed when.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "EngineRig.h"
#include "Reference.h"

namespace tarnwick::test {
namespace {

// A point is marked 255 when brightness steps by the level or more towards its right or lower
// neighbour; the last column and last row lack those neighbours and stay 0.
TEST(BuildContour, VerticalStepEdge) {
    // Brightness 0 in columns 0..9, 200 from column 10 on; level 10.
    EngineRig rig(Quiet(), 20, -10, 8, EngineRig::Whole(20, 10));
    rig.engine.SetWatchArea();
    FrameImages& slot = rig.engine.Current();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            slot.Luma(x, y) = x < 10 ? 0 : 200;
        }
    }
    rig.engine.BuildContour(slot, 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Column 9 steps from 0 to 200 at column 10, and 200 >= 10, while column 10 faces 200
            // on its right. Row 9 has the same step yet stays 0, being the last row.
            const int expected = (x == 9 && y < 9) ? 255 : 0;
            ASSERT_EQ(slot.Raw(x, y), expected) << x << "," << y;
        }
    }
}

TEST(BuildContour, HorizontalStepEdge) {
    EngineRig rig(Quiet(), 12, -10, 8, EngineRig::Whole(12, 10));
    rig.engine.SetWatchArea();
    FrameImages& slot = rig.engine.Current();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            slot.Luma(x, y) = y < 5 ? 0 : 200;
        }
    }
    rig.engine.BuildContour(slot, 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Row 4 steps from 0 to 200 at row 5; column 11, the last column, stays 0 though it
            // sees the same step.
            const int expected = (y == 4 && x < 11) ? 255 : 0;
            ASSERT_EQ(slot.Raw(x, y), expected) << x << "," << y;
        }
    }
}

// A difference of 0 reaches any level of 0 or below, so on a uniform plane every point with a
// right and a lower neighbour is marked: the 4 x 3 points of a 5 x 4 plane.
TEST(BuildContour, LevelAtOrBelowZeroMarksEveryOtherPoint) {
    EngineRig rig(Quiet(), 5, -4, 8, EngineRig::Whole(5, 4));
    rig.engine.SetWatchArea();
    FrameImages& slot = rig.engine.Current();  // uniform 0
    for (std::int16_t level : {std::int16_t{0}, std::int16_t{-4}}) {
        rig.engine.BuildContour(slot, level);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(slot.Raw(x, y), (x < 4 && y < 3) ? 255 : 0) << x << "," << y;
            }
        }
    }
}

// The 3 x 3 block in the middle of a 7 x 7 plane: centre 4 neighbours, side middles 3,
// corners 2.
TEST(FilterByNeighbours, BlockKeepsPointsWithEnoughNeighbours) {
    // minimum is the count of set neighbours a set point needs to stay; rows give the expected
    // plane, X for a set point.
    struct Case {
        std::int16_t minimum;
        const char* rows[7];
    };
    // A point stays when its set neighbours reach the minimum: -1 and 2 keep all nine, 3 drops the
    // four corners, 4 keeps only the centre, 5 keeps none.
    const Case cases[] = {
        {-1, {".......", ".......", "..XXX..", "..XXX..", "..XXX..", ".......", "......."}},
        {2, {".......", ".......", "..XXX..", "..XXX..", "..XXX..", ".......", "......."}},
        {3, {".......", ".......", "...X...", "..XXX..", "...X...", ".......", "......."}},
        {4, {".......", ".......", ".......", "...X...", ".......", ".......", "......."}},
        {5, {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case, so no output of an earlier case is left in the destination.
        EngineRig rig(Quiet(), 7, -7, 8, EngineRig::Whole(7, 7));
        rig.engine.SetWatchArea();
        // Two of the rig's change planes, already 7 x 7 after SetWatchArea, serve as source and
        // destination.
        Plane& source = rig.engine.ChangeImages.Raw;
        Plane& destination = rig.engine.ChangeImages.Luma;
        FillPlane(source,
                  {".......", ".......", "..XXX..", "..XXX..", "..XXX..", ".......", "......."});
        rig.engine.FilterByNeighbours(destination, source, c.minimum);
        Plane expected;
        expected.Allocate(7, 7);
        FillPlane(expected, {c.rows, c.rows + 7});
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                ASSERT_EQ(destination(x, y), expected(x, y))
                    << "minimum " << c.minimum << " at " << x << "," << y;
            }
        }
    }
}

TEST(FilterByNeighbours, IsolatedPointGoesAndBorderIsNeverWritten) {
    EngineRig rig(Quiet(), 6, -5, 8, EngineRig::Whole(6, 5));
    rig.engine.SetWatchArea();
    Plane& source = rig.engine.ChangeImages.Raw;
    Plane& destination = rig.engine.ChangeImages.Luma;
    source(3, 2) = 255;
    // Set in the destination first, so the check shows the filter writes 0 over a point it drops
    // rather than skipping it.
    destination(3, 2) = 255;
    rig.engine.FilterByNeighbours(destination, source, 1);
    EXPECT_EQ(destination(3, 2), 0);

    // A full plane with minimum 0: interior copied, border keeps what it held.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            source(x, y) = 128;
            destination(x, y) = 7;
        }
    }
    // Every interior point of the full plane has 4 set neighbours, reaching 0, and takes the
    // source's 128; the 7s on the border show it was left alone.
    rig.engine.FilterByNeighbours(destination, source, 0);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool border = x == 0 || y == 0 || x == 5 || y == 4;
            EXPECT_EQ(destination(x, y), border ? 7 : 128) << x << "," << y;
        }
    }
}

// A point only in the previous contour becomes 128 (gone), one only in the current contour 255
// (appeared), and one in both or in neither 0.
TEST(CompareContours, MovedPointGivesGoneAndAppeared) {
    EngineRig rig(Quiet(), 6, -3, 8, EngineRig::Whole(6, 3));
    rig.engine.SetWatchArea();
    Plane& previous = rig.engine.FrameSlots[0].BoldEdge;
    Plane& current = rig.engine.FrameSlots[1].BoldEdge;
    previous(2, 1) = 255;
    current(3, 1) = 255;
    previous(5, 2) = 255;  // unchanged contour point
    current(5, 2) = 255;
    Plane& out = rig.engine.ChangeImages.Raw;
    rig.engine.CompareContours(out, previous, current);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            int expected = 0;
            if (x == 2 && y == 1) expected = 128;
            if (x == 3 && y == 1) expected = 255;
            EXPECT_EQ(out(x, y), expected) << x << "," << y;
        }
    }
}

TEST(CompareLuma, ThresholdIsAtLeastTheLevel) {
    struct Case {
        std::uint8_t previous, current;
        std::int16_t level;
        std::uint8_t out;
    };
    // A point is set when the absolute brightness difference is at least the level: 100 and 110
    // differ by 10 and reach 10 in either direction, 9 does not; 255 is the largest possible
    // difference, so level 256 never sets; equal points set at level 0 or below.
    const Case cases[] = {{100, 110, 10, 255}, {110, 100, 10, 255}, {100, 109, 10, 0},
                          {0, 255, 255, 255},  {0, 255, 256, 0},    {7, 7, 0, 255},
                          {7, 7, -3, 255},     {7, 7, 1, 0}};
    for (const Case& c : cases) {
        EngineRig rig(Quiet(), 1, -1, 8, EngineRig::Whole(1, 1));
        rig.engine.SetWatchArea();
        rig.engine.FrameSlots[0].Luma(0, 0) = c.previous;
        rig.engine.FrameSlots[1].Luma(0, 0) = c.current;
        rig.engine.CompareLuma(rig.engine.ChangeImages.Raw, rig.engine.FrameSlots[0],
                               rig.engine.FrameSlots[1], c.level);
        EXPECT_EQ(rig.engine.ChangeImages.Raw(0, 0), c.out)
            << int{c.previous} << "->" << int{c.current} << " level " << c.level;
    }
}

TEST(ProcessFrame, RelativeLevelsAndTheirLowerBound) {
    struct Case {
        std::uint8_t lumaMax;
        bool relative;
        std::int16_t level, minLevel, expected;
    };
    // A relative level becomes the rounded level * LumaMax / 255, raised to the minimum: 200 * 10
    // / 255 = 7.84 gives 8; 100 * 10 / 255 = 3.92 gives 4, raised to 5; 0 gives 0, raised to 5. A
    // fixed level ignores the minimum: 3 stays 3 below 5, and 10 below 50.
    const Case cases[] = {{200, true, 10, 5, 8},   {100, true, 10, 5, 5}, {255, true, 10, 5, 10},
                          {0, true, 10, 5, 5},     {200, false, 3, 5, 3}, {51, true, 25, 2, 5},
                          {255, false, 10, 50, 10}};
    for (const Case& c : cases) {
        MotionParameters p = Quiet();
        p.EdgeLevelRelative = c.relative;
        p.EdgeDetectLevel = c.level;
        p.EdgeDetectMinLevel = c.minLevel;
        p.LumaLevelRelative = c.relative;
        p.LumaDetectLevel = c.level;
        p.LumaDetectMinLevel = c.minLevel;
        EngineRig rig(p, 2, -1, 8, EngineRig::Whole(2, 1));
        rig.engine.SetWatchArea();
        // Two points, 0 and lumaMax, so the frame's largest brightness is lumaMax.
        const std::vector<std::uint8_t> frame = {0, c.lumaMax};
        rig.Copy(frame);
        rig.engine.ProcessFrame();
        EXPECT_EQ(rig.engine.EdgeLevelNow, c.expected) << int{c.lumaMax} << " " << c.level;
        EXPECT_EQ(rig.engine.LumaLevelNow, c.expected) << int{c.lumaMax} << " " << c.level;
    }
}

TEST(ProcessFrame, FirstFrameIsComparedWithItself) {
    struct Case {
        std::int16_t lumaLevel, pointsAround;
        bool interiorSet;
    };
    // Every difference is 0, so level 0 or below sets every point and level 10 none. Each interior
    // point of the set 6 x 5 plane has 4 set neighbours, so minimums up to 4 keep the interior and
    // 5 drops it; the border is never written and stays 0. A contour compared with itself has no
    // gone or appeared point, so the edge change stays 0.
    for (const Case& c : {Case{0, 4, true}, Case{0, 0, true}, Case{0, 5, false}, Case{10, 0, false},
                          Case{-1, 3, true}}) {
        MotionParameters p = Quiet();
        p.DetectLumaArea = true;
        p.DetectEdgeArea = true;
        p.LumaDetectLevel = c.lumaLevel;
        p.LumaDiffPointsAround = c.pointsAround;
        p.EdgeDetectLevel = 1;
        EngineRig rig(p, 6, -5, 8, EngineRig::Whole(6, 5));
        rig.engine.SetWatchArea();
        std::vector<std::uint8_t> frame(30);
        // A step of 37 per point, wrapping at 256, gives neighbouring points different brightness,
        // so a comparison with any other frame would show differences.
        for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 37);
        rig.Copy(frame);
        rig.engine.ProcessFrame();
        const Plane& luma = rig.engine.ChangeImages.Luma;
        const Plane& edge = rig.engine.ChangeImages.BoldEdge;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                const bool interior = x > 0 && y > 0 && x < 5 && y < 4;
                EXPECT_EQ(luma(x, y), interior && c.interiorSet ? 255 : 0) << x << "," << y;
                EXPECT_EQ(edge(x, y), 0);
            }
        }
    }
}

// Which maps a frame computes: a map that is not computed keeps what it held.
TEST(ProcessFrame, ComputesOnlyTheMapsThatAreNeeded) {
    struct Case {
        std::array<bool, 5> shown;
        bool edgeArea, edgeSize, lumaArea, lumaSize;
        bool contour, edgeChange, lumaChange;
    };
    // Views 0 and 4 need no map; view 2 needs the contour, view 3 the contour and its change, view
    // 1 the brightness change. Edge tests need the contour and its change, brightness tests the
    // brightness change.
    const Case cases[] = {
        {{false, false, false, false, false}, false, false, false, false, false, false, false},
        {{false, false, true, false, false}, false, false, false, false, true, false, false},
        {{false, false, false, true, false}, false, false, false, false, true, true, false},
        {{false, true, false, false, false}, false, false, false, false, false, false, true},
        {{true, false, false, false, true}, false, false, false, false, false, false, false},
        {{false, false, false, false, false}, true, false, false, false, true, true, false},
        {{false, false, false, false, false}, false, true, false, false, true, true, false},
        {{false, false, false, false, false}, false, false, true, false, false, false, true},
        {{false, false, false, false, false}, false, false, false, true, false, false, true},
    };
    // 77 is none of 0, 128 and 255, the values these maps hold, so a changed point means the map
    // was computed. Point 3,3 is interior, which the neighbour filters do write.
    constexpr std::uint8_t kOld = 77;
    for (const Case& c : cases) {
        MotionParameters p = Quiet();
        p.DetectEdgeArea = c.edgeArea;
        p.DetectEdgeSize = c.edgeSize;
        p.DetectLumaArea = c.lumaArea;
        p.DetectLumaSize = c.lumaSize;
        EngineRig rig(p, 8, -8, 8, EngineRig::Whole(8, 8));
        rig.shown = c.shown;
        rig.engine.SetWatchArea();
        MotionEngine& e = rig.engine;
        e.Current().Raw(3, 3) = kOld;
        e.Current().BoldEdge(3, 3) = kOld;
        e.ChangeImages.Raw(3, 3) = kOld;
        e.ChangeImages.BoldEdge(3, 3) = kOld;
        e.ChangeImages.Luma(3, 3) = kOld;
        e.ProcessFrame();
        EXPECT_EQ(e.Current().Raw(3, 3) != kOld, c.contour);
        EXPECT_EQ(e.Current().BoldEdge(3, 3) != kOld, c.contour);
        EXPECT_EQ(e.ChangeImages.BoldEdge(3, 3) != kOld, c.edgeChange);
        EXPECT_EQ(e.ChangeImages.Luma(3, 3) != kOld, c.lumaChange);
        // The raw change map is the scratch plane of both comparisons, so it changes when either
        // one runs.
        EXPECT_EQ(e.ChangeImages.Raw(3, 3) != kOld, c.edgeChange || c.lumaChange);
    }
}

// When both comparisons run, the brightness comparison comes last, so the raw change map holds its
// result, checked against the reference for the same slots and level.
TEST(ProcessFrame, RawChangeMapEndsWithTheBrightnessChange) {
    MotionParameters p = Quiet();
    p.DetectEdgeArea = true;
    p.DetectLumaArea = true;
    p.EdgeDetectLevel = 1;
    EngineRig rig(p, 9, -7, 8, EngineRig::Whole(9, 7));
    rig.engine.SetWatchArea();
    std::vector<std::uint8_t> a(63), b(63);
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<std::uint8_t>(i * 11);
        b[i] = static_cast<std::uint8_t>(i * 13 + 5);
    }
    // Step moves on to the other slot after frame a, so b is compared with a; no step follows, so
    // Previous() and Current() still name those two slots for the reference.
    rig.Step(a);
    rig.Copy(b);
    rig.engine.ProcessFrame();
    Plane expected;
    expected.Allocate(9, 7);
    reference::CompareLuma(expected, rig.engine.Previous(), rig.engine.Current(),
                           rig.engine.LumaLevelNow);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            ASSERT_EQ(rig.engine.ChangeImages.Raw(x, y), expected(x, y)) << x << "," << y;
        }
    }
}

// A view opened during a run: the previous slot's contour was last computed long ago.
TEST(ProcessFrame, ContourChangeAgainstAStaleContourOfThePreviousSlot) {
    MotionParameters p = Quiet();
    p.EdgeDetectLevel = 10;
    // With both neighbour minimums 0, every interior contour point passes both filters, so the
    // change map shows the raw contour points.
    p.EdgePointsAround = 0;
    p.EdgeDiffPointsAround = 0;
    EngineRig rig(p, 6, -6, 8, EngineRig::Whole(6, 6));
    rig.engine.SetWatchArea();
    std::vector<std::uint8_t> edge(36, 0);
    for (int y = 0; y < 6; ++y) edge[static_cast<std::size_t>(y * 6 + 3)] = 200;
    const std::vector<std::uint8_t> flat(36, 0);
    rig.Step(edge);  // slot 0, nothing computed: views hidden, tests off
    rig.Step(edge);  // slot 1
    rig.shown[ViewEdgeChange] = true;
    // At level 10 the contour marks column 2 (0 to 200 on its right) and column 3 (200 to 0), not
    // column 4; slot 1 has no contour, so both appear as 255.
    rig.Step(edge);  // slot 0 again: compared with slot 1, whose contour is the 0 of allocation
    const Plane& change = rig.engine.ChangeImages.BoldEdge;
    // The contour on both sides of the bright column appeared.
    EXPECT_EQ(change(2, 2), 255);
    EXPECT_EQ(change(3, 2), 255);
    EXPECT_EQ(change(4, 2), 0);
    // The flat frame has no contour, so the two columns of slot 0's contour read 128, gone.
    rig.Step(flat);  // slot 1 against slot 0's contour: the contour is gone
    EXPECT_EQ(change(2, 2), 128);
    EXPECT_EQ(change(3, 2), 128);
}

}  // namespace
}  // namespace tarnwick::test
