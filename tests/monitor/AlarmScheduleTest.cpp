// The alarm schedule of the per-frame detector step, as tables of frames on an injected clock,
// and the first sound of an activity reached through real frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/DetectorStep.h"

namespace tarnwick {
namespace {

// The four sound settings of a case, copied into MotionParameters as DoSound, SoundType,
// Seconds_RepeatSound and Seconds_KeepSound, in that order.
struct AlarmSettings {
    bool doSound = true;
    std::int16_t soundType = 0;
    std::int16_t repeat = 2;
    std::int16_t keep = 60;
};

// One frame: the clock, the engine's activity after its decision, whether the space key
// silenced the alarm before it, and what the schedule must do.
struct AlarmFrame {
    DateTime now;
    bool attention;
    // Stored into the engine's AttentionTime; the keep test measures from it, so it can lag behind
    // now once activity is over.
    DateTime attentionTime;
    bool silenceBefore;
    // True when the beep callback must be called exactly once on this frame, false when it must
    // not be called at all.
    bool beeps;
    // The value Alarm.SoundOn must hold after AlarmSchedule has run on this frame.
    bool soundOn;
};

struct AlarmCase {
    std::string name;
    AlarmSettings settings;
    std::vector<AlarmFrame> frames;
};

// Lets gtest show a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const AlarmCase& c, std::ostream* os) {
    *os << c.name;
}

class AlarmScheduleTable : public ::testing::TestWithParam<AlarmCase> {};

// Only AlarmSchedule runs here; the test sets the clock and the engine's activity itself, so each
// row of a case pins one step of the schedule.
TEST_P(AlarmScheduleTable, SoundsOnTheFramesItShould) {
    const AlarmCase& c = GetParam();
    MotionParameters pars;
    pars.DoSound = c.settings.doSound;
    pars.SoundType = c.settings.soundType;
    pars.Seconds_RepeatSound = c.settings.repeat;
    pars.Seconds_KeepSound = c.settings.keep;
    DateTime now = 0;
    int beeps = 0;
    // The clock and beep lambdas capture now and beeps by reference, so setting now in the loop
    // moves the step's clock, and every beep shows in the count.
    DetectorStep step(
        pars, [] { return WatchRect{}; }, [](int) { return false; }, [&] { return now; },
        [&] { ++beeps; });
    MotionEngine& engine = step.Engine();
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        const AlarmFrame& f = c.frames[i];
        now = f.now;
        // Clearing SoundOn before the schedule runs stands for the space key.
        if (f.silenceBefore) step.Alarm.SoundOn = false;
        // What UpdateAttention does on the rising edge of activity.
        if (f.attention && !engine.AttentionOn) step.Alarm.SoundTime = 0;
        // The rising-edge test above reads AttentionOn before this line overwrites it; in the
        // other order, no edge would ever be seen.
        engine.AttentionOn = f.attention;
        engine.AttentionTime = f.attentionTime;
        // Taking the count before each call checks every frame on its own beeps rather than on a
        // running total.
        const int before = beeps;
        step.AlarmSchedule();
        EXPECT_EQ(beeps - before, f.beeps ? 1 : 0) << "frame " << i << " at " << f.now;
        EXPECT_EQ(step.Alarm.SoundOn, f.soundOn) << "frame " << i << " at " << f.now;
        // On a silent frame SoundTime may still hold an earlier beep or may have been zeroed, so
        // it is checked only where a beep must set it to now.
        if (f.beeps) {
            EXPECT_EQ(step.Alarm.SoundTime, f.now) << "frame " << i;
        }
    }
}

// A nonzero base time, so no frame's time, T - 1 included, equals the 0 that rearms SoundTime.
constexpr DateTime T = 1'800'000'000;

// In the first case the beeps come at T, T + 2 and T + 5, each at least 2 s after the last. T + 63
// is exactly 60 s after T + 3 and still sounds; T + 64 is 61 s after it and switches the alarm
// off. With keep 0, T + 1 is already more than 0 s past the attention time T, so every frame from
// then on is rearmed and beeps.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmScheduleTable,
    ::testing::Values(
        AlarmCase{"RisingEdgeThenEveryTwoSecondsUntilKeepTimeAfterActivity",
                  {true, 0, 2, 60},
                  {{T - 1, false, 0, false, false, false},
                   {T, true, T, false, true, true},
                   {T, true, T, false, false, true},
                   {T + 1, true, T + 1, false, false, true},
                   {T + 2, true, T + 2, false, true, true},
                   {T + 3, true, T + 3, false, false, true},
                   // Activity over; the alarm goes on until more than 60 s after T + 3.
                   {T + 5, false, T + 3, false, true, true},
                   {T + 6, false, T + 3, false, false, true},
                   {T + 62, false, T + 3, false, true, true},
                   {T + 63, false, T + 3, false, false, true},
                   {T + 64, false, T + 3, false, false, false},
                   {T + 70, false, T + 3, false, false, false}}},
        AlarmCase{"RepeatZeroSoundsOnEveryFrame",
                  {true, 0, 0, 60},
                  {{T, true, T, false, true, true},
                   {T, true, T, false, true, true},
                   {T + 1, true, T + 1, false, true, true},
                   {T + 1, false, T + 1, false, true, true}}},
        AlarmCase{"KeepZeroSoundsEveryFrameAfterItsSecondWhileActivityHolds",
                  {true, 0, 2, 0},
                  {{T, true, T, false, true, true},
                   {T, true, T, false, false, true},
                   {T + 1, true, T, false, true, true},
                   {T + 1, true, T, false, true, true},
                   {T + 2, true, T, false, true, true},
                   {T + 4, false, T, false, false, false}}},
        AlarmCase{"SpaceSilencesUntilTheKeepTestRearms",
                  {true, 0, 2, 5},
                  {{T, true, T, false, true, true},
                   {T + 1, true, T, true, false, false},
                   {T + 3, true, T, false, false, false},
                   {T + 5, true, T, false, false, false},
                   // More than 5 s after the attention time: SoundTime zeroed, armed again.
                   {T + 6, true, T, false, true, true}}},
        AlarmCase{"SpaceSilencesUntilANewActivity",
                  {true, 0, 2, 60},
                  {{T, true, T, false, true, true},
                   {T + 1, true, T + 1, true, false, false},
                   {T + 3, false, T + 1, false, false, false},
                   {T + 4, true, T + 4, false, true, true}}},
        AlarmCase{"SoundTypeOneRunsTheScheduleSilently",
                  {true, 1, 2, 60},
                  {{T, true, T, false, false, true}, {T + 2, true, T + 2, false, false, true}}},
        AlarmCase{"DoSoundOffRunsNothing",
                  {false, 0, 0, 0},
                  {{T, true, T, false, false, false}, {T + 9, true, T, false, false, false}}}),
    [](const ::testing::TestParamInfo<AlarmCase>& info) { return info.param.name; });

// With SoundType 1, SoundTime still follows the repeat schedule to T and then T + 2, but the beep
// callback is never called.
TEST(AlarmSchedule, SoundTypeOneStillMovesSoundTime) {
    MotionParameters pars;
    pars.DoSound = true;
    pars.SoundType = 1;
    pars.Seconds_RepeatSound = 2;
    pars.Seconds_KeepSound = 60;
    DateTime now = T;
    int beeps = 0;
    DetectorStep step(
        pars, [] { return WatchRect{}; }, [](int) { return false; }, [&] { return now; },
        [&] { ++beeps; });
    step.Engine().AttentionOn = true;
    step.Engine().AttentionTime = T;
    step.AlarmSchedule();
    EXPECT_EQ(step.Alarm.SoundTime, T);
    now = T + 2;
    step.AlarmSchedule();
    EXPECT_EQ(step.Alarm.SoundTime, T + 2);
    EXPECT_EQ(beeps, 0);
}

// A 24-bit bottom-up frame of one grey level.
std::vector<std::uint8_t> UniformFrame(int width, int height, std::uint8_t level) {
    // Each row is padded to a multiple of 4 bytes. For a width of 32, (768 + 31) / 32 * 4 gives 96
    // bytes; for a width of 5, 15 bytes of pixels take 16.
    const int stride = (width * 24 + 31) / 32 * 4;
    return std::vector<std::uint8_t>(static_cast<std::size_t>(stride) * height, level);
}

// Through real frames: a uniform picture reacts on the spread test, so activity begins on the
// second frame, and the alarm sounds on that frame.
TEST(DetectorStepFrames, FirstSoundOnTheFrameActivityBegins) {
    // Every frame reacts and MotionTimes_Attention is 2, so activity begins on the second frame; a
    // repeat of 5 s leaves room for exactly one beep.
    MotionParameters pars = LoaderDefaultParameters();
    pars.MotionTimes_Attention = 2;
    pars.Seconds_RepeatSound = 5;
    DateTime now = T;
    int beeps = 0;
    std::vector<std::string> order;
    DetectorStep step(
        pars,
        [] {
            return WatchRect{4, 4, 16, 12};
        },
        [](int) { return false; }, [&] { return now; },
        [&] {
            ++beeps;
            order.push_back("beep");
        });
    // These dimensions match UniformFrame(32, 24), so FrameBytes must come to 96 * 24 = 2304
    // bytes.
    step.SetFormat(VideoFrameFormat{32, 24, 24});
    step.SetAfterDecision([&] { order.push_back("decided"); });
    step.SetBeforeSwap([&] { order.push_back("views"); });
    step.Start();
    const std::vector<std::uint8_t> frame = UniformFrame(32, 24, 100);
    ASSERT_EQ(step.FrameBytes(), frame.size());

    ASSERT_TRUE(step.Step(frame.data(), frame.size()));
    EXPECT_FALSE(step.Engine().AttentionOn);
    EXPECT_EQ(beeps, 0);
    ASSERT_TRUE(step.Step(frame.data(), frame.size()));
    EXPECT_TRUE(step.Engine().AttentionOn);
    EXPECT_EQ(beeps, 1);
    // On each frame the decision comes before the views; the beep falls between them on the second
    // frame, so the schedule runs after that frame's decision and before its swap.
    EXPECT_EQ((std::vector<std::string>{"decided", "views", "decided", "beep", "views"}), order);
    // The slots were swapped after each frame.
    EXPECT_EQ(step.Engine().CurrentSlot, 0);
    EXPECT_EQ(step.Engine().PreviousSlot, 1);
}

TEST(DetectorStepFrames, ShortFrameChangesNothing) {
    MotionParameters pars = LoaderDefaultParameters();
    DetectorStep step(
        pars,
        [] {
            return WatchRect{0, 0, 8, 8};
        },
        [](int) { return false; }, [] { return T; }, nullptr);
    step.SetFormat(VideoFrameFormat{32, 24, 24});
    step.Start();
    const std::vector<std::uint8_t> frame = UniformFrame(32, 24, 100);
    // Data one byte short of FrameBytes is refused, and so is a null pointer given with the right
    // size.
    EXPECT_FALSE(step.Step(frame.data(), frame.size() - 1));
    EXPECT_FALSE(step.Step(nullptr, frame.size()));
    // CurrentSlot is still 0 and ReactionCount still 0, so neither refused call swapped the slots
    // or counted a reaction.
    EXPECT_EQ(step.Engine().CurrentSlot, 0);
    EXPECT_EQ(step.Engine().ReactionCount, 0);
}

}  // namespace
}  // namespace tarnwick
