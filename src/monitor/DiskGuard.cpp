/*
 * Keeps the free space on the file system holding the recordings at or above a byte floor by
 * deleting files whose names match the stem's pattern, oldest first. Configure must come first: it
 * sets the folder, its encoded form, the stem and the floor, and clears the unreachable flag.
 * MakeRoom sets that flag when deleting cannot reach the floor, and from then on RoomToRecord only
 * queries the free space. That query is the injected function, else statvfs.
 */
#include "monitor/DiskGuard.h"

#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace tarnwick {

namespace {

// The stem is escaped so that its regex characters match literally; capture 1 is the digit stamp
// and capture 2 the optional numeric suffix.
QRegularExpression OwnPattern(const QString& stem) {
    return QRegularExpression(QStringLiteral("^%1-(\\d{8}-\\d{6})(?:-(\\d+))?\\.avi$")
                                  .arg(QRegularExpression::escape(stem)));
}

}  // namespace

DiskGuard::DiskGuard(FreeSpace freeSpace) : freeSpace_(std::move(freeSpace)) {}

void DiskGuard::Configure(const QString& folder, const QString& stem, std::int64_t floorMBytes) {
    folder_ = folder;
    encodedFolder_ = QFile::encodeName(folder);
    stem_ = stem;
    // For example, 500 MB gives 500 * 1048576 = 524288000 bytes; zero or a negative value gives 0,
    // which Enabled reads as off.
    floorBytes_ = floorMBytes > 0 ? floorMBytes * kMByte : 0;
    // A new folder or floor is tried afresh, even after deleting was found not to reach the old
    // one.
    unreachable_ = false;
}

std::int64_t DiskGuard::AvailableBytes(const QString& folder) {
    return AvailableBytes(QFile::encodeName(folder).constData());
}

std::int64_t DiskGuard::AvailableBytes(const char* encodedFolder) {
    struct statvfs fs {};
    if (::statvfs(encodedFolder, &fs) != 0) return -1;
    // f_bavail counts the blocks available to unprivileged users, and f_frsize is the block unit
    // they are counted in.
    return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

bool DiskGuard::IsOwnName(const QString& fileName, const QString& stem) {
    return OwnPattern(stem).match(fileName).hasMatch();
}

QStringList DiskGuard::OwnRecordings() const {
    struct Own {
        QString stamp;
        long long suffix;
        QString path;
    };
    std::vector<Own> own;
    const QRegularExpression pattern = OwnPattern(stem_);
    const QDir dir(folder_);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden)) {
        const QRegularExpressionMatch m = pattern.match(info.fileName());
        if (!m.hasMatch()) continue;
        // A name without a suffix counts as 1, so it sorts before its "-2" sibling.
        own.push_back({m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toLongLong(),
                       info.filePath()});
    }
    // The stamps are fixed-width digits, so comparing them as strings orders them in time;
    // suffixes compare as numbers, so "-10" follows "-9".
    std::sort(own.begin(), own.end(), [](const Own& a, const Own& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.suffix < b.suffix;
    });
    QStringList paths;
    for (const Own& o : own) paths << o.path;
    return paths;
}

bool DiskGuard::HasRoom() const {
    if (!Enabled()) return true;
    const std::int64_t available =
        freeSpace_ ? freeSpace_(folder_) : AvailableBytes(encodedFolder_.constData());
    // A failed query (-1) counts as room, so nothing is deleted on an unknown free space.
    return available < 0 || available >= floorBytes_;
}

bool DiskGuard::HasHardRoom() const {
    if (!Enabled()) return true;
    const std::int64_t available =
        freeSpace_ ? freeSpace_(folder_) : AvailableBytes(encodedFolder_.constData());
    // With a 500 MB floor, recording goes on down to 52428800 bytes.
    return available < 0 || available >= floorBytes_ / 10;
}

DiskGuard::Room DiskGuard::RoomToRecord(const QString& keep, QStringList* deleted) {
    if (HasRoom()) {
        unreachable_ = false;
        return Room::Floor;
    }
    // Once unreachable_ is set, the folder is not listed again on each frame.
    if (!unreachable_ && MakeRoom(keep, deleted)) return Room::Floor;
    return HasHardRoom() ? Room::BelowFloor : Room::None;
}

bool DiskGuard::MakeRoom(const QString& keep, QStringList* deleted) {
    if (HasRoom()) return true;
    // The comparison uses absolute paths, so a relative `keep` still matches its listed path.
    const QString kept = keep.isEmpty() ? QString() : QFileInfo(keep).absoluteFilePath();
    QStringList candidates;
    std::int64_t freeable = 0;
    for (const QString& path : OwnRecordings()) {
        if (QFileInfo(path).absoluteFilePath() == kept) continue;
        candidates << path;
        freeable += QFileInfo(path).size();
    }
    // All of ours would not bring the free space to the floor: deleting them would only lose
    // recordings, so none goes.
    const std::int64_t available =
        freeSpace_ ? freeSpace_(folder_) : AvailableBytes(encodedFolder_.constData());
    // The check runs before any deletion, so nothing goes unless the floor can be met.
    if (available + freeable < floorBytes_) {
        unreachable_ = true;
        return false;
    }
    for (const QString& path : candidates) {
        // A file that cannot be removed is skipped, and the next oldest is tried.
        if (!QFile::remove(path)) continue;
        if (deleted != nullptr) *deleted << path;
        const QFileInfo info(path);
        const QString snapshot = QDir(info.path()).filePath(info.completeBaseName() + ".jpg");
        if (QFileInfo(snapshot).isFile() && !QFileInfo(snapshot).isSymLink()) {
            QFile::remove(snapshot);
        }
        // Deletion stops as soon as the floor is met, so only as many of the oldest files as
        // needed are removed.
        if (HasRoom()) return true;
    }
    // Every candidate was tried and the floor is still not met.
    unreachable_ = true;
    return false;
}

}  // namespace tarnwick
