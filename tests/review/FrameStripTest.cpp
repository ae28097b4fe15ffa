// Frame strips: which frames they show, on a clip whose frames carry their numbers in their
// brightness; damaged files; the thumbnail cache's hits, misses and bound.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "review/NumberedClip.h"
#include "review/StripLoader.h"
#include "review/ThumbnailCache.h"
#include "review/VideoFile.h"

namespace tarnwick::review {
namespace {

using testing::kFrames;
using testing::NumberedClip;
using testing::NumberOf;

// The key is the path, the size in bytes and the modification time in whole seconds; changing the
// size or the time misses the cache, as tested below.
CacheKey KeyOf(const QString& path) {
    const QFileInfo info(path);
    return {path, info.size(), info.lastModified().toSecsSinceEpoch()};
}

TEST(StripFrames, FirstPeakOrMiddleLaterAndLast) {
    struct Case {
        std::int64_t count, peak;
        std::array<std::int64_t, 4> frames;
    };
    // With 40 frames and no peak the result is 0, 19, 29, 39. A peak of 10 takes the second slot
    // and moves the third to 24, which fits (10 + 39) / 2. A peak of 99 lies past the end and is
    // ignored. One frame gives all zeros.
    for (const Case& c :
         {Case{40, -1, {0, 19, 29, 39}}, Case{40, 10, {0, 10, 24, 39}},
          Case{40, 99, {0, 19, 29, 39}}, Case{1, -1, {0, 0, 0, 0}}, Case{2, -1, {0, 0, 0, 1}}}) {
        const StripPositions at = StripFrames(c.count, c.peak);
        // std::to_array turns the four frame numbers into a std::array, so all four are compared
        // at once.
        EXPECT_EQ(std::to_array(at.frames), c.frames) << c.count << " " << c.peak;
    }
}

TEST(VideoFile, GivesTheFramesAskedForInAnyOrder) {
    QTemporaryDir dir;
    // An empty path means the clip could not be made, which stops the test.
    const QString clip = NumberedClip(dir);
    ASSERT_FALSE(clip.isEmpty());
    VideoFile video;
    // Open returns an error text that is empty on success.
    ASSERT_TRUE(video.Open(clip).isEmpty());
    EXPECT_EQ(video.FrameCount(), kFrames);
    EXPECT_DOUBLE_EQ(video.FramesPerSecond(), 10.0);
    // The order jumps back and forth, so each frame has to be found by its index and not by
    // reading on from the last one.
    for (const int index : {0, 1, 2, 30, 5, 39, 38, 20, 21}) {
        const QImage frame = video.Frame(index);
        ASSERT_FALSE(frame.isNull()) << index << video.Error().toStdString();
        // NumberOf reads a frame's number back from its brightness.
        EXPECT_EQ(NumberOf(frame), index);
    }
}

TEST(VideoFile, CountsFramesAContainerDoesNotCountInItsHeader) {
    // Matroska keeps a duration, no frame count.
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mkv"));
    // Four seconds at 10 frames a second make 40 frames, and frame N has grey level N * kStep.
    // ffv1 is lossless, so the levels survive exactly.
    ASSERT_TRUE(tarnwick::testing::ffmpeg(
        {"-f", "lavfi", "-i", "color=black:s=64x48:r=10:d=4", "-vf",
         QStringLiteral("format=rgb24,geq=r='N*%1':g='N*%1':b='N*%1'").arg(testing::kStep), "-c:v",
         "ffv1", "-pix_fmt", "bgr0", clip}));
    VideoFile video;
    ASSERT_TRUE(video.Open(clip).isEmpty());
    EXPECT_EQ(video.FrameCount(), kFrames);
    for (const int index : {0, 19, 39}) {
        const QImage frame = video.Frame(index);
        ASSERT_FALSE(frame.isNull()) << index << video.Error().toStdString();
        EXPECT_EQ(NumberOf(frame), index);
    }
}

TEST(Strip, ShowsTheFirstMiddleLaterAndLastFrames) {
    QTemporaryDir dir;
    const QString clip = NumberedClip(dir);
    ASSERT_FALSE(clip.isEmpty());
    // The thumbnails live under the test's temporary folder, so each test starts with an empty
    // cache.
    ThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    const Strip strip = LoadStrip(cache, KeyOf(clip));
    ASSERT_TRUE(strip.error.isEmpty()) << strip.error.toStdString();
    // These are the same positions StripFrames gives for 40 frames and no peak.
    const int expected[4] = {0, 19, 29, 39};
    for (int slot = 0; slot < 4; ++slot) {
        // Through the JPEG of the cache the grey may move by a step or so.
        EXPECT_NEAR(NumberOf(strip.frames[slot]), expected[slot], 1) << slot;
    }
}

TEST(Strip, ADamagedFileIsUnreadableWithItsReason) {
    QTemporaryDir dir;
    const QString clip = NumberedClip(dir);
    ASSERT_FALSE(clip.isEmpty());
    const QString garbage = dir.filePath(QStringLiteral("garbage.avi"));
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // The file holds 5000 copies of one byte, so it cannot be opened as video.
    g.write(QByteArray(5000, '\x17'));
    g.close();
    const QString cut = dir.filePath(QStringLiteral("cut.avi"));
    QFile whole(clip);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile part(cut);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(whole.read(300));  // the header only, not a frame
    part.close();
    ThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    // The third path does not exist at all. Each of the three must give an error and leave the
    // first frame empty.
    for (const QString& path : {garbage, cut, dir.filePath(QStringLiteral("none.avi"))}) {
        const Strip strip = LoadStrip(cache, KeyOf(path));
        EXPECT_FALSE(strip.error.isEmpty()) << path.toStdString();
        EXPECT_TRUE(strip.frames[0].isNull());
    }
}

TEST(ThumbnailCacheTest, HitThenMissOnceTheFileChanges) {
    QTemporaryDir dir;
    const QString clip = NumberedClip(dir);
    ASSERT_FALSE(clip.isEmpty());
    ThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    const CacheKey key = KeyOf(clip);
    // The first load reads the clip and fills the cache.
    ASSERT_TRUE(LoadStrip(cache, key).error.isEmpty());
    // The frames now come from the cache alone: the recording is not read again.
    QFile::rename(clip, clip + QStringLiteral(".away"));
    // The clip has been renamed away, so a successful load here proves the strip came from the
    // cache.
    const Strip hit = LoadStrip(cache, key);
    EXPECT_TRUE(hit.error.isEmpty());
    EXPECT_NEAR(NumberOf(hit.frames[3]), 39, 1);
    // Another size or time is another recording: not served from the cache.
    for (const CacheKey& changed :
         {CacheKey{clip, key.size + 1, key.mtime}, CacheKey{clip, key.size, key.mtime + 1}}) {
        EXPECT_TRUE(cache.Find(changed, 0).isEmpty());
        // LoadStrip then goes to the file, which has been renamed away, so it reports an error.
        EXPECT_FALSE(LoadStrip(cache, changed).error.isEmpty()) << "it looked for the file";
    }
}

TEST(ThumbnailCacheTest, KeepsItsBoundDroppingTheOldestFirst) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("thumbnails"));
    // The bound is 10000 bytes: three 3000-byte entries fit, and a fourth makes 12000 and forces
    // one out.
    ThumbnailCache cache(folder, 10000);
    const QByteArray jpeg(3000, 'j');
    // One day back, so the times set below are older than the fourth entry's time.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i < 3; ++i) {
        const CacheKey key{QStringLiteral("/v/%1.avi").arg(i), 1, 1};
        ASSERT_TRUE(cache.Store(key, 0, jpeg));
    }
    // Their ages in their order: entry 0 the oldest.
    for (int i = 0; i < 3; ++i) {
        // Each entry's file name starts with the hex SHA-1 of its path followed by "-"; this is
        // how the test finds each file.
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(QStringLiteral("/v/%1.avi").arg(i).toUtf8(),
                                     QCryptographicHash::Sha1)
                .toHex());
        const QStringList names =
            QDir(folder).entryList({digest + QStringLiteral("-*.jpg")}, QDir::Files);
        ASSERT_EQ(names.size(), 1);
        QFile f(QDir(folder).filePath(names.first()));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The times are one minute apart, so entry 0 is the oldest and entry 2 the newest of the
        // three.
        ASSERT_TRUE(f.setFileTime(old.addSecs(i * 60), QFileDevice::FileModificationTime));
    }
    // Storing the fourth entry goes over the bound, and dropping entry 0 alone is enough.
    ASSERT_TRUE(cache.Store({QStringLiteral("/v/3.avi"), 1, 1}, 0, jpeg));
    EXPECT_TRUE(cache.Find({QStringLiteral("/v/0.avi"), 1, 1}, 0).isEmpty()) << "the oldest";
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(cache.Find({QStringLiteral("/v/%1.avi").arg(i), 1, 1}, 0).isEmpty()) << i;
    }
    qint64 total = 0;
    for (const QFileInfo& e : QDir(folder).entryInfoList(QDir::Files)) total += e.size();
    // Whatever was dropped, the folder's total size must stay within the bound.
    EXPECT_LE(total, 10000);
    // Remove takes only a path and drops that path's entries while the others stay.
    cache.Remove(QStringLiteral("/v/2.avi"));
    EXPECT_TRUE(cache.Find({QStringLiteral("/v/2.avi"), 1, 1}, 0).isEmpty());
    EXPECT_FALSE(cache.Find({QStringLiteral("/v/3.avi"), 1, 1}, 0).isEmpty());
}

TEST(StripLoaderTest, DeliversStripsThroughTheEventLoop) {
    QTemporaryDir dir;
    const QString clip = NumberedClip(dir);
    ASSERT_FALSE(clip.isEmpty());
    ThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    StripLoader loader(cache);
    QSignalSpy ready(&loader, &StripLoader::stripReady);
    loader.Request(KeyOf(clip));
    // The same key is still pending, so this request must not bring a second answer.
    loader.Request(KeyOf(clip));  // pending already: one answer
    // A missing file still gets an answer, which carries an error.
    loader.Request(KeyOf(dir.filePath(QStringLiteral("none.avi"))));
    // The strips arrive through the event loop; each wait runs the loop for at most 60 seconds.
    ASSERT_TRUE(ready.wait(60000));
    while (ready.count() < 2) ASSERT_TRUE(ready.wait(60000));
    EXPECT_EQ(ready.count(), 2) << "the second request of the same strip was pending";
    // After both answers nothing is left pending.
    EXPECT_TRUE(loader.Idle());
    int good = 0;
    for (const QList<QVariant>& args : ready) {
        // The fourth argument of the signal carries the Strip.
        const Strip strip = args.at(3).value<Strip>();
        good += strip.error.isEmpty() ? 1 : 0;
    }
    // One answer is good (the clip) and the other is the error for the missing file.
    EXPECT_EQ(good, 1);
}

}  // namespace
}  // namespace tarnwick::review
