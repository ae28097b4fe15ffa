// V4L2 cameras: every /dev/video* node with the video-capture capability. The device's own
// formats are read through libv4l2; a frame is converted to the chosen DIB with FFmpeg (raw YUV,
// grey and RGB layouts, Motion JPEG) or, for other layouts, with libv4l2's conversion to B, G, R.
// A worker thread waits on the device (poll) and hands the newest frame over. An unplugged
// device ends the stream: nextFrame() reports Failed with the reason.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/capture/CaptureDriver.h"

namespace tarnwick {

struct V4l2DeviceInfo {
    QString path;     // /dev/videoN
    QString card;     // the device's card name
    QString version;  // the driver's name and version, "uvcvideo 6.1.0"
};

// Video-capture devices in `devDir`, sorted by their number.
std::vector<V4l2DeviceInfo> listV4l2Devices(const QString& devDir = QStringLiteral("/dev"));

// One pixel format and frame size a device offers.
struct V4l2FormatOffer {
    std::uint32_t pixelFormat = 0;  // V4L2_PIX_FMT_*
    int width = 0;
    int height = 0;
    bool emulated = false;  // produced by libv4l2's conversion, not by the device
    bool operator==(const V4l2FormatOffer&) const = default;
};

// The offer to request for a wanted size: the exact size if offered (else the smallest larger
// size, else the largest), and among its formats the device's own, preferring layouts that are
// converted cheaply (YUYV/UYVY/NV12/YUV420/GREY, then RGB/BGR, then Motion JPEG, then any).
std::optional<V4l2FormatOffer> chooseV4l2Format(const std::vector<V4l2FormatOffer>& offers,
                                                FrameSize wanted);

// Whether frames in this V4L2 layout can be converted here (else libv4l2 must convert).
bool v4l2LayoutSupported(std::uint32_t pixelFormat);

// Converts one captured buffer into a DIB of format `dst`. Reuses its decoder and scaler.
class V4l2FrameConverter {
public:
    V4l2FrameConverter();
    ~V4l2FrameConverter();
    // Returns false with `error` set when the buffer cannot be converted (short, corrupt).
    bool convert(std::uint32_t pixelFormat, int width, int height, int bytesPerLine,
                 const std::uint8_t* data, std::size_t length, const DibFormat& dst,
                 std::uint8_t* dib, QString* error);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class V4l2Driver : public CaptureDriver {
public:
    explicit V4l2Driver(V4l2DeviceInfo device);
    ~V4l2Driver() override;

    QString name() const override;
    QString version() const override;
    void open() override;
    void close() override;
    bool isOpen() const override;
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
    // The device's controls (brightness, contrast, ...) as sliders.
    bool hasSourceDialog() const override { return true; }
    bool sourceDialog(QWidget* parent) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tarnwick
