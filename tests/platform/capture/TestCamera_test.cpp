/*
 * Tests of the test camera's scene renderer, its driver, its saved settings and its outage
 * schedule. The reference helper renders a scene top-down in B, G, R through
 * renderTestCameraFrame. The driver tests call setFormat, start and nextFrame on TestCameraDriver
 * and compare the frames it returns with that reference. Parameterized suites cover each pixel
 * depth, at widths with and without row padding, and points inside and outside the outage window.
 * Other tests check seeding and noise, the crossing schedule, real-time pacing, saving to a
 * MemorySettingsStore, and failing cameras that time out or repeat one picture.
 */
#include "platform/capture/TestCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <set>
#include <vector>

#include "platform/MemorySettingsStore.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Reference picture, top-down B, G, R.
std::vector<std::uint8_t> reference(const TestCameraScene& s, FrameSize size, std::uint64_t n) {
    // The size is computed in std::size_t so width * height * 3 is not limited by int. The stride
    // passed is width * 3 with no padding, so pixel (x, y) starts at (y * width + x) * 3.
    std::vector<std::uint8_t> ref(static_cast<std::size_t>(size.width) * size.height * 3);
    renderTestCameraFrame(s, size, n, ref.data(), size.width * 3);
    return ref;
}

// Widths 161 and 162 make some rows need padding: 162 pixels at 24 bits is 486 bytes, which the
// DIB stride rounds up to 488.
struct DepthCase {
    int bitCount;
    int width;
};

// Lets gtest print a readable name for each parameter in test names and failure messages.
void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.bitCount << " bits, " << c.width << " wide";
}

class TestCameraFormat : public ::testing::TestWithParam<DepthCase> {};

// Every depth: the frame is a bottom-up DIB with padded rows whose pixels are the scene's.
TEST_P(TestCameraFormat, FramesAreBottomUpDibsOfTheScene) {
    const DepthCase c = GetParam();
    TestCameraScene scene;
    scene.firstCrossingSeconds = 0;  // the object is in the picture from the start
    TestCameraDriver cam(nullptr, scene);
    const DibFormat fmt{c.width, 120, c.bitCount};
    ASSERT_TRUE(cam.setFormat(fmt));
    cam.setPacing(Pacing::AsFastAsRead);
    cam.start();
    DriverFrame f;
    // Reading with AsFastAsRead and a zero wait yields consecutive frames numbered from 0, so the
    // eighth read returns frame 7.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(cam.nextFrame(f, 0ms), FrameWait::Frame);
    ASSERT_EQ(f.number, 7u);
    // 40000 µs is one period at the scene's default 25 frames a second, so frame 7 is stamped
    // 280000.
    EXPECT_EQ(f.ptsMicros, 7 * 40000);
    EXPECT_EQ(f.bytes, fmt.imageBytes());
    EXPECT_EQ(fmt.stride() % 4, 0);
    const FrameSize size{c.width, 120};
    const auto ref = reference(scene, size, 7);
    const QRect obj = testCameraObjectRect(scene, size, 7);
    ASSERT_FALSE(obj.isEmpty());
    // The object's centre is red in the reference; the DIB's row for it is counted from below.
    const int ox = obj.center().x(), oy = obj.center().y();
    EXPECT_EQ(ref[(oy * c.width + ox) * 3 + 2], 210);
    for (int y : {0, 1, oy, 119}) {
        // The reference is top-down and the DIB is bottom-up, so reference row y is DIB row 119 -
        // y. Rows are stepped by stride(), which includes the padding.
        const std::uint8_t* row = f.data + static_cast<std::ptrdiff_t>(119 - y) * fmt.stride();
        for (int x : {0, ox, c.width - 1}) {
            const std::uint8_t* r = &ref[(y * c.width + x) * 3];
            const int b = r[0], g = r[1], rd = r[2];
            switch (c.bitCount) {
                case 24:
                    EXPECT_EQ(row[x * 3 + 0], b);
                    EXPECT_EQ(row[x * 3 + 1], g);
                    EXPECT_EQ(row[x * 3 + 2], rd);
                    break;
                case 32:
                    EXPECT_EQ(row[x * 4 + 0], b);
                    EXPECT_EQ(row[x * 4 + 1], g);
                    EXPECT_EQ(row[x * 4 + 2], rd);
                    EXPECT_EQ(row[x * 4 + 3], 0);
                    break;
                case 16: {
                    // A little-endian 5-5-5 word with the top bit clear: blue 200 gives 200 >> 3 =
                    // 25. The tolerance of 1 allows rounding instead of truncation.
                    const int v = row[x * 2] | row[x * 2 + 1] << 8;
                    EXPECT_NEAR(v & 31, b >> 3, 1);
                    EXPECT_NEAR((v >> 5) & 31, g >> 3, 1);
                    EXPECT_NEAR((v >> 10) & 31, rd >> 3, 1);
                    EXPECT_EQ(v >> 15, 0);
                    break;
                }
                case 8:
                    // Grey level from the BT.601 luma weights, allowed within 3 of the exact
                    // value.
                    EXPECT_NEAR(row[x], 0.299 * rd + 0.587 * g + 0.114 * b, 3);
                    break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, TestCameraFormat,
                         ::testing::Values(DepthCase{24, 160}, DepthCase{24, 162},
                                           DepthCase{32, 160}, DepthCase{16, 162},
                                           DepthCase{8, 161}));

TEST(TestCamera, SameSeedSameFramesOtherSeedOtherFrames) {
    TestCameraScene a;
    TestCameraScene b = a;
    b.seed = 2;
    const FrameSize size{64, 48};
    // The same seed and frame number render identical bytes.
    EXPECT_EQ(reference(a, size, 30), reference(a, size, 30));
    EXPECT_NE(reference(a, size, 30), reference(b, size, 30));
    // Sensor noise: consecutive frames differ, but only slightly.
    const auto f1 = reference(a, size, 1), f2 = reference(a, size, 2);
    EXPECT_NE(f1, f2);
    // The bytes are promoted to int before subtracting, so a negative difference reaches std::abs
    // intact. No byte may move by more than twice the noise setting.
    for (std::size_t i = 0; i < f1.size(); ++i) ASSERT_LE(std::abs(f1[i] - f2[i]), 2 * a.noise);
}

TEST(TestCamera, ObjectCrossesOnScheduleAndCoveredLensIsUniform) {
    TestCameraScene s;  // 25 fps, first crossing at 5 s, then every 10 s
    const FrameSize size{640, 480};
    EXPECT_TRUE(testCameraObjectRect(s, size, 0).isEmpty());
    // 124 frames at 25 fps is 4.96 s, just before the first crossing at 5 s.
    EXPECT_TRUE(testCameraObjectRect(s, size, 124).isEmpty());   // 4.96 s: quiet
    EXPECT_FALSE(testCameraObjectRect(s, size, 150).isEmpty());  // 6 s: crossing
    // 80 px at 200 px/s over 640 px: the crossing takes 3.6 s, then it is quiet until 15 s.
    EXPECT_TRUE(testCameraObjectRect(s, size, 25 * 10).isEmpty());
    // Frame 400 is 16 s, one second into the second crossing.
    EXPECT_FALSE(testCameraObjectRect(s, size, 25 * 16).isEmpty());
    s.lensCovered = true;
    const auto covered = reference(s, {32, 24}, 160);
    // A covered lens renders every byte with the same value.
    EXPECT_EQ(std::set<std::uint8_t>(covered.begin(), covered.end()).size(), 1u);
}

TEST(TestCamera, RealTimeFramesAreNewEachTime) {
    TestCameraScene s;
    s.framesPerSecond = 200;
    TestCameraDriver cam(nullptr, s);
    cam.setFormat({160, 120, 24});
    cam.start();
    DriverFrame f;
    std::uint64_t last = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(cam.nextFrame(f, 2000ms), FrameWait::Frame);
        if (i > 0) {
            EXPECT_GT(f.number, last);
        }
        last = f.number;
    }
    cam.stop();
    // Once stopped, the driver reports Failed rather than Timeout.
    EXPECT_EQ(cam.nextFrame(f, 0ms), FrameWait::Failed);
}

TEST(TestCamera, SceneIsKeptInTheSettings) {
    MemorySettingsStore st;
    TestCameraScene s;
    s.seed = 9;
    s.crossingPeriodSeconds = 3;
    s.objectSize = 33;
    s.objectSpeed = 50;
    s.noise = 5;
    s.lensCovered = true;
    s.outageEverySeconds = 6;
    s.outageSeconds = 2.5;
    s.outageFrozen = true;
    s.save(st);
    // Every field set above must survive save and load, and an empty store loads the defaults.
    EXPECT_EQ(TestCameraScene::load(st), s);
    EXPECT_EQ(TestCameraScene::load(MemorySettingsStore{}), TestCameraScene{});
}

struct OutageCase {
    double every;
    double length;
    double at;  // seconds of the steady clock
    bool failing;
};

class TestCameraOutage : public ::testing::TestWithParam<OutageCase> {};

TEST_P(TestCameraOutage, FailsForItsLengthAtTheStartOfEachPeriod) {
    const OutageCase& c = GetParam();
    TestCameraScene s;
    s.outageEverySeconds = c.every;
    s.outageSeconds = c.length;
    EXPECT_EQ(testCameraOutage(s, c.at), c.failing);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TestCameraOutage,
    ::testing::Values(OutageCase{6, 3, 6000.0, true}, OutageCase{6, 3, 6002.9, true},
                      OutageCase{6, 3, 6003.0, false}, OutageCase{6, 3, 6005.9, false},
                      OutageCase{6, 3, 6012.5, true}, OutageCase{0, 3, 6000.0, false},  // never
                      OutageCase{6, 0, 6000.0, false}));

// A camera failing for good (an outage longer than the machine has been up): silent, it sends
// nothing and still stops at once; frozen, it sends the same picture again and again.
TEST(TestCamera, AFailingCameraSendsNothingOrTheSamePicture) {
    TestCameraScene s;
    s.framesPerSecond = 50;
    s.outageEverySeconds = 1e12;
    s.outageSeconds = 1e12;
    {
        TestCameraDriver silent(nullptr, s);
        silent.setFormat({160, 120, 24});
        silent.start();
        DriverFrame f;
        // The silent camera lets the full 300 ms wait pass and then returns Timeout, and stop
        // still takes effect.
        EXPECT_EQ(silent.nextFrame(f, 300ms), FrameWait::Timeout);
        silent.stop();
        EXPECT_FALSE(silent.isStarted());
    }
    s.outageFrozen = true;
    TestCameraDriver frozen(nullptr, s);
    frozen.setFormat({160, 120, 24});
    frozen.start();
    DriverFrame f;
    ASSERT_EQ(frozen.nextFrame(f, 2000ms), FrameWait::Frame);
    // The first picture is copied so the comparison does not depend on f.data still holding it
    // after the next read.
    const std::vector<std::uint8_t> first(f.data, f.data + f.bytes);
    const std::uint64_t firstNumber = f.number;
    ASSERT_EQ(frozen.nextFrame(f, 2000ms), FrameWait::Frame);
    // The frozen camera keeps advancing frame numbers while the pixels stay identical.
    EXPECT_GT(f.number, firstNumber) << "a new frame";
    EXPECT_TRUE(std::equal(first.begin(), first.end(), f.data, f.data + f.bytes))
        << "of the same picture";
    frozen.stop();
}

}  // namespace
}  // namespace tarnwick
