// tarnwick-detect run as a program on small clips made with ffmpeg.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLocale>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "DetectTestSupport.h"
#include "engine/MotionEngine.h"
#include "platform/MemorySettingsStore.h"
#include "settings/MotionSettings.h"
#include "tools/detect/CsvWriter.h"

// The process environment is passed to posix_spawn in DetectStopSignal, so the spawned shell and
// the program it runs see the same variables as the test.
extern char** environ;

namespace tarnwick::detect::testing {
namespace {

// Fixture shared by every program test below: each test gets its own TempDir and an empty settings
// file that it passes with --settings, so each run reads its settings from a known empty file.
class DetectProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The clips are made with ffmpeg and the recordings are checked with ffprobe, so without
        // ffmpeg there is nothing to run; a skip in SetUp also skips the test body.
        if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg command is not installed";
        emptySettings_ = dir_ / "empty.ini";
        // The temporary stream creates a zero-byte file and closes it at the end of the statement,
        // before any run reads it.
        std::ofstream(emptySettings_).flush();
    }
    TempDir dir_;
    std::string emptySettings_;
};

// Puts the first line in *header and splits each later line on commas into integers; std::stoll
// throws on a cell that is no number, which gtest reports as a failure. Empty text gives an empty
// header and no rows, and a final newline adds no empty row.
std::vector<std::vector<long long>> ParseCsv(const std::string& text, std::string* header) {
    std::vector<std::vector<long long>> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, *header);
    while (std::getline(in, line)) {
        std::vector<long long> row;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) row.push_back(std::stoll(cell));
        rows.push_back(row);
    }
    return rows;
}

// On the still clip the CSV has one row per frame and every row shows no reaction and no
// attention.
TEST_F(DetectProgram, StillSceneGivesNoActivity) {
    std::string clip = MakeStillClip(dir_);
    RunResult run =
        RunDetectProgram(dir_, {"--settings", emptySettings_, "--csv", dir_ / "still.csv", clip});
    ASSERT_EQ(run.status, 0) << run.err;
    // Nothing is printed because there is no activity and the CSV goes to a file.
    EXPECT_EQ(run.out, "");
    std::string header;
    auto rows = ParseCsv(ReadText(dir_ / "still.csv"), &header);
    EXPECT_EQ(header, kCsvHeader);
    // The still clip has 40 frames; the DetectLimits table below gives 20 rows for 2 seconds, so
    // it is 4 seconds at 10 frames per second.
    ASSERT_EQ(rows.size(), 40u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), kCsvColumns);
        // Column order is the one built in the cross check below: 0 is the frame number, 1 the
        // whole second, 19 ReactionCount and 20 AttentionOn.
        EXPECT_EQ(row[19], 0) << "ReactionCount in frame " << row[0];
        EXPECT_EQ(row[20], 0) << "AttentionOn in frame " << row[0];
    }
}

// "--csv -" sends the CSV to standard output, and Seconds_KeepAttention=1 holds attention one
// second after the last reacting frame.
TEST_F(DetectProgram, CrossingGivesOneActivityOverTheCrossing) {
    std::string clip = MakeCrossingClip(dir_);
    RunResult run = RunDetectProgram(dir_, {"--settings", emptySettings_, "--set",
                                            "Seconds_KeepAttention=1", "--csv", "-", clip});
    ASSERT_EQ(run.status, 0) << run.err;
    // With the CSV on standard output the activity lines go to standard error.
    auto activities = ParseActivities(run.err);
    ASSERT_EQ(activities.size(), 1u) << run.err;
    // Two reacting frames in a row start it; it is held one second after the last one.
    EXPECT_GE(activities[0].first, kCrossingFirstFrame + 1);
    EXPECT_LE(activities[0].first, kCrossingFirstFrame + 3);
    // Column 1 holds whole seconds, so attention ends on the last frame of a second. If the rate
    // were 10 and the crossing ended at frame 55 (second 5), the bounds would be (5 + 1) * 10 - 1
    // = 59 and (5 + 2) * 10 - 1 = 69.
    EXPECT_GE(activities[0].last, (kCrossingLastFrame / kClipRate + 1) * kClipRate - 1);
    EXPECT_LE(activities[0].last, (kCrossingLastFrame / kClipRate + 2) * kClipRate - 1);
    // No --record, so the activity line carries no file path.
    EXPECT_EQ(activities[0].path, "");

    std::string header;
    auto rows = ParseCsv(run.out, &header);
    // The crossing clip has 90 frames.
    ASSERT_EQ(rows.size(), 90u);
    for (const auto& row : rows) {
        // Inside the crossing a frame may or may not react; outside it no frame may.
        bool inCrossing = row[0] >= kCrossingFirstFrame && row[0] <= kCrossingLastFrame;
        if (!inCrossing) {
            EXPECT_EQ(row[19], 0) << "frame " << row[0] << " reacts";
        }
        bool active = row[0] >= activities[0].first && row[0] <= activities[0].last;
        // AttentionOn must be 1 exactly on the frames of the reported activity, both ends
        // included.
        EXPECT_EQ(row[20], active ? 1 : 0) << "frame " << row[0];
        // Integer division: at 10 frames per second frame 25 is second 2.
        EXPECT_EQ(row[1], row[0] / kClipRate) << "time of frame " << row[0];
    }
}

// One row of the DetectLimits table: the options added before the clip and the number of CSV rows
// they must give.
struct LimitCase {
    std::vector<std::string> args;
    std::size_t rows;
};

// Lets gtest print the case as its command line instead of as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << JoinArgs(c.args);
}

class DetectLimits : public DetectProgram, public ::testing::WithParamInterface<LimitCase> {};

// The still clip has 40 frames at 10 per second. --frames 5 gives 5 rows, and --frames 1000 stops
// at the clip's end with 40. --seconds 2 gives frames 0 to 19, so frame 20 at exactly 2.0 s is
// left out. --seconds 2.05 takes frame 20 as well and gives 21 rows.
TEST_P(DetectLimits, StopAfterTheFramesOrSourceTimeAsked) {
    std::string clip = MakeStillClip(dir_);
    std::vector<std::string> args = {"--settings", emptySettings_, "--csv", "-"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    args.push_back(clip);
    RunResult run = RunDetectProgram(dir_, args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string header;
    EXPECT_EQ(ParseCsv(run.out, &header).size(), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Table, DetectLimits,
                         ::testing::Values(LimitCase{{"--frames", "5"}, 5},
                                           LimitCase{{"--seconds", "2"}, 20},
                                           LimitCase{{"--seconds", "2.05"}, 21},
                                           LimitCase{{"--frames", "1000"}, 40}));

// Every depth reaches the detector in its own layout and finds the same single crossing.
class DetectDepths : public DetectProgram, public ::testing::WithParamInterface<int> {};

// Only the start of the activity is checked, with the same bounds as the crossing test, at 8, 16,
// 24 and 32 bits.
TEST_P(DetectDepths, FindTheCrossing) {
    std::string clip = MakeCrossingClip(dir_);
    RunResult run = RunDetectProgram(
        dir_, {"--settings", emptySettings_, "--bits", std::to_string(GetParam()), clip});
    ASSERT_EQ(run.status, 0) << run.err;
    // Without --csv the activity lines are on standard output.
    auto activities = ParseActivities(run.out);
    ASSERT_EQ(activities.size(), 1u) << run.out;
    EXPECT_GE(activities[0].first, kCrossingFirstFrame + 1);
    EXPECT_LE(activities[0].first, kCrossingFirstFrame + 3);
}

INSTANTIATE_TEST_SUITE_P(Bits, DetectDepths, ::testing::Values(8, 16, 24, 32));

// The CSV against the engine run directly on the clip's luma planes, decoded by ffmpeg.
struct CrossCheckCase {
    std::vector<std::string> args;  // besides --bits 8, --settings, --csv and the clip
    // Handed to the in-process engine through a settings store; they must be the same values as
    // the --set options in args.
    std::vector<std::pair<QString, QString>> settings;
    // The watch box the engine is given; it must match any --box in args.
    WatchRect box;
    // The views the engine is told are shown; they must match any --views in args.
    std::vector<int> shownViews;
};

void PrintTo(const CrossCheckCase& c, std::ostream* os) {
    *os << JoinArgs(c.args);
}

class DetectCsvCrossCheck : public DetectProgram,
                            public ::testing::WithParamInterface<CrossCheckCase> {};

// Runs the program at 8 bits, decodes the same clip to raw YUV with ffmpeg, feeds each luma plane
// to a MotionEngine set up the same way, and requires each CSV row to equal the values the engine
// gives for that frame.
TEST_P(DetectCsvCrossCheck, RowsMatchTheEngineOnTheSameFrames) {
    const CrossCheckCase& c = GetParam();
    std::string clip = MakeCrossingClip(dir_);
    std::vector<std::string> args = {"--bits",       "8",     "--settings",
                                     emptySettings_, "--csv", dir_ / "run.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(clip);
    RunResult run = RunDetectProgram(dir_, args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string header;
    auto rows = ParseCsv(ReadText(dir_ / "run.csv"), &header);

    std::string yuv = dir_ / "frames.yuv";
    // yuv420p stores each frame as the full luma plane followed by two quarter-size chroma planes,
    // hence 1.5 times the luma bytes. At 160x120 that is 19200 luma bytes and 28800 bytes per
    // frame.
    ASSERT_EQ(Shell("ffmpeg -v error -y -i " + Quote(clip) + " -f rawvideo -pix_fmt yuv420p " +
                    Quote(yuv)),
              0);
    std::string frames = ReadText(yuv);
    const std::size_t lumaBytes = kClipWidth * kClipHeight;
    const std::size_t frameBytes = lumaBytes * 3 / 2;
    // The file must hold whole frames, exactly as many as the CSV has rows.
    ASSERT_EQ(frames.size() % frameBytes, 0u);
    ASSERT_EQ(rows.size(), frames.size() / frameBytes);

    MemorySettingsStore store;
    // The store gets the same keys and values the program was given with --set, and
    // LoadMonitorSettings reads them with the C locale.
    for (const auto& [key, value] : c.settings)
        store.SaveSetting(kAppTitle, kMotionSection, key, value);
    MotionParameters params;
    LoadMonitorSettings(store, QLocale::c(), params);
    VideoFrameFormat format{kClipWidth, kClipHeight, 8};
    // The clock callback returns this variable by reference, so setting it before each frame sets
    // the engine's time.
    DateTime now = 0;
    // Any base works: only now - start is compared, against column 1.
    const DateTime start = 1700000000;
    // The callbacks give the watch box, say whether a view is shown, give the time, and do nothing
    // for the last one.
    MotionEngine engine(
        params, format, [&] { return c.box; },
        [&](int view) {
            return std::find(c.shownViews.begin(), c.shownViews.end(), view) != c.shownViews.end();
        },
        [&] { return now; }, [] {});
    // Both are called once before the first frame.
    engine.SetWatchArea();
    engine.ClearAttention();
    std::vector<std::uint8_t> dib(lumaBytes);  // 160 is a multiple of 4: no row padding
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const char* luma = frames.data() + n * frameBytes;
        // Picture row y goes to buffer row height - 1 - y, so the top row 0 lands in buffer row
        // 119.
        for (int y = 0; y < kClipHeight; ++y) {  // bottom-up
            std::memcpy(dib.data() + (kClipHeight - 1 - y) * kClipWidth, luma + y * kClipWidth,
                        kClipWidth);
        }
        // Whole seconds by integer division: frame 25 at 10 frames per second gives start + 2.
        now = start + static_cast<DateTime>(n) / kClipRate;
        // Each frame is copied into the current slot, processed, and then the attention is
        // updated, before its values are read.
        engine.CopyFrameToLuma(engine.Current(), dib.data(), dib.size());
        engine.ProcessFrame();
        engine.UpdateAttention();
        const FrameImages& slot = engine.Current();
        // Same column order as the CSV header.
        std::vector<long long> expected = {static_cast<long long>(n),
                                           now - start,
                                           slot.LumaMin,
                                           slot.LumaMax,
                                           engine.LumaDelta,
                                           engine.EdgeLevelNow,
                                           engine.LumaLevelNow,
                                           engine.EdgeAreaPercent,
                                           engine.EdgeSizePercent,
                                           engine.EdgeObjectBox.MinX,
                                           engine.EdgeObjectBox.MinY,
                                           engine.EdgeObjectBox.MaxX,
                                           engine.EdgeObjectBox.MaxY,
                                           engine.LumaAreaPercent,
                                           engine.LumaSizePercent,
                                           engine.LumaObjectBox.MinX,
                                           engine.LumaObjectBox.MinY,
                                           engine.LumaObjectBox.MaxX,
                                           engine.LumaObjectBox.MaxY,
                                           engine.ReactionCount,
                                           engine.AttentionOn ? 1 : 0};
        ASSERT_EQ(rows[n], expected) << "frame " << n;
        // The swap comes only after the comparison, so every value above is read from this frame's
        // slot.
        engine.SwapFrameImages();
    }
}

// The first case leaves every setting at its loader default. The second changes the box, the views
// and four settings at once, in both the program's arguments and the engine's store.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectCsvCrossCheck,
    ::testing::Values(
        // Loader defaults, the whole frame, no view shown.
        CrossCheckCase{{}, {}, WatchRect{0, 0, kClipWidth, kClipHeight}, {}},
        // A box off the corner, gamma applied, absolute levels, views 1 and 3 shown.
        CrossCheckCase{
            {"--box", "20,10,100,80", "--views", "1,3", "--set", "VideoGamma=2", "--set",
             "EdgeLevelRelative=0", "--set", "LumaDetectLevel=15", "--set", "DetectEdgeSize=0"},
            {{"VideoGamma", "2"},
             {"EdgeLevelRelative", "0"},
             {"LumaDetectLevel", "15"},
             {"DetectEdgeSize", "0"}},
            WatchRect{20, 10, 100, 80},
            {1, 3}}));

// Asks ffprobe to decode the first video stream and count its frames, and returns its key=value
// lines: codec_name, width, height and nb_read_frames. Its standard error goes into the same file,
// so a file that cannot be read gives error text in place of those lines and the find checks fail
// with that text shown.
std::string Probe(const std::string& file) {
    TempDir probeDir;
    std::string out = probeDir / "probe.txt";
    Shell(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,nb_read_frames -of default=nw=1 " +
        Quote(file) + " >" + Quote(out) + " 2>&1");
    return ReadText(out);
}

class DetectRecording : public DetectProgram,
                        public ::testing::WithParamInterface<std::pair<std::string, std::string>> {
};

// With --record the single activity must leave exactly one .avi in the folder. Its name starts
// with "tarnwick-", it is the path on the activity line, and it holds the clip's size in the
// chosen codec.
TEST_P(DetectRecording, WritesOneReadableAviPerActivity) {
    const auto& [codec, codecName] = GetParam();
    std::string clip = MakeCrossingClip(dir_);
    std::filesystem::create_directory(dir_ / "rec");
    RunResult run =
        RunDetectProgram(dir_, {"--settings", emptySettings_, "--set", "Seconds_KeepAttention=1",
                                "--record", dir_ / "rec", "--codec", codec, clip});
    ASSERT_EQ(run.status, 0) << run.err;
    auto activities = ParseActivities(run.out);
    ASSERT_EQ(activities.size(), 1u) << run.out;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "rec"))
        if (entry.path().extension() == ".avi") files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].string(), activities[0].path);
    EXPECT_TRUE(files[0].filename().string().rfind("tarnwick-", 0) == 0) << files[0];
    EXPECT_EQ(files[0].extension(), ".avi");
    std::string probe = Probe(files[0].string());
    EXPECT_NE(probe.find("codec_name=" + codecName), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=160"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=120"), std::string::npos) << probe;
    // The activity's frames, after those of the 2 seconds before it (the default).
    long long frames = activities[0].last - activities[0].first + 1 +
                       std::min<long long>(2 * kClipRate, activities[0].first);
    EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(frames)), std::string::npos) << probe;
}

// Each pair is the --codec value and the codec name ffprobe reports for it.
INSTANTIATE_TEST_SUITE_P(Codecs, DetectRecording,
                         ::testing::Values(std::pair<std::string, std::string>{"mjpeg", "mjpeg"},
                                           std::pair<std::string, std::string>{"raw", "rawvideo"}));

// At 8 bits the detector reads the decoder's luma rows where they lie; an uncompressed
// recording still holds each frame's luma bytes as they are, as bottom-up DIB rows, the frames
// kept from before the activity (2 seconds by default) as well as the activity's own.
TEST_F(DetectProgram, EightBitRecordingHoldsTheFramesLumaRows) {
    std::string clip = MakeCrossingClip(dir_);
    std::filesystem::create_directory(dir_ / "rec");
    RunResult run =
        RunDetectProgram(dir_, {"--settings", emptySettings_, "--set", "Seconds_KeepAttention=1",
                                "--bits", "8", "--record", dir_ / "rec", "--codec", "raw", clip});
    ASSERT_EQ(run.status, 0) << run.err;
    auto activities = ParseActivities(run.out);
    ASSERT_EQ(activities.size(), 1u) << run.out;
    // Stream copy into rawvideo writes out the recorded frame bytes as they are stored in the AVI.
    ASSERT_EQ(Shell("ffmpeg -v error -y -i " + Quote(activities[0].path) + " -c copy -f rawvideo " +
                    Quote(dir_ / "rec.raw")),
              0);
    // extractplanes=y writes only the luma plane of each decoded frame, top-down, width times
    // height bytes.
    ASSERT_EQ(Shell("ffmpeg -v error -y -i " + Quote(clip) +
                    " -vf extractplanes=y -f rawvideo -pix_fmt gray " + Quote(dir_ / "luma.raw")),
              0);
    const std::string recorded = ReadText(dir_ / "rec.raw");
    const std::string luma = ReadText(dir_ / "luma.raw");
    const std::size_t frameBytes = static_cast<std::size_t>(kClipWidth) * kClipHeight;
    // The frames kept from before are fewer when the activity starts within the first 2 seconds.
    const long long before = std::min<long long>(2 * kClipRate, activities[0].first);
    // Without frames before the activity, the check would not cover them.
    ASSERT_GT(before, 0) << "the clip has frames before its activity";
    const long long frames = activities[0].last - activities[0].first + 1 + before;
    // One byte per pixel, and 160 is a multiple of 4, so the recorded rows carry no padding.
    ASSERT_EQ(recorded.size(), frameBytes * static_cast<std::size_t>(frames));
    for (long long i = 0; i < frames; ++i) {
        // Recorded frame i is clip frame first - before + i.
        const std::size_t source =
            frameBytes * static_cast<std::size_t>(activities[0].first - before + i);
        ASSERT_LE(source + frameBytes, luma.size());
        for (int y = 0; y < kClipHeight; ++y) {
            // DIB row y from the bottom is picture row height - 1 - y.
            ASSERT_EQ(recorded.compare(
                          frameBytes * static_cast<std::size_t>(i) +
                              static_cast<std::size_t>(y) * kClipWidth,
                          kClipWidth, luma,
                          source + static_cast<std::size_t>(kClipHeight - 1 - y) * kClipWidth,
                          kClipWidth),
                      0)
                << "recorded frame " << i << " row " << y;
        }
    }
}

// Pictures of any size down to a single pixel are watched at every depth: every frame has its
// row, and a recording has the picture's size and the activity's frames.
struct TinyCase {
    // Width, height and --bits of one case.
    int width;
    int height;
    int bits;
};

void PrintTo(const TinyCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " at " << c.bits << " bits";
}

class DetectTinyPictures : public DetectProgram, public ::testing::WithParamInterface<TinyCase> {};

// Makes a lossless clip of the given size with ffmpeg. Every frame must get a CSV row at every
// depth, and any recording must have the picture's size and the activity's frames.
TEST_P(DetectTinyPictures, EveryFrameIsWatchedAndRecorded) {
    const TinyCase& c = GetParam();
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::string clip = dir_ / "tiny.mkv";
    // testsrc at 10 frames per second for 2 seconds gives the 20 frames checked below.
    Shell("ffmpeg -v error -y -f lavfi -i testsrc=s=" + size + ":r=10:d=2 -c:v ffv1 " +
          Quote(clip));
    std::filesystem::create_directory(dir_ / "rec");
    RunResult run =
        RunDetectProgram(dir_, {"--settings", emptySettings_, "--bits", std::to_string(c.bits),
                                "--csv", dir_ / "rows.csv", "--record", dir_ / "rec", clip});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string header;
    EXPECT_EQ(ParseCsv(ReadText(dir_ / "rows.csv"), &header).size(), 20u);
    // The loop may run zero times: a case with no activity only has its CSV rows checked.
    for (const ActivityLine& activity : ParseActivities(run.out)) {
        std::string probe = Probe(activity.path);
        // The newline keeps "width=1" from matching "width=16".
        EXPECT_NE(probe.find("width=" + std::to_string(c.width) + "\n"), std::string::npos)
            << probe;
        EXPECT_NE(probe.find("height=" + std::to_string(c.height) + "\n"), std::string::npos)
            << probe;
        // The activity's frames after those of the 2 seconds before it (the default).
        const long long frames =
            activity.last - activity.first + 1 + std::min<long long>(2 * 10, activity.first);
        EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(frames)), std::string::npos)
            << probe;
    }
}

// The sizes include single pixels, single rows and columns, and widths that are not multiples of
// 4, each at one depth.
INSTANTIATE_TEST_SUITE_P(Sizes, DetectTinyPictures,
                         ::testing::Values(TinyCase{1, 1, 24}, TinyCase{1, 1, 8},
                                           TinyCase{1, 9, 16}, TinyCase{7, 1, 32},
                                           TinyCase{3, 2, 8}, TinyCase{15, 15, 24},
                                           TinyCase{16, 15, 8}));

struct FailureCase {
    std::vector<std::string> args;  // "CLIP" is replaced by the still clip, "DIR" by the folder
    // The exit status expected: in the table, 1 for files that cannot be read or written and 2 for
    // bad options and settings.
    int status;
    // Texts that must appear in standard error, placeholders expanded.
    std::vector<std::string> mentions;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << JoinArgs(c.args);
}

class DetectFailure : public DetectProgram, public ::testing::WithParamInterface<FailureCase> {};

// Writes the bad inputs the table refers to, runs the program with each case's arguments, and
// checks the exit status, the texts on standard error and an empty standard output.
TEST_P(DetectFailure, ExitsWithItsCodeAndAClearMessage) {
    std::string clip = MakeStillClip(dir_);
    // Well-formed INI whose EdgeDetectLevel value 99999 must be rejected as out of range.
    std::ofstream(dir_ / "bad.ini") << "[Motion%20Monitor]\nEdgeDetectLevel=99999\n";
    // Bytes that are no INI text at all.
    std::ofstream junk(dir_ / "junk.ini", std::ios::binary);
    // Computed, not random, so the same 4096 bytes are written on every run.
    for (int i = 0; i < 4096; ++i) junk.put(static_cast<char>((i * 7919 + i / 13) & 0xff));
    junk.close();
    // A value with bytes a terminal acts on (an escape sequence, a bell, a NUL).
    const char control[] = "[Motion%20Monitor]\nEdgeDetectLevel=\x1b[2Jx\x07y\0z\n";
    std::ofstream(dir_ / "control.ini", std::ios::binary).write(control, sizeof control - 1);
    // A video file with a video stream and not one frame in it.
    Shell("ffmpeg -v error -y -f lavfi -i testsrc=s=64x48:r=5 -frames:v 0 -c:v mpeg4 " +
          Quote(dir_ / "noframes.avi"));
    // Replaces only the first CLIP and the first DIR in a text: "DIR/missing.avi" becomes the temp
    // folder followed by "/missing.avi".
    auto expand = [&](std::string text) {
        for (auto [from, to] :
             {std::pair<std::string, std::string>{"CLIP", clip}, {"DIR", dir_.path().string()}}) {
            if (auto pos = text.find(from); pos != std::string::npos)
                text.replace(pos, from.size(), to);
        }
        return text;
    };
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) args.push_back(expand(arg));
    RunResult run = RunDetectProgram(dir_, args);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    for (const std::string& text : GetParam().mentions)
        EXPECT_NE(run.err.find(expand(text)), std::string::npos) << run.err;
    // No case may print anything on standard output.
    EXPECT_EQ(run.out, "");
}

// The box 100,100,100,100 lies outside the 160x120 clip, so its message names the picture size. A
// long value is cut to a short prefix and its length. Control bytes come back as \xNN escapes. The
// empty argument and "0x10" or " 5" as numbers are rejected.
INSTANTIATE_TEST_SUITE_P(
    Table, DetectFailure,
    ::testing::Values(
        FailureCase{{"DIR/missing.avi"}, 1, {"DIR/missing.avi"}},
        FailureCase{{"--settings", "DIR/empty.ini", "--bogus", "CLIP"}, 2, {"--bogus"}},
        FailureCase{{"--box", "1,2", "CLIP"}, 2, {"--box", "1,2"}},
        FailureCase{{"--settings", "DIR/empty.ini", "--box", "100,100,100,100", "CLIP"},
                    2,
                    {"--box", "160x120"}},
        FailureCase{{"--settings", "DIR/empty.ini", "--set", "EdgeDetectLevel=abc", "CLIP"},
                    2,
                    {"EdgeDetectLevel", "abc"}},
        FailureCase{{"--settings", "DIR/bad.ini", "CLIP"}, 2, {"EdgeDetectLevel", "99999"}},
        FailureCase{{"--settings", "DIR/none.ini", "CLIP"}, 2, {"DIR/none.ini"}},
        FailureCase{{"--settings", "DIR/empty.ini", "DIR/noframes.avi"},
                    1,
                    {"DIR/noframes.avi", "no video frames"}},
        FailureCase{
            {"--settings", "DIR/empty.ini", "--set", "NoSuchKey=1", "CLIP"}, 2, {"NoSuchKey"}},
        FailureCase{{"--settings", "DIR/empty.ini", "--record", "DIR/nofolder", "CLIP"},
                    1,
                    {"DIR/nofolder"}},
        FailureCase{{"--settings", "DIR/empty.ini", "--csv", "DIR/nofolder/x.csv", "CLIP"},
                    1,
                    {"DIR/nofolder/x.csv"}},
        // Settings errors are English, name the key and cut a long text.
        FailureCase{{"--settings", "DIR/empty.ini", "--set", "VideoGamma=1e400", "CLIP"},
                    2,
                    {"VideoGamma=\"1e400\" is out of range"}},
        FailureCase{{"--settings", "DIR/empty.ini", "--set",
                     "LumaMinDelta=" + std::string(5000, '7'), "CLIP"},
                    2,
                    {"LumaMinDelta=\"7777777777", "...\" (5000 characters) is out of range"}},
        FailureCase{{"--settings", "DIR/junk.ini", "CLIP"}, 2, {"DIR/junk.ini", "not a readable"}},
        FailureCase{{"--settings", "DIR/control.ini", "CLIP"},
                    2,
                    {"EdgeDetectLevel=\"\\x1B[2Jx\\x07y\\x00z\" is not a number"}},
        FailureCase{{"--settings", "DIR", "CLIP"}, 2, {"settings file DIR cannot be read"}},
        FailureCase{{""}, 2, {"empty"}},
        FailureCase{{"--seconds", "0x10", "CLIP"}, 2, {"\"0x10\" is not a number"}},
        FailureCase{{"--seconds", " 5", "CLIP"}, 2, {"\" 5\" is not a number"}},
        FailureCase{{"--timeout", "0", "CLIP"}, 2, {"--timeout", "out of range"}}));

// A live source stopped by a signal in the middle of an activity: the recording is finished
// and readable, and the end of the activity is reported.
class DetectStopSignal : public DetectProgram, public ::testing::WithParamInterface<int> {};

// A live "test" source is stopped by the signal once five frames of an activity are recorded. The
// program must then exit with 0, report the activity and leave a readable MJPEG recording of
// exactly its frames.
TEST_P(DetectStopSignal, ClosesTheRecordingInProgress) {
    std::filesystem::create_directory(dir_ / "rec");
    std::string out = dir_ / "live.out";
    std::string err = dir_ / "live.err";
    std::string csv = dir_ / "live.csv";
    // exec makes the shell replace itself with the program, so the pid from posix_spawn is the
    // program's and the signal reaches it, not the shell.
    std::string command =
        "exec " + Quote(DetectProgramPath()) + " --settings " + Quote(emptySettings_) +
        " --set LumaDetectLevel=0 --set LumaLevelRelative=0 --pre-seconds 0 --record " +
        Quote(dir_ / "rec") + " --csv " + Quote(csv) + " test >" + Quote(out) + " 2>" + Quote(err);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // The signal comes once five frames of the activity are recorded: a frame's CSV row is
    // written before the frame is recorded, so the row of the sixth frame follows the fifth.
    auto recordedFive = [&] {
        const auto started = ParseActivities(ReadText(out));
        if (started.empty()) return false;
        std::string text = ReadText(csv), header;
        // With no newline yet, find_last_of gives npos and npos + 1 wraps to 0, so the whole text
        // is erased and there are no rows.
        text.erase(text.find_last_of('\n') + 1);  // whole rows only
        const auto rows = ParseCsv(text, &header);
        // Column 0 is the frame number.
        return !rows.empty() && rows.back().at(0) >= started[0].first + 5;
    };
    // Polls every 50 ms for up to 60 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!recordedFive() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // An EXPECT rather than an ASSERT, so the test goes on to signal and reap the process even
    // when no activity was seen.
    EXPECT_TRUE(recordedFive()) << "no activity of five frames\n" << ReadText(err);
    kill(pid, GetParam());
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A normal exit, not death by the signal.
    ASSERT_TRUE(WIFEXITED(status)) << ReadText(err);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(err);
    auto activities = ParseActivities(ReadText(out));
    ASSERT_EQ(activities.size(), 1u) << ReadText(out) << ReadText(err);
    ASSERT_FALSE(activities[0].path.empty()) << ReadText(out);
    // --pre-seconds 0 keeps no frames from before, so the file holds exactly the activity's
    // frames.
    long long frames = activities[0].last - activities[0].first + 1;
    EXPECT_GE(frames, 5);
    std::string probe = Probe(activities[0].path);
    EXPECT_NE(probe.find("codec_name=mjpeg"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(frames)), std::string::npos) << probe;
}

INSTANTIATE_TEST_SUITE_P(Signals, DetectStopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
}  // namespace tarnwick::detect::testing
