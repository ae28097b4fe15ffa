#include "platform/capture/V4l2Driver.h"

#include "platform/AppError.h"

namespace tarnwick {

std::vector<V4l2DeviceInfo> listV4l2Devices(const QString&) {
    return {};
}

std::optional<V4l2FormatOffer> chooseV4l2Format(const std::vector<V4l2FormatOffer>&, FrameSize) {
    return std::nullopt;
}
bool v4l2LayoutSupported(std::uint32_t) {
    return false;
}

struct V4l2FrameConverter::Impl {};
V4l2FrameConverter::V4l2FrameConverter() : d(std::make_unique<Impl>()) {}
V4l2FrameConverter::~V4l2FrameConverter() = default;
bool V4l2FrameConverter::convert(std::uint32_t, int, int, int, const std::uint8_t*, std::size_t,
                                 const DibFormat&, std::uint8_t*, QString*) {
    return false;
}

struct V4l2Driver::Impl {
    V4l2DeviceInfo dev;
};
V4l2Driver::V4l2Driver(V4l2DeviceInfo device) : d(std::make_unique<Impl>()) {
    d->dev = device;
}
V4l2Driver::~V4l2Driver() = default;
QString V4l2Driver::name() const {
    return d->dev.card;
}
QString V4l2Driver::version() const {
    return d->dev.version;
}
void V4l2Driver::open() {
    throw AppError(IDS_CAP_VIDEO_OPEN_ERROR, "capture", "not yet");
}
void V4l2Driver::close() {}
bool V4l2Driver::isOpen() const {
    return false;
}
std::vector<FrameSize> V4l2Driver::frameSizes() const {
    return {};
}
DibFormat V4l2Driver::format() const {
    return {};
}
bool V4l2Driver::setFormat(const DibFormat&) {
    return false;
}
double V4l2Driver::frameRate() const {
    return 0;
}
void V4l2Driver::setPacing(Pacing) {}
void V4l2Driver::start() {}
void V4l2Driver::stop() {}
bool V4l2Driver::isStarted() const {
    return false;
}
FrameWait V4l2Driver::nextFrame(DriverFrame&, std::chrono::milliseconds) {
    return FrameWait::Failed;
}
void V4l2Driver::setFrameReadyNotifier(std::function<void()>) {}
QString V4l2Driver::lastError() const {
    return {};
}
bool V4l2Driver::sourceDialog(QWidget*) {
    return false;
}

}  // namespace tarnwick
