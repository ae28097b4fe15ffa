#include "tools/detect/DetectSource.h"

#include "core/AppError.h"
#include "platform/capture/FileDriver.h"
#include "platform/capture/TestCamera.h"
#include "platform/capture/V4l2Driver.h"

namespace tarnwick::detect {

namespace {

std::string SizesText(const std::vector<FrameSize>& sizes) {
    std::string text;
    for (const FrameSize& s : sizes) {
        if (!text.empty()) text += ", ";
        text += std::to_string(s.width) + "x" + std::to_string(s.height);
    }
    return text.empty() ? "none" : text;
}

// The V4L2 driver of a device node, named as the device list names it when it is listed.
std::unique_ptr<CaptureDriver> V4l2Camera(const std::string& device) {
    QString path = QString::fromStdString(device);
    V4l2DeviceInfo info{path, path, QString()};
    for (const V4l2DeviceInfo& listed : listV4l2Devices()) {
        if (listed.path == path) info = listed;
    }
    return std::make_unique<V4l2Driver>(info);
}

// Runs one step of opening; its error message names the source even when the driver's
// own message does not.
template <typename Step>
void OpenStep(const OpenedSource& opened, Step step) {
    try {
        step();
    } catch (const AppError& e) {
        if (e.description().find(opened.name) != std::string::npos &&
            opened.kind != SourceKind::TestCamera) {
            throw;
        }
        throw AppError(e.number(), e.source(),
                       "cannot open " + opened.name + ": " + e.description());
    }
}

}  // namespace

SourceKind ClassifySource(const std::string& source) {
    if (source == "test") return SourceKind::TestCamera;
    if (source.rfind("/dev/video", 0) == 0) return SourceKind::Camera;
    if (source.find("://") != std::string::npos) return SourceKind::Stream;
    return SourceKind::File;
}

OpenedSource OpenDetectSource(const DetectOptions& options, const SettingsStore& settings) {
    OpenedSource opened;
    opened.kind = ClassifySource(options.source);
    opened.name = options.source;
    switch (opened.kind) {
        case SourceKind::TestCamera:
            opened.name = "the built-in test camera";
            opened.driver =
                std::make_unique<TestCameraDriver>(nullptr, TestCameraScene::load(settings));
            break;
        case SourceKind::Camera:
            opened.driver = V4l2Camera(options.source);
            break;
        case SourceKind::File:
        case SourceKind::Stream: {
            if (options.size) {
                throw UsageError("--size applies to the test camera and V4L2 devices, not to " +
                                 options.source);
            }
            auto file = std::make_unique<FileDriver>(nullptr);
            file->setSource(QString::fromStdString(options.source));
            opened.driver = std::move(file);
            break;
        }
    }
    opened.live = opened.kind != SourceKind::File;
    CaptureDriver& driver = *opened.driver;
    OpenStep(opened, [&] {
        if (!driver.isOpen()) driver.open();
    });

    DibFormat format = driver.format();
    format.bitCount = options.bits;
    if (options.size) {
        format.width = options.size->width;
        format.height = options.size->height;
    }
    if (!driver.setFormat(format)) {
        if (options.size) {
            throw UsageError("--size " + std::to_string(format.width) + "x" +
                             std::to_string(format.height) + " is not offered by " + opened.name +
                             " (offered: " + SizesText(driver.frameSizes()) + ")");
        }
        throw UsageError("--bits " + std::to_string(options.bits) + " is not offered by " +
                         opened.name);
    }
    driver.setPacing(opened.kind == SourceKind::TestCamera || opened.kind == SourceKind::Camera
                         ? Pacing::RealTime
                         : Pacing::AsFastAsRead);
    OpenStep(opened, [&] { driver.start(); });
    return opened;
}

}  // namespace tarnwick::detect
