// Reserving disk space for the capture file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/capture/CaptureWindow.h"

namespace tarnwick {

bool CaptureWindow::allocateCaptureFile(std::int64_t bytes) {
    if (capturing() || singleFrames_ || captureFile_.empty() || bytes < 0) return false;
    const QString name = QString::fromStdString(captureFile_);
    auto why = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    // Opened without truncating: an earlier recording goes only once its space is sure.
    int fd = ::open(captureFile_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = ::open(captureFile_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        reportError(IDS_CAP_CANTOPEN,
                    tr("Не удалось открыть видеофайл %1: %2").arg(name, why(errno)));
        return false;
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        const QString reason = statted ? tr("это не обычный файл") : why(errno);
        ::close(fd);
        if (created) ::unlink(captureFile_.c_str());
        reportError(IDS_CAP_CANTOPEN, tr("Не удалось открыть видеофайл %1: %2").arg(name, reason));
        return false;
    }
    // The space first, beside the earlier recording (its length and bytes stay): a disk that
    // has not got it leaves the file as it was.
    int error = 0;
    if (bytes > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) != 0) {
        error = errno;
        if (error == EOPNOTSUPP || error == ENOSYS) error = 0;  // found out below instead
    }
    if (error != 0) {
        // Whatever part was reserved past the file's end goes back.
        (void)!::ftruncate(fd, st.st_size);
        ::close(fd);
        if (created) ::unlink(captureFile_.c_str());
        reportError(IDS_CAP_FILE_WRITE_ERROR,
                    tr("Не удалось зарезервировать %1 байт для видеофайла %2: %3. Файл остался "
                       "прежним.")
                        .arg(QString::number(bytes), name, why(error)));
        return false;
    }
    if (::ftruncate(fd, 0) != 0) {
        error = errno;
    } else if (bytes > 0) {
        // posix_fallocate returns the error rather than setting errno.
        error = posix_fallocate(fd, 0, static_cast<off_t>(bytes));
        // Give back whatever part was reserved.
        if (error != 0) (void)!::ftruncate(fd, 0);
    }
    const bool closed = ::close(fd) == 0;
    if (error != 0 || !closed) {
        reportError(IDS_CAP_FILE_WRITE_ERROR,
                    tr("Не удалось зарезервировать %1 байт для видеофайла %2: %3")
                        .arg(QString::number(bytes), name, why(error != 0 ? error : errno)));
        return false;
    }
    return true;
}

}  // namespace tarnwick
