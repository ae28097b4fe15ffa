// Shared pieces of the main window tests: a small fake capture driver of a fixed picture size
// and a fixture that builds the main window over an in-memory store and a given driver list.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QTest>
#include <memory>
#include <vector>

#include "capture/mCapApp.h"
#include "mainwindow/frmMain.h"
#include "monitor/mMonitor.h"
#include "platform/MemorySettingsStore.h"
#include "platform/capture/CaptureDriver.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/TestCamera.h"
#include "support/MainWindowWorld.h"
#include "support/RecordingMessageBoxes.h"
#include "watch/ClipBox.h"

namespace tarnwick::testing {

// A driver of one fixed 24-bit picture size that hands out a new grey frame whenever asked.
class FakeDriver : public CaptureDriver {
public:
    FakeDriver(QString name, int width, int height, bool sourceDialog)
        : name_(std::move(name)), format_{width, height, 24}, sourceDialog_(sourceDialog) {
        pixels_.assign(format_.imageBytes(), 0x80);
    }
    QString name() const override { return name_; }
    QString version() const override { return QStringLiteral("2.1"); }
    void open() override { open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    std::vector<FrameSize> frameSizes() const override {
        return {FrameSize{format_.width, format_.height}};
    }
    DibFormat format() const override { return format_; }
    bool setFormat(const DibFormat& f) override {
        if (f.width != format_.width || f.height != format_.height) return false;
        if (!DibFormat::validBitCount(f.bitCount)) return false;
        format_ = f;
        pixels_.assign(format_.imageBytes(), 0x80);
        return true;
    }
    double frameRate() const override { return 25; }
    void setPacing(Pacing) override {}
    void start() override { started_ = true; }
    void stop() override { started_ = false; }
    bool isStarted() const override { return started_; }
    FrameWait nextFrame(DriverFrame& out, std::chrono::milliseconds) override {
        if (!started_) return FrameWait::Failed;
        out.data = pixels_.data();
        out.bytes = static_cast<std::uint32_t>(pixels_.size());
        out.number = number_++;
        out.ptsMicros = static_cast<std::int64_t>(out.number) * 40000;
        return FrameWait::Frame;
    }
    void setFrameReadyNotifier(std::function<void()>) override {}
    QString lastError() const override { return {}; }
    bool hasSourceDialog() const override { return sourceDialog_; }

private:
    QString name_;
    DibFormat format_;
    bool sourceDialog_;
    bool open_ = false;
    bool started_ = false;
    std::uint64_t number_ = 0;
    std::vector<std::uint8_t> pixels_;
};

inline DriverEntry FakeEntry(const QString& name, int width, int height,
                             bool sourceDialog = false) {
    return {name, QStringLiteral("2.1"),
            [=] { return std::make_unique<FakeDriver>(name, width, height, sourceDialog); }};
}

inline DriverEntry TestCameraEntry() {
    return {TestCameraDriver::driverName(), TestCameraDriver::driverVersion(),
            [] { return std::make_unique<TestCameraDriver>(nullptr); }};
}

// How long a test waits for the window system to carry out a step (show, move, maximise): far
// more than it ever takes, so only a step that never happens runs into it.
constexpr int kWindowDeadlineMs = 30000;

// Runs events until `condition` holds; false if it did not within the deadline.
template <class Condition>
bool WaitFor(Condition condition) {
    return QTest::qWaitFor(condition, kWindowDeadlineMs);
}

class MainWindowTest : public MainWindowWorld {
protected:
    void Make(std::vector<DriverEntry> drivers) {
        service = std::make_unique<CaptureService>(&settings, &boxes, std::move(drivers));
        form =
            std::make_unique<frmMain>(MainWindowDeps{settings, boxes, *service, monitor, capApp});
    }
    void Start(std::vector<DriverEntry> drivers) {
        Make(std::move(drivers));
        form->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), kWindowDeadlineMs));
    }
    QRect ScreenRect() const { return form->screen()->geometry(); }
};

}  // namespace tarnwick::testing
