// Reaction measures, the largest object and the activity decision.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "EngineRig.h"
#include "Reference.h"

namespace tarnwick::test {
namespace {

// Each case marks `changed` of the 200 points, row by row from the top left, and the percentage
// rounds half to even: 1 point is 0.5 % and gives 0, 3 points are 1.5 % and give 2, 21 are 10.5 %
// and give 10. A reaction needs the percentage to exceed PerCents_LumaAreaDetect, so 10 does not
// react while 22 points (11 %) do.
TEST(DetectMotion, AreaPercentRoundsHalfToEven) {
    // A 10 x 20 watch area has 200 points.
    struct Case {
        int changed;
        std::int16_t percent;
        bool reacts;
    };
    const Case cases[] = {{0, 0, false},   {1, 0, false},  {3, 2, false},
                          {21, 10, false}, {22, 11, true}, {200, 100, true}};
    for (const Case& c : cases) {
        MotionParameters p = Quiet();
        p.DetectLumaArea = true;
        p.PerCents_LumaAreaDetect = 10;
        EngineRig rig(p, 320, 240, 8, WatchRect{0, 0, 10, 20});
        rig.engine.SetWatchArea();
        for (int i = 0; i < c.changed; ++i) {
            // Marks alternate between 255 and 128, so any non-zero value counts as changed, not
            // only 255.
            rig.engine.ChangeImages.Luma(i % 10, i / 10) = (i % 2) ? 255 : 128;
        }
        EXPECT_EQ(rig.engine.DetectMotion(), c.reacts) << c.changed;
        EXPECT_EQ(rig.engine.LumaAreaPercent, c.percent) << c.changed;
        // With only the luma area test on, the size and edge area measures stay at -1.
        EXPECT_EQ(rig.engine.LumaSizePercent, -1);
        EXPECT_EQ(rig.engine.EdgeAreaPercent, -1);
    }
}

// The side counts points, MaxX - MinX + 1, so the zero box of an empty map still has a side of 1:
// 1 of 100 gives 1 %, and 1 of 200 is 0.5 %, which rounds to the even 0. A 40-point side over 320
// is 12.5 % and also rounds to the even 12; 33 of 300 is exactly 11.
TEST(DetectMotion, SizeIsTheLargerSideOverTheFrameWidth) {
    struct Case {
        int width, height;  // of the object
        int frameWidth;
        std::int16_t percent;
    };
    const Case cases[] = {{40, 10, 320, 12}, {10, 40, 320, 12}, {33, 2, 300, 11},
                          {0, 0, 320, 0},    {0, 0, 100, 1},    {0, 0, 200, 0}};
    for (const Case& c : cases) {
        MotionParameters p = Quiet();
        p.DetectEdgeSize = true;
        EngineRig rig(p, c.frameWidth, 240, 8, WatchRect{0, 0, 60, 60});
        rig.engine.SetWatchArea();
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                rig.engine.ChangeImages.BoldEdge(5 + x, 7 + y) = 255;
            }
        }
        rig.engine.DetectMotion();
        EXPECT_EQ(rig.engine.EdgeSizePercent, c.percent) << c.width << "x" << c.height;
        // A map without marks gives ObjectBox{}; otherwise the box spans the filled rectangle
        // placed at (5, 7).
        const ObjectBox expected = c.width == 0
                                       ? ObjectBox{}
                                       : ObjectBox{5, 7, static_cast<std::int16_t>(5 + c.width - 1),
                                                   static_cast<std::int16_t>(7 + c.height - 1)};
        EXPECT_EQ(rig.engine.EdgeObjectBox, expected);
    }
}

// One labelling case: the map as rows of '.' (empty) and 'X' (marked), and the box expected for
// it.
struct ObjectCase {
    const char* name;
    std::vector<const char*> rows;
    ObjectBox box;
};

TEST(Detect_LargestSolidNonZero, WorkedShapes) {
    const ObjectCase cases[] = {
        {"U shape is one object",
         {"..........", ".X....X...", ".X....X...", ".X....X...", ".XXXXXX...", ".........."},
         {1, 1, 6, 4}},
        {"corner-touching pair is one object",
         {"........", ".XX.....", ".XX.....", "...XX...", "...XX...", "........"},
         {1, 1, 4, 4}},
        {"anti-diagonal corner pair is one object",
         {"........", "....XX..", "....XX..", "..XX....", "..XX....", "........"},
         {2, 1, 5, 4}},
        // Two objects of extent 4. The U's first point comes first, but its root is the
        // label that its right arm starts in row 1, higher than the bar's label from row 0;
        // the bar has the lowest root label and wins.
        {"tie goes to the lowest root label",
         {"X.....XXXXX.", "X...X.......", "X...X.......", "X...X.......", "XXXXX......."},
         {6, 0, 10, 0}},
        {"tie between equal bars goes to the first",
         {"XXX..XXX", "........", "XXX....."},
         {0, 0, 2, 0}},
        {"width is weighed before height", {"XXX.X", "....X", "....X"}, {0, 0, 2, 0}},
        {"taller object beats wider one", {"XXX..X", ".....X", ".....X", ".....X"}, {5, 0, 5, 3}},
        {"single points only give the zero box", {"X.X.", "....", ".X.X"}, {0, 0, 0, 0}},
        {"empty map", {"....", "...."}, {0, 0, 0, 0}},
        {"object on the last column and row", {".....", ".....", "....X", "...XX"}, {3, 2, 4, 3}},
        {"W shape joins three arms", {"X.X.X", "X.X.X", "XXXXX"}, {0, 0, 4, 2}},
    };
    for (const ObjectCase& c : cases) {
        // The first row sets the width, so every row of a case must be equally long; the watch
        // area covers exactly the map.
        const int width = static_cast<int>(std::char_traits<char>::length(c.rows[0]));
        const int height = static_cast<int>(c.rows.size());
        EngineRig rig(
            Quiet(), 64, 64, 8,
            WatchRect{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)});
        rig.engine.SetWatchArea();
        Plane& map = rig.engine.ChangeImages.Luma;
        FillPlane(map, c.rows);
        // The engine and the reference labelling must both give the expected box for the same map.
        EXPECT_EQ(rig.engine.Detect_LargestSolidNonZero(map), c.box) << c.name;
        EXPECT_EQ(reference::Detect_LargestSolidNonZero(map), c.box) << c.name << " (direct)";
    }
}

// Values 128, 255 and 1 all count, and marks on the first and the last point of the 37 x 5 area
// check that both ends are reached.
TEST(Count_NonZeros, CountsEveryMark) {
    EngineRig rig(Quiet(), 64, 64, 8, WatchRect{0, 0, 37, 5});
    rig.engine.SetWatchArea();
    Plane& map = rig.engine.ChangeImages.BoldEdge;
    map(0, 0) = 128;
    map(36, 4) = 255;
    map(17, 2) = 1;
    EXPECT_EQ(rig.engine.Count_NonZeros(map), 3);
}

// A reaction needs LumaDelta strictly below LumaMinDelta: 19 under 20 reacts, 20 under 20 does
// not, and a negative delta reacts too.
TEST(DetectMotion, TestsCompareStrictly) {
    struct Case {
        std::int16_t delta;
        std::int16_t minDelta;
        bool reacts;
    };
    for (const Case& c :
         {Case{19, 20, true}, Case{20, 20, false}, Case{0, 1, true}, Case{-1, 20, true}}) {
        MotionParameters p = Quiet();
        p.DetectLumaMinDelta = true;
        p.LumaMinDelta = c.minDelta;
        EngineRig rig(p, 320, 240, 8, WatchRect{0, 0, 4, 4});
        rig.engine.SetWatchArea();
        rig.engine.LumaDelta = c.delta;
        EXPECT_EQ(rig.engine.DetectMotion(), c.reacts) << c.delta << " < " << c.minDelta;
    }
}

// All 256 points are 128, so ProcessFrame measures a LumaDelta of 0, which is below the minimum of
// 20 and makes the spread test react.
TEST(DetectMotion, UniformPictureReactsThroughTheSpreadTest) {
    MotionParameters p = Quiet();
    p.DetectLumaMinDelta = true;
    p.LumaMinDelta = 20;
    EngineRig rig(p, 16, -16, 8, EngineRig::Whole(16, 16));
    rig.engine.SetWatchArea();
    rig.Copy(std::vector<std::uint8_t>(256, 128));
    rig.engine.ProcessFrame();
    EXPECT_EQ(rig.engine.LumaDelta, 0);
    EXPECT_TRUE(rig.engine.DetectMotion());
}

// The stale marks and the preset EdgeObjectBox show that DetectMotion resets every measure to -1
// and both boxes to the zero box in this setup, rather than keeping earlier values.
TEST(DetectMotion, NothingMeasuredWhenAllTestsOffAndViewsHidden) {
    MotionParameters p = Quiet();
    EngineRig rig(p, 16, -16, 8, EngineRig::Whole(16, 16));
    rig.shown = {true, false, true, false, true};
    rig.engine.SetWatchArea();
    rig.engine.ChangeImages.Luma.Data()[20] = 255;
    rig.engine.ChangeImages.BoldEdge.Data()[20] = 255;
    rig.engine.EdgeObjectBox = ObjectBox{1, 2, 3, 4};
    EXPECT_FALSE(rig.engine.DetectMotion());
    EXPECT_EQ(rig.engine.EdgeAreaPercent, -1);
    EXPECT_EQ(rig.engine.EdgeSizePercent, -1);
    EXPECT_EQ(rig.engine.LumaAreaPercent, -1);
    EXPECT_EQ(rig.engine.LumaSizePercent, -1);
    EXPECT_EQ(rig.engine.EdgeObjectBox, ObjectBox{});
    EXPECT_EQ(rig.engine.LumaObjectBox, ObjectBox{});
}

// A watch area without points: nothing to measure, the percentages of the area stay -1.
TEST(DetectMotion, EmptyWatchAreaLeavesTheAreaUnmeasured) {
    for (const WatchRect box : {WatchRect{0, 0, 0, 5}, WatchRect{0, 0, 5, 0}}) {
        EngineRig rig(LoaderDefaults(), 100, -16, 8, box);
        rig.shown = {true, true, true, true, true};
        rig.engine.SetWatchArea();
        rig.engine.ProcessFrame();
        rig.engine.UpdateAttention();
        EXPECT_EQ(rig.engine.EdgeAreaPercent, -1);
        EXPECT_EQ(rig.engine.LumaAreaPercent, -1);
        EXPECT_EQ(rig.engine.EdgeSizePercent, 1);  // the zero box, one point of 100
        EXPECT_EQ(rig.engine.LumaObjectBox, ObjectBox{});
    }
}

// All tests are off, so nothing reacts, but the two shown change views still get their measures.
// The 5 of 100 points give 5 %, and the 5-point side over the frame width of 100 gives 5 %; the
// 8-point edge line gives 8 % both ways.
TEST(DetectMotion, ShownViewsGetTheirMeasuresWithoutATest) {
    MotionParameters p = Quiet();
    EngineRig rig(p, 100, -16, 8, WatchRect{0, 0, 10, 10});
    rig.shown[ViewEdgeChange] = true;
    rig.shown[ViewLumaChange] = true;
    rig.engine.SetWatchArea();
    for (int x = 2; x < 7; ++x) rig.engine.ChangeImages.Luma(x, 3) = 255;      // 5 points
    for (int y = 1; y < 9; ++y) rig.engine.ChangeImages.BoldEdge(4, y) = 128;  // 8 points
    EXPECT_FALSE(rig.engine.DetectMotion());
    EXPECT_EQ(rig.engine.LumaAreaPercent, 5);
    EXPECT_EQ(rig.engine.LumaSizePercent, 5);
    EXPECT_EQ(rig.engine.LumaObjectBox, (ObjectBox{2, 3, 6, 3}));
    EXPECT_EQ(rig.engine.EdgeAreaPercent, 8);
    EXPECT_EQ(rig.engine.EdgeSizePercent, 8);
    EXPECT_EQ(rig.engine.EdgeObjectBox, (ObjectBox{4, 1, 4, 8}));
}

// Activity driven through the spread test: a reacting frame has spread 0, a quiet one 100.
struct Frame {
    bool reacts;
    DateTime time;
    std::int32_t count;
    bool on;
    int soundTimeZeroed;
};

// Sets the clock and LumaDelta for each frame before calling UpdateAttention: 0 is under the
// minimum of 20 and reacts, while 100 does not. ClearAttention starts every run from no activity.
void RunFrames(std::int32_t times, std::int16_t keep, const std::vector<Frame>& frames) {
    MotionParameters p = Quiet();
    p.DetectLumaMinDelta = true;
    p.LumaMinDelta = 20;
    p.MotionTimes_Attention = times;
    p.Seconds_KeepAttention = keep;
    EngineRig rig(p, 8, 8, 8, EngineRig::Whole(8, 8));
    rig.engine.SetWatchArea();
    rig.engine.ClearAttention();
    int n = 0;
    for (const Frame& f : frames) {
        ++n;
        rig.now = f.time;
        rig.engine.LumaDelta = f.reacts ? 0 : 100;
        rig.engine.UpdateAttention();
        EXPECT_EQ(rig.engine.ReactionCount, f.count) << "frame " << n;
        EXPECT_EQ(rig.engine.AttentionOn, f.on) << "frame " << n;
        EXPECT_EQ(rig.soundTimeZeroed, f.soundTimeZeroed) << "frame " << n;
    }
}

// A quiet frame resets ReactionCount to 0 but does not turn activity off. Reaching
// MotionTimes_Attention reactions in a row turns activity on and zeroes the alarm time once.
TEST(UpdateAttention, RunOfReactionsRaisesActivity) {
    // MotionTimes_Attention 2: R, quiet, R, R turns activity on at the fourth frame.
    RunFrames(2, 3,
              {{true, 100, 1, false, 0},
               {false, 100, 0, false, 0},
               {true, 100, 1, false, 0},
               {true, 100, 2, true, 1},
               {true, 101, 3, true, 1},
               {false, 101, 0, true, 1}});
}

// Traced with keep 3: activity renewed at 100 stays on at 103, since 103 - 100 is not over 3, and
// ends at 104. A renewal needs the count to reach 2, so the run renewed at 114 holds through 117
// and ends at 118.
TEST(UpdateAttention, ActivityHeldForTheKeepTime) {
    // Seconds_KeepAttention 3: on while frames come within 3 s of the last renewal.
    RunFrames(2, 3,
              {{true, 100, 1, false, 0},
               {true, 100, 2, true, 1},
               {false, 101, 0, true, 1},
               {false, 103, 0, true, 1},
               {true, 103, 1, true, 1},  // a single reaction does not renew
               {false, 104, 0, false, 1},
               {true, 110, 1, false, 1},
               {true, 111, 2, true, 2},  // a new activity zeroes the alarm time again
               {true, 114, 3, true, 2},
               {false, 117, 0, true, 2},
               {false, 118, 0, false, 2}});
}

TEST(UpdateAttention, NoActivityBeforeAFirstRun) {
    // AttentionTime starts at the zero date-time, long past.
    RunFrames(3, 999, {{false, 1000000, 0, false, 0}, {true, 1000000, 1, false, 0}});
}

// A count already at the int32 maximum stays there instead of wrapping. The reaction still turns
// activity on and stamps AttentionTime with the rig's clock.
TEST(UpdateAttention, CountStopsAtItsLargestValue) {
    MotionParameters p = Quiet();
    p.DetectLumaMinDelta = true;
    p.LumaMinDelta = 20;
    EngineRig rig(p, 8, 8, 8, EngineRig::Whole(8, 8));
    rig.engine.SetWatchArea();
    rig.engine.ReactionCount = std::numeric_limits<std::int32_t>::max();
    rig.engine.LumaDelta = 0;
    rig.engine.UpdateAttention();
    EXPECT_EQ(rig.engine.ReactionCount, std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(rig.engine.AttentionOn);
    EXPECT_EQ(rig.engine.AttentionTime, rig.now);
}

}  // namespace
}  // namespace tarnwick::test
