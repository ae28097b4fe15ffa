// The capture window's file operations besides sequences: saving the capture file under another
// name, saving the frame it holds as a bitmap, and capturing single frames into the capture file.
#include <QFile>
#include <QSaveFile>
#include <cstring>

#include "core/AppError.h"
#include "platform/capture/CaptureWindow.h"
#include "platform/capture/RiffFiles.h"

namespace tarnwick {

bool CaptureWindow::saveCaptureFileAs(const std::string& path) {
    if (path.empty() || captureFile_.empty() || capturing()) return false;
    QFile from(QString::fromStdString(captureFile_));
    if (!from.open(QIODevice::ReadOnly)) return false;
    // Only the recorded data: space reserved past it, or left by a writer that was cut short,
    // is not copied.
    const std::int64_t recorded = RecordedRiffLength(from);
    if (recorded <= 0 || !from.seek(0)) return false;
    QSaveFile to(QString::fromStdString(path));
    if (!to.open(QIODevice::WriteOnly)) return false;
    std::vector<char> buffer(1 << 20);
    std::int64_t left = recorded;
    while (left > 0) {
        const qint64 want = std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size()));
        const qint64 got = from.read(buffer.data(), want);
        if (got <= 0 || to.write(buffer.data(), got) != got) {
            to.cancelWriting();
            return false;
        }
        left -= got;
    }
    // The new file replaces one of that name only once it is whole.
    return to.commit();
}

bool CaptureWindow::saveFrameDib(const std::string& path) {
    if (path.empty() || raw_.empty()) return false;
    const DibFormat f{raw_.header.biWidth, raw_.header.biHeight, raw_.header.biBitCount};
    if (raw_.bytes < f.imageBytes()) return false;
    const std::vector<std::uint8_t> file = DibFile(f, raw_.bits, paletteForDepth(f.bitCount));
    QSaveFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size())) !=
        static_cast<qint64>(file.size())) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool CaptureWindow::captureSingleFrameOpen() {
    if (!driver_ || capturing() || singleFrames_ || captureFile_.empty()) return false;
    auto writer = std::make_unique<AviWriter>();
    const DibFormat f = driver_->format();
    // The file's rate is the sequence's: single frames are played as a sequence.
    int fpsNum = 15;
    int fpsDen = 1;
    if (parms_.dwRequestMicroSecPerFrame > 0) {
        fpsNum = 1000000;
        fpsDen = static_cast<int>(parms_.dwRequestMicroSecPerFrame);
    }
    try {
        writer->open(captureFile_, f, fpsNum, fpsDen, compression_);
        writer->checkpoint();
    } catch (const AppError& e) {
        reportError(e.number(), QString::fromStdString(e.description()));
        return false;
    }
    singleFrames_ = std::move(writer);
    singleFormat_ = f;
    return true;
}

bool CaptureWindow::captureSingleFrame() {
    if (!singleFrames_ || !driver_) return false;
    if (!(driver_->format() == singleFormat_)) {
        reportError(IDS_CAP_FILE_WRITE_ERROR,
                    tr("Видеоформат изменился после начала записи отдельных кадров в %1")
                        .arg(QString::fromStdString(captureFile_)));
        return false;
    }
    if (!grabFrameNoStop() || raw_.empty() || raw_.bytes < singleFormat_.imageBytes() ||
        !singleFrames_) {
        return false;
    }
    try {
        singleFrames_->write(raw_.bits);
        // After every frame the file is a whole AVI file with its index.
        singleFrames_->checkpoint();
    } catch (const AppError& e) {
        reportError(e.number(), QString::fromStdString(e.description()));
        return false;
    }
    return true;
}

bool CaptureWindow::captureSingleFrameClose() {
    if (!singleFrames_) return false;
    const std::string error = singleFrames_->close();
    singleFrames_.reset();
    if (!error.empty()) {
        reportError(IDS_CAP_FILE_WRITE_ERROR, QString::fromStdString(error));
        return false;
    }
    return true;
}

}  // namespace tarnwick
