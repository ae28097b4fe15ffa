// A capture into a file whose space was reserved beforehand writes into that space: the file is
// not cut before the frames go in, and is cut to the recorded length when it is closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

#include "platform/capture/AviWriter.h"
#include "platform/capture/TestCamera.h"
#include "support/MediaTools.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::probeVideo;

constexpr off_t kReserved = 8 * 1048576;

struct stat Stat(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st;
}

void Reserve(const QString& path, off_t bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::posix_fallocate(fd, 0, bytes), 0);
    ::close(fd);
}

// The test camera at 96 x 64, handing out its frames as fast as they are read, and writers of
// its frames.
struct FastCamera {
    FastCamera() {
        cam.setFormat(fmt);
        cam.setPacing(Pacing::AsFastAsRead);
        cam.start();
    }
    void Open(AviWriter& w, const QString& file) const {
        w.open(file.toStdString(), fmt, 15, 1, AviCompression{});
    }
    // Writes the camera's next `frames` frames; `afterEach` is called with the index of each
    // frame once it is written.
    void Write(AviWriter& w, int frames, const std::function<void(int)>& afterEach = {}) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(cam.nextFrame(f, 0ms), FrameWait::Frame);
            w.write(f.data);
            if (afterEach) afterEach(i);
        }
    }

    const DibFormat fmt{96, 64, 24};
    TestCameraDriver cam{nullptr};
    DriverFrame f;
};

TEST(AviWriterReservedFile, WritesIntoTheReservedSpaceAndCutsTheFileAtClose) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("reserved.avi"));
    Reserve(file, kReserved);
    FastCamera camera;
    const DibFormat& fmt = camera.fmt;

    AviWriter w;
    camera.Open(w, file);
    ASSERT_NO_FATAL_FAILURE(camera.Write(w, 4, [&](int i) {
        // While frames go in, the reserved length and its blocks stay: a full disk cannot stop
        // the capture within the reserved size.
        const struct stat during = Stat(file);
        EXPECT_EQ(during.st_size, kReserved) << "frame " << i;
        EXPECT_GE(static_cast<off_t>(during.st_blocks) * 512, kReserved) << "frame " << i;
    }));
    ASSERT_EQ(w.close(), "");

    const struct stat after = Stat(file);
    EXPECT_LT(after.st_size, kReserved);
    EXPECT_GT(after.st_size, 4 * static_cast<off_t>(fmt.imageBytes()));
    const auto probe = probeVideo(file);
    EXPECT_EQ(probe.value("nb_read_frames"), "4");
    EXPECT_EQ(probe.value("width"), "96");
    EXPECT_EQ(probe.value("height"), "64");
}

TEST(AviWriterReservedFile, ALongerEarlierRecordingLeavesNothingBehindItsEnd) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("again.avi"));
    FastCamera camera;
    for (const int frames : {9, 2}) {
        AviWriter w;
        camera.Open(w, file);
        ASSERT_NO_FATAL_FAILURE(camera.Write(w, frames));
        ASSERT_EQ(w.close(), "");
        EXPECT_EQ(probeVideo(file).value("nb_read_frames"), QString::number(frames));
    }
    // The second file is no longer than two frames and its headers.
    EXPECT_LT(Stat(file).st_size, 4 * static_cast<off_t>(camera.fmt.imageBytes()));
}

TEST(AviWriterReservedFile, TheFramesOfAnEarlierRecordingAreNotReadWhileTheNextOneIsWritten) {
    // Read while the writer is still open: after a checkpoint (single frames), and as a writer
    // killed mid-sequence leaves the file (no checkpoint). Also on tmpfs, which cannot zero a
    // range in place.
    QStringList folders{QDir::tempPath()};
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) folders << QStringLiteral("/dev/shm");
    for (const QString& folder : folders) {
        for (const bool checkpointed : {true, false}) {
            SCOPED_TRACE(folder.toStdString());
            QTemporaryDir dir(folder + QStringLiteral("/tarnwick-XXXXXX"));
            ASSERT_TRUE(dir.isValid());
            const QString file = dir.filePath(QStringLiteral("earlier.avi"));
            FastCamera camera;
            {
                AviWriter earlier;
                camera.Open(earlier, file);
                ASSERT_NO_FATAL_FAILURE(camera.Write(earlier, 9));
                ASSERT_EQ(earlier.close(), "");
            }
            const off_t earlierSize = Stat(file).st_size;
            AviWriter w;
            camera.Open(w, file);
            ASSERT_NO_FATAL_FAILURE(camera.Write(w, 2, [&](int) {
                if (checkpointed) w.checkpoint();
            }));
            EXPECT_EQ(probeVideo(file).value("nb_read_frames"), "2")
                << "checkpointed " << checkpointed;
            // The earlier file's space stays with the file until the end, as a reserved one does.
            EXPECT_GE(static_cast<off_t>(Stat(file).st_blocks) * 512, earlierSize)
                << "checkpointed " << checkpointed;
            ASSERT_EQ(w.close(), "");
            EXPECT_EQ(probeVideo(file).value("nb_read_frames"), "2")
                << "checkpointed " << checkpointed;
        }
    }
}

}  // namespace
}  // namespace tarnwick
