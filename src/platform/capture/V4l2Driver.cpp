/*
 * Finds Video4Linux capture devices, negotiates a frame format with one, and turns its frames into
 * 24-bit DIBs. All device calls go through a replaceable V4l2Io, by default libv4l2. open() reads
 * the device's offers once with readV4l2Offers and picks a starting size with chooseV4l2Format.
 * startStream then sets the format and queues mapped buffers, and produce loops poll, dequeue,
 * convert through V4l2FrameConverter and requeue. interruptStream wakes produce through an
 * eventfd, and releaseStream undoes the start, so a start, any number of produce calls and a
 * release form one stream. readV4l2Controls and sourceDialog show the device's own controls as
 * widgets that write changes at once.
 */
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
#include <QComboBox>
#include <QCoreApplication>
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
#include <system_error>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
}

#include "core/AppError.h"
#include "platform/capture/CaptureDialogSupport.h"
#include "platform/capture/DibConverter.h"
#include "platform/capture/FfmpegSupport.h"

namespace tarnwick {

namespace {

// Repeats the request while a signal interrupts it (EINTR), so callers see only a real result or a
// real failure; errno is left from the last attempt for the caller to report.
int xioctl(V4l2Io& io, int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = io.ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

// Sends every operation through libv4l2, which can offer layouts the device lacks by converting
// them itself; those are the offers flagged as emulated.
class LibV4l2Io final : public V4l2Io {
public:
    int open(const char* path, int flags) override { return v4l2_open(path, flags); }
    int close(int fd) override { return v4l2_close(fd); }
    int ioctl(int fd, unsigned long request, void* arg) override {
        return v4l2_ioctl(fd, request, arg);
    }
    // Maps read-write and shared, the mapping that V4L2 memory-mapped streaming buffers use.
    void* mmap(std::size_t length, int fd, std::int64_t offset) override {
        return v4l2_mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    }
    int munmap(void* start, std::size_t length) override { return v4l2_munmap(start, length); }
};

// A V4L2 layout code as its four characters ("YUYV").
QString fourcc(std::uint32_t f) {
    // V4L2 packs the code lowest byte first: 0x56595559 gives the bytes 0x59, 0x55, 0x59, 0x56,
    // read as "YUYV". A byte that is not printable becomes '?', and trimmed() drops the space that
    // pads three-letter codes.
    QString s;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((f >> (8 * i)) & 0xff);
        s += (c >= 0x20 && c < 0x7f) ? QChar::fromLatin1(c) : QLatin1Char('?');
    }
    return s.trimmed();
}

// Text of a fixed-size, normally NUL-ended field of a V4L2 record.
template <std::size_t N>
QString fieldText(const std::uint8_t (&field)[N]) {
    // strnlen stops at N, so a field the driver filled to the end without a NUL is still read
    // within its bounds.
    const char* p = reinterpret_cast<const char*>(field);
    return QString::fromUtf8(p, static_cast<qsizetype>(strnlen(p, N)));
}

// Sizes tried inside a stepwise range and on devices that cannot list their sizes.
constexpr FrameSize kCommonSizes[] = {{160, 120}, {320, 240}, {352, 288},  {640, 480},
                                      {720, 576}, {800, 600}, {1280, 720}, {1920, 1080}};

// Consecutive frames that cannot be used before the stream is given up.
constexpr int kUnusableFramesLimit = 30;

// The C library's message for the error number, decoded in the local 8-bit encoding.
QString errnoText(int e) {
    return QString::fromLocal8Bit(std::strerror(e));
}

// Cost rank of a layout: lower is cheaper to convert here.
int layoutRank(std::uint32_t f) {
    // 9 is the boundary that v4l2LayoutSupported and chooseV4l2Format test against, so a layout
    // added here also needs a case in rawLayout (or the JPEG path) to be converted.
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

// Only the uncompressed layouts map to a libav pixel format; MJPEG and JPEG get NONE because
// convert() sends them to the decoder before it asks this.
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
    // QDir::System is needed because device nodes are not regular files and would not be listed
    // otherwise.
    QDir dir(devDir);
    const QStringList names = dir.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    std::vector<std::pair<int, QString>> numbered;
    // Keeps only names made of "video" and a number; pairing the number with the path lets the
    // sort order video2 before video10.
    static const QRegularExpression re(QStringLiteral("^video(\\d+)$"));
    for (const QString& n : names) {
        const auto m = re.match(n);
        if (m.hasMatch()) numbered.emplace_back(m.captured(1).toInt(), dir.filePath(n));
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<V4l2DeviceInfo> out;
    for (const auto& [num, path] : numbered) {
        // The node is opened directly rather than through V4l2Io, only for the capability query;
        // O_NONBLOCK keeps the open from waiting, and a node that cannot be opened is left out.
        const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        v4l2_capability cap{};
        int r;
        do {
            r = ::ioctl(fd, VIDIOC_QUERYCAP, &cap);
        } while (r == -1 && errno == EINTR);
        if (r == 0) {
            // When the driver reports per-node capabilities they describe this node rather than
            // the whole device, so they are preferred.
            const std::uint32_t caps =
                (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING)) {
                // The kernel packs the version as three bytes: 0x050A02 is shown as 5.10.2 after
                // the driver name.
                const std::uint32_t v = cap.version;
                out.push_back({path, fieldText(cap.card),
                               QStringLiteral("%1 %2.%3.%4")
                                   .arg(fieldText(cap.driver))
                                   .arg(v >> 16)
                                   .arg((v >> 8) & 0xff)
                                   .arg(v & 0xff)});
            }
        }
        ::close(fd);
    }
    return out;
}

// A fresh libv4l2-backed I/O object; V4l2Driver takes it when it is given none.
std::shared_ptr<V4l2Io> libv4l2Io() {
    return std::make_shared<LibV4l2Io>();
}

// Supported means the layout has a rank below the unconvertible 9.
bool v4l2LayoutSupported(std::uint32_t pixelFormat) {
    return layoutRank(pixelFormat) < 9;
}

// The line length of the first plane: at least the layout's minimum for the width, and the
// driver's value only when it is larger and under 1 MiB. YUYV at 640 wide needs 1280; a reported
// 1536 is used, a reported 0 or 1280 gives 1280. Unknown layouts give 0.
int v4l2BytesPerLine(std::uint32_t pixelFormat, int width, std::uint32_t reported) {
    int least = 0;
    switch (pixelFormat) {
        case V4L2_PIX_FMT_YUYV:
        case V4L2_PIX_FMT_UYVY:
            least = width * 2;
            break;
        case V4L2_PIX_FMT_BGR24:
        case V4L2_PIX_FMT_RGB24:
            least = width * 3;
            break;
        case V4L2_PIX_FMT_GREY:
        case V4L2_PIX_FMT_NV12:
        case V4L2_PIX_FMT_YUV420:
            least = width;
            break;
        default:
            return 0;
    }
    return reported > static_cast<std::uint32_t>(least) && reported < (1u << 20)
               ? static_cast<int>(reported)
               : least;
}

// For each layout: its listed discrete sizes; for a range, the common sizes on its steps and its
// maximum; for a device that lists none, the sizes it answers to trial settings with, and failing
// those its current size.
std::vector<V4l2FormatOffer> readV4l2Offers(V4l2Io& io, int fd) {
    std::vector<V4l2FormatOffer> offers;
    // Drops empty sizes and offers already taken, so the several fallbacks below may add the same
    // size freely.
    auto add = [&](const V4l2FormatOffer& o) {
        if (o.width > 0 && o.height > 0 &&
            std::find(offers.begin(), offers.end(), o) == offers.end()) {
            offers.push_back(o);
        }
    };
    // The layout list ends when VIDIOC_ENUM_FMT fails for an index past its last entry.
    for (std::uint32_t i = 0;; ++i) {
        v4l2_fmtdesc desc{};
        desc.index = i;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(io, fd, VIDIOC_ENUM_FMT, &desc) != 0) break;
        const std::uint32_t pf = desc.pixelformat;
        // libv4l2 sets this flag on layouts it converts to rather than ones the device delivers.
        const bool emulated = (desc.flags & V4L2_FMT_FLAG_EMULATED) != 0;
        bool listed = false;
        for (std::uint32_t j = 0;; ++j) {
            v4l2_frmsizeenum fs{};
            fs.index = j;
            fs.pixel_format = pf;
            if (xioctl(io, fd, VIDIOC_ENUM_FRAMESIZES, &fs) != 0) break;
            listed = true;
            // Each discrete entry is one size; the loop goes on to ask the next index.
            if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                add({pf, static_cast<int>(fs.discrete.width), static_cast<int>(fs.discrete.height),
                     emulated});
                continue;
            }
            // A range: the common sizes that lie on its steps, and its largest size.
            const auto& s = fs.stepwise;
            // A step of 0 or 1 allows every value in range. For a width range 160..1920 in steps
            // of 16, 352 fits since (352 - 160) % 16 == 0.
            const auto fits = [](std::uint32_t v, std::uint32_t lo, std::uint32_t hi,
                                 std::uint32_t step) {
                return v >= lo && v <= hi && (step <= 1 || (v - lo) % step == 0);
            };
            for (const FrameSize c : kCommonSizes) {
                const auto w = static_cast<std::uint32_t>(c.width);
                const auto h = static_cast<std::uint32_t>(c.height);
                if (fits(w, s.min_width, s.max_width, s.step_width) &&
                    fits(h, s.min_height, s.max_height, s.step_height)) {
                    add({pf, c.width, c.height, emulated});
                }
            }
            // The maximum joins only within the 8192 bound used for every size taken from the
            // device.
            if (s.max_width <= 8192 && s.max_height <= 8192) {
                add({pf, static_cast<int>(s.max_width), static_cast<int>(s.max_height), emulated});
            }
            // A stepwise or continuous answer describes all sizes at index 0, so no further index
            // is asked.
            break;
        }
        // A layout with at least one enumerated size skips both fallbacks.
        if (listed) continue;
        // The device cannot list its sizes (many TV capture cards): the sizes it answers with
        // when asked for the common ones, else the size it is set to now.
        bool tried = false;
        for (const FrameSize c : kCommonSizes) {
            v4l2_format f{};
            f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            f.fmt.pix.width = static_cast<std::uint32_t>(c.width);
            f.fmt.pix.height = static_cast<std::uint32_t>(c.height);
            f.fmt.pix.pixelformat = pf;
            f.fmt.pix.field = V4L2_FIELD_ANY;
            // The first refused trial ends the tries; a device that switches to another layout in
            // its answer gives no offer for this one, and the nearest sizes it answers with are
            // de-duplicated by add.
            if (xioctl(io, fd, VIDIOC_TRY_FMT, &f) != 0) break;
            tried = true;
            if (f.fmt.pix.pixelformat == pf && f.fmt.pix.width <= 8192 &&
                f.fmt.pix.height <= 8192) {
                add({pf, static_cast<int>(f.fmt.pix.width), static_cast<int>(f.fmt.pix.height),
                     emulated});
            }
        }
        // Only when even the first trial was refused does the current format stand in for a size.
        if (tried) continue;
        v4l2_format cur{};
        cur.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(io, fd, VIDIOC_G_FMT, &cur) == 0 && cur.fmt.pix.pixelformat == pf &&
            cur.fmt.pix.width <= 8192 && cur.fmt.pix.height <= 8192) {
            add({pf, static_cast<int>(cur.fmt.pix.width), static_cast<int>(cur.fmt.pix.height),
                 emulated});
        }
    }
    return offers;
}

// Picks the size first, then the cheapest layout at that size. With offers 640x480 and 1280x720,
// asking 800x600 gets 1280x720 (smallest larger) and 1920x1080 gets 1280x720 (largest); no other
// size is tried if the chosen one has no usable layout.
std::optional<V4l2FormatOffer> chooseV4l2Format(const std::vector<V4l2FormatOffer>& offers,
                                                FrameSize wanted) {
    if (offers.empty()) return std::nullopt;
    // Areas are computed in long so large sizes do not overflow int.
    auto area = [](const V4l2FormatOffer& o) { return static_cast<long>(o.width) * o.height; };
    // The size: exact, else the smallest larger one, else the largest.
    std::optional<FrameSize> size;
    // An exact size in any layout wins; the layout is judged after.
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
        // Nothing is at least as large in both dimensions, so the largest area is taken.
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
    // The device's own convertible layouts score 0 to 2, libv4l2's BGR24 10, other emulated
    // layouts 20 and the device's own unconvertible ones 30; only a best score below 20 is
    // accepted.
    auto score = [](const V4l2FormatOffer& o) {
        if (!o.emulated) return layoutRank(o.pixelFormat) < 9 ? layoutRank(o.pixelFormat) : 30;
        return o.pixelFormat == V4L2_PIX_FMT_BGR24 ? 10 : 20;
    };
    for (const auto& o : offers) {
        if (o.width != size->width || o.height != size->height) continue;
        // The strict comparison keeps the earliest offer among equal scores, so the device's
        // listing order breaks ties.
        if (pick == nullptr || score(o) < score(*pick)) pick = &o;
    }
    if (pick == nullptr || score(*pick) >= 20) return std::nullopt;
    return *pick;
}

// ---- conversion ----

struct V4l2FrameConverter::Impl {
    // The decoder context, packet and frame stay null until the first JPEG frame; padded only
    // grows and is reused for every JPEG frame.
    DibConverter dib;
    JpegDecoderHooks hooks;
    AvCodecContextPtr jpeg;
    AvPacketPtr pkt;
    AvFramePtr frame;
    std::vector<std::uint8_t> padded;

    // Sets up the JPEG decoder; on failure nothing is kept and the reason is returned, so the
    // next frame tries again.
    QString openJpeg() {
        // The hooks replace the decoder lookup and opening when set; otherwise libavcodec's MJPEG
        // decoder is used.
        const AVCodec* c = hooks.find ? hooks.find() : avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        if (c == nullptr)
            return QCoreApplication::translate("tarnwick::V4l2Driver", "нет декодера JPEG");
        AvCodecContextPtr ctx(avcodec_alloc_context3(c));
        AvPacketPtr p(av_packet_alloc());
        AvFramePtr f(av_frame_alloc());
        if (!ctx || !p || !f)
            return QCoreApplication::translate("tarnwick::V4l2Driver",
                                               "не хватает памяти для декодера JPEG");
        // Decoding runs in the calling thread only.
        ctx->thread_count = 1;
        const int r = hooks.open ? hooks.open(ctx.get(), c) : avcodec_open2(ctx.get(), c, nullptr);
        if (r < 0) {
            return QCoreApplication::translate("tarnwick::V4l2Driver",
                                               "не удалось открыть декодер JPEG: %1")
                .arg(QString::fromStdString(averr(r)));
        }
        // The three objects are kept only once all succeeded, so a non-null jpeg means packet and
        // frame are ready too.
        jpeg = std::move(ctx);
        pkt = std::move(p);
        frame = std::move(f);
        return {};
    }
};

V4l2FrameConverter::V4l2FrameConverter(JpegDecoderHooks hooks) : d(std::make_unique<Impl>()) {
    d->hooks = std::move(hooks);
}
V4l2FrameConverter::~V4l2FrameConverter() = default;

// Returns false with the reason in *error when given; an AppError from DibConverter becomes such a
// reason, while other exceptions pass to the caller.
bool V4l2FrameConverter::convert(std::uint32_t pixelFormat, int width, int height, int bytesPerLine,
                                 const std::uint8_t* data, std::size_t length, const DibFormat& dst,
                                 std::uint8_t* dib, QString* error) {
    auto fail = [&](const QString& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    try {
        // Both JPEG-based layouts go through the same decoder.
        if (pixelFormat == V4L2_PIX_FMT_MJPEG || pixelFormat == V4L2_PIX_FMT_JPEG) {
            if (!d->jpeg) {
                const QString why = d->openJpeg();
                if (!why.isEmpty()) return fail(why);
            }
            // An empty packet would put the decoder into draining for good; anything that does
            // not start like a JPEG picture is refused before it reaches the decoder.
            if (length < 4 || data[0] != 0xFF || data[1] != 0xD8) {
                return fail(
                    QCoreApplication::translate("tarnwick::V4l2Driver", "повреждённый кадр JPEG"));
            }
            // libavcodec requires AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes after the input, since
            // decoders may read past its end; the device's mapping has no such room, so the frame
            // is copied first.
            if (d->padded.size() < length + AV_INPUT_BUFFER_PADDING_SIZE) {
                d->padded.resize(length + AV_INPUT_BUFFER_PADDING_SIZE);
            }
            std::memcpy(d->padded.data(), data, length);
            std::memset(d->padded.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
            // The packet borrows the buffer without owning it; data and size are cleared right
            // after sending so it never points into padded, which a later resize may move.
            d->pkt->data = d->padded.data();
            d->pkt->size = static_cast<int>(length);
            int r = avcodec_send_packet(d->jpeg.get(), d->pkt.get());
            d->pkt->data = nullptr;
            d->pkt->size = 0;
            if (r < 0)
                return fail(
                    QCoreApplication::translate("tarnwick::V4l2Driver", "повреждённый кадр JPEG"));
            // One packet is expected to give one picture; any receive failure, including a picture
            // not ready yet, counts as a damaged frame.
            r = avcodec_receive_frame(d->jpeg.get(), d->frame.get());
            if (r < 0)
                return fail(
                    QCoreApplication::translate("tarnwick::V4l2Driver", "повреждённый кадр JPEG"));
            AVFrame* f = d->frame.get();
            // The picture is released whether or not conversion throws, so the frame object is
            // empty again for the next receive.
            try {
                d->dib.convert(f->format, f->width, f->height, f->data, f->linesize, dst, dib);
            } catch (...) {
                av_frame_unref(f);
                throw;
            }
            av_frame_unref(f);
            return true;
        }
        const AVPixelFormat fmt = rawLayout(pixelFormat);
        if (fmt == AV_PIX_FMT_NONE)
            return fail(QCoreApplication::translate("tarnwick::V4l2Driver",
                                                    "неподдерживаемое расположение пикселей"));
        // Packed layouts use the single plane. For NV12 at 640x480 with 640 bytes per line: luma
        // 307200 bytes, then interleaved chroma 640 x 240, 460800 in all.
        const std::uint8_t* planes[4] = {data, nullptr, nullptr, nullptr};
        int lines[4] = {bytesPerLine, 0, 0, 0};
        std::size_t need = static_cast<std::size_t>(bytesPerLine) * height;
        if (fmt == AV_PIX_FMT_NV12) {
            planes[1] = data + need;
            lines[1] = bytesPerLine;
            need += static_cast<std::size_t>(bytesPerLine) * ((height + 1) / 2);
        } else if (fmt == AV_PIX_FMT_YUV420P) {
            // YUV420P chroma planes use half the luma line and half the height rounded up: at
            // 640x480, c = 320 and cs = 76800, so need = 307200 + 2 x 76800 = 460800.
            const int c = bytesPerLine / 2;
            const std::size_t cs = static_cast<std::size_t>(c) * ((height + 1) / 2);
            planes[1] = data + need;
            planes[2] = data + need + cs;
            lines[1] = lines[2] = c;
            need += 2 * cs;
        }
        // A frame shorter than its planes need is refused, so conversion never reads past the
        // bytes the device filled.
        if (length < need) {
            return fail(
                QCoreApplication::translate("tarnwick::V4l2Driver", "неполный кадр: %1 из %2 байт")
                    .arg(QString::number(length), QString::number(need)));
        }
        d->dib.convert(fmt, width, height, planes, lines, dst, dib);
        return true;
    } catch (const AppError& e) {
        return fail(QString::fromStdString(e.description()));
    }
}

// ---- driver ----

struct V4l2Driver::Impl {
    // fd is -1 while closed; offers come from open(); active is the format the device accepted at
    // stream start; buffersRequested tells releaseStream to free the kernel's buffers; firstUs
    // stays -1 until a frame is delivered; unusable counts consecutive bad frames.
    V4l2DeviceInfo dev;
    std::shared_ptr<V4l2Io> io;
    int fd = -1;
    std::vector<V4l2FormatOffer> offers;
    V4l2FormatOffer active;
    int bytesPerLine = 0;
    struct Buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };
    std::vector<Buffer> buffers;
    bool buffersRequested = false;
    bool streaming = false;
    int wakeFd = -1;
    V4l2FrameConverter converter;
    std::uint64_t number = 0;
    std::int64_t firstUs = -1;
    int unusable = 0;

    int call(unsigned long request, void* arg) const { return xioctl(*io, fd, request, arg); }

    // The message joins the device path, what failed and the text of the error number e.
    AppError error(const QString& what, int e) const {
        return AppError(
            IDS_CAP_VIDEO_OPEN_ERROR, "capture",
            (dev.path + QStringLiteral(": ") + what + QStringLiteral(": ") + errnoText(e))
                .toStdString());
    }

    // Ends streaming and gives every buffer back: on stop and on each failed start.
    void releaseStream() {
        // Streaming is stopped before the buffers are unmapped. Each step checks its own state, so
        // a start that failed halfway, or a second call, is undone only as far as it got.
        if (streaming) {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            call(VIDIOC_STREAMOFF, &type);
            streaming = false;
        }
        for (Buffer& b : buffers) {
            if (b.start != nullptr) io->munmap(b.start, b.length);
        }
        buffers.clear();
        // REQBUFS with a count of 0 asks the driver to free its buffers; it is sent only after a
        // request that succeeded and while the device is open.
        if (buffersRequested && fd >= 0) {
            v4l2_requestbuffers req{};
            req.count = 0;
            req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            req.memory = V4L2_MEMORY_MMAP;
            call(VIDIOC_REQBUFS, &req);
        }
        buffersRequested = false;
        if (wakeFd >= 0) ::close(wakeFd);
        wakeFd = -1;
    }

    // Sets the device's format, maps its buffers and starts streaming. Returns the reason it
    // could not.
    QString startStream(const DibFormat& want) {
        // V4L2_FIELD_NONE below asks for progressive frames.
        const auto pick = chooseV4l2Format(offers, {want.width, want.height});
        if (!pick)
            return QCoreApplication::translate("tarnwick::V4l2Driver",
                                               "нет пригодного формата кадра");
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = static_cast<std::uint32_t>(pick->width);
        fmt.fmt.pix.height = static_cast<std::uint32_t>(pick->height);
        fmt.fmt.pix.pixelformat = pick->pixelFormat;
        fmt.fmt.pix.field = V4L2_FIELD_NONE;
        if (call(VIDIOC_S_FMT, &fmt) != 0) {
            return QCoreApplication::translate("tarnwick::V4l2Driver",
                                               "не удалось установить формат: %1")
                .arg(errnoText(errno));
        }
        // The device may answer with another size (it is scaled to the chosen one) or, rarely,
        // another layout, which must be one that can be converted here.
        const v4l2_pix_format& pix = fmt.fmt.pix;
        // The device's answer is checked, not the request: its layout must convert here and its
        // size lie in 1..8192.
        if (!v4l2LayoutSupported(pix.pixelformat) || pix.width == 0 || pix.height == 0 ||
            pix.width > 8192 || pix.height > 8192) {
            return QCoreApplication::translate(
                       "tarnwick::V4l2Driver",
                       "устройство выдаёт кадры %1 размером %2 x %3, их нельзя "
                       "использовать")
                .arg(fourcc(pix.pixelformat), QString::number(pix.width),
                     QString::number(pix.height));
        }
        // The answer becomes the active format, so conversion uses what the device will really
        // deliver.
        active = {pix.pixelformat, static_cast<int>(pix.width), static_cast<int>(pix.height),
                  pick->emulated};
        bytesPerLine = v4l2BytesPerLine(active.pixelFormat, active.width, pix.bytesperline);
        // The eventfd exists before streaming so interruptStream can always wake produce.
        wakeFd = ::eventfd(0, EFD_CLOEXEC);
        if (wakeFd < 0) return errnoText(errno);
        v4l2_requestbuffers req{};
        // Four buffers are asked for; the driver may grant another count, written back to
        // req.count, and every granted buffer is mapped and queued.
        req.count = 4;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (call(VIDIOC_REQBUFS, &req) != 0) {
            return QCoreApplication::translate("tarnwick::V4l2Driver",
                                               "не удалось получить буферы кадров: %1")
                .arg(errnoText(errno));
        }
        // Set at once so releaseStream frees the buffers even when mapping or queueing fails
        // below.
        buffersRequested = true;
        if (req.count == 0)
            return QCoreApplication::translate("tarnwick::V4l2Driver",
                                               "устройство не выделило буферов кадров");
        for (std::uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            buf.index = i;
            if (call(VIDIOC_QUERYBUF, &buf) != 0) {
                return QCoreApplication::translate("tarnwick::V4l2Driver",
                                                   "не удалось получить буферы кадров: %1")
                    .arg(errnoText(errno));
            }
            // The offset from VIDIOC_QUERYBUF names the buffer to map; the mapping is recorded
            // before queueing so a queueing failure still unmaps it.
            void* p = io->mmap(buf.length, fd, buf.m.offset);
            if (p == MAP_FAILED) {
                return QCoreApplication::translate(
                           "tarnwick::V4l2Driver",
                           "не удалось отобразить буферы кадров в память: %1")
                    .arg(errnoText(errno));
            }
            buffers.push_back({p, buf.length});
            if (call(VIDIOC_QBUF, &buf) != 0) {
                return QCoreApplication::translate(
                           "tarnwick::V4l2Driver",
                           "не удалось поставить буферы кадров в очередь: %1")
                    .arg(errnoText(errno));
            }
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Streaming starts only once every buffer is queued.
        if (call(VIDIOC_STREAMON, &type) != 0) {
            return QCoreApplication::translate("tarnwick::V4l2Driver",
                                               "не удалось запустить поток кадров: %1")
                .arg(errnoText(errno));
        }
        streaming = true;
        return {};
    }

    // Waits for the device's next usable frame and converts it into `dib`.
    DriverBase::Produced produce(const DibFormat& format, std::uint8_t* dib,
                                 DriverBase::Produce& out) {
        using clock = std::chrono::steady_clock;
        for (;;) {
            // A 2000 ms timeout only loops again, so the wait ends only on a frame, a wake-up or
            // an error.
            pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            const int r = ::poll(p, 2, 2000);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                out.error = dev.path + QStringLiteral(": ") + errnoText(errno);
                return DriverBase::Produced::Failed;
            }
            // The wake-up is checked before the device, so a stop wins even when a frame is ready;
            // the eventfd is never read, so every later poll returns Stopped until releaseStream
            // closes it.
            if (p[1].revents != 0) return DriverBase::Produced::Stopped;
            if (r == 0) continue;
            // An error, hang-up or invalid-descriptor event on the device is reported as a
            // disconnection.
            if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                out.error =
                    QCoreApplication::translate("tarnwick::V4l2Driver", "%1: устройство отключено")
                        .arg(dev.path);
                return DriverBase::Produced::Failed;
            }
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            // With the descriptor non-blocking, EAGAIN means no filled buffer after all; the loop
            // waits again.
            if (call(VIDIOC_DQBUF, &buf) != 0) {
                if (errno == EAGAIN) continue;
                out.error = dev.path + QStringLiteral(": ") + errnoText(errno);
                return DriverBase::Produced::Failed;
            }
            // The index is checked before it is used on buffers.
            if (buf.index >= buffers.size()) {
                out.error =
                    QCoreApplication::translate("tarnwick::V4l2Driver",
                                                "%1: устройство вернуло буфер %2 из %3")
                        .arg(dev.path, QString::number(buf.index), QString::number(buffers.size()));
                return DriverBase::Produced::Failed;
            }
            // Never read past the mapping, whatever the device says it filled.
            const std::size_t used =
                std::min<std::size_t>(buf.bytesused, buffers[buf.index].length);
            // The default reason stays when the device flagged the frame, because the
            // short-circuit then skips convert; otherwise a failing convert overwrites it.
            QString why = QCoreApplication::translate("tarnwick::V4l2Driver",
                                                      "устройство пометило кадр как повреждённый");
            const bool ok =
                !(buf.flags & V4L2_BUF_FLAG_ERROR) &&
                converter.convert(active.pixelFormat, active.width, active.height, bytesPerLine,
                                  static_cast<const std::uint8_t*>(buffers[buf.index].start), used,
                                  format, dib, &why);
            // The device's time stamp in microseconds; only its difference from the first
            // delivered frame is used.
            std::int64_t us =
                static_cast<std::int64_t>(buf.timestamp.tv_sec) * 1000000 + buf.timestamp.tv_usec;
            if (us == 0) {
                // A device without time stamps: the time the frame arrived.
                us = std::chrono::duration_cast<std::chrono::microseconds>(
                         clock::now().time_since_epoch())
                         .count();
            }
            // The buffer is queued back before the result is judged, so skipped frames never leave
            // the device short of buffers.
            if (xioctl(*io, fd, VIDIOC_QBUF, &buf) != 0) {
                out.error = dev.path + QStringLiteral(": ") + errnoText(errno);
                return DriverBase::Produced::Failed;
            }
            // Good frames reset the count, so only 30 bad frames in a row end the stream.
            if (!ok) {
                // A damaged frame is skipped; a stream of them is an error worth reporting.
                if (++unusable >= kUnusableFramesLimit) {
                    out.error = QCoreApplication::translate("tarnwick::V4l2Driver",
                                                            "%1: кадры нельзя использовать: %2")
                                    .arg(dev.path, why);
                    return DriverBase::Produced::Failed;
                }
                continue;
            }
            unusable = 0;
            // Times count from the first delivered frame and are clamped at 0, so an earlier stamp
            // never gives a negative time.
            if (firstUs < 0) firstUs = us;
            // Numbers count delivered frames only, from 0 for each stream.
            out.number = number++;
            out.ptsMicros = std::max<std::int64_t>(0, us - firstUs);
            return DriverBase::Produced::Frame;
        }
    }
};

// A null io gives the libv4l2 implementation.
V4l2Driver::V4l2Driver(V4l2DeviceInfo device, std::shared_ptr<V4l2Io> io)
    : d(std::make_unique<Impl>()) {
    d->dev = std::move(device);
    d->io = io ? std::move(io) : libv4l2Io();
}

// Closing on destruction runs stop() and closes the descriptor.
V4l2Driver::~V4l2Driver() {
    close();
}

QString V4l2Driver::name() const {
    return d->dev.card;
}
QString V4l2Driver::version() const {
    return d->dev.version;
}

// A second open of an open driver does nothing. The offers are read once here and used by every
// later format choice.
void V4l2Driver::open() {
    if (d->fd >= 0) return;
    d->fd = d->io->open(d->dev.path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (d->fd < 0)
        throw d->error(QCoreApplication::translate("tarnwick::V4l2Driver", "не удалось открыть"),
                       errno);
    d->offers = readV4l2Offers(*d->io, d->fd);
    // The starting size is 640x480, or by chooseV4l2Format's rules the smallest larger or else the
    // largest size.
    const auto pick = chooseV4l2Format(d->offers, {640, 480});
    // Without a usable format the device is closed again and the offers dropped, so a failed open
    // leaves the driver closed.
    if (!pick) {
        d->io->close(d->fd);
        d->fd = -1;
        d->offers.clear();
        throw AppError(
            IDS_CAP_VIDEO_OPEN_ERROR, "capture",
            QCoreApplication::translate("tarnwick::V4l2Driver", "%1: нет пригодного формата кадра")
                .arg(d->dev.path)
                .toStdString());
    }
    setCurrentFormat(DibFormat{pick->width, pick->height, 24});
}

// stop() runs while the descriptor is still open.
void V4l2Driver::close() {
    stop();
    if (d->fd >= 0) d->io->close(d->fd);
    d->fd = -1;
}

bool V4l2Driver::isOpen() const {
    return d->fd >= 0;
}

// Each size once across all layouts, smallest area first; sizes of equal area come in no set
// order.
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

// Any size is accepted while some usable format exists, since chooseV4l2Format falls back to the
// nearest size.
bool V4l2Driver::acceptsFormat(const DibFormat& format) const {
    return chooseV4l2Format(d->offers, {format.width, format.height}).has_value();
}

// The rate is the inverse of the time per frame: 1/30 s gives 30. It is 0 when closed, when the
// query fails or when the numerator is 0.
double V4l2Driver::frameRate() const {
    if (d->fd < 0) return 0;
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (d->call(VIDIOC_G_PARM, &parm) != 0) return 0;
    const auto& tpf = parm.parm.capture.timeperframe;
    return tpf.numerator > 0 ? static_cast<double>(tpf.denominator) / tpf.numerator : 0;
}

// The counters are reset before each start so numbering, times and the bad-frame count begin
// again; an empty reason means success, any other is prefixed with the device path.
QString V4l2Driver::startStream() {
    d->number = 0;
    d->firstUs = -1;
    d->unusable = 0;
    const QString why = d->startStream(format());
    return why.isEmpty() ? why : d->dev.path + QStringLiteral(": ") + why;
}

DriverBase::Produced V4l2Driver::produce(std::uint8_t* dib, Produce& out) {
    return d->produce(format(), dib, out);
}

// Adding 1 to the eventfd counter makes it readable, which ends produce's poll with Stopped.
void V4l2Driver::interruptStream() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(d->wakeFd, &one, sizeof one);
}

void V4l2Driver::releaseStream() {
    d->releaseStream();
}

QString V4l2Driver::sourceName() const {
    return d->dev.path;
}

// Each query with V4L2_CTRL_FLAG_NEXT_CTRL returns the control after the given id, so the walk
// visits every control once and ends when the query fails. Only integer, boolean and menu controls
// with a valid range and without the hidden flags are kept.
std::vector<V4l2Control> readV4l2Controls(V4l2Io& io, int fd) {
    std::vector<V4l2Control> out;
    v4l2_queryctrl q{};
    q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (xioctl(io, fd, VIDIOC_QUERYCTRL, &q) == 0) {
        const std::uint32_t id = q.id;
        const bool kind = q.type == V4L2_CTRL_TYPE_INTEGER || q.type == V4L2_CTRL_TYPE_BOOLEAN ||
                          q.type == V4L2_CTRL_TYPE_MENU;
        // Write-only controls (relative pan, ...) have no value to show.
        const std::uint32_t hidden =
            V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY;
        if (kind && !(q.flags & hidden) && q.minimum <= q.maximum) {
            V4l2Control c;
            c.id = id;
            c.name = fieldText(q.name);
            c.kind = q.type == V4L2_CTRL_TYPE_INTEGER   ? V4l2Control::Integer
                     : q.type == V4L2_CTRL_TYPE_BOOLEAN ? V4l2Control::Boolean
                                                        : V4l2Control::Menu;
            c.minimum = q.minimum;
            c.maximum = q.maximum;
            // A step of at least 1 keeps the slider's step usable.
            c.step = std::max(1, q.step);
            c.inactive = (q.flags & V4L2_CTRL_FLAG_INACTIVE) != 0;
            v4l2_control value{};
            value.id = id;
            // When the current value cannot be read, the control's default is shown.
            c.value = xioctl(io, fd, VIDIOC_G_CTRL, &value) == 0 ? value.value : q.default_value;
            if (c.kind == V4l2Control::Menu) {
                // Menu indexes may have gaps the device refuses, which are skipped; at most 64
                // entries are asked, and a menu with no names is shown as an integer.
                for (std::int32_t i = q.minimum; i <= q.maximum && i - q.minimum < 64; ++i) {
                    v4l2_querymenu m{};
                    m.id = id;
                    m.index = static_cast<std::uint32_t>(i);
                    if (xioctl(io, fd, VIDIOC_QUERYMENU, &m) == 0) {
                        c.menu.emplace_back(i, fieldText(m.name));
                    }
                }
                if (c.menu.empty()) c.kind = V4l2Control::Integer;
            }
            out.push_back(std::move(c));
        }
        q.id = id | V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return out;
}

// Returns false when the device is closed. Each widget writes its control at once through
// VIDIOC_S_CTRL, with failures ignored; the lambdas keep the I/O object and descriptor by value,
// and the modal dialog returns true once closed.
bool V4l2Driver::sourceDialog(QWidget* parent) {
    if (d->fd < 0) return false;
    QDialog dlg(parent);
    dlg.setWindowTitle(
        QCoreApplication::translate("tarnwick::V4l2Driver", "Video Source: %1").arg(d->dev.card));
    auto* form = new QFormLayout(&dlg);
    const int fd = d->fd;
    const std::shared_ptr<V4l2Io> io = d->io;
    auto set = [io, fd](std::uint32_t id, std::int32_t v) {
        v4l2_control c{};
        c.id = id;
        c.value = v;
        xioctl(*io, fd, VIDIOC_S_CTRL, &c);
    };
    for (const V4l2Control& c : readV4l2Controls(*io, fd)) {
        QWidget* w = nullptr;
        const std::uint32_t id = c.id;
        if (c.kind == V4l2Control::Integer) {
            auto* s = new QSlider(Qt::Horizontal, &dlg);
            s->setRange(c.minimum, c.maximum);
            s->setSingleStep(c.step);
            s->setValue(c.value);
            s->setMinimumWidth(240);
            // Connected after setValue, so filling the slider sends nothing to the device.
            QObject::connect(s, &QSlider::valueChanged, &dlg, [set, id](int v) { set(id, v); });
            w = s;
        } else if (c.kind == V4l2Control::Boolean) {
            auto* b = new QCheckBox(&dlg);
            b->setChecked(c.value != 0);
            QObject::connect(b, &QCheckBox::toggled, &dlg,
                             [set, id](bool on) { set(id, on ? 1 : 0); });
            w = b;
        } else {
            auto* m = new QComboBox(&dlg);
            for (const auto& [index, text] : c.menu) {
                m->addItem(text, index);
                // The current value's entry is selected while no signal is connected yet, so
                // building the list writes nothing.
                if (index == c.value) m->setCurrentIndex(m->count() - 1);
            }
            QObject::connect(m, &QComboBox::currentIndexChanged, &dlg,
                             [set, id, m](int i) { set(id, m->itemData(i).toInt()); });
            w = m;
        }
        // Controls the device marks inactive are shown but disabled.
        w->setEnabled(!c.inactive);
        form->addRow(c.name, w);
    }
    // A device without usable controls gets a line of text instead of an empty form.
    if (form->rowCount() == 0)
        form->addRow(new QLabel(
            QCoreApplication::translate("tarnwick::V4l2Driver", "The device has no controls.")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dlg);
    // The Close button emits rejected; it is routed to accept so closing is an ordinary end.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::accept);
    form->addRow(buttons);
    fitDialog(dlg);
    dlg.exec();
    return true;
}

}  // namespace tarnwick
