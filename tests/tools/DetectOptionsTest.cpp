/*
 * Checks how ParseDetectOptions turns an argument list into DetectOptions, and how CheckWatchBox
 * tests a box against a frame size. One test gives every option and reads each field back; another
 * gives only a source and checks the defaults. A table of bad lines expects each to throw
 * UsageError whose message contains a given text. The last test probes the box edges.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/detect/DetectOptions.h"

namespace tarnwick::detect {
namespace {

// Both the "--size=320x240" and "--size 320x240" forms are used; "0,5" and an empty value after
// '=' must be kept as given.
TEST(DetectOptions, ReadsEveryOption) {
    DetectOptions o = ParseDetectOptions({"--bits",
                                          "8",
                                          "--size=320x240",
                                          "--box",
                                          "10,20,100,50",
                                          "--settings",
                                          "a.ini",
                                          "--set",
                                          "VideoGamma=0,5",
                                          "--set",
                                          "LumaMinDelta=",
                                          "--views",
                                          "1,3",
                                          "--frames",
                                          "100",
                                          "--seconds",
                                          "2.5",
                                          "--csv",
                                          "-",
                                          "--record",
                                          "/tmp/rec",
                                          "--codec",
                                          "raw",
                                          "test"});
    EXPECT_EQ(o.source, "test");
    EXPECT_EQ(o.bits, 8);
    ASSERT_TRUE(o.size);
    EXPECT_EQ(o.size->width, 320);
    EXPECT_EQ(o.size->height, 240);
    ASSERT_TRUE(o.box);
    EXPECT_EQ(o.box->left, 10);
    EXPECT_EQ(o.box->top, 20);
    EXPECT_EQ(o.box->width, 100);
    EXPECT_EQ(o.box->height, 50);
    EXPECT_EQ(o.settingsFile, "a.ini");
    ASSERT_EQ(o.overrides.size(), 2u);
    EXPECT_EQ(o.overrides[0].first, "VideoGamma");
    EXPECT_EQ(o.overrides[0].second, "0,5");
    EXPECT_EQ(o.overrides[1].second, "");
    // With "1,3", view numbers index viewShown directly, so entries 1 and 3 are set and 0 and 2
    // stay false.
    EXPECT_FALSE(o.viewShown[0]);
    EXPECT_TRUE(o.viewShown[1]);
    EXPECT_FALSE(o.viewShown[2]);
    EXPECT_TRUE(o.viewShown[3]);
    EXPECT_EQ(o.frames, 100);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(o.csv, "-");
    EXPECT_EQ(o.recordDir, "/tmp/rec");
    EXPECT_EQ(o.codec, RecordCodec::Raw);
}

// With nothing but a source, bits is 24, codec is Mjpeg, every optional field is empty and no view
// is shown.
TEST(DetectOptions, DefaultsWithOnlyASource) {
    DetectOptions o = ParseDetectOptions({"/dev/video0"});
    EXPECT_EQ(o.source, "/dev/video0");
    EXPECT_EQ(o.bits, 24);
    EXPECT_FALSE(o.size || o.box || o.settingsFile || o.frames || o.seconds || o.csv ||
                 o.recordDir);
    EXPECT_EQ(o.codec, RecordCodec::Mjpeg);
    for (bool shown : o.viewShown) EXPECT_FALSE(shown);
}

// After "--", an argument starting with '-' is the source, not an option.
TEST(DetectOptions, SourceMayFollowDoubleDash) {
    EXPECT_EQ(ParseDetectOptions({"--", "-odd-name.avi"}).source, "-odd-name.avi");
}

// One rejected argument list and a piece of text its error message must contain.
struct BadLine {
    std::vector<std::string> args;
    std::string mentions;  // the message names the offending option or text
};

// Lets gtest print the arguments in failure messages instead of raw bytes.
void PrintTo(const BadLine& line, std::ostream* os) {
    for (const std::string& arg : line.args) *os << arg << ' ';
}

class DetectOptionsBad : public ::testing::TestWithParam<BadLine> {};

// If parsing returns, FAIL marks the case as accepted; only UsageError is caught, so any other
// exception also fails the test.
TEST_P(DetectOptionsBad, IsAUsageErrorNamingTheProblem) {
    try {
        ParseDetectOptions(GetParam().args);
        FAIL() << "accepted";
    } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
    }
}

// 15 and 8193 lie just outside the 16 to 8192 size range; a box 1 wide is under the minimum of 2;
// --notify takes only 0 or 1; a second source is reported by its own text.
INSTANTIATE_TEST_SUITE_P(
    Table, DetectOptionsBad,
    ::testing::Values(
        BadLine{{}, "no source"}, BadLine{{"--frobnicate", "x.avi"}, "--frobnicate"},
        BadLine{{"a.avi", "b.avi"}, "b.avi"}, BadLine{{"--bits", "12", "x"}, "12"},
        BadLine{{"x", "--bits"}, "--bits needs a value"}, BadLine{{"--size", "320", "x"}, "320"},
        BadLine{{"--size", "0x240", "x"}, "0x240"},
        BadLine{{"--size", "15x240", "x"}, "16 to 8192 pixels each way"},
        BadLine{{"--size", "640x8193", "x"}, "16 to 8192 pixels each way"},
        BadLine{{"--box", "1,2,3", "x"}, "1,2,3"}, BadLine{{"--box", "1,2,a,4", "x"}, "1,2,a,4"},
        BadLine{{"--box", "-1,0,10,10", "x"}, "negative"},
        BadLine{{"--box", "0,0,1,10", "x"}, "at least 2"},
        BadLine{{"--set", "=3", "x"}, "KEY=VALUE"}, BadLine{{"--set", "Gamma", "x"}, "KEY=VALUE"},
        BadLine{{"--views", "1,5", "x"}, "1,5"}, BadLine{{"--frames", "0", "x"}, "--frames"},
        BadLine{{"--frames", "10k", "x"}, "10k"}, BadLine{{"--seconds", "-1", "x"}, "-1"},
        BadLine{{"--seconds", "nan", "x"}, "nan"}, BadLine{{"--codec", "h264", "x"}, "h264"},
        BadLine{{"--notify", "yes", "x"}, "0 to 1"}, BadLine{{"--notify", "2", "x"}, "0 to 1"}));

// A box {left, top, width, height} must end within the frame: {318,238,2,2} ends at exactly
// 320x240, {1,0,320,240} reaches 321 across and {0,200,10,41} reaches 241 down.
TEST(DetectOptions, WatchBoxMustFitTheFrame) {
    EXPECT_NO_THROW(CheckWatchBox({0, 0, 320, 240}, 320, 240));
    EXPECT_NO_THROW(CheckWatchBox({318, 238, 2, 2}, 320, 240));
    EXPECT_THROW(CheckWatchBox({1, 0, 320, 240}, 320, 240), UsageError);
    EXPECT_THROW(CheckWatchBox({0, 200, 10, 41}, 320, 240), UsageError);
}

}  // namespace
}  // namespace tarnwick::detect
