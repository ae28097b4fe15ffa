/*
 * Keeps each strip frame as one JPEG file named from a SHA-1 of the recording's path, the first 16
 * hex digits of a SHA-1 of "size-mtime", and the slot number. Store writes under the mutex and
 * keeps a running byte total. When that total is unknown or over the bound, Store calls Trim,
 * which lists the folder, deletes the oldest-modified entries and records the new total. Remove
 * deletes every version of a recording by its path digest alone and marks the total unknown.
 */
#include "review/ThumbnailCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

namespace tarnwick::review {

QString ThumbnailCache::DefaultFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(cache).filePath(QStringLiteral("Tarnwick/thumbnails"));
}

ThumbnailCache::ThumbnailCache(QString folder, std::int64_t boundBytes)
    : folder_(std::move(folder)), bound_(boundBytes) {}

QString ThumbnailCache::PathDigest(const QString& path) {
    // Hex of the SHA-1 of the path's 8-bit file-name encoding; it is the same for a path whatever
    // its size and time, which Remove relies on.
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha1).toHex());
}

QString ThumbnailCache::EntryName(const CacheKey& key, int slot) const {
    // Size and time as decimal text joined by a dash; a change in either gives another name, so
    // stale entries are never found.
    const QByteArray version = QByteArray::number(static_cast<qint64>(key.size)) + '-' +
                               QByteArray::number(static_cast<qint64>(key.mtime));
    const QString versionDigest = QString::fromLatin1(
        QCryptographicHash::hash(version, QCryptographicHash::Sha1).toHex().left(16));
    return QDir(folder_).filePath(PathDigest(key.path) + QLatin1Char('-') + versionDigest +
                                  QLatin1Char('-') + QString::number(slot) +
                                  QStringLiteral(".jpg"));
}

QByteArray ThumbnailCache::Find(const CacheKey& key, int slot) const {
    QFile file(EntryName(key, slot));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool ThumbnailCache::Store(const CacheKey& key, int slot, const QByteArray& jpeg) {
    {
        std::lock_guard lock(mutex_);
        if (!QDir().mkpath(folder_)) return false;
        // Written aside and renamed: a reader never sees half an entry.
        QSaveFile file(EntryName(key, slot));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
            return false;
        }
        if (total_ >= 0) total_ += jpeg.size();
        // While the total is -1, every Store goes on to Trim, and the first Trim sets it. Example
        // with the 64 MiB bound: a total just under the bound plus a 20 KB entry goes over and
        // triggers Trim.
        if (total_ >= 0 && total_ <= bound_) return true;
    }
    // Called after the lock's scope has ended, because Trim takes the same std::mutex, which one
    // thread cannot lock twice.
    Trim();
    return true;
}

void ThumbnailCache::Remove(const QString& path) {
    std::lock_guard lock(mutex_);
    QDir dir(folder_);
    const QStringList names =
        dir.entryList({PathDigest(path) + QStringLiteral("-*.jpg")}, QDir::Files);
    for (const QString& name : names) dir.remove(name);
    // Marked unknown rather than recounted, so the next Store recounts the folder through Trim.
    total_ = -1;
}

void ThumbnailCache::Trim() {
    std::lock_guard lock(mutex_);
    QDir dir(folder_);
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Time | QDir::Reversed);
    std::int64_t total = 0;
    for (const QFileInfo& e : entries) total += e.size();
    // Oldest first (QDir::Time | Reversed lists them so).
    for (const QFileInfo& e : entries) {
        if (total <= bound_) break;
        // A file that cannot be removed stays counted, and the loop goes on to the next oldest.
        if (QFile::remove(e.absoluteFilePath())) total -= e.size();
    }
    // The total left after deletion; it can still exceed the bound when removals failed.
    total_ = total;
}

}  // namespace tarnwick::review
