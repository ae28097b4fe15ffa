// Keeps a floor of free space on the file system that the recordings go to: Tarnwick's own
// recordings made one file per activity in that folder are deleted, oldest first, to make
// room; no other file is ever touched. Only what brings the free space to the floor goes, and
// only when deleting can reach it. When it cannot, the recording goes on while the disk still
// has room (a tenth of the floor), and ends cleanly below that.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace tarnwick {

class DiskGuard {
public:
    // Bytes available to this user on the file system that holds the folder; -1 when that
    // cannot be told.
    using FreeSpace = std::function<std::int64_t(const QString& folder)>;

    // `freeSpace`: the query (statvfs when none is given; tests hand in their own).
    explicit DiskGuard(FreeSpace freeSpace = {});

    // Recordings go to `folder`; ours are named "<stem>-YYYYMMDD-HHMMSS.avi", with "-2", "-3",
    // ... when that name was taken. `floorMBytes` 0 switches the guard off.
    void Configure(const QString& folder, const QString& stem, std::int64_t floorMBytes);
    bool Enabled() const { return floorBytes_ > 0; }
    std::int64_t FloorMBytes() const { return floorBytes_ / kMByte; }
    const QString& Folder() const { return folder_; }

    // Whether the free space is at the floor or above, the guard is off or the space cannot be
    // told: nothing to delete. Allocates nothing (asked on every recorded frame).
    bool HasRoom() const;

    // Whether the free space is at a tenth of the floor or above (or the guard is off, or the
    // space cannot be told): below it a recording ends. Allocates nothing.
    bool HasHardRoom() const;

    // Deletes our own recordings (and the snapshots beside them), oldest first, never `keep`
    // (the recording being made), until the floor is met; nothing at all when deleting every
    // one of them would not meet it. True when it is met, when the guard is off and when the
    // free space cannot be told. The files deleted are added to `deleted`.
    bool MakeRoom(const QString& keep = QString(), QStringList* deleted = nullptr);

    // What a recording may do now: Floor, the floor is kept (deleting as MakeRoom does);
    // BelowFloor, deleting cannot keep it but the disk still has room, so the recording goes
    // on; None, free space is below a tenth of the floor. Once deleting was found not to reach
    // the floor, later calls (until Configure) only ask the free space: on every recorded frame
    // nothing is allocated.
    enum class Room { Floor, BelowFloor, None };
    Room RoomToRecord(const QString& keep = QString(), QStringList* deleted = nullptr);

    // Our own recordings in the folder, oldest first (by the time in their names, then by
    // their suffix).
    QStringList OwnRecordings() const;
    // Whether `fileName` is the name of one of our recordings for `stem`.
    static bool IsOwnName(const QString& fileName, const QString& stem);

    // statvfs: the bytes available to this user on the file system that holds `folder`.
    static std::int64_t AvailableBytes(const QString& folder);
    static std::int64_t AvailableBytes(const char* encodedFolder);

    static constexpr std::int64_t kMByte = 1024 * 1024;

private:
    FreeSpace freeSpace_;
    QString folder_;
    QByteArray encodedFolder_;  // folder_ as the file system names it, for statvfs
    QString stem_;
    std::int64_t floorBytes_ = 0;
    bool unreachable_ = false;  // deleting was found not to reach the floor
};

}  // namespace tarnwick
