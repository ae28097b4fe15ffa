#include "platform/capture/FileDriver.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include "core/AppError.h"
#include "platform/SettingsStore.h"
#include "platform/capture/DibConverter.h"
#include "platform/capture/FrameExchange.h"

namespace tarnwick {

namespace {

const QString kSection = QStringLiteral("video file");
const QString kKey = QStringLiteral("source");

std::string averr(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

enum class Decoded { Frame, End, Failed };

}  // namespace

struct FileDriver::Impl {
    SettingsStore* settings = nullptr;
    bool openWithoutSource = false;
    QString source;
    Pacing pacing = Pacing::RealTime;

    // Demuxer and decoder; used by one thread at a time (the worker while started in real time).
    AVFormatContext* fmt = nullptr;
    AVCodecContext* dec = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool inputEnded = false;
    DibConverter converter;
    FrameSize native;
    double fps = 0;
    AVRational timeBase{1, 1};
    std::int64_t startPts = AV_NOPTS_VALUE;
    std::int64_t loopOffsetUs = 0;  // added after each loop
    std::int64_t lastPtsUs = 0;
    std::int64_t lastDurationUs = 40000;

    bool open = false;
    QString openError;  // set when opened without a usable source
    DibFormat format;
    bool formatChosen = false;

    std::atomic<bool> started{false};
    std::thread worker;
    std::mutex stopMutex;
    std::condition_variable stopCv;
    bool stopFlag = false;
    std::atomic<bool> interrupt{false};
    // A read was cut off by a stop: the demuxer is reopened before the next start.
    std::atomic<bool> interrupted{false};
    // Something has been read since the source was opened or rewound.
    bool consumed = false;
    FrameExchange exchange;
    std::function<void()> notify;
    std::uint64_t number = 0;
    QString lastError;

    static int interruptCb(void* opaque) {
        auto* self = static_cast<Impl*>(opaque);
        if (!self->interrupt.load()) return 0;
        self->interrupted = true;
        return 1;
    }

    std::string pathText() const { return source.toStdString(); }

    void closeInput() {
        avcodec_free_context(&dec);
        avformat_close_input(&fmt);
        av_packet_free(&pkt);
        av_frame_free(&frame);
        stream = -1;
    }

    // Opens the demuxer and decoder; throws AppError naming the source.
    void openInput() {
        closeInput();
        if (source.isEmpty()) {
            throw AppError(IDS_CAP_VIDEO_OPEN_ERROR, "capture",
                           "No video file or stream has been chosen");
        }
        const std::string path = pathText();
        auto fail = [&](const std::string& why) {
            closeInput();
            return AppError(IDS_CAP_VIDEO_OPEN_ERROR, "capture",
                            "Cannot open video '" + path + "': " + why);
        };
        fmt = avformat_alloc_context();
        interrupt = false;
        interrupted = false;
        consumed = false;
        fmt->interrupt_callback.callback = &Impl::interruptCb;
        fmt->interrupt_callback.opaque = this;
        AVDictionary* opts = nullptr;
        if (path.find("://") != std::string::npos) av_dict_set(&opts, "rw_timeout", "5000000", 0);
        int r = avformat_open_input(&fmt, path.c_str(), nullptr, &opts);
        av_dict_free(&opts);
        if (r < 0) {
            fmt = nullptr;
            throw fail(averr(r));
        }
        r = avformat_find_stream_info(fmt, nullptr);
        if (r < 0) throw fail(averr(r));
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0 || codec == nullptr) throw fail("no video stream that can be decoded");
        AVStream* st = fmt->streams[stream];
        dec = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(dec, st->codecpar);
        dec->thread_count = 1;
        r = avcodec_open2(dec, codec, nullptr);
        if (r < 0) throw fail(averr(r));
        pkt = av_packet_alloc();
        frame = av_frame_alloc();
        native = {dec->width, dec->height};
        if (native.width <= 0 || native.height <= 0) throw fail("the video has no picture size");
        AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
        timeBase = st->time_base;
        startPts = st->start_time;
        loopOffsetUs = 0;
        lastPtsUs = 0;
        lastDurationUs = static_cast<std::int64_t>(1e6 / fps);
        inputEnded = false;
        if (!formatChosen) format = DibFormat{native.width, native.height, 24};
    }

    Decoded decodeNext(QString& error) {
        for (;;) {
            int r = avcodec_receive_frame(dec, frame);
            if (r == 0) return Decoded::Frame;
            if (r == AVERROR_EOF) return Decoded::End;
            if (r != AVERROR(EAGAIN)) {
                error = QStringLiteral("Error decoding '%1': %2")
                            .arg(source, QString::fromStdString(averr(r)));
                return Decoded::Failed;
            }
            if (inputEnded) return Decoded::End;
            consumed = true;
            r = av_read_frame(fmt, pkt);
            if (r == AVERROR_EOF) {
                inputEnded = true;
                avcodec_send_packet(dec, nullptr);
                continue;
            }
            if (r < 0) {
                error = QStringLiteral("Error reading '%1': %2")
                            .arg(source, QString::fromStdString(averr(r)));
                return Decoded::Failed;
            }
            if (pkt->stream_index == stream) {
                r = avcodec_send_packet(dec, pkt);
                if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) {
                    av_packet_unref(pkt);
                    error = QStringLiteral("Error decoding '%1': %2")
                                .arg(source, QString::fromStdString(averr(r)));
                    return Decoded::Failed;
                }
            }
            av_packet_unref(pkt);
        }
    }

    // Back to the start of a file; false for a source that cannot seek.
    bool rewind() {
        if (fmt->pb == nullptr || !(fmt->pb->seekable & AVIO_SEEKABLE_NORMAL)) return false;
        const std::int64_t target = startPts != AV_NOPTS_VALUE ? startPts : 0;
        if (av_seek_frame(fmt, stream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(dec);
        inputEnded = false;
        loopOffsetUs = lastPtsUs + lastDurationUs;
        return true;
    }

    std::int64_t framePtsUs(std::uint64_t n) {
        std::int64_t pts = frame->best_effort_timestamp;
        std::int64_t us;
        if (pts == AV_NOPTS_VALUE) {
            us = static_cast<std::int64_t>(std::llround(n * 1e6 / fps)) - loopOffsetUs;
            if (us < 0) us = 0;
        } else {
            if (startPts != AV_NOPTS_VALUE) pts -= startPts;
            us = av_rescale_q(pts, timeBase, AVRational{1, 1000000});
        }
        const std::int64_t total = us + loopOffsetUs;
        if (total > lastPtsUs) lastDurationUs = std::max<std::int64_t>(1, total - lastPtsUs);
        lastPtsUs = total;
        return total;
    }

    bool convertInto(std::uint8_t* dib, QString& error) {
        try {
            converter.convert(frame->format, frame->width, frame->height, frame->data,
                              frame->linesize, format, dib);
        } catch (const AppError& e) {
            error = QStringLiteral("Error converting '%1': %2")
                        .arg(source, QString::fromStdString(e.description()));
            return false;
        }
        return true;
    }

    void run() {
        using clock = std::chrono::steady_clock;
        const auto t0 = clock::now();
        std::int64_t firstUs = -1;
        for (;;) {
            QString error;
            Decoded r = decodeNext(error);
            if (r == Decoded::End) {
                if (number == 0 || !rewind()) {
                    exchange.finish(number == 0,
                                    number == 0 ? QStringLiteral("'%1' has no frames").arg(source)
                                                : QStringLiteral("End of '%1'").arg(source));
                    return;
                }
                continue;
            }
            if (r == Decoded::Failed) {
                exchange.finish(true, error);
                return;
            }
            const std::int64_t us = framePtsUs(number);
            if (firstUs < 0) firstUs = us;
            if (!convertInto(exchange.back(), error)) {
                exchange.finish(true, error);
                return;
            }
            const auto due = t0 + std::chrono::microseconds(us - firstUs);
            {
                std::unique_lock lock(stopMutex);
                if (stopCv.wait_until(lock, due, [this] { return stopFlag; })) return;
            }
            exchange.publish(number++, us);
        }
    }
};

FileDriver::FileDriver(SettingsStore* settings, bool openWithoutSource)
    : d(std::make_unique<Impl>()) {
    d->settings = settings;
    d->openWithoutSource = openWithoutSource;
    if (settings != nullptr) d->source = settings->GetSetting(kAppTitle, kSection, kKey, QString());
}

FileDriver::~FileDriver() {
    close();
}

QString FileDriver::source() const {
    return d->source;
}

void FileDriver::setSource(const QString& pathOrUrl) {
    const bool wasOpen = d->open;
    const bool wasStarted = isStarted();
    stop();
    d->source = pathOrUrl;
    d->formatChosen = false;
    if (d->settings != nullptr) d->settings->SaveSetting(kAppTitle, kSection, kKey, pathOrUrl);
    if (wasOpen) {
        d->open = false;
        open();
        if (wasStarted) start();
    }
}

void FileDriver::open() {
    if (d->open) return;
    d->openError.clear();
    try {
        d->openInput();
    } catch (const AppError& e) {
        if (!d->openWithoutSource) throw;
        d->openError = QString::fromStdString(e.description());
        if (!d->formatChosen) d->format = DibFormat{640, 480, 24};
    }
    d->open = true;
}

void FileDriver::close() {
    stop();
    d->closeInput();
    d->open = false;
}

bool FileDriver::isOpen() const {
    return d->open;
}

std::vector<FrameSize> FileDriver::frameSizes() const {
    const FrameSize n =
        d->fmt != nullptr ? d->native : FrameSize{d->format.width, d->format.height};
    std::vector<FrameSize> out;
    for (int div : {4, 2}) {
        if (n.width / div >= 16 && n.height / div >= 16)
            out.push_back({n.width / div, n.height / div});
    }
    out.push_back(n);
    return out;
}

DibFormat FileDriver::format() const {
    return d->format;
}

bool FileDriver::setFormat(const DibFormat& format) {
    if (!DibFormat::validBitCount(format.bitCount) || format.width < 16 || format.height < 16 ||
        format.width > 8192 || format.height > 8192) {
        return false;
    }
    const bool wasStarted = isStarted();
    stop();
    d->format = format;
    d->formatChosen = true;
    if (wasStarted) start();
    return true;
}

double FileDriver::frameRate() const {
    return d->fmt != nullptr ? d->fps : 0.0;
}

void FileDriver::setPacing(Pacing pacing) {
    d->pacing = pacing;
}

void FileDriver::start() {
    if (d->started) return;
    if (!d->open) open();
    d->exchange.reset(d->format.imageBytes());
    d->exchange.setNotifier(d->notify);
    d->number = 0;
    d->lastError.clear();
    d->started = true;
    if (d->fmt == nullptr) {
        d->exchange.finish(true, d->openError);
        return;
    }
    // Every start plays from the beginning (the first frame's time may well be 0, so what tells
    // is whether anything was read). After a read cut off by a stop the source is opened anew.
    if (d->consumed) {
        if (d->interrupted || !d->rewind()) {
            try {
                d->openInput();
            } catch (const AppError& e) {
                d->exchange.finish(true, QString::fromStdString(e.description()));
                return;
            }
        }
        d->loopOffsetUs = 0;
        d->lastPtsUs = 0;
        d->consumed = false;
    }
    if (d->pacing == Pacing::RealTime) {
        d->stopFlag = false;
        d->interrupt = false;
        d->worker = std::thread([this] { d->run(); });
    }
}

void FileDriver::stop() {
    if (!d->started) return;
    if (d->worker.joinable()) {
        {
            std::lock_guard lock(d->stopMutex);
            d->stopFlag = true;
        }
        d->interrupt = true;
        d->stopCv.notify_all();
        d->worker.join();
        d->interrupt = false;
    }
    d->started = false;
    d->exchange.wake();
}

bool FileDriver::isStarted() const {
    return d->started;
}

FrameWait FileDriver::nextFrame(DriverFrame& out, std::chrono::milliseconds timeout) {
    if (!d->started) {
        d->lastError = QStringLiteral("The video source is not started");
        return FrameWait::Failed;
    }
    if (d->pacing == Pacing::AsFastAsRead && d->fmt != nullptr) {
        QString error;
        const Decoded r = d->decodeNext(error);
        if (r == Decoded::End) {
            d->lastError = QStringLiteral("End of '%1'").arg(d->source);
            return FrameWait::EndOfStream;
        }
        if (r == Decoded::Failed || !d->convertInto(d->exchange.back(), error)) {
            d->lastError = error;
            return FrameWait::Failed;
        }
        d->exchange.publish(d->number, d->framePtsUs(d->number));
        ++d->number;
        return d->exchange.take(out, std::chrono::milliseconds(0));
    }
    const FrameWait r = d->exchange.take(out, timeout);
    if (r == FrameWait::Failed || r == FrameWait::EndOfStream) d->lastError = d->exchange.error();
    return r;
}

void FileDriver::setFrameReadyNotifier(std::function<void()> notify) {
    d->notify = notify;
    d->exchange.setNotifier(std::move(notify));
}

QString FileDriver::lastError() const {
    if (!d->lastError.isEmpty()) return d->lastError;
    return d->openError;
}

bool FileDriver::sourceDialog(QWidget* parent) {
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Video Source: ") + driverName());
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(QStringLiteral("Video file path or stream URL:"), &dlg));
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(d->source, &dlg);
    edit->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), &dlg);
    row->addWidget(edit);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* error = new QLabel(&dlg);
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(error);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(buttons);
    QObject::connect(browse, &QPushButton::clicked, &dlg, [&] {
        const QString f = QFileDialog::getOpenFileName(
            &dlg, QStringLiteral("Video file"), edit->text(),
            QStringLiteral(
                "Video files (*.avi *.mp4 *.mkv *.mov *.webm *.mpg *.ts);;All files (*)"));
        if (!f.isEmpty()) edit->setText(f);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        // Check the new source before taking it.
        FileDriver probe(nullptr, false);
        probe.d->source = edit->text().trimmed();
        try {
            probe.open();
        } catch (const AppError& e) {
            error->setText(QString::fromStdString(e.description()));
            return;
        }
        dlg.accept();
    });
    if (dlg.exec() != QDialog::Accepted) return false;
    try {
        setSource(edit->text().trimmed());
    } catch (const AppError&) {
        return false;
    }
    return true;
}

}  // namespace tarnwick
