#include "commands/mGetFree.h"

#include <sys/statvfs.h>

#include <QDir>
#include <QFileInfo>

namespace tarnwick {

namespace {

// The exact decimal text of a count, divided by 1024 with the fraction cut off.
QString ThousandTwentyFourth(const QString& text) {
    bool ok = false;
    const std::uint64_t value = text.toULongLong(&ok);
    return QString::number(ok ? value / 1024 : 0);
}

}  // namespace

std::optional<std::uint64_t> StatvfsFreeBytes(const QString& path) {
    // A capture file that does not exist yet is on the file system of its folder.
    QString probe = path.isEmpty() ? QDir::currentPath() : QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).absolutePath();
        if (up == probe) return std::nullopt;
        probe = up;
    }
    struct statvfs st {};
    if (statvfs(QFile::encodeName(probe).constData(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

QString DiskFreeBytes(const QString& path, const FreeBytesQuery& query) {
    if (!HasDiskFreeSpaceEx()) return QStringLiteral("0");
    const std::optional<std::uint64_t> free = query ? query(path) : std::nullopt;
    return QString::number(free.value_or(0));
}

QString DiskFreeKBytes(const QString& path, const FreeBytesQuery& query) {
    return ThousandTwentyFourth(DiskFreeBytes(path, query));
}

QString DiskFreeMBytes(const QString& path, const FreeBytesQuery& query) {
    return ThousandTwentyFourth(DiskFreeKBytes(path, query));
}

bool HasDiskFreeSpaceEx() {
    return true;
}

}  // namespace tarnwick
