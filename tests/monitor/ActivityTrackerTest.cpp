// Frames handed on as the decoder left them (8-bit rows top-down at their own stride) are kept
// by the ring before an activity and by the activity's snapshot as the same bitmaps as frames
// handed on as bottom-up DIBs.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

#include "engine/MotionEngine.h"
#include "engine/MotionParameters.h"
#include "monitor/ActivityTracker.h"
#include "monitor/PreActivityFrames.h"

namespace tarnwick {
namespace {

struct StrideCase {
    int width;
    int height;
    std::ptrdiff_t sourceStride;  // bytes from one top-down row to the next in the source
};

// Picture n: a value per pixel that differs from row to row, column to column and frame to frame.
std::uint8_t Pixel(int n, int x, int y) {
    return static_cast<std::uint8_t>(x * 7 + y * 13 + n * 29);
}

// The picture as a bottom-up DIB (row padding zero) and as top-down rows at the source's
// stride, the bytes between rows filled with what must not be taken.
void MakePicture(const DibFormat& format, std::ptrdiff_t stride, int n,
                 std::vector<std::uint8_t>& dib, std::vector<std::uint8_t>& rows) {
    dib.assign(format.imageBytes(), 0);
    rows.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(format.height), 0xEE);
    for (int y = 0; y < format.height; ++y) {
        for (int x = 0; x < format.width; ++x) {
            format.topRow(dib.data(), y)[x] = Pixel(n, x, y);
            rows[static_cast<std::size_t>(stride * y + x)] = Pixel(n, x, y);
        }
    }
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class StridedRows : public ::testing::TestWithParam<StrideCase> {};

TEST_P(StridedRows, TheRingAndTheSnapshotKeepTheSameBitmapsAsFromTheDibForm) {
    const StrideCase& c = GetParam();
    const DibFormat format{c.width, c.height, 8};
    std::vector<std::uint8_t> dib;
    std::vector<std::uint8_t> rows;

    // The ring: the same five pictures offered both ways, kept as the same bitmaps.
    PreActivityFrames fromDib;
    PreActivityFrames fromRows;
    fromDib.Reset(3, format, 0);
    fromRows.Reset(3, format, 0);
    for (int n = 0; n < 5; ++n) {
        MakePicture(format, c.sourceStride, n, dib, rows);
        fromDib.Offer(dib.data(), n * 40000);
        fromRows.Offer(rows.data(), n * 40000, c.sourceStride);
    }
    ASSERT_EQ(fromRows.Size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        MakePicture(format, c.sourceStride, static_cast<int>(i) + 2, dib, rows);
        EXPECT_EQ(std::vector<std::uint8_t>(fromRows.Frame(i), fromRows.Frame(i) + dib.size()), dib)
            << "frame " << i;
        EXPECT_EQ(fromRows.TimeUs(i), fromDib.TimeUs(i));
    }

    // The snapshot of the activity's first frame: the same file either way.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MotionParameters pars = LoaderDefaultParameters();
    VideoFrameFormat video{c.width, c.height, 8};
    MotionEngine engine{pars,
                        video,
                        [&] {
                            return WatchRect{0, 0, 1, 1};
                        },
                        [](int) { return false; },
                        [] { return DateTime{1000}; },
                        [] {}};
    QByteArray snapshots[2];
    for (int way = 0; way < 2; ++way) {
        ActivityTracker tracker(QString(), nullptr);
        tracker.Start(format);
        MakePicture(format, c.sourceStride, 7, dib, rows);
        ASSERT_TRUE(way == 0 ? tracker.OnActiveFrame(engine, dib.data(), 1000)
                             : tracker.OnActiveFrame(engine, rows.data(), 1000, c.sourceStride));
        // A later frame of the activity leaves the snapshot's frame as it was.
        MakePicture(format, c.sourceStride, 8, dib, rows);
        EXPECT_FALSE(way == 0 ? tracker.OnActiveFrame(engine, dib.data(), 1001)
                              : tracker.OnActiveFrame(engine, rows.data(), 1001, c.sourceStride));
        const QString recording = dir.filePath(QStringLiteral("way%1.avi").arg(way));
        tracker.RecordingCreated(recording, true);
        ASSERT_EQ(tracker.Snapshot(), SnapshotPath(recording));
        snapshots[way] = ReadAll(tracker.Snapshot());
    }
    ASSERT_FALSE(snapshots[0].isEmpty());
    EXPECT_EQ(snapshots[1], snapshots[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StridedRows,
    ::testing::Values(
        // The decoder's plane of a picture whose width is a multiple of its alignment.
        StrideCase{160, 120, 192},
        // A width with padded DIB rows (7 bytes kept, 8 per row).
        StrideCase{7, 5, 32},
        // Rows one after another, no gap.
        StrideCase{16, 3, 16}));

}  // namespace
}  // namespace tarnwick
