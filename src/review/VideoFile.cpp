/*
 * Opens a recording with FFmpeg's demuxer and the decoder of its best video stream, works out its
 * frame count and rate, and decodes any frame into a QImage no wider than a given width. Impl
 * keeps the demuxer, the decoder, one packet, one frame and the index of the frame the decoder
 * gives next, so Frame can decode forward from the current position instead of seeking. The
 * interrupt's deadline is armed again before each blocking step. Open must succeed before Frame is
 * called, and each of the two clears the error text first.
 */
#include "review/VideoFile.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/AppError.h"
#include "platform/capture/DibConverter.h"
#include "platform/capture/FfmpegSupport.h"

namespace tarnwick::review {

namespace {

// How long one open or read may take before the file counts as unreadable.
constexpr auto kWaitLimit = std::chrono::seconds(15);
// A file whose frames are not counted in its header is counted by reading it: up to this many.
constexpr std::int64_t kMaxCountedFrames = 1'000'000;

}  // namespace

struct VideoFile::Impl {
    FfmpegInterrupt interrupt;
    AvInputPtr input;
    AvCodecContextPtr codec;
    AvPacketPtr packet{av_packet_alloc()};
    AvFramePtr frame{av_frame_alloc()};
    DibConverter converter;
    std::vector<std::uint8_t> pixels;
    int stream = -1;
    AVRational timeBase{1, 1};
    AVRational rate{0, 1};
    std::int64_t startPts = 0;
    std::int64_t frameCount = 0;
    std::int64_t nextIndex = -1;  // the index of the frame the decoder gives next, -1 unknown
    bool drained = false;
    QString error;

    std::int64_t PtsOf(std::int64_t index) const {
        // A frame index to a stream timestamp: the index divided by the rate, in time-base units,
        // after the start. Example with 25 fps, time base 1/12800 and start 0: index 10 gives
        // 5120.
        return startPts + av_rescale_q(index, av_inv_q(rate), timeBase);
    }
    std::int64_t IndexOf(std::int64_t pts) const {
        // The inverse, rounded to the nearest frame: 5120 gives 10 again; a timestamp before the
        // start gives a negative index.
        const std::int64_t scaled = av_rescale_q(pts - startPts, timeBase, av_inv_q(rate));
        return scaled;
    }

    // The next decoded frame into `frame`; false at the end or on an error (error set).
    bool Decode() {
        for (;;) {
            const int got = avcodec_receive_frame(codec.get(), frame.get());
            if (got == 0) return true;
            if (got == AVERROR_EOF) return false;
            // EAGAIN means the decoder needs more input: one packet is read and sent, and the loop
            // asks again.
            if (got != AVERROR(EAGAIN)) {
                error = QString::fromStdString(averr(got));
                return false;
            }
            // Once the null packet has been sent, EAGAIN means no more frames are coming.
            if (drained) return false;
            // Each read gets a fresh deadline, so the limit applies to each read, not to the whole
            // decode.
            interrupt.armWait();
            const int read = av_read_frame(input.get(), packet.get());
            if (read < 0) {
                // Only a read cut short by the interrupt is a timeout; end of file and any other
                // read failure end the stream instead.
                if (read != AVERROR_EOF && interrupt.fired()) {
                    error = QCoreApplication::translate("tarnwick::review::VideoFile",
                                                        "чтение не закончилось за %1 с")
                                .arg(kWaitLimit.count());
                    return false;
                }
                drained = true;
                // The null packet starts the drain: frames still held in the decoder come out on
                // the next receives, then AVERROR_EOF.
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            // Packets of other streams are released without being sent.
            if (packet->stream_index == stream) {
                const int sent = avcodec_send_packet(codec.get(), packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(packet.get());
                    error = QString::fromStdString(averr(sent));
                    return false;
                }
            }
            av_packet_unref(packet.get());
        }
    }

    void Rewind() {
        // Returns to the first frame and clears the decoder state and the drained flag, so
        // decoding starts over.
        av_seek_frame(input.get(), stream, startPts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec.get());
        drained = false;
        nextIndex = 0;
    }

    std::int64_t FrameIndexOf(const AVFrame* f) const {
        const std::int64_t pts = f->best_effort_timestamp;
        // A frame with no best-effort timestamp gives -1, and Frame takes such a frame as the one
        // asked for.
        return pts == AV_NOPTS_VALUE ? -1 : IndexOf(pts);
    }

    QImage Picture(int maxWidth) {
        int width = frame->width;
        int height = frame->height;
        if (maxWidth > 0 && width > maxWidth) {
            // Scales down only, keeping the aspect: 1920 by 1080 with maxWidth 128 gives 128 by
            // 72; the height never drops below 1.
            height = std::max(1, static_cast<int>(std::lround(double(height) * maxWidth / width)));
            width = maxWidth;
        }
        // The platform's converter knows the full-range layouts of MJPEG recordings.
        const DibFormat dib{width, height, 32};
        QImage image(width, height, QImage::Format_RGB32);
        try {
            pixels.resize(dib.imageBytes());
            // The converter reads the frame at its full size and writes the scaled picture into
            // pixels at 32 bits per pixel; an AppError it throws becomes the error text and a null
            // image.
            converter.convert(frame->format, frame->width, frame->height, frame->data,
                              frame->linesize, dib, pixels.data());
        } catch (const AppError& e) {
            error = QString::fromStdString(e.description());
            return {};
        }
        // The DIB's rows are bottom-up.
        for (int y = 0; y < height; ++y) {
            // Each image row comes from the mirrored row of the buffer, width times 4 bytes, so
            // the picture ends up top-down.
            std::memcpy(image.scanLine(y),
                        pixels.data() + std::size_t(height - 1 - y) * dib.stride(),
                        std::size_t(width) * 4);
        }
        return image;
    }
};

VideoFile::VideoFile() : impl_(std::make_unique<Impl>()) {}
VideoFile::~VideoFile() = default;

const QString& VideoFile::Error() const {
    return impl_->error;
}
std::int64_t VideoFile::FrameCount() const {
    return impl_->frameCount;
}
double VideoFile::FramesPerSecond() const {
    // Before Open the rate is 0/1 and this gives 0; after Open the rate falls back to 25, so the
    // result is positive.
    return impl_->rate.num > 0 ? av_q2d(impl_->rate) : 0.0;
}

QString VideoFile::Open(const QString& path) {
    Impl& m = *impl_;
    m.error.clear();
    m.interrupt.setWaitLimit(kWaitLimit);
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr)
        return m.error = QCoreApplication::translate("tarnwick::review::VideoFile", "нет памяти");
    // Hooked in before opening, so the open and the stream probe are both bound by the deadline.
    raw->interrupt_callback = m.interrupt.hook();
    m.interrupt.armWait();
    const QByteArray name = QFile::encodeName(path);
    int rc = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
    if (rc < 0) return m.error = QString::fromStdString(averr(rc));
    m.input.reset(raw);
    m.interrupt.armWait();
    rc = avformat_find_stream_info(raw, nullptr);
    if (rc < 0) return m.error = QString::fromStdString(averr(rc));
    const AVCodec* decoder = nullptr;
    m.stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m.stream < 0 || decoder == nullptr)
        return m.error =
                   QCoreApplication::translate("tarnwick::review::VideoFile", "в файле нет видео");
    AVStream* st = raw->streams[m.stream];
    m.codec.reset(avcodec_alloc_context3(decoder));
    if (!m.codec || avcodec_parameters_to_context(m.codec.get(), st->codecpar) < 0) {
        return m.error = QCoreApplication::translate("tarnwick::review::VideoFile", "нет памяти");
    }
    m.codec->thread_count = 1;  // the strips run several files at once already
    rc = avcodec_open2(m.codec.get(), decoder, nullptr);
    if (rc < 0) return m.error = QString::fromStdString(averr(rc));
    m.timeBase = st->time_base;
    // The average rate first, then the stream's base rate, then 25 when neither can be used.
    m.rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (m.rate.num <= 0 || m.rate.den <= 0) m.rate = AVRational{25, 1};
    // Index 0 maps to the stream's start time when it is known.
    m.startPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    m.frameCount = st->nb_frames;
    if (m.frameCount <= 0) {
        // Not in the header: from the duration, where the container knows it.
        const std::int64_t duration =
            st->duration != AV_NOPTS_VALUE
                ? av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q)
                : raw->duration;
        if (duration > 0 && duration != AV_NOPTS_VALUE) {
            // The duration in microseconds, turned into frames: 10 s, that is 10,000,000, at 25
            // fps gives 250.
            m.frameCount = av_rescale_q(duration, AV_TIME_BASE_Q, av_inv_q(m.rate));
        }
    }
    if (m.frameCount <= 0) {
        // Not in the header: count by decoding (a worker thread's time, never the window's).
        std::int64_t counted = 0;
        m.nextIndex = 0;
        while (counted < kMaxCountedFrames && m.Decode()) ++counted;
        if (!m.error.isEmpty()) return m.error;
        m.frameCount = counted;
        m.Rewind();
    }
    if (m.frameCount <= 0)
        return m.error =
                   QCoreApplication::translate("tarnwick::review::VideoFile", "в файле нет кадров");
    // The decoder now stands at the first frame, whichever way the count was found.
    m.nextIndex = 0;
    return {};
}

QImage VideoFile::Frame(std::int64_t index, int maxWidth) {
    Impl& m = *impl_;
    m.error.clear();
    if (!m.codec) {
        m.error = QCoreApplication::translate("tarnwick::review::VideoFile", "файл не открыт");
        return {};
    }
    // An index out of range is pinned: with 100 frames, 250 becomes 99 and -3 becomes 0.
    index = std::clamp<std::int64_t>(index, 0, m.frameCount - 1);
    if (index != m.nextIndex) {
        // Seek to the key frame at or before it, then decode up to it.
        m.interrupt.armWait();
        // Seeks only when going back, when jumping more than 25 frames ahead, or when the position
        // is unknown; otherwise it decodes forward. Example: with nextIndex 10, index 30 decodes
        // 20 frames onward and index 40 seeks.
        if (index < m.nextIndex || index > m.nextIndex + 25 || m.nextIndex < 0) {
            if (av_seek_frame(m.input.get(), m.stream, m.PtsOf(index), AVSEEK_FLAG_BACKWARD) < 0) {
                // A failed seek falls back to the first frame, and the loop then decodes forward
                // from there up to the target.
                m.Rewind();
            }
            // Flushing drops frames decoded before the seek, so the next frame received comes from
            // the new position.
            avcodec_flush_buffers(m.codec.get());
            m.drained = false;
        }
    }
    bool have = false;
    // Holds the latest decoded frame, so a stream that ends before the target still yields one.
    AvFramePtr last(av_frame_alloc());
    while (m.Decode()) {
        const std::int64_t at = m.FrameIndexOf(m.frame.get());
        av_frame_unref(last.get());
        av_frame_move_ref(last.get(), m.frame.get());
        have = true;
        // Frames before the target, as after a seek to an earlier key frame, are decoded and
        // dropped. The first frame at or past the target, or one without a timestamp, is taken,
        // and the decoder then stands one past it.
        if (at < 0 || at >= index) {
            m.nextIndex = (at < 0 ? index : at) + 1;
            break;
        }
    }
    if (!have) {
        if (m.error.isEmpty())
            m.error =
                QCoreApplication::translate("tarnwick::review::VideoFile", "кадр не декодируется");
        // -1 makes the next call seek.
        m.nextIndex = -1;
        return {};
    }
    // The end came before the frame asked for (a header that counted more): the last one.
    if (m.drained && m.nextIndex <= index) m.nextIndex = -1;
    av_frame_unref(m.frame.get());
    // Picture reads m.frame, so the kept frame goes back there.
    av_frame_move_ref(m.frame.get(), last.get());
    return m.Picture(maxWidth);
}

StripPositions StripFrames(std::int64_t n, std::int64_t peak) {
    // Example: 100 frames and no peak give 0, 49, 74 and 99; peak 80 gives 0, 80, 89 and 99. A
    // peak past the last frame is ignored, and zero frames give four zeros.
    const std::int64_t last = std::max<std::int64_t>(n - 1, 0);
    const std::int64_t middle = peak >= 0 && peak <= last ? peak : last / 2;
    return StripPositions{{0, middle, middle + (last - middle) / 2, last}};
}

}  // namespace tarnwick::review
