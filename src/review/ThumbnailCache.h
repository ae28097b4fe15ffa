// Small JPEGs of the frames of each recording's strip, kept between runs under
// $XDG_CACHE_HOME/Tarnwick/thumbnails. An entry's name holds a digest of the recording's path
// and of its size and modification time, so a recording that changes is simply missed (and
// its old entries age out). The cache is bounded in bytes; the oldest entries go first.
// Safe to use from several threads at once.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <mutex>

namespace tarnwick::review {

struct CacheKey {
    QString path;
    std::int64_t size = -1;
    std::int64_t mtime = 0;
};

class ThumbnailCache {
public:
    static QString DefaultFolder();
    static constexpr std::int64_t kDefaultBound = 64 * 1024 * 1024;

    ThumbnailCache(QString folder, std::int64_t boundBytes = kDefaultBound);

    // The JPEG of frame `slot` of the strip, or an empty array when it is not cached.
    QByteArray Find(const CacheKey& key, int slot) const;
    // Keeps it, then trims the cache to its bound (oldest first). False when it cannot be kept
    // (the strip is shown anyway).
    bool Store(const CacheKey& key, int slot, const QByteArray& jpeg);
    // Drops every entry of the recording at `path`, whatever its size and time.
    void Remove(const QString& path);
    // Drops the oldest entries until the cache holds at most its bound.
    void Trim();

    const QString& Folder() const { return folder_; }

private:
    QString EntryName(const CacheKey& key, int slot) const;
    static QString PathDigest(const QString& path);

    QString folder_;
    std::int64_t bound_;
    std::int64_t total_ = -1;  // bytes held, -1 until the folder is first listed
    mutable std::mutex mutex_;
};

}  // namespace tarnwick::review
