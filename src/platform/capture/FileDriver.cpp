#include "platform/capture/FileDriver.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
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
#include <libavutil/pixdesc.h>
}

#include "core/AppError.h"
#include "platform/SettingsStore.h"
#include "platform/capture/CaptureDialogSupport.h"
#include "platform/capture/DibConverter.h"

namespace tarnwick {

namespace {

const QString kSection = QStringLiteral("video file");
const QString kKey = QStringLiteral("source");

// How long opening a source, and each read of it, may wait.
constexpr auto kOpenTimeout = std::chrono::seconds(15);

enum class Decoded { Frame, End, Failed };

// Up to 720p one thread decodes a 25 fps stream with time to spare, and threads only add
// their own work. Above it FFmpeg's threads share the decoding: each a frame of its own (and
// slices where the codec has no frame threads). A live source keeps to two threads, so that
// its frames come at most one frame later; a file may use more cores.
void setDecoderThreads(AVCodecContext& dec, bool live) {
    constexpr int kSingleThreadPixels = 1280 * 720;
    if (dec.width * static_cast<std::int64_t>(dec.height) <= kSingleThreadPixels) {
        dec.thread_count = 1;
        return;
    }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    dec.thread_count = std::min(cores, live ? 2 : 4);
    dec.thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
}

}  // namespace

// ---- an opened source ----

std::unique_ptr<MediaInput> MediaInput::open(const QString& source,
                                             std::function<void(FfmpegInterrupt&)> prepare) {
    if (source.isEmpty()) {
        throw AppError(
            IDS_CAP_VIDEO_OPEN_ERROR, "capture",
            QCoreApplication::translate("tarnwick::FileDriver", "Не выбран видеофайл или поток")
                .toStdString());
    }
    auto in = std::unique_ptr<MediaInput>(new MediaInput);
    const std::string path = source.toStdString();
    auto fail = [&](const QString& why) {
        return AppError(IDS_CAP_VIDEO_OPEN_ERROR, "capture",
                        QCoreApplication::translate("tarnwick::FileDriver",
                                                    "Не удалось открыть видео \"%1\": %2")
                            .arg(source, why)
                            .toStdString());
    };
    auto ffmpegError = [](int r) { return QString::fromStdString(averr(r)); };
    auto outOfMemory = [] {
        return QCoreApplication::translate("tarnwick::FileDriver", "не хватает памяти");
    };
    in->interrupt.setWaitLimit(kOpenTimeout);
    if (prepare) prepare(in->interrupt);
    in->interrupt.armWait();  // for opening and probing together
    auto interrupted = [&](int r) {
        if (!in->interrupt.fired()) return fail(ffmpegError(r));
        if (in->interrupt.deadlinePassed()) {
            const std::chrono::duration<double> limit = in->interrupt.waitLimit();
            return fail(
                QCoreApplication::translate("tarnwick::FileDriver", "источник не ответил за %1 с")
                    .arg(QString::number(limit.count())));
        }
        return AppError(
            IDS_CAP_VIDEO_OPEN_ERROR, "capture",
            QCoreApplication::translate("tarnwick::FileDriver", "Открытие \"%1\" отменено")
                .arg(source)
                .toStdString());
    };
    int pipeError = 0;
    in->pipe = PipeInput::open(path, in->interrupt, &pipeError);
    if (pipeError != 0) throw fail(ffmpegError(AVERROR(pipeError)));
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) throw fail(outOfMemory());
    raw->interrupt_callback = in->interrupt.hook();
    if (in->pipe) {
        raw->pb = in->pipe->io();
        raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    AVDictionary* opts = nullptr;
    const auto limitUs =
        std::chrono::duration_cast<std::chrono::microseconds>(in->interrupt.waitLimit()).count();
    if (path.find("://") != std::string::npos && limitUs > 0)
        av_dict_set(&opts, "rw_timeout", std::to_string(limitUs).c_str(), 0);
    int r = avformat_open_input(&raw, path.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (r < 0) throw interrupted(r);  // avformat_open_input has freed the context
    in->fmt.reset(raw);
    r = avformat_find_stream_info(in->fmt.get(), nullptr);
    if (r < 0) throw interrupted(r);
    const AVCodec* codec = nullptr;
    in->stream = av_find_best_stream(in->fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (in->stream < 0 || codec == nullptr)
        throw fail(QCoreApplication::translate("tarnwick::FileDriver",
                                               "нет видеопотока, который можно декодировать"));
    AVStream* st = in->fmt->streams[in->stream];
    in->dec.reset(avcodec_alloc_context3(codec));
    if (!in->dec) throw fail(outOfMemory());
    r = avcodec_parameters_to_context(in->dec.get(), st->codecpar);
    if (r < 0) throw fail(ffmpegError(r));
    setDecoderThreads(*in->dec, path.find("://") != std::string::npos || in->pipe != nullptr);
    r = avcodec_open2(in->dec.get(), codec, nullptr);
    if (r < 0) throw fail(ffmpegError(r));
    in->pkt.reset(av_packet_alloc());
    in->frame.reset(av_frame_alloc());
    if (!in->pkt || !in->frame) throw fail(outOfMemory());
    in->native = {in->dec->width, in->dec->height};
    if (in->native.width <= 0 || in->native.height <= 0)
        throw fail(
            QCoreApplication::translate("tarnwick::FileDriver", "у видео нет размера кадра"));
    const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    in->fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    in->timeBase = st->time_base;
    in->startPts = st->start_time;
    // Each read gets the wait limit afresh (decodeNext); a stop cuts any.
    in->interrupt.clearDeadline();
    return in;
}

// ---- driver ----

struct FileDriver::Impl {
    SettingsStore* settings = nullptr;
    bool openWithoutSource = false;
    QString source;
    std::function<void(FfmpegInterrupt&)> prepareOpen;  // arms each opening's interrupt

    // Demuxer and decoder; used by one thread at a time (the worker while started in real time).
    std::unique_ptr<MediaInput> in;
    bool inputEnded = false;
    DibConverter converter;
    std::int64_t loopOffsetUs = 0;  // added after each loop
    std::int64_t lastPtsUs = 0;
    std::int64_t lastDurationUs = 40000;
    std::uint64_t number = 0;
    // Uncompressed frames the decoder refused as cut short, since the start: they keep their
    // numbers, so the next frame's number leaves a gap for them.
    std::uint64_t cutFrames = 0;
    // Real-time pacing: when the first frame was shown, and its time stamp.
    std::chrono::steady_clock::time_point t0;
    std::int64_t firstUs = -1;

    bool open = false;
    QString openError;  // set when opened without a usable source
    bool formatChosen = false;
    // A read was cut off by a stop: the demuxer is reopened before the next start.
    bool interrupted = false;
    // Something has been read since the source was opened or rewound.
    bool consumed = false;
    // The last packet of the video stream was cut short (the demuxer flags it corrupt: a part
    // of a multipart stream with fewer bytes than its length said).
    bool lastPacketCut = false;

    void adopt(std::unique_ptr<MediaInput> input) {
        in = std::move(input);
        loopOffsetUs = 0;
        lastPtsUs = 0;
        lastDurationUs = static_cast<std::int64_t>(1e6 / in->fps);
        inputEnded = false;
        interrupted = false;
        consumed = false;
        lastPacketCut = false;
    }

    Decoded decodeNext(QString& error) {
        AVCodecContext* dec = in->dec.get();
        AVPacket* pkt = in->pkt.get();
        for (;;) {
            int r = avcodec_receive_frame(dec, in->frame.get());
            if (r == 0) return Decoded::Frame;
            if (r == AVERROR_EOF) return Decoded::End;
            if (r != AVERROR(EAGAIN)) {
                error = QCoreApplication::translate("tarnwick::FileDriver",
                                                    "Ошибка декодирования \"%1\": %2")
                            .arg(source, QString::fromStdString(averr(r)));
                return Decoded::Failed;
            }
            if (inputEnded) return Decoded::End;
            consumed = true;
            in->interrupt.armWait();
            const auto readStart = std::chrono::steady_clock::now();
            r = av_read_frame(in->fmt.get(), pkt);
            if (r == AVERROR_EOF || streamClosed(r, std::chrono::steady_clock::now() - readStart)) {
                // A stream that stops in the middle of a frame has broken off (its server gone
                // while it sent), whatever the connection says.
                if (lastPacketCut && !seekable()) {
                    error = QCoreApplication::translate(
                                "tarnwick::FileDriver",
                                "Ошибка чтения \"%1\": поток оборвался посреди кадра")
                                .arg(source);
                    return Decoded::Failed;
                }
                inputEnded = true;
                // The decoder gives out the frames it still holds.
                r = avcodec_send_packet(dec, nullptr);
                if (r < 0 && r != AVERROR_EOF) {
                    error = QCoreApplication::translate("tarnwick::FileDriver",
                                                        "Ошибка декодирования \"%1\": %2")
                                .arg(source, QString::fromStdString(averr(r)));
                    return Decoded::Failed;
                }
                continue;
            }
            if (r < 0 && in->interrupt.timedOut()) {
                const std::chrono::duration<double> limit = in->interrupt.waitLimit();
                error = QCoreApplication::translate("tarnwick::FileDriver",
                                                    "Нет данных от \"%1\" уже %2 с")
                            .arg(source, QString::number(limit.count()));
                return Decoded::Failed;
            }
            if (r < 0) {
                error =
                    QCoreApplication::translate("tarnwick::FileDriver", "Ошибка чтения \"%1\": %2")
                        .arg(source, QString::fromStdString(averr(r)));
                return Decoded::Failed;
            }
            if (pkt->stream_index == in->stream) {
                lastPacketCut = (pkt->flags & AV_PKT_FLAG_CORRUPT) != 0;
                r = avcodec_send_packet(dec, pkt);
                // An uncompressed frame is one packet: one with fewer bytes than the picture
                // needs is skipped as a frame lost, and the clip goes on.
                if ((r == AVERROR(EINVAL) || r == AVERROR_INVALIDDATA) &&
                    dec->codec_id == AV_CODEC_ID_RAWVIDEO) {
                    ++cutFrames;
                    av_packet_unref(pkt);
                    continue;
                }
                if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) {
                    av_packet_unref(pkt);
                    error = QCoreApplication::translate("tarnwick::FileDriver",
                                                        "Ошибка декодирования \"%1\": %2")
                                .arg(source, QString::fromStdString(averr(r)));
                    return Decoded::Failed;
                }
            }
            av_packet_unref(pkt);
        }
    }

    // A stream that its server has closed is at its end, although the demuxer may say
    // otherwise: a multipart (MJPEG over HTTP) demuxer that meets the end where the next part's
    // header should be reports invalid data, and HTTP without a length or chunks reports the
    // closed connection as an I/O error. A network error (a reset connection), a timeout (an
    // I/O error too, but only after waiting that long) or a stop stay failures; so does a file
    // that is cut short.
    bool streamClosed(int readResult, std::chrono::steady_clock::duration took) const {
        const AVIOContext* pb = in->fmt->pb;
        if ((readResult != AVERROR_INVALIDDATA && readResult != AVERROR(EIO)) || pb == nullptr ||
            seekable() || !avio_feof(const_cast<AVIOContext*>(pb)) || in->interrupt.fired()) {
            return false;
        }
        const auto limit = in->interrupt.waitLimit();
        return pb->error == 0 ||
               (pb->error == AVERROR(EIO) && (limit <= limit.zero() || took < limit));
    }

    // A file, not a stream or a pipe.
    bool seekable() const {
        const AVIOContext* pb = in->fmt->pb;
        return pb != nullptr && (pb->seekable & AVIO_SEEKABLE_NORMAL);
    }

    // Back to the start of a file; false for a source that cannot seek.
    bool rewind() {
        AVFormatContext* fmt = in->fmt.get();
        if (!seekable()) return false;
        const std::int64_t target = in->startPts != AV_NOPTS_VALUE ? in->startPts : 0;
        if (av_seek_frame(fmt, in->stream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(in->dec.get());
        inputEnded = false;
        lastPacketCut = false;
        loopOffsetUs = lastPtsUs + lastDurationUs;
        return true;
    }

    std::int64_t framePtsUs(std::uint64_t n) {
        std::int64_t pts = in->frame->best_effort_timestamp;
        std::int64_t us;
        if (pts == AV_NOPTS_VALUE) {
            us = static_cast<std::int64_t>(std::llround(n * 1e6 / in->fps)) - loopOffsetUs;
            if (us < 0) us = 0;
        } else {
            if (in->startPts != AV_NOPTS_VALUE) pts -= in->startPts;
            us = av_rescale_q(pts, in->timeBase, AVRational{1, 1000000});
        }
        const std::int64_t total = us + loopOffsetUs;
        if (total > lastPtsUs) lastDurationUs = std::max<std::int64_t>(1, total - lastPtsUs);
        lastPtsUs = total;
        return total;
    }

    // Whether an 8-bit frame of `format` is the decoded picture's luma plane as it is: the same
    // size, and a luma plane of its own with one byte per pixel, rows top-down.
    bool lumaAsItIs(const DibFormat& format) const {
        const AVFrame* f = in->frame.get();
        if (format.bitCount != 8 || f->width != format.width || f->height != format.height ||
            f->linesize[0] < f->width) {
            return false;
        }
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
        return desc != nullptr && !(desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) &&
               desc->nb_components >= 1 && desc->comp[0].plane == 0 && desc->comp[0].step == 1 &&
               desc->comp[0].offset == 0 && desc->comp[0].shift == 0 && desc->comp[0].depth == 8;
    }

    bool convertInto(const DibFormat& format, std::uint8_t* dib, QString& error) {
        const AVFrame* frame = in->frame.get();
        try {
            converter.convert(frame->format, frame->width, frame->height, frame->data,
                              frame->linesize, format, dib);
        } catch (const AppError& e) {
            error = QCoreApplication::translate("tarnwick::FileDriver",
                                                "Ошибка преобразования \"%1\": %2")
                        .arg(source, QString::fromStdString(e.description()));
            return false;
        }
        return true;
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
    setSource(pathOrUrl, nullptr);
}

void FileDriver::setSource(const QString& pathOrUrl, std::unique_ptr<MediaInput> opened) {
    const bool wasOpen = d->open;
    const bool wasStarted = isStarted();
    if (!wasOpen) {
        d->source = pathOrUrl;
        d->formatChosen = false;
        if (d->settings != nullptr) d->settings->SaveSetting(kAppTitle, kSection, kKey, pathOrUrl);
        return;
    }
    if (!opened) opened = MediaInput::open(pathOrUrl);  // throws: nothing has changed
    stop();
    d->source = pathOrUrl;
    d->formatChosen = false;
    d->openError.clear();
    d->adopt(std::move(opened));
    setCurrentFormat(DibFormat{d->in->native.width, d->in->native.height, 24});
    if (wasStarted) start();
    // Remembered last: a settings store that cannot be written does not leave the driver stopped.
    if (d->settings != nullptr) d->settings->SaveSetting(kAppTitle, kSection, kKey, pathOrUrl);
}

void FileDriver::setOpenInterrupt(std::function<void(FfmpegInterrupt&)> prepare) {
    d->prepareOpen = std::move(prepare);
}

void FileDriver::open() {
    if (d->open) return;
    d->openError.clear();
    try {
        d->adopt(MediaInput::open(d->source, d->prepareOpen));
        if (!d->formatChosen) {
            setCurrentFormat(DibFormat{d->in->native.width, d->in->native.height, 24});
        }
    } catch (const AppError& e) {
        if (!d->openWithoutSource) throw;
        d->in.reset();
        d->openError = QString::fromStdString(e.description());
        if (!d->formatChosen) setCurrentFormat(DibFormat{640, 480, 24});
    }
    d->open = true;
}

void FileDriver::close() {
    stop();
    d->in.reset();
    d->open = false;
}

bool FileDriver::isOpen() const {
    return d->open;
}

bool FileDriver::needsSource() const {
    return d->open && !d->in;
}

std::vector<FrameSize> FileDriver::frameSizes() const {
    const DibFormat f = format();
    const FrameSize n = d->in ? d->in->native : FrameSize{f.width, f.height};
    std::vector<FrameSize> out;
    for (int div : {4, 2}) {
        if (n.width / div >= 16 && n.height / div >= 16)
            out.push_back({n.width / div, n.height / div});
    }
    out.push_back(n);
    return out;
}

bool FileDriver::setFormat(const DibFormat& format) {
    if (!DriverBase::setFormat(format)) return false;
    d->formatChosen = true;
    return true;
}

double FileDriver::frameRate() const {
    return d->in ? d->in->fps : 0.0;
}

QString FileDriver::lastError() const {
    const QString e = DriverBase::lastError();
    return e.isEmpty() ? d->openError : e;
}

QString FileDriver::sourceName() const {
    return d->source.isEmpty() ? driverName() : d->source;
}

QString FileDriver::startStream() {
    d->number = 0;
    d->cutFrames = 0;
    d->firstUs = -1;
    if (!d->in) return d->openError;
    // Every start plays from the beginning (the first frame's time may well be 0, so what tells
    // is whether anything was read). After a read cut off by a stop the source is opened anew.
    if (d->consumed) {
        if (d->interrupted || !d->rewind()) {
            try {
                d->adopt(MediaInput::open(d->source, d->prepareOpen));
            } catch (const AppError& e) {
                d->in.reset();
                d->openError = QString::fromStdString(e.description());
                return d->openError;
            }
        }
        d->loopOffsetUs = 0;
        d->lastPtsUs = 0;
        d->consumed = false;
    }
    d->in->interrupt.reset();
    return {};
}

void FileDriver::interruptStream() {
    if (d->in) d->in->interrupt.requestStop();
}

DriverBase::Produced FileDriver::produce(std::uint8_t* dib, Produce& out) {
    for (;;) {
        const Decoded r = d->decodeNext(out.error);
        if (r == Decoded::End) {
            // In real time a file loops; a stream that cannot seek ends.
            if (!pulled() && d->number > 0 && d->rewind()) continue;
            if (d->number == 0 && !pulled()) {
                out.error =
                    QCoreApplication::translate("tarnwick::FileDriver", "В \"%1\" нет кадров")
                        .arg(d->source);
                return Produced::Failed;
            }
            out.error =
                QCoreApplication::translate("tarnwick::FileDriver", "Конец \"%1\"").arg(d->source);
            return Produced::End;
        }
        if (r == Decoded::Failed) {
            if (d->in->interrupt.stopRequested()) {
                d->interrupted = true;
                return Produced::Stopped;
            }
            return Produced::Failed;
        }
        break;
    }
    const std::int64_t us = d->framePtsUs(d->number);
    if (decodedRowsAllowed() && d->lumaAsItIs(format())) {
        const AVFrame* f = d->in->frame.get();
        out.rows = f->data[0];
        out.rowStride = f->linesize[0];
        out.rowBytes =
            static_cast<std::size_t>(f->linesize[0]) * static_cast<std::size_t>(f->height);
    } else if (!d->convertInto(format(), dib, out.error)) {
        return Produced::Failed;
    }
    if (!pulled()) {
        if (d->firstUs < 0) {
            d->firstUs = us;
            d->t0 = std::chrono::steady_clock::now();
        }
        if (!sleepUntil(d->t0 + std::chrono::microseconds(us - d->firstUs))) {
            return Produced::Stopped;
        }
    }
    out.number = d->number++ + d->cutFrames;
    out.ptsMicros = us;
    return Produced::Frame;
}

bool FileDriver::sourceDialog(QWidget* parent) {
    QDialog dlg(parent);
    dlg.setWindowTitle(
        QCoreApplication::translate("tarnwick::FileDriver", "Video Source: %1").arg(driverName()));
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(
        QCoreApplication::translate("tarnwick::FileDriver", "Video file path or stream URL:"),
        &dlg));
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(d->source, &dlg);
    edit->setObjectName(QStringLiteral("source"));
    edit->setMinimumWidth(360);
    auto* browse =
        new QPushButton(QCoreApplication::translate("tarnwick::FileDriver", "Browse..."), &dlg);
    browse->setObjectName(QStringLiteral("browse"));
    row->addWidget(edit);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* message = new QLabel(&dlg);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    layout->addWidget(message);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(buttons);
    fitDialog(dlg);

    auto showError = [&](const QString& text) {
        message->setStyleSheet(QStringLiteral("color: #b00000"));
        message->setText(text);
    };
    QObject::connect(browse, &QPushButton::clicked, &dlg, [&] {
        const QString f = QFileDialog::getOpenFileName(
            &dlg, QCoreApplication::translate("tarnwick::FileDriver", "Video file"), edit->text(),
            QCoreApplication::translate(
                "tarnwick::FileDriver",
                "Video files (*.avi *.mp4 *.mkv *.mov *.webm *.mpg *.ts);;All files (*)"));
        if (f.isEmpty()) return;
        edit->setText(f);
        message->clear();  // an error about the source before does not hold for this one
    });

    // The new source is opened and probed once, off the UI thread: a stream may take long to
    // answer. Cancel (or the open's own time limit) gives up; the opened source is kept.
    struct Opening {
        std::thread worker;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::unique_ptr<MediaInput> input;
        QString error;
    } opening;
    auto finishOpening = [&] {
        if (opening.worker.joinable()) opening.worker.join();
        edit->setEnabled(true);
        browse->setEnabled(true);
        buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
        if (opening.input) {
            dlg.accept();
        } else {
            showError(opening.error);
        }
    };
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, [&] {
        if (opening.worker.joinable()) {
            opening.cancel->store(true);  // the open returns soon with "cancelled"
            return;
        }
        dlg.reject();
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        if (opening.worker.joinable()) return;
        const QString source = edit->text().trimmed();
        opening.input.reset();
        opening.error.clear();
        opening.cancel = std::make_shared<std::atomic<bool>>(false);
        edit->setEnabled(false);
        browse->setEnabled(false);
        buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
        message->setStyleSheet(QString());
        message->setText(
            QCoreApplication::translate("tarnwick::FileDriver", "Opening %1 ...").arg(source));
        QPointer<QDialog> guard(&dlg);
        opening.worker =
            std::thread([&opening, source, guard, &finishOpening, cancel = opening.cancel] {
                try {
                    opening.input = MediaInput::open(source, [cancel](FfmpegInterrupt& i) {
                        i.setPredicate([cancel] { return cancel->load(); });
                    });
                } catch (const AppError& e) {
                    opening.error = QString::fromStdString(e.description());
                } catch (const std::exception& e) {
                    opening.error = QString::fromLocal8Bit(e.what());
                }
                QMetaObject::invokeMethod(guard.data(), finishOpening, Qt::QueuedConnection);
            });
    });
    const int result = dlg.exec();
    if (opening.worker.joinable()) {
        opening.cancel->store(true);
        opening.worker.join();
    }
    if (result != QDialog::Accepted || !opening.input) return false;
    try {
        setSource(edit->text().trimmed(), std::move(opening.input));
    } catch (const AppError& e) {
        setLastError(QString::fromStdString(e.description()));
        return false;
    }
    return true;
}

}  // namespace tarnwick
