// The ring of frames before an activity: how many it keeps, which ones, and in what order.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "monitor/PreActivityFrames.h"

namespace tarnwick {
namespace {

struct RingCase {
    int seconds;
    double recordFps;       // the recording rate
    std::int64_t periodUs;  // 0: every frame
    double sourceFps;       // frames offered per second
    int offered;
    std::vector<int> kept;  // the numbers of the frames kept, oldest first
};

class RingKeeps : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingKeeps, ExactlyTheLastSecondsAtTheRecordingRate) {
    const RingCase& c = GetParam();
    PreActivityFrames ring;
    ring.Reset(PreActivityFrames::CapacityFor(c.seconds, c.recordFps), DibFormat{8, 1, 8},
               c.periodUs);
    std::vector<std::uint8_t> frame(8);
    for (int n = 0; n < c.offered; ++n) {
        frame.assign(8, static_cast<std::uint8_t>(n));
        // A little jitter on the source's clock, as cameras have.
        const auto t = static_cast<std::int64_t>(n * 1e6 / c.sourceFps) + (n % 3) * 700;
        ring.Offer(frame.data(), t);
    }
    std::vector<int> kept;
    std::vector<std::int64_t> times;
    ring.Drain([&](const std::uint8_t* f, std::int64_t t) {
        kept.push_back(f[0]);
        times.push_back(t);
        return true;
    });
    EXPECT_EQ(kept, c.kept);
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]);
    EXPECT_EQ(ring.Size(), 0u) << "drained";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RingKeeps,
    ::testing::Values(
        // Every frame of a 10 fps source for 2 s: the last 20 of 50.
        RingCase{2, 10, 0, 10, 50, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                                    40, 41, 42, 43, 44, 45, 46, 47, 48, 49}},
        // Fewer frames than the ring holds: all of them.
        RingCase{2, 10, 0, 10, 5, {0, 1, 2, 3, 4}},
        // A 25 fps preview recorded at 5 fps for 1 s: every fifth frame, the last five.
        RingCase{1, 5, 200000, 25, 60, {35, 40, 45, 50, 55}},
        // Switched off.
        RingCase{0, 25, 0, 25, 30, {}}));

TEST(PreActivityFrames, MemoryIsFramesTimesFrameSizeAndStaysTheSame) {
    PreActivityFrames ring;
    ring.Reset(PreActivityFrames::CapacityFor(2, 25), DibFormat{640, 480, 24}, 0);
    EXPECT_EQ(ring.Capacity(), 50u);
    EXPECT_EQ(ring.MemoryBytes(), 50u * 640 * 480 * 3);
    const std::uint8_t* before = ring.Frame(0);
    std::vector<std::uint8_t> frame(640 * 480 * 3, 7);
    for (int n = 0; n < 120; ++n) ring.Offer(frame.data(), n * 40000);
    EXPECT_EQ(ring.Size(), 50u);
    EXPECT_EQ(ring.MemoryBytes(), 50u * 640 * 480 * 3);
    // The buffers are the ones made at the reset, reused in turn.
    EXPECT_GE(ring.Frame(0), before);
    EXPECT_LT(ring.Frame(0), before + ring.MemoryBytes());
}

// More frames than memory holds (a long PreSeconds at a large picture) is reported with what was
// asked for and the setting to lower, and leaves an empty ring that a later start can fill.
TEST(PreActivityFrames, TooManyFramesForMemorySayWhatAndLeaveTheRingEmpty) {
    struct Case {
        std::size_t capacity;
        const char* megabytes;
    };
    // 128 TB no machine gives; a count whose bytes do not fit in a size_t.
    for (const Case& c : {Case{std::size_t{1} << 47 >> 21, "всего 134217728 МБ"},
                          Case{std::numeric_limits<std::size_t>::max() / 4, ""}}) {
        PreActivityFrames ring;
        try {
            ring.Reset(c.capacity, DibFormat{1024, 512, 32}, 0);
            ADD_FAILURE() << "a ring of " << c.capacity << " frames was made";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("по 1024x512, 32 бит"), std::string::npos) << text;
            EXPECT_NE(text.find(c.megabytes), std::string::npos) << text;
            EXPECT_NE(text.find("PreSeconds"), std::string::npos) << text;
        }
        EXPECT_EQ(ring.Capacity(), 0u);
        EXPECT_EQ(ring.MemoryBytes(), 0u);
        std::vector<std::uint8_t> frame(1024 * 512 * 4, 1);
        ring.Offer(frame.data(), 0);
        EXPECT_EQ(ring.Size(), 0u);
        ring.Reset(3, DibFormat{1024, 512, 32}, 0);
        ring.Offer(frame.data(), 0);
        EXPECT_EQ(ring.Size(), 1u);
    }
}

// A driver connected afresh (the camera watchdog's reconnection) counts its frames' times from 0
// again: the ring then holds the frames that come after it, not those of before.
TEST(PreActivityFrames, AClockThatStartsAgainStartsTheRingAgain) {
    PreActivityFrames ring;
    // 1 s at 5 frames a second of a 25 fps preview.
    ring.Reset(PreActivityFrames::CapacityFor(1, 5), DibFormat{4, 1, 8}, 200000);
    std::vector<std::uint8_t> frame(4);
    for (int n = 0; n < 250; ++n) {  // 10 s before the reconnection: frames 0
        frame.assign(4, 0);
        ring.Offer(frame.data(), n * 40000);
    }
    for (int n = 0; n < 30; ++n) {  // 1.2 s after it, the clock from 0: frames 1
        frame.assign(4, 1);
        ring.Offer(frame.data(), n * 40000);
    }
    std::vector<int> kept;
    ring.Drain([&](const std::uint8_t* f, std::int64_t) {
        kept.push_back(f[0]);
        return true;
    });
    EXPECT_EQ(kept, (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST(PreActivityFrames, DrainStopsWhereTheWriterFailsAndStillEmpties) {
    PreActivityFrames ring;
    ring.Reset(4, DibFormat{4, 1, 8}, 0);
    for (std::uint8_t n = 0; n < 4; ++n) {
        const std::uint8_t frame[4] = {n, n, n, n};
        ring.Offer(frame, n);
    }
    int written = 0;
    ring.Drain([&](const std::uint8_t*, std::int64_t) { return ++written < 2; });
    EXPECT_EQ(written, 2);
    EXPECT_EQ(ring.Size(), 0u);
}

}  // namespace
}  // namespace tarnwick
