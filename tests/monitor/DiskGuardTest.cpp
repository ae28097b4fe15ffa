// The disk guard: which files it deletes to keep its floor of free space, in which order, and
// when it gives up.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>

#include "monitor/DiskGuard.h"

namespace tarnwick {
namespace {

constexpr std::int64_t kMB = DiskGuard::kMByte;

// A folder whose free space is a number the test sets, rising by the size of each file that
// goes, as a file system's would.
class GuardedFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // A file of the given size, sparse: its size is what deleting it frees, as the guard reads.
    void Make(const QString& name, std::int64_t mbytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(mbytes * kMB));
        sizes[name] = mbytes;
    }
    DiskGuard Guard(std::int64_t floorMBytes, const QString& stem = QStringLiteral("MONITOR")) {
        DiskGuard guard([this](const QString&) {
            std::int64_t used = 0;
            for (const auto& [name, mb] : sizes) {
                if (QFileInfo::exists(dir.filePath(name))) used += mb;
            }
            return (capacityMBytes - used) * kMB;
        });
        guard.Configure(dir.path(), stem, floorMBytes);
        return guard;
    }
    bool There(const QString& name) const { return QFileInfo::exists(dir.filePath(name)); }

    QTemporaryDir dir;
    std::map<QString, std::int64_t> sizes;
    std::int64_t capacityMBytes = 100;
};

TEST(DiskGuardNames, OnlyTheNamesOfOurRecordings) {
    struct Case {
        const char* name;
        bool own;
    };
    for (const Case& c :
         {Case{"MONITOR-20261215-143005.avi", true}, Case{"MONITOR-20261215-143005-2.avi", true},
          Case{"MONITOR-20261215-143005-17.avi", true}, Case{"MONITOR.AVI", false},
          Case{"MONITOR-20261215-143005.jpg", false},
          Case{"MONITOR-20261215-143005.avi.part", false},
          Case{"MONITOR-2026121-143005.avi", false}, Case{"MONITOR-20261215-143005-x.avi", false},
          Case{"OTHER-20261215-143005.avi", false}, Case{"my MONITOR-20261215-143005.avi", false},
          Case{"MONITOR-20261215-143005.AVI", false}}) {
        EXPECT_EQ(DiskGuard::IsOwnName(QString::fromLatin1(c.name), QStringLiteral("MONITOR")),
                  c.own)
            << c.name;
    }
    // A stem with characters that mean something in a pattern is taken as it is written.
    EXPECT_TRUE(
        DiskGuard::IsOwnName(QStringLiteral("a.b+-20261215-143005.avi"), QStringLiteral("a.b+")));
    EXPECT_FALSE(
        DiskGuard::IsOwnName(QStringLiteral("aXb+-20261215-143005.avi"), QStringLiteral("a.b+")));
}

TEST_F(GuardedFolder, DeletesOurOldestFirstUntilTheFloorIsMet) {
    capacityMBytes = 100;
    Make("MONITOR-20261215-090000-2.avi", 20);
    Make("MONITOR-20261215-090000.avi", 20);
    Make("MONITOR-20261214-230000.avi", 20);
    Make("MONITOR-20261214-230000.jpg", 0);
    Make("MONITOR-20261216-000000.avi", 20);
    Make("holiday.avi", 10);
    DiskGuard guard = Guard(40);  // 10 MB free now
    QStringList deleted;
    EXPECT_TRUE(guard.MakeRoom(QString(), &deleted));
    EXPECT_EQ(deleted, (QStringList{dir.filePath("MONITOR-20261214-230000.avi"),
                                    dir.filePath("MONITOR-20261215-090000.avi")}));
    EXPECT_FALSE(There("MONITOR-20261214-230000.jpg")) << "its snapshot goes with it";
    EXPECT_TRUE(There("MONITOR-20261215-090000-2.avi"));
    EXPECT_TRUE(There("MONITOR-20261216-000000.avi"));
    EXPECT_TRUE(There("holiday.avi"));
}

TEST_F(GuardedFolder, NeverAForeignFileNorTheRecordingInProgress) {
    capacityMBytes = 100;
    Make("MONITOR.AVI", 30);
    Make("holiday.avi", 30);
    Make("notes-20261214-230000.avi", 10);
    Make("MONITOR-20261214-230000.avi", 5);
    Make("MONITOR-20261215-100000.avi", 20);  // being recorded
    DiskGuard guard = Guard(10);              // 5 MB free
    QStringList deleted;
    EXPECT_TRUE(guard.MakeRoom(dir.filePath("MONITOR-20261215-100000.avi"), &deleted));
    EXPECT_EQ(deleted, QStringList{dir.filePath("MONITOR-20261214-230000.avi")});
    for (const char* name : {"MONITOR.AVI", "holiday.avi", "notes-20261214-230000.avi",
                             "MONITOR-20261215-100000.avi"}) {
        EXPECT_TRUE(There(QString::fromLatin1(name))) << name;
    }
}

// Deleting goes only as far as the floor, and only when it can reach it; when it cannot, the
// recording goes on while a tenth of the floor is free.
TEST_F(GuardedFolder, DeletesOnlyWhatReachesTheFloorElseRecordsDownToATenth) {
    struct Case {
        const char* name;
        std::int64_t capacity;  // MB; our two recordings take 20 MB each, a foreign file 30
        std::int64_t floor;     // MB
        DiskGuard::Room room;
        int deleted;
    };
    const Case cases[] = {
        {"EnoughAlready", 200, 100, DiskGuard::Room::Floor, 0},                  // 130 free
        {"OneIsEnough", 110, 50, DiskGuard::Room::Floor, 1},                     // 40 free, 60 then
        {"BothAreNeeded", 110, 70, DiskGuard::Room::Floor, 2},                   // 40 free, 80 then
        {"UnreachableDeletesNothing", 110, 90, DiskGuard::Room::BelowFloor, 0},  // 80 at most
        {"BelowATenth", 75, 100, DiskGuard::Room::None, 0},  // 5 free, 45 at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sizes.clear();
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files)) QDir(dir.path()).remove(f);
        Make("MONITOR-20261214-230000.avi", 20);
        Make("MONITOR-20261215-090000.avi", 20);
        Make("holiday.avi", 30);
        capacityMBytes = c.capacity;
        DiskGuard guard = Guard(c.floor);
        QStringList deleted;
        EXPECT_EQ(guard.RoomToRecord(QString(), &deleted), c.room);
        EXPECT_EQ(deleted.size(), c.deleted) << deleted.join(u' ').toStdString();
        EXPECT_TRUE(There("holiday.avi"));
        // Asked again on the next frame: nothing more is deleted, the answer stays.
        EXPECT_EQ(guard.RoomToRecord(), c.room);
    }
}

TEST_F(GuardedFolder, OffAtZeroAndQuietWhenThereIsRoom) {
    capacityMBytes = 10;
    Make("MONITOR-20261214-230000.avi", 9);
    EXPECT_TRUE(Guard(0).MakeRoom());
    EXPECT_TRUE(There("MONITOR-20261214-230000.avi")) << "the guard is off";
    capacityMBytes = 100;
    EXPECT_TRUE(Guard(50).MakeRoom());
    EXPECT_TRUE(There("MONITOR-20261214-230000.avi")) << "91 MB free is enough";
}

TEST(DiskGuardSpace, AvailableBytesOfARealFolderAndOfNone) {
    QTemporaryDir dir;
    EXPECT_GT(DiskGuard::AvailableBytes(dir.path()), 0);
    EXPECT_EQ(DiskGuard::AvailableBytes(dir.filePath(QStringLiteral("missing/folder"))), -1);
}

// Without a query of its own the guard asks the system about the configured folder.
TEST(DiskGuardSpace, TheSystemsFreeSpaceOfTheConfiguredFolder) {
    QTemporaryDir dir;
    struct Case {
        QString folder;
        std::int64_t floorMBytes;
        bool room;
    };
    const Case cases[] = {
        {dir.path(), 1, true},                                     // a megabyte is free here
        {dir.path(), std::int64_t{1} << 40, false},                // an exabyte is not
        {dir.filePath(QStringLiteral("missing")), 1 << 30, true},  // cannot be told: no deleting
    };
    for (const Case& c : cases) {
        DiskGuard guard;
        guard.Configure(c.folder, QStringLiteral("MONITOR"), c.floorMBytes);
        EXPECT_EQ(guard.HasRoom(), c.room) << c.folder.toStdString() << " " << c.floorMBytes;
    }
}

}  // namespace
}  // namespace tarnwick
