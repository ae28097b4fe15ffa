// Reserving disk space for the capture file.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/capture/CaptureWindow.h"

namespace tarnwick {

bool CaptureWindow::allocateCaptureFile(std::int64_t bytes) {
    if (capturing() || singleFrames_ || captureFile_.empty() || bytes < 0) return false;
    const QString name = QString::fromStdString(captureFile_);
    const int fd = ::open(captureFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        reportError(IDS_CAP_CANTOPEN, QStringLiteral("Cannot open capture file %1: %2")
                                          .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // posix_fallocate returns the error rather than setting errno.
    const int error = bytes > 0 ? posix_fallocate(fd, 0, static_cast<off_t>(bytes)) : 0;
    if (error != 0) {
        // Give back whatever part was reserved.
        (void)!ftruncate(fd, 0);
    }
    const bool closed = ::close(fd) == 0;
    if (error != 0 || !closed) {
        reportError(
            IDS_CAP_FILE_WRITE_ERROR,
            QStringLiteral("Cannot reserve %1 bytes for capture file %2: %3")
                .arg(bytes)
                .arg(name, QString::fromLocal8Bit(std::strerror(error != 0 ? error : errno))));
        return false;
    }
    return true;
}

}  // namespace tarnwick
