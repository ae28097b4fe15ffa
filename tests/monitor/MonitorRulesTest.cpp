// The monitor's small rules: frame periods, the video format check and the names of the files
// recorded one per activity.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/AppError.h"
#include "monitor/ActivityFile.h"
#include "monitor/mMonitor.h"
#include "support/LocalTime.h"

namespace tarnwick {
namespace {

using testing::LocalTime;

TEST(MicroSecPerFrame, RoundsHalfToEven) {
    // Each row pairs frames per second with the expected microseconds per frame, rounded to the
    // nearest whole number: 6 gives 166666.67 and so 166667, 3 gives 333333.33 and so 333333, and
    // 0 gives 0 rather than a division.
    const std::pair<std::int16_t, std::int32_t> cases[] = {
        {0, 0}, {3, 333333}, {7, 142857}, {5, 200000}, {6, 166667}, {30, 33333}, {1, 1000000}};
    for (auto [fps, us] : cases) EXPECT_EQ(MicroSecPerFrame(fps), us) << fps;
}

// One row of the format table: the three header fields CheckVideoFormat reads, and whether it
// accepts them.
struct FormatCase {
    WORD planes;
    WORD bits;
    DWORD compression;
    bool accepted;
};

TEST(CheckVideoFormat, AcceptsUncompressedSinglePlaneOf8To32Bits) {
    // 7 and 33 bits sit just outside the accepted 8 to 32 range; two planes and any compression
    // other than BI_RGB are refused even at a bit count that is otherwise accepted.
    const FormatCase cases[] = {{1, 8, BI_RGB, true},       {1, 16, BI_RGB, true},
                                {1, 24, BI_RGB, true},      {1, 32, BI_RGB, true},
                                {1, 7, BI_RGB, false},      {1, 33, BI_RGB, false},
                                {2, 24, BI_RGB, false},     {1, 16, 0x47504A4Du, false},  // 'MJPG'
                                {1, 12, 0x32315659u, false}};  // 'YV12', planar
    for (const FormatCase& c : cases) {
        BITMAPINFOHEADER h;
        h.biPlanes = c.planes;
        h.biBitCount = c.bits;
        h.biCompression = c.compression;
        if (c.accepted) {
            EXPECT_NO_THROW(CheckVideoFormat(h)) << c.bits;
        } else {
            EXPECT_THROW(CheckVideoFormat(h), AppError) << c.planes << " " << c.bits;
        }
    }
}

// The refusal is an AppError numbered 522 from "mMotion". The fields are listed one per line after
// a blank line, with the compression printed in decimal: 0x47504A4D is 1196444237.
TEST(CheckVideoFormat, RefusalNamesTheFieldsLineByLine) {
    BITMAPINFOHEADER h;
    h.biPlanes = 1;
    h.biBitCount = 16;
    h.biCompression = 0x47504A4Du;
    try {
        CheckVideoFormat(h);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 522);
        EXPECT_EQ(e.source(), "mMotion");
        EXPECT_EQ(e.description(),
                  "Get_VideoFormatFrameProperties:\r\n\r\n"
                  "The mode of video driver output is not supported by Motion\r\n"
                  "biPlanes=1\r\nbiBitCount=16\r\nbiCompression=1196444237");
    }
}

TEST(ActivityFile, NamedAfterTheCaptureFileWithTheLocalStartTime) {
    const DateTime start = LocalTime(2026, 12, 15, 14, 30, 5);
    // The name is the capture file's stem, a dash, the start as date and time, an optional "-n"
    // counter and a lowercase ".avi". Only the last extension is dropped, so "yard.cam.avi" keeps
    // "yard.cam".
    EXPECT_EQ(ActivityFileName("/videos/MONITOR.AVI", start),
              "/videos/MONITOR-20261215-143005.avi");
    EXPECT_EQ(ActivityFileName("/videos/MONITOR.AVI", start, 3),
              "/videos/MONITOR-20261215-143005-3.avi");
    EXPECT_EQ(ActivityFileName("/v/yard.cam.avi", start), "/v/yard.cam-20261215-143005.avi");
}

TEST(ActivityFile, NeverReplacesAFile) {
    QTemporaryDir dir;
    const QString capture = dir.filePath("MONITOR.AVI");
    const DateTime start = LocalTime(2026, 12, 15, 14, 30, 5);
    {
        QFile taken(ActivityFileName(capture, start));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("earlier");
    }
    // The plain name is already taken, so the first free counter is 2. The next call also skips
    // the 2 file, which it just created, and returns 3. The earlier file's bytes stay untouched.
    const QString second = CreateActivityFile(capture, start);
    EXPECT_EQ(second, ActivityFileName(capture, start, 2));
    const QString third = CreateActivityFile(capture, start);
    EXPECT_EQ(third, ActivityFileName(capture, start, 3));
    QFile taken(ActivityFileName(capture, start));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "earlier");
}

TEST(ActivityFile, AFolderThatRefusesFilesIsNamed) {
    try {
        // The file cannot be created in a missing folder, and the error text names the full path
        // it tried, stem included.
        CreateActivityFile("/nonexistent-folder/MONITOR.AVI", 1'800'000'000);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_NE(e.description().find("/nonexistent-folder/MONITOR-"), std::string::npos)
            << e.description();
    }
}

}  // namespace
}  // namespace tarnwick
