// Video read from a FIFO or an inherited pipe: it plays to its end, and no open or read waits
// past the wait limit or after a stop, however the writer stalls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <future>
#include <thread>

#include "core/AppError.h"
#include "platform/capture/FileDriver.h"
#include "support/BlockedRead.h"
#include "support/MediaTools.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::ffmpeg;
using testing::UnreadBytes;
using testing::WaitsForDataFrom;

enum class PipeKind { Fifo, Inherited };

std::string KindName(const ::testing::TestParamInfo<PipeKind>& info) {
    return info.param == PipeKind::Fifo ? "Fifo" : "InheritedDescriptor";
}

class PipeSource : public ::testing::TestWithParam<PipeKind> {
protected:
    void SetUp() override {
        const QString clip = dir_.filePath(QStringLiteral("clip.nut"));
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v",
                            QString::number(kFrames), "-c:v", "mpeg4", clip}));
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        clip_ = file.readAll();
        if (GetParam() == PipeKind::Fifo) {
            source_ = dir_.filePath(QStringLiteral("feed"));
            ASSERT_EQ(::mkfifo(source_.toLocal8Bit().constData(), 0600), 0);
        } else {
            int ends[2];
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            inherited_ = ends[0];
            writer_ = ends[1];
            source_ = QStringLiteral("pipe:%1").arg(inherited_);
        }
    }
    void TearDown() override {
        CloseWriter();
        if (inherited_ >= 0) ::close(inherited_);
    }
    // A writer of the FIFO from now on (read and write ends: the open does not wait).
    void OpenWriter() {
        if (writer_ < 0) writer_ = ::open(source_.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer_, 0);
    }
    void CloseWriter() {
        if (writer_ >= 0) ::close(writer_);
        writer_ = -1;
    }
    // Writes the clip's first `bytes` on a thread of its own (the reader takes them).
    std::thread Send(qsizetype bytes) {
        return std::thread([this, bytes] {
            for (qsizetype done = 0; done < bytes;) {
                const ssize_t w = ::write(writer_, clip_.constData() + done,
                                          static_cast<std::size_t>(bytes - done));
                if (w <= 0) return;
                done += w;
            }
        });
    }
    // Opening and each read give up after `limit`.
    static void Limit(FileDriver& drv, FfmpegInterrupt::Clock::duration limit) {
        drv.setOpenInterrupt([limit](FfmpegInterrupt& i) { i.setWaitLimit(limit); });
    }
    // Opens `drv` on the source while a writer sends the clip's first `bytes`, and waits until
    // all of them are taken.
    void OpenWhileSending(FileDriver& drv, qsizetype bytes) {
        OpenWriter();
        std::thread sender = Send(bytes);
        drv.setSource(source_);
        drv.open();
        sender.join();
    }
    // Starts `drv` as fast as it reads and takes its frames until one does not come: how it
    // ended, and how many came in `frames`.
    static FrameWait ReadAll(FileDriver& drv, int& frames) {
        drv.setPacing(Pacing::AsFastAsRead);
        drv.start();
        DriverFrame f;
        frames = 0;
        FrameWait r;
        while ((r = drv.nextFrame(f, 10s)) == FrameWait::Frame) ++frames;
        return r;
    }

    static constexpr int kFrames = 20;
    QTemporaryDir dir_;
    QByteArray clip_;
    QString source_;
    int writer_ = -1;
    int inherited_ = -1;
};

// Every frame arrives, and the writer's close is the end.
TEST_P(PipeSource, PlaysToTheEndWhenTheWriterCloses) {
    FileDriver drv(nullptr);
    OpenWhileSending(drv, clip_.size());
    CloseWriter();
    EXPECT_EQ(drv.format(), (DibFormat{64, 48, 24}));
    int frames = 0;
    const FrameWait r = ReadAll(drv, frames);
    EXPECT_EQ(r, FrameWait::EndOfStream) << drv.lastError().toStdString();
    EXPECT_EQ(frames, kFrames);
}

// Nothing to read (for a FIFO also without a writer): opening gives up at the wait limit and
// names the source.
TEST_P(PipeSource, OpeningASilentPipeGivesUpAtTheWaitLimit) {
    for (bool writer : {false, true}) {
        if (GetParam() == PipeKind::Inherited && !writer) continue;  // a pipe has its writer
        if (writer) OpenWriter();
        FileDriver drv(nullptr);
        Limit(drv, 1s);
        drv.setSource(source_);
        try {
            drv.open();
            ADD_FAILURE() << "opened a silent " << source_.toStdString();
        } catch (const AppError& e) {
            EXPECT_NE(e.description().find(source_.toStdString()), std::string::npos)
                << e.description();
        }
    }
}

// A writer that stalls after some frames: the read gives up at the wait limit with a message
// naming the source, after the frames that came.
TEST_P(PipeSource, AStalledWriterEndsTheReadAtTheWaitLimit) {
    FileDriver drv(nullptr);
    Limit(drv, 1s);
    OpenWhileSending(drv, clip_.size() / 2);
    int frames = 0;
    const FrameWait r = ReadAll(drv, frames);
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, kFrames);
    EXPECT_EQ(r, FrameWait::Failed);
    EXPECT_EQ(drv.lastError(), QStringLiteral("Нет данных от \"%1\" уже 1 с").arg(source_));
}

// In real time (the capture window's pacing) with no wait limit to speak of, a stop ends the
// worker's wait for a stalled writer.
TEST_P(PipeSource, AStopEndsAWaitForAStalledWriter) {
    FileDriver drv(nullptr);
    Limit(drv, 24h);
    OpenWhileSending(drv, clip_.size() / 2);
    drv.start();
    DriverFrame f;
    ASSERT_EQ(drv.nextFrame(f, 10s), FrameWait::Frame) << drv.lastError().toStdString();
    if (!WaitsForDataFrom(::getpid(), writer_).has_value())
        GTEST_SKIP() << "cannot see the system calls of the threads in /proc/self/task";
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!(UnreadBytes(writer_) == 0 && WaitsForDataFrom(::getpid(), writer_).value_or(false))) {
        drv.nextFrame(f, 20ms);  // frames of the part that came
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "never blocked on the pipe";
    }
    auto stopped = std::async(std::launch::async, [&] { drv.stop(); });
    const bool ended = stopped.wait_for(60s) == std::future_status::ready;
    if (!ended) CloseWriter();  // the end of the data frees the worker, so the test can end
    EXPECT_TRUE(ended) << "stop() waits for the stalled writer";
}

INSTANTIATE_TEST_SUITE_P(Kinds, PipeSource, ::testing::Values(PipeKind::Fifo, PipeKind::Inherited),
                         KindName);

}  // namespace
}  // namespace tarnwick
