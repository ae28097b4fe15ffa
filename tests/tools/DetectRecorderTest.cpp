/*
 * Checks ActivityRecorder's file naming. The stem is built from the start time, an existing file
 * with that name is kept and the next free "-2" name is used, and a Begin/End with no Write leaves
 * no file at all.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "DetectTestSupport.h"
#include "support/LocalTime.h"
#include "tools/detect/ActivityRecorder.h"

namespace tarnwick::detect::testing {
namespace {

using tarnwick::testing::LocalTime;

TEST(ActivityRecorder, NamesFilesByStartTimeAndNeverReplacesOne) {
    TempDir dir;
    // LocalTime turns the fields into a local std::time_t, so the stem shows the same clock time.
    std::time_t start = LocalTime(2024, 3, 7, 9, 5, 2);
    EXPECT_EQ(RecordingStem(start), "tarnwick-20240307-090502");
    std::ofstream(dir / "tarnwick-20240307-090502.avi").put('x');
    DibFormat format;
    format.width = 32;
    format.height = 16;
    format.bitCount = 24;
    // One whole frame of imageBytes(), all bytes 0x40.
    std::vector<std::uint8_t> frame(format.imageBytes(), 0x40);
    ActivityRecorder recorder(dir.path().string(), RecordCodec::Raw, format, 10);
    recorder.Begin(start);
    recorder.Write(frame.data());
    ActivityRecorder::Finished done = recorder.End();
    // The plain name already exists, so "-2" is added and the existing file keeps its "x".
    EXPECT_EQ(done.path, dir / "tarnwick-20240307-090502-2.avi");
    EXPECT_EQ(done.error, "");
    EXPECT_EQ(done.frames, 1);
    EXPECT_EQ(ReadText(dir.path() / "tarnwick-20240307-090502.avi"), "x");
    // A recording that never got a frame leaves no file.
    recorder.Begin(start);
    done = recorder.End();
    EXPECT_EQ(done.path, "");
    // Nor is the next free name "-3" taken.
    EXPECT_FALSE(std::filesystem::exists(dir / "tarnwick-20240307-090502-3.avi"));
}

}  // namespace
}  // namespace tarnwick::detect::testing
