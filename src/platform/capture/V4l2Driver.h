// V4L2 cameras: every /dev/video* node with the video-capture capability. The device's own
// formats are read through libv4l2; a frame is converted to the chosen DIB with FFmpeg (raw YUV,
// grey and RGB layouts, Motion JPEG) or, for other layouts, with libv4l2's conversion to B, G, R.
// A worker thread waits on the device (poll) and hands the newest frame over. An unplugged
// device ends the stream: nextFrame() reports Failed with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/capture/DriverBase.h"

struct AVCodec;
struct AVCodecContext;

namespace tarnwick {

struct V4l2DeviceInfo {
    QString path;     // /dev/videoN
    QString card;     // the device's card name
    QString version;  // the driver's name and version, "uvcvideo 6.1.0"
};

// The calls the driver makes on a device node: libv4l2's by default; tests hand in a recorded
// device. Each returns as the system call does (-1 with errno set; mmap: MAP_FAILED). The file
// descriptor from open() must be pollable for readable frames.
class V4l2Io {
public:
    virtual ~V4l2Io() = default;
    virtual int open(const char* path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual void* mmap(std::size_t length, int fd, std::int64_t offset) = 0;
    virtual int munmap(void* start, std::size_t length) = 0;
};

// libv4l2's calls (format conversion for layouts the device alone cannot give).
std::shared_ptr<V4l2Io> libv4l2Io();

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

// The layouts and frame sizes a device offers: VIDIOC_ENUM_FMT with VIDIOC_ENUM_FRAMESIZES
// (discrete sizes, or the common sizes inside a stepwise range). A device that cannot list its
// sizes is asked about the common sizes with VIDIOC_TRY_FMT, else its current size is taken.
std::vector<V4l2FormatOffer> readV4l2Offers(V4l2Io& io, int fd);

// The offer to request for a wanted size: the exact size if offered (else the smallest larger
// size, else the largest), and among its formats the device's own, preferring layouts that are
// converted cheaply (YUYV/UYVY/NV12/YUV420/GREY, then RGB/BGR, then Motion JPEG, then any).
std::optional<V4l2FormatOffer> chooseV4l2Format(const std::vector<V4l2FormatOffer>& offers,
                                                FrameSize wanted);

// Whether frames in this V4L2 layout can be converted here (else libv4l2 must convert).
bool v4l2LayoutSupported(std::uint32_t pixelFormat);

// The bytes of one row of the first plane: the device's `reported` value, or the least a row
// of this layout takes when the device reports less (0 for compressed layouts).
int v4l2BytesPerLine(std::uint32_t pixelFormat, int width, std::uint32_t reported);

// One control of a device as its Video Source dialog shows it.
struct V4l2Control {
    enum Kind { Integer, Boolean, Menu };
    std::uint32_t id = 0;
    QString name;
    Kind kind = Integer;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 1;
    std::int32_t value = 0;  // the device's value, or its default when it cannot be read
    bool inactive = false;   // shown but not changeable now (for example under an automatic mode)
    std::vector<std::pair<std::int32_t, QString>> menu;  // Menu: index and text of each item
};

// The controls that can be shown: integers, booleans and menus that can be read and written.
std::vector<V4l2Control> readV4l2Controls(V4l2Io& io, int fd);

// How the JPEG decoder is found and opened (tests put failures in); empty: FFmpeg's own.
struct JpegDecoderHooks {
    std::function<const AVCodec*()> find;
    std::function<int(AVCodecContext*, const AVCodec*)> open;
};

// Converts one captured buffer into a DIB of format `dst`. Reuses its decoder and scaler.
class V4l2FrameConverter {
public:
    explicit V4l2FrameConverter(JpegDecoderHooks hooks = {});
    ~V4l2FrameConverter();
    // Returns false with `error` set when the buffer cannot be converted (short, corrupt).
    bool convert(std::uint32_t pixelFormat, int width, int height, int bytesPerLine,
                 const std::uint8_t* data, std::size_t length, const DibFormat& dst,
                 std::uint8_t* dib, QString* error);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class V4l2Driver : public DriverBase {
public:
    // `io` null: libv4l2Io().
    explicit V4l2Driver(V4l2DeviceInfo device, std::shared_ptr<V4l2Io> io = nullptr);
    ~V4l2Driver() override;

    QString name() const override;
    QString version() const override;
    void open() override;
    void close() override;
    bool isOpen() const override;
    std::vector<FrameSize> frameSizes() const override;
    double frameRate() const override;
    // The device's controls (brightness, contrast, ...) as sliders.
    bool hasSourceDialog() const override { return true; }
    bool sourceDialog(QWidget* parent) override;

protected:
    QString startStream() override;
    Produced produce(std::uint8_t* dib, Produce& out) override;
    void interruptStream() override;
    void releaseStream() override;
    bool canPull() const override { return false; }  // a camera always runs in real time
    bool acceptsFormat(const DibFormat& format) const override;
    QString sourceName() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tarnwick
