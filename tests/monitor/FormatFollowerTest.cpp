// Format following: a change of the capture's frame format is seen from the detector's start
// until its stop, and the monitor loop's pass reads and checks the new format before the
// detector is set up afresh on it; a format that cannot be read leaves the frames skipped.
#include <gtest/gtest.h>

#include <QWidget>
#include <vector>

#include "core/AppError.h"
#include "monitor/FormatFollower.h"
#include "monitor/mMonitor.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/TestCamera.h"

namespace tarnwick::testing {
namespace {

class FormatFollowing : public ::testing::Test {
protected:
    void SetUp() override {
        window = new CaptureWindow(service, &parent);
        ASSERT_TRUE(window->driverConnect(0));
        follower.Start(window);
    }
    static BITMAPINFOHEADER Format(int width, int height, int bits) {
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bits);
        h.biCompression = BI_RGB;
        return h;
    }

    CaptureService service{
        nullptr,
        nullptr,
        {DriverEntry{TestCameraDriver::driverName(), TestCameraDriver::driverVersion(),
                     [] { return std::make_unique<TestCameraDriver>(nullptr); }}}};
    QWidget parent;
    CaptureWindow* window = nullptr;
    std::vector<BITMAPINFOHEADER> restarts;
    FormatFollower follower{[this](const BITMAPINFOHEADER& f) { restarts.push_back(f); }};
};

TEST_F(FormatFollowing, ANewSizeIsReadAndTheDetectorRestartedOnIt) {
    BITMAPINFOHEADER format{};
    follower.Follow(window, format);
    EXPECT_TRUE(restarts.empty()) << "nothing changed, nothing to follow";

    ASSERT_TRUE(window->setVideoFormat(Format(160, 120, 8)));
    EXPECT_TRUE(follower.Changed());
    follower.Follow(window, format);
    EXPECT_FALSE(follower.Changed());
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].biWidth, 160);
    EXPECT_EQ(restarts[0].biHeight, 120);
    EXPECT_EQ(restarts[0].biBitCount, 8);
    EXPECT_EQ(format.biWidth, 160);
}

TEST_F(FormatFollowing, AFormatThatCannotBeReadLeavesTheFramesSkipped) {
    ASSERT_TRUE(window->driverDisconnect());
    ASSERT_TRUE(follower.Changed());
    BITMAPINFOHEADER format{};
    try {
        follower.Follow(window, format);
        ADD_FAILURE() << "a capture without a driver was followed";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kErrNotConnected);
    }
    EXPECT_TRUE(follower.Changed());
    EXPECT_TRUE(restarts.empty());
}

TEST_F(FormatFollowing, AChangeAfterTheStopIsNotSeen) {
    follower.Stop();
    ASSERT_TRUE(window->setVideoFormat(Format(160, 120, 24)));
    EXPECT_FALSE(follower.Changed());
    // The next start reads the format as a start does, with nothing left over to follow.
    follower.Start(window);
    EXPECT_FALSE(follower.Changed());
}

}  // namespace
}  // namespace tarnwick::testing
