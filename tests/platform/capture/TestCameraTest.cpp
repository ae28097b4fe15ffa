#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <set>
#include <vector>

#include "platform/MemorySettingsStore.h"
#include "platform/capture/TestCamera.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Reference picture, top-down B, G, R.
std::vector<std::uint8_t> reference(const TestCameraScene& s, FrameSize size, std::uint64_t n) {
    std::vector<std::uint8_t> ref(static_cast<std::size_t>(size.width) * size.height * 3);
    renderTestCameraFrame(s, size, n, ref.data(), size.width * 3);
    return ref;
}

struct DepthCase {
    int bitCount;
    int width;
};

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
    for (int i = 0; i < 8; ++i) ASSERT_EQ(cam.nextFrame(f, 0ms), FrameWait::Frame);
    ASSERT_EQ(f.number, 7u);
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
                    const int v = row[x * 2] | row[x * 2 + 1] << 8;
                    EXPECT_NEAR(v & 31, b >> 3, 1);
                    EXPECT_NEAR((v >> 5) & 31, g >> 3, 1);
                    EXPECT_NEAR((v >> 10) & 31, rd >> 3, 1);
                    EXPECT_EQ(v >> 15, 0);
                    break;
                }
                case 8:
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
    EXPECT_EQ(reference(a, size, 30), reference(a, size, 30));
    EXPECT_NE(reference(a, size, 30), reference(b, size, 30));
    EXPECT_NE(reference(a, size, 1), reference(a, size, 2)) << "sensor noise";
    a.noise = 0;
    EXPECT_EQ(reference(a, size, 1), reference(a, size, 2)) << "no sensor noise";
}

// The figures of a frame-to-frame difference of the quiet scene's blue bytes (what the
// detector reads): the per-point noise and its correlation with the neighbours beside and
// below, and whether the three colours moved together.
struct NoiseFigures {
    double noise = 0;
    double besides = 0;
    double below = 0;
    bool greyNoise = true;
};

NoiseFigures Measure(double noise) {
    TestCameraScene s;
    s.crossingPeriodSeconds = 0;
    s.noise = noise;
    const FrameSize size{320, 240};
    double n = 0, sum = 0, squares = 0, besides = 0, below = 0;
    bool grey = true;
    for (std::uint64_t f = 1; f <= 8; ++f) {
        const auto a = reference(s, size, f), b = reference(s, size, f + 1);
        const auto diff = [&](int x, int y, int c) {
            const std::size_t i = (static_cast<std::size_t>(y) * size.width + x) * 3 + c;
            return static_cast<double>(b[i]) - a[i];
        };
        for (int y = 0; y + 1 < size.height; ++y) {
            for (int x = 0; x + 1 < size.width; ++x) {
                const double d = diff(x, y, 0);
                grey = grey && d == diff(x, y, 1) && d == diff(x, y, 2);
                n += 1;
                sum += d;
                squares += d * d;
                besides += d * diff(x + 1, y, 0);
                below += d * diff(x, y + 1, 0);
            }
        }
    }
    const double variance = squares / n - (sum / n) * (sum / n);
    return {std::sqrt(variance / 2), besides / n / variance, below / n / variance, grey};
}

// The noise of a good camera in daylight: the level asked for, correlated with the neighbours
// as the model gives it (k / (1 + k * k) for the filters along the rows and the columns), the
// same in the three colours, and new in every frame.
TEST(TestCamera, SensorNoiseHasTheLevelAndCorrelationOfARealCamera) {
    for (const double level : {kTestCameraNoise, 1.0, 4.0}) {
        SCOPED_TRACE(level);
        const NoiseFigures f = Measure(level);
        EXPECT_NEAR(f.noise, level, 0.05 * level + 0.1);
        const double kRow = kTestCameraNoiseRowFilter, kColumn = kTestCameraNoiseColumnFilter;
        EXPECT_NEAR(f.besides, kRow / (1 + kRow * kRow), 0.05);
        EXPECT_NEAR(f.below, kColumn / (1 + kColumn * kColumn), 0.05);
        EXPECT_TRUE(f.greyNoise);
    }
    // The scene's own: as measured on the static background of real daylight footage, about
    // 1 grey level, neighbours correlated by a half beside and a third below.
    const NoiseFigures f = Measure(TestCameraScene{}.noise);
    EXPECT_NEAR(f.noise, 1.0, 0.1);
    EXPECT_NEAR(f.besides, 0.5, 0.08);
    EXPECT_NEAR(f.below, 0.34, 0.08);
}

TEST(TestCamera, ObjectCrossesOnScheduleAndCoveredLensIsUniform) {
    TestCameraScene s;  // 25 fps, first crossing at 5 s, then every 10 s
    const FrameSize size{640, 480};
    EXPECT_TRUE(testCameraObjectRect(s, size, 0).isEmpty());
    EXPECT_TRUE(testCameraObjectRect(s, size, 124).isEmpty());   // 4.96 s: quiet
    EXPECT_FALSE(testCameraObjectRect(s, size, 150).isEmpty());  // 6 s: crossing
    // 80 px at 200 px/s over 640 px: the crossing takes 3.6 s, then it is quiet until 15 s.
    EXPECT_TRUE(testCameraObjectRect(s, size, 25 * 10).isEmpty());
    EXPECT_FALSE(testCameraObjectRect(s, size, 25 * 16).isEmpty());
    s.lensCovered = true;
    const auto covered = reference(s, {32, 24}, 160);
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
    EXPECT_EQ(cam.nextFrame(f, 0ms), FrameWait::Failed);
}

TEST(TestCamera, SceneIsKeptInTheSettings) {
    MemorySettingsStore st;
    TestCameraScene s;
    s.seed = 9;
    s.crossingPeriodSeconds = 3;
    s.objectSize = 33;
    s.objectSpeed = 50;
    s.noise = 1.5;
    s.lensCovered = true;
    s.outageEverySeconds = 6;
    s.outageSeconds = 2.5;
    s.outageFrozen = true;
    s.save(st);
    EXPECT_EQ(TestCameraScene::load(st), s);
    // The +- range that an earlier model kept under "noise" is not read as a deviation.
    MemorySettingsStore earlier;
    earlier.SaveSetting(kAppTitle, QStringLiteral("test camera"), QStringLiteral("noise"),
                        QStringLiteral("3"));
    EXPECT_EQ(TestCameraScene::load(earlier).noise, TestCameraScene{}.noise);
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
    const std::vector<std::uint8_t> first(f.data, f.data + f.bytes);
    const std::uint64_t firstNumber = f.number;
    ASSERT_EQ(frozen.nextFrame(f, 2000ms), FrameWait::Frame);
    EXPECT_GT(f.number, firstNumber) << "a new frame";
    EXPECT_TRUE(std::equal(first.begin(), first.end(), f.data, f.data + f.bytes))
        << "of the same picture";
    frozen.stop();
}

// A reconnection shows the scene where it is by then: frame numbers go on from the scene's
// clock, whether the same driver is started again or a new one takes the camera's clock. (A
// camera frozen with no sensor noise is seen again only when the crossing comes; a scene that
// started over at each reconnection never reached it.)
TEST(TestCamera, AReconnectionKeepsTheScenesClock) {
    TestCameraScene s;
    s.framesPerSecond = 100;
    s.noise = 0;
    s.firstCrossingSeconds = 0.5;  // frame 50
    const auto clock = std::make_shared<TestCameraClock>();
    const std::uint64_t crossing = 50;
    DriverFrame f;
    std::uint64_t last = 0;
    bool crossed = false;
    // Reconnected after every third frame, as a watchdog does while the picture stays the same;
    // the steps are far shorter than the time to the crossing. With generous room for a busy
    // machine, the crossing comes.
    for (int reconnection = 0; reconnection < 2000 && !crossed; ++reconnection) {
        // Every other time a new driver of the same camera, else the same driver again.
        TestCameraDriver cam(nullptr, s, clock);
        for (int again = 0; again < 2 && !crossed; ++again) {
            cam.open();
            ASSERT_TRUE(cam.setFormat({160, 120, 24}));
            cam.start();
            for (int i = 0; i < 3 && !crossed; ++i) {
                ASSERT_EQ(cam.nextFrame(f, 5000ms), FrameWait::Frame);
                if (reconnection > 0 || again > 0 || i > 0) {
                    ASSERT_GT(f.number, last) << "the scene started over";
                }
                last = f.number;
                crossed = f.number >= crossing;
            }
            cam.stop();
            cam.close();
        }
    }
    EXPECT_TRUE(crossed) << "frame " << last;

    // A camera of a clock of its own starts its scene at frame 0.
    TestCameraDriver other(nullptr, s);
    ASSERT_TRUE(other.setFormat({160, 120, 24}));
    other.start();
    ASSERT_EQ(other.nextFrame(f, 5000ms), FrameWait::Frame);
    EXPECT_EQ(f.number, 0u);
}

// Frames read as fast as they are asked for go on from where the last stream stopped.
TEST(TestCamera, ReadAsFastAsAskedARestartGoesOn) {
    TestCameraDriver cam(nullptr, TestCameraScene{});
    ASSERT_TRUE(cam.setFormat({160, 120, 24}));
    cam.setPacing(Pacing::AsFastAsRead);
    DriverFrame f;
    cam.start();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(cam.nextFrame(f, 0ms), FrameWait::Frame);
    cam.stop();
    cam.start();
    ASSERT_EQ(cam.nextFrame(f, 0ms), FrameWait::Frame);
    EXPECT_EQ(f.number, 5u);
}

}  // namespace
}  // namespace tarnwick
