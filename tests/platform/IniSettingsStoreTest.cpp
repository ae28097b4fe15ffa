/*
 * Tests IniSettingsStore against real files in a temporary folder, checking results through stat
 * and raw reads rather than through the store alone. Values must read back across reopened stores.
 * Each write replaces the whole file with a new one (its inode changes), mode 0600 in a 0700
 * folder, with no leftovers and a modification time that moves forward. SettingsBatch holds writes
 * in memory, visible to reads, until Commit; an abandoned or failed batch leaves both the file and
 * the values read unchanged. Write failures surface as AppError kErrSettingsWrite naming the path,
 * and an unparsable file is kept as a .bad copy when overwritten.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>

#include "core/AppError.h"
#include "platform/IniSettingsStore.h"

namespace tarnwick {
namespace {

// Only the permission bits, setuid, setgid and sticky included, are kept, so results compare
// directly with 0600 or 0700. A failed stat gives 0, which no check expects.
mode_t FileMode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// A changed inode shows the file was replaced rather than rewritten in place; a failed stat gives
// 0.
ino_t FileInode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_ino;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncate ensures that a shorter later write leaves no tail of an earlier, longer one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened, as when it does not exist, reads as empty bytes.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

class IniSettingsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    // This relies on dir_ being declared first, so the folder exists when path_ is built. The
    // Tarnwick subfolder is never made here, so the store has to create it on its first write.
    QString path_ = dir_.filePath("Tarnwick/Tarnwick.ini");
};

// The values include a comma, blanks at both ends, an "@Variant(" prefix, an empty text and
// Cyrillic names. Each must come back as the same text: not trimmed, not split at the comma, not
// re-typed.
TEST_F(IniSettingsStoreTest, RoundTripsTextsWithBlanksInSectionAndKeyNames) {
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } values[] = {
        {"Motion Monitor", "VideoGamma", "0,5"},
        {"Motion Monitor", "CaptureTarget", "/home/user/Видео/MONITOR.AVI"},
        {"settings", "time limit", "30"},
        {"settings", "cap audio", ""},
        {"preferences", "backcolor", "&H404040"},
        {"FrameForm0", "note", " blanks around "},
        {"FrameForm0", "at", "@Variant(odd)"},
        {"FrameForm0", "list", "a, b,c"},
        {"Раздел", "ключ", "значение"},
    };
    {
        // The inner block ends the first store before the second opens, so the second reads from
        // disk what the first wrote.
        IniSettingsStore store(path_);
        for (const auto& v : values) {
            store.SaveSetting(kAppTitle, QString::fromUtf8(v.section), QString::fromUtf8(v.key),
                              QString::fromUtf8(v.value));
        }
    }
    IniSettingsStore reopened(path_);
    for (const auto& v : values) {
        EXPECT_EQ(reopened.GetSetting(kAppTitle, QString::fromUtf8(v.section),
                                      QString::fromUtf8(v.key), "default"),
                  QString::fromUtf8(v.value))
            << v.section << "/" << v.key;
    }
    // Absent keys and sections give the named default.
    EXPECT_EQ(reopened.GetSetting(kAppTitle, "Motion Monitor", "DoSound", "1"), "1");
    EXPECT_EQ(reopened.GetSetting(kAppTitle, "No Such Section", "VideoGamma", "x"), "x");
    // A later write replaces the value.
    reopened.SaveSetting(kAppTitle, "settings", "time limit", "45");
    // A temporary store reads the file afresh, so the unbatched SaveSetting above must already be
    // on disk.
    EXPECT_EQ(IniSettingsStore(path_).GetSetting(kAppTitle, "settings", "time limit", ""), "45");
}

TEST_F(IniSettingsStoreTest, ReadsAHandEditedFile) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // A hand-written file with blanks around "=" and a section name with a bare blank; the store
    // writes such a name as "Motion%20Monitor", yet must read this form too.
    WriteFile(path_,
              "[Motion Monitor]\n"
              "VideoGamma=0,5\n"
              "Seconds_KeepSound = 60\n"
              "[settings]\n"
              "time limit=1\n");
    IniSettingsStore store(path_);
    EXPECT_EQ(store.GetSetting(kAppTitle, "Motion Monitor", "VideoGamma", ""), "0,5");
    EXPECT_EQ(store.GetSetting(kAppTitle, "Motion Monitor", "Seconds_KeepSound", ""), "60");
    EXPECT_EQ(store.GetSetting(kAppTitle, "settings", "time limit", ""), "1");
}

TEST_F(IniSettingsStoreTest, NewFileAndFolderArePrivate) {
    // Under umask 022 a default file would be 0644 and a default folder 0755, so getting 0600 and
    // 0700 shows the store sets the modes itself. The mask is restored before the checks.
    const mode_t oldMask = ::umask(022);
    IniSettingsStore store(path_);
    store.SaveSetting(kAppTitle, "Motion Monitor", "DoSound", "1");
    ::umask(oldMask);
    EXPECT_EQ(FileMode(path_), 0600u);
    EXPECT_EQ(FileMode(QFileInfo(path_).absolutePath()), 0700u);
}

TEST_F(IniSettingsStoreTest, WriteMakesAnOpenFilePrivateAgain) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    WriteFile(path_, "[driver]\nindex=1\n");
    // The test starts from a file that others can read, to show a plain write narrows it again.
    ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), 0644), 0);
    IniSettingsStore store(path_);
    store.SaveSetting(kAppTitle, "driver", "index", "2");
    EXPECT_EQ(FileMode(path_), 0600u);
    EXPECT_EQ(store.GetSetting(kAppTitle, "driver", "index", ""), "2");
}

// A value as long as the one it replaces, written within the same millisecond as the file it
// replaces, must still be read back new: the file's time always moves forward. The old file's
// time is set ahead of the clock here, which is what a write in its millisecond looks like.
TEST_F(IniSettingsStoreTest, AWriteAlwaysMovesTheFileTimeForward) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    WriteFile(path_, "[driver]\nindex=1\n");
    const QByteArray name = QFile::encodeName(path_);
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    // UTIME_OMIT leaves the access time alone, and the modification time is set one hour ahead
    // plus half a second.
    timespec ahead[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 3600, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), ahead, 0), 0);
    IniSettingsStore store(path_);
    ASSERT_EQ(store.GetSetting(kAppTitle, "driver", "index", ""), "1");
    store.SaveSetting(kAppTitle, "driver", "index", "2");
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, ahead[1].tv_sec);
    // The new file's time is the old one plus 1 ms: 500000000 + 1000000 = 501000000 ns, in the
    // same second, because the clock is behind the old time.
    EXPECT_EQ(st.st_mtim.tv_nsec, 501000000);
    EXPECT_EQ(store.GetSetting(kAppTitle, "driver", "index", ""), "2");
}

TEST_F(IniSettingsStoreTest, WritesReplaceTheFileWholeAndLeaveNothingBehind) {
    IniSettingsStore store(path_);
    store.SaveSetting(kAppTitle, "Motion Monitor", "MotionTimes_Attention", "2");
    const QByteArray before = ReadFile(path_);
    // Keep the first file open: a write that rewrote it in place would change what this
    // handle reads; a write through a new file renamed over it leaves it untouched.
    QFile original(path_);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const ino_t first = FileInode(path_);
    // Twenty separate writes, each a whole replacement, all while the first file is still open.
    for (int i = 0; i < 20; ++i) {
        store.SaveSetting(kAppTitle, "Motion Monitor", QStringLiteral("Key %1").arg(i),
                          QString::number(i));
    }
    EXPECT_NE(FileInode(path_), first);
    EXPECT_EQ(original.readAll(), before);
    original.close();

    EXPECT_EQ(QDir(QFileInfo(path_).absolutePath())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"Tarnwick.ini"});
    const QByteArray text = ReadFile(path_);
    // A blank in a section name is written as %20.
    EXPECT_TRUE(text.startsWith("[Motion%20Monitor]")) << text.toStdString();
    IniSettingsStore reopened(path_);
    EXPECT_EQ(reopened.GetSetting(kAppTitle, "Motion Monitor", "MotionTimes_Attention", ""), "2");
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(
            reopened.GetSetting(kAppTitle, "Motion Monitor", QStringLiteral("Key %1").arg(i), ""),
            QString::number(i));
    }
    EXPECT_EQ(FileMode(path_), 0600u);
}

TEST_F(IniSettingsStoreTest, BatchIsOneWriteThatReadsSeeBeforeItLands) {
    IniSettingsStore store(path_);
    store.SaveSetting(kAppTitle, "ClipBox_", "BoxLeft", "1");
    const QByteArray before = ReadFile(path_);
    const ino_t first = FileInode(path_);
    {
        SettingsBatch batch(store);
        // Until Commit, saves only change the batch's pending values, which reads already return.
        store.SaveSetting(kAppTitle, "ClipBox_", "BoxLeft", "10");
        store.SaveSetting(kAppTitle, "ClipBox_", "BoxTop", "20");
        {
            // A nested batch commits into the outer one.
            SettingsBatch inner(store);
            store.SaveSetting(kAppTitle, "preferences", "left", "300");
            // Committing the inner batch adds its value to the outer batch's pending set without
            // touching the file.
            inner.Commit();
        }
        store.SaveSetting(kAppTitle, "ClipBox_", "BoxLeft", "11");
        // Mid-batch the file is neither replaced nor rewritten.
        EXPECT_EQ(FileInode(path_), first);
        EXPECT_EQ(ReadFile(path_), before);
        EXPECT_EQ(store.GetSetting(kAppTitle, "ClipBox_", "BoxLeft", ""), "11");
        EXPECT_EQ(store.GetSetting(kAppTitle, "preferences", "left", ""), "300");
        // Committing the outermost batch replaces the file once; BoxLeft holds the last value, 11,
        // not 10.
        batch.Commit();
    }
    EXPECT_NE(FileInode(path_), first);
    IniSettingsStore reopened(path_);
    EXPECT_EQ(reopened.GetSetting(kAppTitle, "ClipBox_", "BoxLeft", ""), "11");
    EXPECT_EQ(reopened.GetSetting(kAppTitle, "ClipBox_", "BoxTop", ""), "20");
    EXPECT_EQ(reopened.GetSetting(kAppTitle, "preferences", "left", ""), "300");
    EXPECT_EQ(FileMode(path_), 0600u);
}

TEST_F(IniSettingsStoreTest, AbandonedBatchWritesNothing) {
    IniSettingsStore store(path_);
    store.SaveSetting(kAppTitle, "ClipBox_", "BoxLeft", "1");
    const QByteArray before = ReadFile(path_);
    try {
        SettingsBatch batch(store);
        store.SaveSetting(kAppTitle, "ClipBox_", "BoxLeft", "10");
        // The throw unwinds through the batch's destructor without a Commit.
        throw AppError(1, "test", "a step of the save failed");
    } catch (const AppError&) {
    }
    // Neither the file nor a read keeps the pending "10".
    EXPECT_EQ(ReadFile(path_), before);
    EXPECT_EQ(store.GetSetting(kAppTitle, "ClipBox_", "BoxLeft", ""), "1");
    // Later writes are writes of their own again.
    store.SaveSetting(kAppTitle, "ClipBox_", "BoxTop", "2");
    EXPECT_EQ(IniSettingsStore(path_).GetSetting(kAppTitle, "ClipBox_", "BoxTop", ""), "2");
}

// A file size limit makes every write past it fail, for the superuser too (as a full disk).
class FileSizeLimit {
public:
    // Only the soft limit is lowered, so the destructor can put it back. SIGXFSZ is ignored so
    // that a write past the limit fails with an error instead of ending the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(IniSettingsStoreTest, FailingBatchLeavesTheOldFileWhole) {
    IniSettingsStore store(path_);
    {
        SettingsBatch batch(store);
        for (const char* key : {"RegionWidth", "RegionHeight", "BoxLeft", "BoxTop"}) {
            store.SaveSetting(kAppTitle, "ClipBox_", key, "1");
        }
        batch.Commit();
    }
    const QByteArray before = ReadFile(path_);
    {
        // The limit allows 64 bytes above the current size. Changing the four values from "1" to
        // "2" keeps the length the same, and the 4096-character Note then takes the new file past
        // the limit. Declared before the batch, the limit still holds when the batch is destroyed.
        FileSizeLimit limit(static_cast<rlim_t>(before.size()) + 64);
        SettingsBatch batch(store);
        for (const char* key : {"RegionWidth", "RegionHeight", "BoxLeft", "BoxTop"}) {
            store.SaveSetting(kAppTitle, "ClipBox_", key, "2");
        }
        store.SaveSetting(kAppTitle, "ClipBox_", "Note", QString(4096, QChar(u'x')));
        try {
            batch.Commit();
            ADD_FAILURE() << "write past the size limit reported as done";
        } catch (const AppError& e) {
            // The error carries the settings-write number and names the file it could not write.
            EXPECT_EQ(e.number(), kErrSettingsWrite);
            EXPECT_NE(e.description().find(path_.toStdString()), std::string::npos)
                << e.description();
        }
    }
    // The old bytes are unchanged and no partial file remains beside them.
    EXPECT_EQ(ReadFile(path_), before);
    EXPECT_EQ(QDir(QFileInfo(path_).absolutePath())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"Tarnwick.ini"});
    // Nothing of the failed batch is kept: reads give the file's values.
    EXPECT_EQ(store.GetSetting(kAppTitle, "ClipBox_", "BoxLeft", ""), "1");
    EXPECT_EQ(store.GetSetting(kAppTitle, "ClipBox_", "Note", "absent"), "absent");
}

TEST_F(IniSettingsStoreTest, MissingFileGivesDefaultsAndIsNotCreatedByReads) {
    IniSettingsStore store(path_);
    EXPECT_EQ(store.GetSetting(kAppTitle, "Motion Monitor", "VideoGamma", "1"), "1");
    // Reads alone must not create the file.
    EXPECT_FALSE(QFileInfo::exists(path_));
}

TEST_F(IniSettingsStoreTest, UnreadableFileGivesDefaultsAndAWriteErrorNamingIt) {
    // A folder where the file should be: unreadable as a file even for the superuser.
    ASSERT_TRUE(QDir().mkpath(path_));
    IniSettingsStore store(path_);
    EXPECT_EQ(store.GetSetting(kAppTitle, "Motion Monitor", "VideoGamma", "1"), "1");
    try {
        store.SaveSetting(kAppTitle, "Motion Monitor", "VideoGamma", "2");
        ADD_FAILURE() << "write reported as done";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kErrSettingsWrite);
        EXPECT_NE(e.description().find(path_.toStdString()), std::string::npos) << e.description();
    }
}

TEST_F(IniSettingsStoreTest, FolderThatCannotBeCreatedIsAWriteError) {
    // A plain file named "plain" stands where the folder must go, so the folder cannot be created.
    WriteFile(dir_.filePath("plain"), "not a folder");
    const QString path = dir_.filePath("plain/Tarnwick.ini");
    IniSettingsStore store(path);
    EXPECT_EQ(store.GetSetting(kAppTitle, "driver", "index", "0"), "0");
    try {
        store.SaveSetting(kAppTitle, "driver", "index", "1");
        ADD_FAILURE() << "write reported as done";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), kErrSettingsWrite);
        EXPECT_NE(e.description().find(path.toStdString()), std::string::npos) << e.description();
    }
}

TEST_F(IniSettingsStoreTest, GarbageFileNeverCrashes) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QByteArray garbage;
    // 4096 bytes of mixed values, not meant to form any readable text.
    for (int i = 0; i < 4096; ++i) garbage.append(static_cast<char>((i * 7919) % 256));
    // The inputs are those bytes, an unclosed section, non-text bytes, text without sections, and
    // empty keys and section names.
    const QByteArray cases[] = {garbage, "[unclosed section\nkey=1\n",
                                QByteArray("\xff\xfe\x00\x01", 4), "no ini here at all",
                                "=\n==\n[]\n[Motion Monitor\nVideoGamma"};
    for (const QByteArray& bytes : cases) {
        WriteFile(path_, bytes);
        IniSettingsStore store(path_);
        const QString gamma = store.GetSetting(kAppTitle, "Motion Monitor", "VideoGamma", "1");
        EXPECT_EQ(gamma, "1");
        // A write stores the value, and the user's former file is kept beside it.
        QFile::remove(path_ + ".bad");
        store.SaveSetting(kAppTitle, "Motion Monitor", "VideoGamma", "2");
        EXPECT_EQ(IniSettingsStore(path_).GetSetting(kAppTitle, "Motion Monitor", "VideoGamma", ""),
                  "2");
        // The former file is kept byte for byte.
        EXPECT_EQ(ReadFile(path_ + ".bad"), bytes);
        // Later writes go to the mended file and leave the kept copy alone.
        IniSettingsStore(path_).SaveSetting(kAppTitle, "Motion Monitor", "DoSound", "0");
        EXPECT_EQ(ReadFile(path_ + ".bad"), bytes);
        EXPECT_EQ(IniSettingsStore(path_).GetSetting(kAppTitle, "Motion Monitor", "VideoGamma", ""),
                  "2");
        EXPECT_EQ(FileMode(path_), 0600u);
    }
}

TEST(IniSettingsStorePath, DefaultFileFollowsXdgConfigHome) {
    QTemporaryDir dir;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // The variable is set before both calls, since each works out its path from it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString path = IniSettingsStore::DefaultFilePath();
    const QString storePath = IniSettingsStore().filePath();
    // The environment is restored right after the two calls that need it, before any check.
    if (had) {
        qputenv("XDG_CONFIG_HOME", old);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(path, dir.path() + "/Tarnwick/Tarnwick.ini");
    EXPECT_EQ(storePath, path);
}

}  // namespace
}  // namespace tarnwick
