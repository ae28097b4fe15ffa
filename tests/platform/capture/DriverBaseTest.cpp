#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/capture/DriverBase.h"
#include "platform/capture/FrameExchange.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// A driver of the base whose stream start can be made to fail and whose frames are numbered
// from a counter; frames are produced as fast as asked.
class ScriptedDriver : public DriverBase {
public:
    ~ScriptedDriver() override { close(); }
    QString name() const override { return QStringLiteral("scripted"); }
    QString version() const override { return QStringLiteral("1"); }
    void open() override { open_ = true; }
    void close() override {
        stop();
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    std::vector<FrameSize> frameSizes() const override { return {{64, 48}, {32, 24}}; }
    double frameRate() const override { return 25; }
    void setCurrentFormatForTest(const DibFormat& f) { setCurrentFormat(f); }

    // Sizes whose start fails.
    FrameSize refused{0, 0};
    int starts = 0;
    int releases = 0;

protected:
    QString startStream() override {
        ++starts;
        const DibFormat f = format();
        if (f.width == refused.width && f.height == refused.height) {
            return QStringLiteral("scripted: the device refuses %1 x %2")
                .arg(f.width)
                .arg(f.height);
        }
        next_ = 0;
        return {};
    }
    Produced produce(std::uint8_t* dib, Produce& out) override {
        if (!pulled() && !sleepUntil(std::chrono::steady_clock::now() + 5ms)) {
            return Produced::Stopped;
        }
        dib[0] = static_cast<std::uint8_t>(next_);
        out.number = next_++;
        return Produced::Frame;
    }
    void releaseStream() override { ++releases; }

private:
    bool open_ = false;
    std::uint64_t next_ = 0;
};

TEST(DriverBase, StatesFollowStartStopAndAFailedStart) {
    ScriptedDriver d;
    d.setPacing(Pacing::AsFastAsRead);
    EXPECT_EQ(d.state(), DriverState::Stopped);
    DriverFrame f;
    EXPECT_EQ(d.nextFrame(f, 0ms), FrameWait::Failed);
    EXPECT_EQ(d.lastError(), "scripted: источник не запущен");
    d.start();
    EXPECT_EQ(d.state(), DriverState::Running);
    ASSERT_EQ(d.nextFrame(f, 0ms), FrameWait::Frame);
    EXPECT_EQ(f.number, 0u);
    ASSERT_EQ(d.nextFrame(f, 0ms), FrameWait::Frame);
    EXPECT_EQ(f.number, 1u);
    d.stop();
    EXPECT_EQ(d.state(), DriverState::Stopped);
    EXPECT_EQ(d.releases, 1);

    d.refused = {640, 480};
    d.start();
    EXPECT_EQ(d.state(), DriverState::Failed);
    EXPECT_EQ(d.nextFrame(f, 0ms), FrameWait::Failed);
    EXPECT_TRUE(d.lastError().contains("refuses 640 x 480"));
    EXPECT_EQ(d.releases, 2);  // a failed start gives everything back at once
    d.stop();
    EXPECT_EQ(d.releases, 2);  // and only once
}

// Frames produced when asked go into the buffer the reader gives back with its next call:
// each frame is whole and new, and one buffer serves them all (it stays in the caches).
TEST(DriverBase, FramesProducedWhenAskedReuseTheReadersBuffer) {
    ScriptedDriver d;
    d.setCurrentFormatForTest({64, 48, 24});
    d.setPacing(Pacing::AsFastAsRead);
    d.start();
    DriverFrame f;
    ASSERT_EQ(d.nextFrame(f, 0ms), FrameWait::Frame);
    const std::uint8_t* first = f.data;
    for (std::uint64_t n = 1; n < 5; ++n) {
        ASSERT_EQ(d.nextFrame(f, 0ms), FrameWait::Frame);
        EXPECT_EQ(f.number, n);
        EXPECT_EQ(f.data[0], n);
        EXPECT_EQ(f.data, first);
        EXPECT_EQ(f.bytes, (DibFormat{64, 48, 24}).imageBytes());
        EXPECT_EQ(f.topDownStride, 0);
    }
}

// A restart that fails in the new format is a failure, not a success: the driver goes back to
// the format that worked and keeps delivering frames.
TEST(DriverBase, SetFormatWhoseRestartFailsRestoresThePreviousFormat) {
    ScriptedDriver d;
    d.setCurrentFormatForTest({64, 48, 24});
    d.refused = {32, 24};
    d.start();
    ASSERT_EQ(d.state(), DriverState::Running);
    EXPECT_FALSE(d.setFormat({32, 24, 24}));
    EXPECT_TRUE(d.lastError().contains("refuses 32 x 24"));
    EXPECT_EQ(d.format(), (DibFormat{64, 48, 24}));
    EXPECT_EQ(d.state(), DriverState::Running);
    DriverFrame f;
    EXPECT_EQ(d.nextFrame(f, 10s), FrameWait::Frame);
    // Sizes outside the limits are refused without touching the stream.
    const int starts = d.starts;
    EXPECT_FALSE(d.setFormat({8, 8, 24}));
    EXPECT_FALSE(d.setFormat({64, 48, 12}));
    EXPECT_EQ(d.starts, starts);
    EXPECT_TRUE(d.setFormat({64, 48, 8}));
    EXPECT_EQ(d.nextFrame(f, 10s), FrameWait::Frame);
    EXPECT_EQ(f.bytes, (DibFormat{64, 48, 8}).imageBytes());
}

TEST(DriverBase, StopWakesAReaderAndEndsTheWorker) {
    ScriptedDriver d;
    d.start();
    DriverFrame f;
    ASSERT_EQ(d.nextFrame(f, 10s), FrameWait::Frame);
    d.stop();
    EXPECT_EQ(d.nextFrame(f, 0ms), FrameWait::Failed);
    d.start();  // a second start runs a new worker
    EXPECT_EQ(d.nextFrame(f, 10s), FrameWait::Frame);
}

// wake() returns a reader that waits for a frame that will not come (the producer stopped).
TEST(FrameExchange, WakeReturnsAWaitingReader) {
    FrameExchange x;
    x.reset(16);
    std::promise<void> waiting;
    auto reader = std::async(std::launch::async, [&] {
        DriverFrame f;
        waiting.set_value();
        return x.take(f, std::chrono::hours(1));
    });
    waiting.get_future().wait();
    // The reader may not be asleep yet: wake until it has returned.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (reader.wait_for(10ms) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        x.wake();
    }
    ASSERT_EQ(reader.wait_for(0ms), std::future_status::ready);
    EXPECT_EQ(reader.get(), FrameWait::Timeout);
}

}  // namespace
}  // namespace tarnwick
