/*
 * Builds the preview pane of the video file dialogs and ProbeVideo, the blocking probe it runs on
 * a worker thread. ProbeVideo reads the duration through libavformat. Only when that succeeds does
 * it decode the first frame through FileDriver as 24-bit bottom-up BGR. showFile bumps a
 * generation counter, clears both labels and queues the probe on the global thread pool. The
 * result is posted back to the application object's thread, where show drops it unless its
 * generation is still current and the pane still exists.
 */
#include "commands/VideoPreviewPane.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <chrono>

#include "platform/capture/FileDriver.h"

namespace tarnwick {

namespace {

constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 120;

// Returns -1 when the file cannot be opened or has no known duration. Otherwise the duration is in
// AV_TIME_BASE units, so 2500000 gives 2.5 seconds.
double LengthSeconds(const QString& path) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        return -1;
    }
    double seconds = -1;
    if (avformat_find_stream_info(fmt, nullptr) >= 0 && fmt->duration != AV_NOPTS_VALUE) {
        seconds = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    }
    // This call closes the input and sets fmt to null on both outcomes.
    avformat_close_input(&fmt);
    return seconds;
}

QImage FirstFrame(const QString& path) {
    // Any exception from the driver yields a null image.
    try {
        FileDriver driver(nullptr);
        driver.setSource(path);
        driver.open();
        DibFormat format = driver.format();
        // The driver is asked for 24 bits and the format is read back, because the frame is used
        // only if the accepted format really is 24 bits and the frame holds a whole image.
        format.bitCount = 24;
        driver.setFormat(format);
        format = driver.format();
        driver.setPacing(Pacing::AsFastAsRead);
        driver.start();
        DriverFrame frame;
        QImage image;
        if (driver.nextFrame(frame, std::chrono::seconds(5)) == FrameWait::Frame &&
            format.bitCount == 24 && frame.bytes >= format.imageBytes()) {
            // Bottom-up B, G, R rows.
            image = QImage(frame.data, format.width, format.height, format.stride(),
                           QImage::Format_BGR888)
                        .mirrored(false, true);
        }
        driver.stop();
        driver.close();
        return image;
    } catch (...) {
        return {};
    }
}

}  // namespace

VideoPreview ProbeVideo(const QString& path) {
    VideoPreview preview;
    preview.seconds = LengthSeconds(path);
    // A frame is decoded only for a file whose length could be read.
    if (preview.seconds >= 0) preview.firstFrame = FirstFrame(path);
    return preview;
}

VideoPreviewPane::VideoPreviewPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("previewPane"));
    auto* layout = new QVBoxLayout(this);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("previewPicture"));
    picture_->setFixedSize(kPictureWidth, kPictureHeight);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::Box);
    length_ = new QLabel(this);
    length_->setObjectName(QStringLiteral("previewLength"));
    layout->addWidget(picture_);
    layout->addWidget(length_);
    layout->addStretch();
}

VideoPreviewPane::~VideoPreviewPane() = default;

void VideoPreviewPane::showFile(const QString& path) {
    // The generation is bumped before the early return, so selecting a folder still makes an older
    // pending probe stale.
    const std::uint64_t generation = ++generation_;
    picture_->clear();
    length_->clear();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    QPointer<VideoPreviewPane> pane(this);
    // path and generation are captured by value for the worker; pane becomes null if the widget is
    // destroyed.
    QThreadPool::globalInstance()->start([path, generation, pane] {
        VideoPreview preview = ProbeVideo(path);
        // Back on the UI thread; the pane may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [pane, generation, preview] {
                if (pane) pane->show(generation, preview);
            },
            Qt::QueuedConnection);
    });
}

void VideoPreviewPane::show(std::uint64_t generation, const VideoPreview& preview) {
    // A stale result is dropped: if A was probed with generation 1 and B was then selected with 2,
    // A's result is ignored.
    if (generation != generation_) return;
    if (!preview.firstFrame.isNull()) {
        // The frame is scaled into the label's fixed 160 by 120 pixels, keeping its aspect ratio.
        picture_->setPixmap(QPixmap::fromImage(preview.firstFrame.scaled(
            picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    length_->setText(preview.seconds >= 0 ? tr("Длина: %1 с").arg(preview.seconds, 0, 'f', 1)
                                          : tr("Это не видеофайл"));
    // The counter and the signal come after the labels are set, so listeners see the final texts.
    ++shown_;
    emit previewShown();
}

}  // namespace tarnwick
