#include "monitor/ActivityLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/AppError.h"
#include "core/LocalTime.h"

namespace tarnwick {

namespace {

const char* const kLogSource = "Recording";

QString LocalText(DateTime time) {
    return QString::fromStdString(LocalTimeText(static_cast<std::time_t>(time)));
}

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

QString ActivityLogLine(const ActivityRecord& r) {
    const QChar tab = QLatin1Char('\t');
    return LocalText(r.start) + tab + LocalText(r.end) + tab +
           QString::number(r.end >= r.start ? r.end - r.start : 0) + tab +
           (r.recording.isEmpty() ? QStringLiteral("-") : r.recording) + tab +
           QString::number(r.peakAreaPercent) + tab + QString::number(r.peakSizePercent);
}

namespace {

void AppendLogLine(const QString& path, const QString& text) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw AppError(0, kLogSource,
                       "cannot write the activity log " + path.toStdString() +
                           ": cannot create the folder " + folder.toStdString());
    }
    const QByteArray line = (text + QLatin1Char('\n')).toUtf8();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        throw AppError(
            0, kLogSource,
            "cannot write the activity log " + path.toStdString() + ": " + std::strerror(error));
    }
    ssize_t written = 0;
    do {
        written = ::write(fd, line.constData(), static_cast<std::size_t>(line.size()));
    } while (written < 0 && errno == EINTR);
    const int error = written < 0 ? errno : (written < line.size() ? ENOSPC : 0);
    ::close(fd);
    if (error != 0) {
        throw AppError(
            0, kLogSource,
            "cannot write the activity log " + path.toStdString() + ": " + std::strerror(error));
    }
}

}  // namespace

void AppendActivityLog(const QString& path, const ActivityRecord& record) {
    AppendLogLine(path, ActivityLogLine(record));
}

void AppendCameraLog(const QString& path, DateTime at, const QString& state) {
    AppendLogLine(path, LocalText(at) + QLatin1Char('\t') + state);
}

QString SnapshotPath(const QString& recording) {
    const QFileInfo info(recording);
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".jpg"));
}

void WriteSnapshot(const QString& path, const std::uint8_t* dib, const DibFormat& format) {
    // The DIB's rows are bottom-up: the picture is read as it lies and turned upright.
    const QImage lying(dib, format.width, format.height, format.stride(),
                       ImageFormat(format.bitCount));
    const QImage upright = lying.mirrored(false, true);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!upright.save(&buffer, "JPEG", 85)) {
        throw AppError(
            0, kLogSource,
            "cannot write the snapshot " + path.toStdString() + ": no JPEG writer is available");
    }
    QFile file(path);
    // NewOnly: a snapshot never replaces a file that is there already.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(jpeg) != jpeg.size() ||
        !file.flush()) {
        const std::string why = file.errorString().toStdString();
        if (file.isOpen()) {
            file.close();
            file.remove();
        }
        throw AppError(0, kLogSource,
                       "cannot write the snapshot " + path.toStdString() + ": " + why);
    }
}

}  // namespace tarnwick
