// "Video file or stream": frames of a file or a network stream decoded with FFmpeg. The path or
// URL is chosen in the source dialog and remembered in the settings store (section
// "video file", key "source"). In real time a file plays at its own rate and loops at its end.
#pragma once

#include <memory>

#include "platform/capture/CaptureDriver.h"

namespace tarnwick {

class SettingsStore;

class FileDriver : public CaptureDriver {
public:
    // `settings` (may be null) remembers the source; the source starts as remembered there.
    // With `openWithoutSource` (the capture window's choice) open() succeeds even when no source
    // is set or it cannot be opened, so that the source dialog can be reached; nextFrame() then
    // fails with the reason naming the path. Otherwise open() throws that reason.
    explicit FileDriver(SettingsStore* settings, bool openWithoutSource = false);
    ~FileDriver() override;

    static QString driverName() { return QStringLiteral("Video file or stream"); }
    static QString driverVersion() { return QStringLiteral("FFmpeg"); }

    QString source() const;
    // Sets the path or URL (remembered in the settings); an open driver reopens on it.
    // Throws AppError when the new source cannot be opened.
    void setSource(const QString& pathOrUrl);

    QString name() const override { return driverName(); }
    QString version() const override { return driverVersion(); }
    void open() override;
    void close() override;
    bool isOpen() const override;
    // The source's own size, then halves and doubles of it.
    std::vector<FrameSize> frameSizes() const override;
    DibFormat format() const override;
    bool setFormat(const DibFormat& format) override;
    double frameRate() const override;
    void setPacing(Pacing pacing) override;
    void start() override;
    void stop() override;
    bool isStarted() const override;
    FrameWait nextFrame(DriverFrame& out, std::chrono::milliseconds timeout) override;
    void setFrameReadyNotifier(std::function<void()> notify) override;
    QString lastError() const override;
    bool hasSourceDialog() const override { return true; }
    bool sourceDialog(QWidget* parent) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tarnwick
