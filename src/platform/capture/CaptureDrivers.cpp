/*
 * Builds the list of capture drivers the program can choose from, each entry pairing a name and
 * version with a factory that makes a fresh driver on demand. Detected V4L2 devices come first,
 * followed by the test camera and the file driver. Nothing is opened while the list is built; a
 * driver is only constructed when its entry's factory runs. The unavailable driver is a
 * placeholder entry whose opening always fails with a stored reason.
 */
#include <QDir>
#include <algorithm>

#include "core/AppError.h"
#include "platform/SettingsStore.h"
#include "platform/capture/CaptureDriver.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/FileDriver.h"
#include "platform/capture/TestCamera.h"
#include "platform/capture/V4l2Driver.h"

namespace tarnwick {

namespace {

// A driver that exists in the list but cannot be opened.
class UnavailableDriver : public CaptureDriver {
public:
    UnavailableDriver(QString name, QString version, QString reason)
        : name_(std::move(name)), version_(std::move(version)), reason_(std::move(reason)) {}
    QString name() const override { return name_; }
    QString version() const override { return version_; }
    // Opening always fails with the stored reason, which lastError also returns; every other call
    // reports a closed, empty driver.
    void open() override {
        throw AppError(IDS_CAP_VIDEO_OPEN_ERROR, "capture", reason_.toStdString());
    }
    void close() override {}
    bool isOpen() const override { return false; }
    std::vector<FrameSize> frameSizes() const override { return {}; }
    DibFormat format() const override { return {}; }
    bool setFormat(const DibFormat&) override { return false; }
    double frameRate() const override { return 0; }
    void setPacing(Pacing) override {}
    void start() override {}
    void stop() override {}
    bool isStarted() const override { return false; }
    FrameWait nextFrame(DriverFrame&, std::chrono::milliseconds) override {
        return FrameWait::Failed;
    }
    void setFrameReadyNotifier(std::function<void()>) override {}
    QString lastError() const override { return reason_; }

private:
    QString name_, version_, reason_;
};

}  // namespace

DriverEntry unavailableDriverEntry(const QString& name, const QString& version,
                                   const QString& reason) {
    // The lambda copies all three strings, so the entry stays usable after the caller's strings
    // are gone, and each call makes a new driver.
    return {name, version,
            [=] { return std::make_unique<UnavailableDriver>(name, version, reason); }};
}

std::vector<DriverEntry> systemCaptureDrivers(SettingsStore* settings) {
    std::vector<DriverEntry> out;
    for (const V4l2DeviceInfo& dev : listV4l2Devices()) {
        // Two slots stay free for the fixed entries below, so the list never exceeds kMaxDrivers;
        // with a limit of 10, at most 8 devices are listed.
        if (out.size() >= static_cast<std::size_t>(CaptureService::kMaxDrivers) - 2) break;
        out.push_back({dev.card, dev.version, [dev] { return std::make_unique<V4l2Driver>(dev); }});
    }
    // Every driver made for the test camera shares its scene's clock: a reconnection shows the
    // scene going on.
    out.push_back({TestCameraDriver::driverName(), TestCameraDriver::driverVersion(),
                   [settings, clock = std::make_shared<TestCameraClock>()] {
                       // The scene is reloaded from settings on every connection, and a default
                       // scene is used when there is no settings store.
                       const TestCameraScene scene =
                           settings ? TestCameraScene::load(*settings) : TestCameraScene{};
                       return std::make_unique<TestCameraDriver>(settings, scene, clock);
                   }});
    out.push_back({FileDriver::driverName(), FileDriver::driverVersion(),
                   [settings] { return std::make_unique<FileDriver>(settings, true); }});
    return out;
}

}  // namespace tarnwick
