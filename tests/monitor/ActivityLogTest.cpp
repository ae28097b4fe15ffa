// The activity log's lines and the snapshot beside a recording.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <vector>

#include "activitylog/ActivityLogFormat.h"
#include "core/AppError.h"
#include "monitor/ActivityLog.h"
#include "support/LocalTime.h"

namespace tarnwick {
namespace {

using testing::LocalTime;

// Each case pairs a record (start, end, recording path, then the peak area and peak size
// percentages, as read back below) with the exact line that ActivityLogLine must give for it.
struct LineCase {
    ActivityRecord record;
    const char* line;
};

class ActivityLogLines : public ::testing::TestWithParam<LineCase> {};

// The third field is the length in whole seconds, worked out from start and end: 14:30:05 to
// 14:30:12 gives 7, and equal times give 0. An empty recording is written as "-", while -1
// percentages are written as they are.
TEST_P(ActivityLogLines, TabSeparatedFields) {
    EXPECT_EQ(ActivityLogLine(GetParam().record).toStdString(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActivityLogLines,
    ::testing::Values(
        LineCase{{LocalTime(2026, 12, 15, 14, 30, 5), LocalTime(2026, 12, 15, 14, 30, 12),
                  QStringLiteral("/videos/my door/MONITOR-20261215-143005.avi"), 12, 31},
                 "2026-12-15 14:30:05\t2026-12-15 14:30:12\t7\t"
                 "/videos/my door/MONITOR-20261215-143005.avi\t12\t31"},
        // Not recorded, and an activity of one frame that only the uniform brightness raised.
        LineCase{
            {LocalTime(2026, 1, 2, 3, 4, 5), LocalTime(2026, 1, 2, 3, 4, 5), QString(), -1, -1},
            "2026-01-02 03:04:05\t2026-01-02 03:04:05\t0\t-\t-1\t-1"}));

// The log's folder "share/Tarnwick" does not exist yet, so the first append must create it. The
// second append must add a line after the first rather than replace the file, and each line ends
// in a newline.
TEST(ActivityLog, AppendsLinesAndMakesItsFolder) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("share/Tarnwick/activity.log"));
    ActivityRecord r{LocalTime(2026, 12, 15, 1, 0, 0), LocalTime(2026, 12, 15, 1, 0, 3),
                     QStringLiteral("/a.avi"), 5, 6};
    AppendActivityLog(log, r);
    r.recording.clear();
    AppendActivityLog(log, r);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "2026-12-15 01:00:00\t2026-12-15 01:00:03\t3\t/a.avi\t5\t6\n"
              "2026-12-15 01:00:00\t2026-12-15 01:00:03\t3\t-\t5\t6\n");
}

TEST(ActivityLog, AFolderThatCannotBeWrittenIsNamedInTheError) {
    // A file where the folder should be: refused also for root, who may write anywhere.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString log = dir.filePath(QStringLiteral("taken/activity.log"));
    // Failure is reported only by throwing AppError. The description must contain the whole log
    // path, so that the user can see which file could not be written.
    try {
        AppendActivityLog(log, ActivityRecord{});
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_NE(e.description().find(log.toStdString()), std::string::npos) << e.description();
    }
}

// ParseLogLine returns a variant, and a null get_if means the line was not read as an activity
// line. The Cyrillic folder name checks that the text survives toStdString and fromStdString.
TEST(ActivityLog, TheJournalsReaderReadsBackWhatTheMonitorWrites) {
    const ActivityRecord r{LocalTime(2026, 12, 15, 1, 0, 0), LocalTime(2026, 12, 15, 1, 0, 3),
                           QStringLiteral("/videos/дверь/MONITOR-20261215-010000.avi"), 5, 6};
    const activitylog::ParsedLine parsed =
        activitylog::ParseLogLine(ActivityLogLine(r).toStdString());
    const auto* line = std::get_if<activitylog::ActivityLine>(&parsed);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->start, r.start);
    EXPECT_EQ(line->end, r.end);
    EXPECT_EQ(QString::fromStdString(line->recording), r.recording);
    EXPECT_EQ(line->peakAreaPercent, 5);
    EXPECT_EQ(line->peakSizePercent, 6);
}

// Written as it is, the newline and tab would make a second line that looks like a real entry. The
// append must throw before the file is created.
TEST(ActivityLog, ARecordingNameWithALineBreakForgesNoLine) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("activity.log"));
    const ActivityRecord r{LocalTime(2026, 12, 15, 1, 0, 0), LocalTime(2026, 12, 15, 1, 0, 3),
                           QStringLiteral("/v/a.avi\n2026-12-15 01:00:00\tcamera lost"), 5, 6};
    EXPECT_THROW(AppendActivityLog(log, r), AppError);
    EXPECT_FALSE(QFile::exists(log));
}

// A frame whose top half is white and bottom half black, as a bottom-up DIB.
std::vector<std::uint8_t> WhiteOverBlack(const DibFormat& f) {
    // The buffer starts zeroed, so only the top half needs writing. bytes counts the pixel bytes
    // in one row without padding: 16 pixels at 24 bits give 48. topRow maps a top-down row number
    // onto the bottom-up storage.
    std::vector<std::uint8_t> dib(f.imageBytes(), 0);
    const int bytes = f.width * f.bitCount / 8;
    for (int y = 0; y < f.height / 2; ++y) {
        std::uint8_t* row = f.topRow(dib.data(), y);
        // At 16 bits each odd byte is 0x7f, so every pixel reads 0x7fff and keeps its top bit
        // clear. At the other depths every byte is 0xff.
        for (int i = 0; i < bytes; ++i) row[i] = f.bitCount == 16 && i % 2 == 1 ? 0x7f : 0xff;
    }
    return dib;
}

class Snapshot : public ::testing::TestWithParam<int> {};

// Runs once per bit count from the list below. SnapshotPath keeps the folder and stem and swaps
// ".avi" for ".jpg".
TEST_P(Snapshot, IsAnUprightJpegOfTheFrame) {
    QTemporaryDir dir;
    // 16 x 8, so that the JPEG's blocks do not smear the two halves together.
    const DibFormat f{16, 8, GetParam()};
    const std::vector<std::uint8_t> dib = WhiteOverBlack(f);
    const QString recording = dir.filePath(QStringLiteral("MONITOR-20261215-143005.avi"));
    const QString path = SnapshotPath(recording);
    EXPECT_EQ(path, dir.filePath(QStringLiteral("MONITOR-20261215-143005.jpg")));
    WriteSnapshot(path, dib.data(), f);
    QImage image(path, "JPEG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(16, 8));
    // Rows 0 to 3 are the top half and rows 4 to 7 the bottom half. A light pixel at row 1 and a
    // dark one at row 6 show the image was not written upside down. The loose thresholds allow for
    // JPEG loss.
    EXPECT_GT(qGray(image.pixel(8, 1)), 200) << "the top is white";
    EXPECT_LT(qGray(image.pixel(8, 6)), 50) << "the bottom is black";
}

INSTANTIATE_TEST_SUITE_P(Depths, Snapshot, ::testing::Values(8, 16, 24, 32));

TEST(SnapshotFile, NeverReplacesAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("there.jpg"));
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not ours");
    other.close();
    const DibFormat f{4, 2, 24};
    const std::vector<std::uint8_t> dib = WhiteOverBlack(f);
    // Writing over an existing path must throw, and the file's own bytes must stay as they were.
    EXPECT_THROW(WriteSnapshot(path, dib.data(), f), AppError);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "not ours");
}

}  // namespace
}  // namespace tarnwick
