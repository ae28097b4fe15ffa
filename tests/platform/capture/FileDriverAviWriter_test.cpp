/*
 * Checks the file driver and the AVI writer against files made and inspected with the ffmpeg
 * tools. The file driver cases encode known pixels, open the file, choose a format and a pacing,
 * start, and read with nextFrame until the end of the stream, comparing rows, time stamps and
 * frame numbers; other cases cover looping in real time, restarting from the first frame, and
 * missing, broken or changed sources. The writer cases write frames from the test camera or the
 * test scene renderer, probe the result and read it back through the file driver. A last case
 * checks that opening a media input can be cancelled or time out.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include "core/AppError.h"
#include "platform/MemorySettingsStore.h"
#include "platform/capture/AviWriter.h"
#include "platform/capture/FileDriver.h"
#include "platform/capture/TestCamera.h"
#include "support/MediaTools.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::ffmpeg;
using testing::probeVideo;

// Drains a started driver without waiting, appending each frame's bytes and, when pts is given,
// its time stamp; the first result that is not a frame must be EndOfStream, so the driver has to
// be paced as fast as read and reach the end rather than time out or fail.
std::vector<std::uint8_t> readAll(FileDriver& drv, int* count, std::vector<std::int64_t>* pts) {
    std::vector<std::uint8_t> all;
    DriverFrame f;
    FrameWait r;
    *count = 0;
    while ((r = drv.nextFrame(f, 0ms)) == FrameWait::Frame) {
        all.insert(all.end(), f.data, f.data + f.bytes);
        if (pts) pts->push_back(f.ptsMicros);
        ++*count;
    }
    EXPECT_EQ(r, FrameWait::EndOfStream) << drv.lastError().toStdString();
    return all;
}

class FileDriverTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Names a file in the fixture's temporary folder, which is removed together with the fixture.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// A YUV source at 8 bits: the DIB rows are its luma rows, unchanged, bottom-up; time stamps
// are the file's; the file ends after its last frame when read as fast as possible. A reader
// that takes decoded rows gets the decoder's luma plane itself: the same rows, top-down with
// the plane's own stride.
TEST_F(FileDriverTest, EightBitFramesAreTheLumaBytesUnchanged) {
    const int w = 66, h = 48, n = 3;
    std::vector<std::uint8_t> yuv;
    for (int i = 0; i < n; ++i) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                yuv.push_back(static_cast<std::uint8_t>((x * 3 + y * 5 + i * 7) & 255));
        // The U and V planes of yuv420p are a quarter of the luma size each, 33 x 24 = 792 bytes
        // here, held at 100 and 150, so only the luma plane carries the pattern the test compares.
        yuv.insert(yuv.end(), static_cast<std::size_t>(w / 2 * h / 2), 100);
        yuv.insert(yuv.end(), static_cast<std::size_t>(w / 2 * h / 2), 150);
    }
    QFile raw(path("in.yuv"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(reinterpret_cast<const char*>(yuv.data()), static_cast<qint64>(yuv.size()));
    raw.close();
    // FFV1 is lossless, so the decoded luma bytes are the very bytes written into in.yuv.
    ASSERT_TRUE(ffmpeg({"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "66x48", "-r", "10", "-i",
                        path("in.yuv"), "-c:v", "ffv1", path("clip.mkv")}));

    for (const bool decodedRows : {false, true}) {
        SCOPED_TRACE(decodedRows ? "decoded rows" : "DIBs");
        FileDriver drv(nullptr);
        drv.setSource(path("clip.mkv"));
        drv.open();
        // The file opens at 24 bits; switching to 8 bits makes each frame's rows the luma rows.
        EXPECT_EQ(drv.format(), (DibFormat{66, 48, 24}));
        EXPECT_DOUBLE_EQ(drv.frameRate(), 10.0);
        ASSERT_TRUE(drv.setFormat({66, 48, 8}));
        drv.setPacing(Pacing::AsFastAsRead);
        drv.setDecodedRows(decodedRows);
        drv.start();
        const DibFormat f{66, 48, 8};
        std::vector<std::int64_t> pts;
        DriverFrame frame;
        FrameWait r;
        int i = 0;
        while ((r = drv.nextFrame(frame, 0ms)) == FrameWait::Frame) {
            ASSERT_LT(i, n);
            pts.push_back(frame.ptsMicros);
            if (decodedRows) {
                // Decoded rows come with the plane's own stride, at least the width; the bytes
                // must reach the last row's end, for a stride of 66 that is 66 x 47 + 66 = 3168.
                ASSERT_GE(frame.topDownStride, w);
                ASSERT_GE(frame.bytes, static_cast<std::size_t>(frame.topDownStride) * (h - 1) + w);
            } else {
                ASSERT_EQ(frame.topDownStride, 0);
                ASSERT_EQ(frame.bytes, f.imageBytes());
            }
            // Each source frame takes w x h x 3 / 2 bytes, 3168 luma plus 2 x 792 chroma = 4752,
            // so frame i starts at i x 4752.
            const std::uint8_t* src = yuv.data() + static_cast<std::size_t>(i) * (w * h * 3 / 2);
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* row =
                    decodedRows ? frame.data + frame.topDownStride * y : f.topRow(frame.data, y);
                ASSERT_EQ(std::memcmp(row, src + y * w, w), 0) << "frame " << i << " row " << y;
            }
            ++i;
        }
        EXPECT_EQ(r, FrameWait::EndOfStream) << drv.lastError().toStdString();
        EXPECT_EQ(i, n);
        // At 10 frames a second the file's time stamps are 0, 100 and 200 ms, given in
        // microseconds.
        EXPECT_EQ(pts, (std::vector<std::int64_t>{0, 100000, 200000}));
    }
}

// A source that decodes to B, G, R gives its bytes unchanged at 24 bits.
TEST_F(FileDriverTest, TwentyFourBitFramesPassBgrThrough) {
    const int w = 30, h = 20;
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3 * 2);
    for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<std::uint8_t>(i * 37 + 11);
    QFile raw(path("in.bgr"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(reinterpret_cast<const char*>(bgr.data()), static_cast<qint64>(bgr.size()));
    raw.close();
    // Raw video in a NUT file keeps the bgr24 layout, so the decoded bytes can be compared with
    // the written ones exactly.
    ASSERT_TRUE(ffmpeg({"-f", "rawvideo", "-pix_fmt", "bgr24", "-s", "30x20", "-r", "25", "-i",
                        path("in.bgr"), "-c:v", "rawvideo", "-f", "nut", path("clip.nut")}));
    FileDriver drv(nullptr);
    drv.setSource(path("clip.nut"));
    drv.open();
    drv.setPacing(Pacing::AsFastAsRead);
    drv.start();
    int count = 0;
    const auto all = readAll(drv, &count, nullptr);
    ASSERT_EQ(count, 2);
    const DibFormat f{w, h, 24};
    for (int i = 0; i < 2; ++i) {
        for (int y = 0; y < h; ++y) {
            // Frame i of the drained bytes starts at i x imageBytes, and source row y of frame i
            // at (i x h + y) x w x 3.
            ASSERT_EQ(std::memcmp(f.topRow(all.data() + i * f.imageBytes(), y),
                                  bgr.data() + (i * h + y) * w * 3, w * 3),
                      0);
        }
    }
}

TEST_F(FileDriverTest, RealTimePlaysAtTheFileRateAndLoops) {
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=0.2", "-c:v",
                        "mpeg4", path("short.avi")}));
    MemorySettingsStore st;
    FileDriver drv(&st);
    drv.setSource(path("short.avi"));
    // A second driver built on the same store reports the source, so setSource saved it in the
    // settings.
    EXPECT_EQ(FileDriver(&st).source(), path("short.avi"));  // remembered
    drv.open();
    drv.start();
    DriverFrame f;
    std::int64_t lastPts = -1;
    std::uint64_t lastNumber = 0;
    // 0.2 s at 25 frames a second is five frames, so twelve reads cross the end at least twice;
    // times and numbers must still rise from frame to frame across each loop.
    for (int i = 0; i < 12; ++i) {  // five frames in the file: two loops and more
        ASSERT_EQ(drv.nextFrame(f, 2000ms), FrameWait::Frame) << drv.lastError().toStdString();
        EXPECT_GT(f.ptsMicros, lastPts);
        if (i > 0) {
            EXPECT_GT(f.number, lastNumber);
        }
        lastPts = f.ptsMicros;
        lastNumber = f.number;
    }
    // The first pass ends with its fifth frame at 160000 µs, so a time of 200000 or more can only
    // come from a later pass.
    EXPECT_GE(lastPts, 200000);  // beyond the first pass
}

// A start after a stop plays from the first frame again, however little was read before
// (the first frame's time is 0, so the time read so far cannot tell), in both pacings.
TEST_F(FileDriverTest, EveryStartPlaysFromTheFirstFrame) {
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-c:v",
                        "mpeg4", path("clip.avi")}));
    FileDriver drv(nullptr);
    drv.setSource(path("clip.avi"));
    drv.open();
    DriverFrame f;
    for (Pacing pacing : {Pacing::AsFastAsRead, Pacing::RealTime}) {
        drv.setPacing(pacing);
        // The counts include a start stopped before any read; since the first frame's time is 0, a
        // single read leaves the time read so far unchanged, and only the number and time after
        // the restart show where playback began.
        for (int reads : {1, 0, 3, 1}) {
            drv.start();
            for (int i = 0; i < reads; ++i) ASSERT_EQ(drv.nextFrame(f, 2000ms), FrameWait::Frame);
            drv.stop();
            drv.start();
            ASSERT_EQ(drv.nextFrame(f, 2000ms), FrameWait::Frame) << drv.lastError().toStdString();
            EXPECT_EQ(f.number, 0u) << "after reading " << reads;
            EXPECT_EQ(f.ptsMicros, 0) << "after reading " << reads;
            drv.stop();
        }
    }
}

TEST_F(FileDriverTest, MissingOrBrokenSourceIsReportedWithItsPath) {
    QFile junk(path("junk.avi"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // Both a missing file and 4096 bytes of junk must fail to open, and each error must name the
    // file.
    for (const QString& p : {path("missing.avi"), path("junk.avi")}) {
        FileDriver strict(nullptr);
        strict.setSource(p);
        try {
            strict.open();
            ADD_FAILURE() << "opened " << p.toStdString();
        } catch (const AppError& e) {
            EXPECT_NE(e.description().find(p.toStdString()), std::string::npos) << e.description();
        }
        // The capture window's variant connects, and frames then fail with the same reason.
        FileDriver lenient(nullptr, true);
        lenient.setSource(p);
        lenient.open();
        lenient.start();
        DriverFrame f;
        // The lenient driver opens and starts anyway, and its first nextFrame reports the failure,
        // with the path in lastError.
        EXPECT_EQ(lenient.nextFrame(f, 100ms), FrameWait::Failed);
        EXPECT_TRUE(lenient.lastError().contains(p)) << lenient.lastError().toStdString();
    }
}

// ---- AVI writer ----

struct AviCase {
    int bitCount;
    const char* encoder;
    const char* codecName;
    // Pixel format name that the probe of the written file must report.
    const char* pixFmt;  // as FFmpeg decodes it
};

// Google Test calls PrintTo to show a parameter, so a failing case reads as, for example, 24 bits
// mjpeg.
void PrintTo(const AviCase& c, std::ostream* os) {
    *os << c.bitCount << " bits " << c.codecName;
}

class AviWriterTest : public ::testing::TestWithParam<AviCase> {};

TEST_P(AviWriterTest, WritesFramesThatFfmpegReadsBack) {
    const AviCase c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.avi"));
    const DibFormat fmt{160, 120, c.bitCount};
    TestCameraDriver cam(nullptr);
    cam.setFormat(fmt);
    cam.setPacing(Pacing::AsFastAsRead);
    cam.start();
    std::vector<std::uint8_t> written;
    {
        AviWriter w;
        // 15 over 1 is the frame rate the probe must read back as 15/1; an empty encoder writes
        // full uncompressed frames, and 90 is the quality passed to the encoder.
        w.open(file.toStdString(), fmt, 15, 1, AviCompression{c.encoder, 90});
        DriverFrame f;
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(cam.nextFrame(f, 0ms), FrameWait::Frame);
            w.write(f.data);
            written.insert(written.end(), f.data, f.data + f.bytes);
        }
        EXPECT_EQ(w.framesWritten(), 6);
        EXPECT_EQ(w.close(), "");
    }
    const auto probe = probeVideo(file);
    EXPECT_EQ(probe.value("codec_name"), c.codecName);
    EXPECT_EQ(probe.value("width"), "160");
    EXPECT_EQ(probe.value("height"), "120");
    EXPECT_EQ(probe.value("nb_read_frames"), "6");
    EXPECT_EQ(probe.value("r_frame_rate"), "15/1");
    if (std::string(c.encoder).empty()) {
        // Uncompressed frames are stored with a zero codec tag, and the pixel format follows the
        // bit count.
        EXPECT_EQ(probe.value("codec_tag"), "0x0000");
        EXPECT_EQ(probe.value("pix_fmt"), c.pixFmt);
    } else {
        EXPECT_EQ(probe.value("pix_fmt"), c.pixFmt);
    }
    // Read back through the file driver in the same format: raw frames are the same pixels
    // (the right way up), Motion JPEG frames close to them.
    FileDriver back(nullptr);
    back.setSource(file);
    back.open();
    ASSERT_TRUE(back.setFormat(fmt));
    back.setPacing(Pacing::AsFastAsRead);
    back.start();
    int count = 0;
    std::vector<std::uint8_t> read;
    DriverFrame f;
    while (back.nextFrame(f, 0ms) == FrameWait::Frame) {
        read.insert(read.end(), f.data, f.data + f.bytes);
        ++count;
    }
    ASSERT_EQ(count, 6);
    ASSERT_EQ(read.size(), written.size());
    // Raw frames at 16, 24 and 32 bits must come back byte for byte; for 8-bit raw frames the mean
    // byte difference must stay below 1, and for Motion JPEG below 6.
    if (std::string(c.encoder).empty() && c.bitCount != 8) {
        EXPECT_TRUE(read == written);
    } else {
        double diff = 0;
        for (std::size_t i = 0; i < read.size(); ++i) diff += std::abs(read[i] - written[i]);
        EXPECT_LT(diff / read.size(), c.bitCount == 8 ? 1.0 : 6.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AviWriterTest,
                         ::testing::Values(AviCase{24, "", "rawvideo", "bgr24"},
                                           AviCase{32, "", "rawvideo", "bgra"},
                                           AviCase{16, "", "rawvideo", "rgb555le"},
                                           AviCase{8, "", "rawvideo", "pal8"},
                                           AviCase{24, "mjpeg", "mjpeg", "yuvj420p"}));

// The quality setting reaches the Motion JPEG encoder: a lower quality gives a smaller file
// whose frames differ more from the source.
TEST(AviWriter, MotionJpegQualityChangesTheFrames) {
    QTemporaryDir dir;
    const DibFormat fmt{160, 120, 24};
    std::vector<std::uint8_t> dib(fmt.imageBytes());
    std::vector<qint64> sizes;
    for (int quality : {5, 95}) {
        const QString file = dir.filePath(QStringLiteral("q%1.avi").arg(quality));
        AviWriter w;
        w.open(file.toStdString(), fmt, 15, 1, AviCompression{"mjpeg", quality});
        for (int n = 0; n < 4; ++n) {
            // Drawing from the top row with a negative stride puts the scene's rows bottom-up, the
            // way the DIB stores them.
            renderTestCameraFrame(TestCameraScene{}, {160, 120}, n, fmt.topRow(dib.data(), 0),
                                  -fmt.stride());
            w.write(dib.data());
        }
        EXPECT_EQ(w.close(), "");
        sizes.push_back(QFileInfo(file).size());
    }
    // The quality 5 file must be less than half the size of the quality 95 one, so the setting has
    // to reach the encoder.
    EXPECT_LT(sizes[0] * 2, sizes[1]) << sizes[0] << " " << sizes[1];
}

TEST(AviWriter, UnwritablePlacesNameTheFileAndTheReason) {
    QTemporaryDir dir;
    const std::string missingDir = dir.filePath(QStringLiteral("no/such/dir/a.avi")).toStdString();
    // Opening /dev/full succeeds and only writes fail, so up to 100 frames are written to bring
    // the error out; either way the message must name the file.
    for (const std::string& p : {missingDir, std::string("/dev/full")}) {
        AviWriter w;
        try {
            w.open(p, {64, 48, 24}, 10, 1, {});
            // A full disk may only show at the first frame.
            std::vector<std::uint8_t> frame(DibFormat{64, 48, 24}.imageBytes());
            for (int i = 0; i < 100; ++i) w.write(frame.data());
            ADD_FAILURE() << "wrote to " << p;
        } catch (const AppError& e) {
            EXPECT_NE(e.description().find(p), std::string::npos) << e.description();
        }
    }
}

TEST(AviWriter, OffersFullFramesFirstThenMotionJpeg) {
    // The uncompressed choice is listed first and Motion JPEG second.
    const auto choices = aviEncoderChoices();
    ASSERT_GE(choices.size(), 2u);
    EXPECT_EQ(choices[0].encoder, "");
    EXPECT_EQ(choices[0].title, "Full Frames (Uncompressed)");
    EXPECT_EQ(choices[1].encoder, "mjpeg");
}

// A new source that cannot be opened changes nothing: the driver goes on with the source it
// had, running as it was, and the settings keep it.
TEST_F(FileDriverTest, FailedSourceChangeKeepsThePreviousSourceRunning) {
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=0.2", "-c:v",
                        "mpeg4", path("good.avi")}));
    const QString good = path("good.avi");
    MemorySettingsStore settings;
    settings.SaveSetting(kAppTitle, "video file", "source", good);
    FileDriver d(&settings, true);
    d.open();
    d.start();
    DriverFrame f;
    ASSERT_EQ(d.nextFrame(f, 10s), FrameWait::Frame);
    const QString missing = path("missing.avi");
    // The new source is tried before anything changes: the throw leaves the source, the stored
    // setting and the running stream as they were, and frames keep coming.
    EXPECT_THROW(d.setSource(missing), AppError);
    EXPECT_EQ(d.source(), good);
    EXPECT_EQ(settings.GetSetting(kAppTitle, "video file", "source", QString()), good);
    EXPECT_TRUE(d.isStarted());
    EXPECT_EQ(d.state(), DriverState::Running);
    EXPECT_EQ(d.nextFrame(f, 10s), FrameWait::Frame);
}

// Opening a source gives up when asked to: the reason says so instead of waiting for the
// source's own time limit.
TEST(MediaInputTest, OpenCanBeCancelledAndTimesOut) {
    struct Case {
        const char* name;
        std::function<void(FfmpegInterrupt&)> prepare;
        const char* reason;
    };
    // A predicate that is always true cancels at once, and a wait limit of one nanosecond has
    // passed before port 9 on the loopback address can answer; each reason text must appear in the
    // error.
    const std::vector<Case> cases = {
        {"cancelled", [](FfmpegInterrupt& i) { i.setPredicate([] { return true; }); }, "отменено"},
        // A wait limit that has passed before anything could answer.
        {"timed out", [](FfmpegInterrupt& i) { i.setWaitLimit(std::chrono::nanoseconds(1)); },
         "не ответил за 1e-09 с"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            MediaInput::open(QStringLiteral("http://127.0.0.1:9/stream"), c.prepare);
            ADD_FAILURE() << "opened";
        } catch (const AppError& e) {
            EXPECT_NE(e.description().find(c.reason), std::string::npos) << e.description();
        }
    }
}

}  // namespace
}  // namespace tarnwick
