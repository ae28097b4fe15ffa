/*
 * Adapts the activitylog writer to Qt types. Records become ActivityLine values, paths are put in
 * the local file-name encoding, and a LogWriteError is rethrown as an AppError whose text is
 * translated. WriteSnapshot stands apart: it encodes a raw DIB frame as JPEG in memory, then
 * writes it to a file that must be new, and deletes what it wrote if writing fails.
 */
#include "monitor/ActivityLog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include "activitylog/ActivityLogFormat.h"
#include "core/AppError.h"

namespace tarnwick {

namespace {

const char* const kLogSource = "Recording";

// A bit count of 24 maps to BGR888 because DIB pixels store blue first. Any count other than 8, 16
// or 24 is read as 32-bit RGB32.
QImage::Format ImageFormat(int bitCount) {
    switch (bitCount) {
        case 8:
            return QImage::Format_Grayscale8;
        case 16:
            return QImage::Format_RGB555;
        case 24:
            return QImage::Format_BGR888;
        default:
            return QImage::Format_RGB32;
    }
}

}  // namespace

namespace {

activitylog::ActivityLine LineOf(const ActivityRecord& r) {
    return activitylog::ActivityLine{r.start, r.end, r.recording.toStdString(), r.peakAreaPercent,
                                     r.peakSizePercent};
}

// The path is encoded the way Qt encodes file names, so the std::string-based writer opens the
// same file that QFile would.
std::string FileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The log's own reason, in the user's language (its texts take one or two values).
AppError Translated(const activitylog::LogWriteError& e) {
    const QString text = QCoreApplication::translate("tarnwick::activitylog", e.Text());
    const std::vector<std::string>& a = e.Arguments();
    auto value = [&a](std::size_t i) { return QString::fromStdString(a[i]); };
    // The translated template is filled only when the error carries one or two values. With any
    // other count, the untranslated description is used instead, because the template's
    // placeholders could not be matched.
    const QString filled = a.size() == 1   ? text.arg(value(0))
                           : a.size() == 2 ? text.arg(value(0), value(1))
                                           : QString::fromStdString(e.description());
    return AppError(e.number(), e.source(), filled.toStdString());
}

}  // namespace

QString ActivityLogLine(const ActivityRecord& r) {
    return QString::fromStdString(activitylog::FormatActivityLine(LineOf(r)));
}

void AppendActivityLog(const QString& path, const ActivityRecord& record) {
    try {
        activitylog::AppendActivityLine(FileName(path), LineOf(record));
    } catch (const activitylog::LogWriteError& e) {
        throw Translated(e);
    }
}

void AppendCameraLog(const QString& path, DateTime at, const QString& state) {
    try {
        activitylog::AppendCameraLine(FileName(path), at, state.toStdString());
    } catch (const activitylog::LogWriteError& e) {
        throw Translated(e);
    }
}

QString SnapshotPath(const QString& recording) {
    return QString::fromStdString(activitylog::SnapshotPathOf(recording.toStdString()));
}

void WriteSnapshot(const QString& path, const std::uint8_t* dib, const DibFormat& format) {
    // The DIB's rows are bottom-up: the picture is read as it lies and turned upright.
    const QImage lying(dib, format.width, format.height, format.stride(),
                       ImageFormat(format.bitCount));
    // `lying` only wraps the caller's buffer, so the flipped copy is the image that is encoded.
    const QImage upright = lying.mirrored(false, true);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Quality 85. Encoding into memory before any file is opened means a failed encode leaves
    // nothing on disk.
    if (!upright.save(&buffer, "JPEG", 85)) {
        throw AppError(0, kLogSource,
                       QCoreApplication::translate("tarnwick::ActivityLog",
                                                   "не удалось записать снимок %1: нет модуля "
                                                   "записи JPEG")
                           .arg(path)
                           .toStdString());
    }
    QFile file(path);
    // NewOnly: a snapshot never replaces a file that is there already.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(jpeg) != jpeg.size() ||
        !file.flush()) {
        // The reason is read before close and remove can change it. Only a file that this call
        // opened is removed, so a file that was already there is never deleted.
        const QString why = file.errorString();
        if (file.isOpen()) {
            file.close();
            file.remove();
        }
        throw AppError(0, kLogSource,
                       QCoreApplication::translate("tarnwick::ActivityLog",
                                                   "не удалось записать снимок %1: %2")
                           .arg(path, why)
                           .toStdString());
    }
}

}  // namespace tarnwick
