#include "platform/capture/V4l2Driver.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
}

#include "platform/AppError.h"
#include "platform/capture/DibConverter.h"
#include "platform/capture/FrameExchange.h"

namespace tarnwick {

namespace {

int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = v4l2_ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

QString errnoText(int e) {
    return QString::fromLocal8Bit(std::strerror(e));
}

// Cost rank of a layout: lower is cheaper to convert here.
int layoutRank(std::uint32_t f) {
    switch (f) {
        case V4L2_PIX_FMT_YUYV:
        case V4L2_PIX_FMT_UYVY:
        case V4L2_PIX_FMT_NV12:
        case V4L2_PIX_FMT_YUV420:
        case V4L2_PIX_FMT_GREY:
            return 0;
        case V4L2_PIX_FMT_BGR24:
        case V4L2_PIX_FMT_RGB24:
            return 1;
        case V4L2_PIX_FMT_MJPEG:
        case V4L2_PIX_FMT_JPEG:
            return 2;
        default:
            return 9;
    }
}

AVPixelFormat rawLayout(std::uint32_t f) {
    switch (f) {
        case V4L2_PIX_FMT_YUYV:
            return AV_PIX_FMT_YUYV422;
        case V4L2_PIX_FMT_UYVY:
            return AV_PIX_FMT_UYVY422;
        case V4L2_PIX_FMT_NV12:
            return AV_PIX_FMT_NV12;
        case V4L2_PIX_FMT_YUV420:
            return AV_PIX_FMT_YUV420P;
        case V4L2_PIX_FMT_GREY:
            return AV_PIX_FMT_GRAY8;
        case V4L2_PIX_FMT_BGR24:
            return AV_PIX_FMT_BGR24;
        case V4L2_PIX_FMT_RGB24:
            return AV_PIX_FMT_RGB24;
        default:
            return AV_PIX_FMT_NONE;
    }
}

}  // namespace

// ---- enumeration ----

std::vector<V4l2DeviceInfo> listV4l2Devices(const QString& devDir) {
    QDir dir(devDir);
    const QStringList names = dir.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    std::vector<std::pair<int, QString>> numbered;
    static const QRegularExpression re(QStringLiteral("^video(\\d+)$"));
    for (const QString& n : names) {
        const auto m = re.match(n);
        if (m.hasMatch()) numbered.emplace_back(m.captured(1).toInt(), dir.filePath(n));
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<V4l2DeviceInfo> out;
    for (const auto& [num, path] : numbered) {
        const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        v4l2_capability cap{};
        if (::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
            const std::uint32_t caps =
                (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING)) {
                const std::uint32_t v = cap.version;
                out.push_back(
                    {path, QString::fromUtf8(reinterpret_cast<const char*>(cap.card)),
                     QStringLiteral("%1 %2.%3.%4")
                         .arg(QString::fromUtf8(reinterpret_cast<const char*>(cap.driver)))
                         .arg(v >> 16)
                         .arg((v >> 8) & 0xff)
                         .arg(v & 0xff)});
            }
        }
        ::close(fd);
    }
    return out;
}

bool v4l2LayoutSupported(std::uint32_t pixelFormat) {
    return layoutRank(pixelFormat) < 9;
}

std::optional<V4l2FormatOffer> chooseV4l2Format(const std::vector<V4l2FormatOffer>& offers,
                                                FrameSize wanted) {
    if (offers.empty()) return std::nullopt;
    auto area = [](const V4l2FormatOffer& o) { return static_cast<long>(o.width) * o.height; };
    // The size: exact, else the smallest larger one, else the largest.
    std::optional<FrameSize> size;
    for (const auto& o : offers) {
        if (o.width == wanted.width && o.height == wanted.height) size = wanted;
    }
    if (!size) {
        const V4l2FormatOffer* best = nullptr;
        for (const auto& o : offers) {
            if (o.width >= wanted.width && o.height >= wanted.height &&
                (best == nullptr || area(o) < area(*best))) {
                best = &o;
            }
        }
        if (best == nullptr) {
            for (const auto& o : offers) {
                if (best == nullptr || area(o) > area(*best)) best = &o;
            }
        }
        size = FrameSize{best->width, best->height};
    }
    // The layout: the device's own that converts cheapest; a conversion by libv4l2 to B, G, R
    // when none of the device's own can be converted here.
    const V4l2FormatOffer* pick = nullptr;
    auto score = [](const V4l2FormatOffer& o) {
        if (!o.emulated) return layoutRank(o.pixelFormat) < 9 ? layoutRank(o.pixelFormat) : 30;
        return o.pixelFormat == V4L2_PIX_FMT_BGR24 ? 10 : 20;
    };
    for (const auto& o : offers) {
        if (o.width != size->width || o.height != size->height) continue;
        if (pick == nullptr || score(o) < score(*pick)) pick = &o;
    }
    if (pick == nullptr || score(*pick) >= 20) return std::nullopt;
    return *pick;
}

// ---- conversion ----

struct V4l2FrameConverter::Impl {
    DibConverter dib;
    AVCodecContext* jpeg = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    std::vector<std::uint8_t> padded;

    ~Impl() {
        avcodec_free_context(&jpeg);
        av_packet_free(&pkt);
        av_frame_free(&frame);
    }
};

V4l2FrameConverter::V4l2FrameConverter() : d(std::make_unique<Impl>()) {}
V4l2FrameConverter::~V4l2FrameConverter() = default;

bool V4l2FrameConverter::convert(std::uint32_t pixelFormat, int width, int height, int bytesPerLine,
                                 const std::uint8_t* data, std::size_t length, const DibFormat& dst,
                                 std::uint8_t* dib, QString* error) {
    auto fail = [&](const QString& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    try {
        if (pixelFormat == V4L2_PIX_FMT_MJPEG || pixelFormat == V4L2_PIX_FMT_JPEG) {
            if (d->jpeg == nullptr) {
                const AVCodec* c = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
                d->jpeg = avcodec_alloc_context3(c);
                d->jpeg->thread_count = 1;
                if (avcodec_open2(d->jpeg, c, nullptr) < 0)
                    return fail(QStringLiteral("no JPEG decoder"));
                d->pkt = av_packet_alloc();
                d->frame = av_frame_alloc();
            }
            if (d->padded.size() < length + AV_INPUT_BUFFER_PADDING_SIZE) {
                d->padded.resize(length + AV_INPUT_BUFFER_PADDING_SIZE);
            }
            std::memcpy(d->padded.data(), data, length);
            std::memset(d->padded.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
            d->pkt->data = d->padded.data();
            d->pkt->size = static_cast<int>(length);
            int r = avcodec_send_packet(d->jpeg, d->pkt);
            d->pkt->data = nullptr;
            d->pkt->size = 0;
            if (r < 0) return fail(QStringLiteral("corrupt JPEG frame"));
            r = avcodec_receive_frame(d->jpeg, d->frame);
            if (r < 0) return fail(QStringLiteral("corrupt JPEG frame"));
            d->dib.convert(d->frame->format, d->frame->width, d->frame->height, d->frame->data,
                           d->frame->linesize, dst, dib);
            av_frame_unref(d->frame);
            return true;
        }
        const AVPixelFormat fmt = rawLayout(pixelFormat);
        if (fmt == AV_PIX_FMT_NONE) return fail(QStringLiteral("unsupported pixel layout"));
        const std::uint8_t* planes[4] = {data, nullptr, nullptr, nullptr};
        int lines[4] = {bytesPerLine, 0, 0, 0};
        std::size_t need = static_cast<std::size_t>(bytesPerLine) * height;
        if (fmt == AV_PIX_FMT_NV12) {
            planes[1] = data + need;
            lines[1] = bytesPerLine;
            need += static_cast<std::size_t>(bytesPerLine) * ((height + 1) / 2);
        } else if (fmt == AV_PIX_FMT_YUV420P) {
            const int c = bytesPerLine / 2;
            const std::size_t cs = static_cast<std::size_t>(c) * ((height + 1) / 2);
            planes[1] = data + need;
            planes[2] = data + need + cs;
            lines[1] = lines[2] = c;
            need += 2 * cs;
        }
        if (length < need) {
            return fail(QStringLiteral("short frame: %1 of %2 bytes").arg(length).arg(need));
        }
        d->dib.convert(fmt, width, height, planes, lines, dst, dib);
        return true;
    } catch (const AppError& e) {
        return fail(QString::fromStdString(e.description()));
    }
}

// ---- driver ----

struct V4l2Driver::Impl {
    V4l2DeviceInfo dev;
    int fd = -1;
    std::vector<V4l2FormatOffer> offers;
    DibFormat format;
    V4l2FormatOffer active;
    int bytesPerLine = 0;
    struct Buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };
    std::vector<Buffer> buffers;
    std::atomic<bool> started{false};
    std::thread worker;
    int wakeFd = -1;
    FrameExchange exchange;
    std::function<void()> notify;
    V4l2FrameConverter converter;
    QString lastError;

    AppError error(const QString& what, int e) const {
        return AppError(
            IDS_CAP_VIDEO_OPEN_ERROR, "capture",
            (dev.path + QStringLiteral(": ") + what + QStringLiteral(": ") + errnoText(e))
                .toStdString());
    }

    void readOffers() {
        offers.clear();
        for (std::uint32_t i = 0;; ++i) {
            v4l2_fmtdesc fd_{};
            fd_.index = i;
            fd_.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            if (xioctl(fd, VIDIOC_ENUM_FMT, &fd_) != 0) break;
            const bool emulated = (fd_.flags & V4L2_FMT_FLAG_EMULATED) != 0;
            for (std::uint32_t j = 0;; ++j) {
                v4l2_frmsizeenum fs{};
                fs.index = j;
                fs.pixel_format = fd_.pixelformat;
                if (xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &fs) != 0) break;
                if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                    offers.push_back({fd_.pixelformat, static_cast<int>(fs.discrete.width),
                                      static_cast<int>(fs.discrete.height), emulated});
                } else {
                    const auto& s = fs.stepwise;
                    for (FrameSize c :
                         {FrameSize{160, 120}, FrameSize{320, 240}, FrameSize{640, 480},
                          FrameSize{800, 600}, FrameSize{1280, 720}, FrameSize{1920, 1080}}) {
                        if (c.width >= static_cast<int>(s.min_width) &&
                            c.width <= static_cast<int>(s.max_width) &&
                            c.height >= static_cast<int>(s.min_height) &&
                            c.height <= static_cast<int>(s.max_height)) {
                            offers.push_back({fd_.pixelformat, c.width, c.height, emulated});
                        }
                    }
                    break;
                }
            }
        }
    }

    void releaseBuffers() {
        for (Buffer& b : buffers) {
            if (b.start != nullptr) v4l2_munmap(b.start, b.length);
        }
        buffers.clear();
        v4l2_requestbuffers req{};
        req.count = 0;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (fd >= 0) xioctl(fd, VIDIOC_REQBUFS, &req);
    }

    void run() {
        std::uint64_t number = 0;
        std::int64_t firstUs = -1;
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            const int r = ::poll(p, 2, 2000);
            if (r < 0 && errno == EINTR) continue;
            if (p[1].revents != 0) return;  // stop
            if (r == 0) continue;
            if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                exchange.finish(true, dev.path + QStringLiteral(": the device is gone"));
                return;
            }
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            if (xioctl(fd, VIDIOC_DQBUF, &buf) != 0) {
                if (errno == EAGAIN) continue;
                exchange.finish(true, dev.path + QStringLiteral(": ") + errnoText(errno));
                return;
            }
            QString why;
            const bool ok =
                !(buf.flags & V4L2_BUF_FLAG_ERROR) && buf.index < buffers.size() &&
                converter.convert(active.pixelFormat, active.width, active.height, bytesPerLine,
                                  static_cast<const std::uint8_t*>(buffers[buf.index].start),
                                  buf.bytesused, format, exchange.back(), &why);
            const std::int64_t us =
                static_cast<std::int64_t>(buf.timestamp.tv_sec) * 1000000 + buf.timestamp.tv_usec;
            if (xioctl(fd, VIDIOC_QBUF, &buf) != 0) {
                exchange.finish(true, dev.path + QStringLiteral(": ") + errnoText(errno));
                return;
            }
            if (!ok) continue;  // a damaged frame is skipped
            if (firstUs < 0) firstUs = us;
            exchange.publish(number++, us - firstUs);
        }
    }
};

V4l2Driver::V4l2Driver(V4l2DeviceInfo device) : d(std::make_unique<Impl>()) {
    d->dev = std::move(device);
}

V4l2Driver::~V4l2Driver() {
    close();
}

QString V4l2Driver::name() const {
    return d->dev.card;
}
QString V4l2Driver::version() const {
    return d->dev.version;
}

void V4l2Driver::open() {
    if (d->fd >= 0) return;
    d->fd = v4l2_open(d->dev.path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (d->fd < 0) throw d->error(QStringLiteral("cannot open"), errno);
    d->readOffers();
    const auto pick = chooseV4l2Format(d->offers, {640, 480});
    if (!pick) {
        v4l2_close(d->fd);
        d->fd = -1;
        throw AppError(
            IDS_CAP_VIDEO_OPEN_ERROR, "capture",
            (d->dev.path + QStringLiteral(": no picture format that can be used")).toStdString());
    }
    d->format = DibFormat{pick->width, pick->height, 24};
}

void V4l2Driver::close() {
    stop();
    if (d->fd >= 0) v4l2_close(d->fd);
    d->fd = -1;
}

bool V4l2Driver::isOpen() const {
    return d->fd >= 0;
}

std::vector<FrameSize> V4l2Driver::frameSizes() const {
    std::vector<FrameSize> out;
    for (const auto& o : d->offers) {
        const FrameSize s{o.width, o.height};
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    }
    std::sort(out.begin(), out.end(), [](FrameSize a, FrameSize b) {
        return static_cast<long>(a.width) * a.height < static_cast<long>(b.width) * b.height;
    });
    return out;
}

DibFormat V4l2Driver::format() const {
    return d->format;
}

bool V4l2Driver::setFormat(const DibFormat& format) {
    if (!DibFormat::validBitCount(format.bitCount) || format.width < 16 || format.height < 16) {
        return false;
    }
    if (!chooseV4l2Format(d->offers, {format.width, format.height})) return false;
    const bool wasStarted = isStarted();
    stop();
    d->format = format;
    if (wasStarted) start();
    return true;
}

double V4l2Driver::frameRate() const {
    if (d->fd < 0) return 0;
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(d->fd, VIDIOC_G_PARM, &parm) != 0) return 0;
    const auto& tpf = parm.parm.capture.timeperframe;
    return tpf.numerator > 0 ? static_cast<double>(tpf.denominator) / tpf.numerator : 0;
}

void V4l2Driver::setPacing(Pacing) {}  // a camera always runs in real time

void V4l2Driver::start() {
    if (d->started) return;
    if (d->fd < 0) open();
    d->lastError.clear();
    d->exchange.reset(d->format.imageBytes());
    d->exchange.setNotifier(d->notify);
    d->started = true;
    auto failStart = [this](const QString& what) {
        d->releaseBuffers();
        d->exchange.finish(true, d->dev.path + QStringLiteral(": ") + what);
    };
    const auto pick = chooseV4l2Format(d->offers, {d->format.width, d->format.height});
    if (!pick) return failStart(QStringLiteral("no picture format that can be used"));
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = static_cast<std::uint32_t>(pick->width);
    fmt.fmt.pix.height = static_cast<std::uint32_t>(pick->height);
    fmt.fmt.pix.pixelformat = pick->pixelFormat;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    if (xioctl(d->fd, VIDIOC_S_FMT, &fmt) != 0) return failStart(errnoText(errno));
    d->active = {fmt.fmt.pix.pixelformat, static_cast<int>(fmt.fmt.pix.width),
                 static_cast<int>(fmt.fmt.pix.height), pick->emulated};
    d->bytesPerLine = fmt.fmt.pix.bytesperline != 0
                          ? static_cast<int>(fmt.fmt.pix.bytesperline)
                          : d->active.width * (layoutRank(d->active.pixelFormat) == 1 ? 3 : 2);
    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(d->fd, VIDIOC_REQBUFS, &req) != 0 || req.count == 0) {
        return failStart(errnoText(errno));
    }
    for (std::uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(d->fd, VIDIOC_QUERYBUF, &buf) != 0) return failStart(errnoText(errno));
        void* p =
            v4l2_mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, d->fd, buf.m.offset);
        if (p == MAP_FAILED) return failStart(errnoText(errno));
        d->buffers.push_back({p, buf.length});
        if (xioctl(d->fd, VIDIOC_QBUF, &buf) != 0) return failStart(errnoText(errno));
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(d->fd, VIDIOC_STREAMON, &type) != 0) return failStart(errnoText(errno));
    d->wakeFd = ::eventfd(0, EFD_CLOEXEC);
    d->worker = std::thread([this] { d->run(); });
}

void V4l2Driver::stop() {
    if (!d->started) return;
    if (d->worker.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(d->wakeFd, &one, sizeof one);
        d->worker.join();
    }
    if (d->wakeFd >= 0) ::close(d->wakeFd);
    d->wakeFd = -1;
    if (d->fd >= 0) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(d->fd, VIDIOC_STREAMOFF, &type);
        d->releaseBuffers();
    }
    d->started = false;
    d->exchange.wake();
}

bool V4l2Driver::isStarted() const {
    return d->started;
}

FrameWait V4l2Driver::nextFrame(DriverFrame& out, std::chrono::milliseconds timeout) {
    if (!d->started) {
        d->lastError = d->dev.path + QStringLiteral(": not started");
        return FrameWait::Failed;
    }
    const FrameWait r = d->exchange.take(out, timeout);
    if (r == FrameWait::Failed || r == FrameWait::EndOfStream) d->lastError = d->exchange.error();
    return r;
}

void V4l2Driver::setFrameReadyNotifier(std::function<void()> notify) {
    d->notify = notify;
    d->exchange.setNotifier(std::move(notify));
}

QString V4l2Driver::lastError() const {
    return d->lastError;
}

bool V4l2Driver::sourceDialog(QWidget* parent) {
    if (d->fd < 0) return false;
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Video Source: ") + d->dev.card);
    auto* form = new QFormLayout(&dlg);
    const int fd = d->fd;
    v4l2_queryctrl q{};
    q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (xioctl(fd, VIDIOC_QUERYCTRL, &q) == 0) {
        const std::uint32_t id = q.id;
        if (!(q.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY))) {
            v4l2_control c{};
            c.id = id;
            xioctl(fd, VIDIOC_G_CTRL, &c);
            const QString label = QString::fromUtf8(reinterpret_cast<const char*>(q.name));
            if (q.type == V4L2_CTRL_TYPE_INTEGER) {
                auto* s = new QSlider(Qt::Horizontal, &dlg);
                s->setRange(q.minimum, q.maximum);
                s->setSingleStep(std::max(1, q.step));
                s->setValue(c.value);
                s->setMinimumWidth(240);
                QObject::connect(s, &QSlider::valueChanged, &dlg, [fd, id](int v) {
                    v4l2_control set{id, v};
                    xioctl(fd, VIDIOC_S_CTRL, &set);
                });
                form->addRow(label, s);
            } else if (q.type == V4L2_CTRL_TYPE_BOOLEAN) {
                auto* b = new QCheckBox(&dlg);
                b->setChecked(c.value != 0);
                QObject::connect(b, &QCheckBox::toggled, &dlg, [fd, id](bool on) {
                    v4l2_control set{id, on ? 1 : 0};
                    xioctl(fd, VIDIOC_S_CTRL, &set);
                });
                form->addRow(label, b);
            }
        }
        q.id = id | V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    if (form->rowCount() == 0)
        form->addRow(new QLabel(QStringLiteral("The device has no controls.")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::accept);
    form->addRow(buttons);
    dlg.exec();
    return true;
}

}  // namespace tarnwick
