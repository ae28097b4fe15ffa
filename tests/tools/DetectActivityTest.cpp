// What tarnwick-detect keeps of each activity besides its line: the activity log, the snapshot
// beside the recording and the frames before the activity at the recording's beginning.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DetectTestSupport.h"

namespace tarnwick::detect::testing {
namespace {

// Each run records into dir_/rec, which SetUp makes only when the base fixture has not skipped the
// test, and the clip always comes last, after the caller's options.
class DetectActivity : public CrossingClipTest {
protected:
    void SetUp() override {
        CrossingClipTest::SetUp();
        // A skipped base fixture means there is no test to run, so no folder is made for it.
        if (IsSkipped()) return;
        std::filesystem::create_directory(dir_ / "rec");
    }
    RunResult Run(std::vector<std::string> args) {
        std::vector<std::string> all{"--settings", settings_, "--record", dir_ / "rec"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(clip_);
        return RunDetectProgram(dir_, all);
    }
    std::vector<std::string> Lines(const std::string& file) {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(file));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Splits a log line at tabs. std::getline yields no empty field after a final tab, so "a\tb\t"
    // counts as two fields.
    static std::vector<std::string> Fields(const std::string& line) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        return fields;
    }
    // Per decoded frame: its time stamp and the MD5 of its pixels.
    struct FrameHash {
        long long pts = -1;
        std::string md5;
    };
    // ffmpeg's framemd5 lines read "stream, dts, pts, duration, size, hash", so a line is used
    // only when it has six comma-separated parts. Part 2 is taken as the time stamp and part 5 as
    // the hash, and lines starting with '#' are header comments.
    std::vector<FrameHash> FrameHashes(const std::string& file) {
        std::string out = dir_ / "hashes.txt";
        Shell("ffmpeg -v error -y -i " + Quote(file) + " -f framemd5 " + Quote(out));
        std::vector<FrameHash> hashes;
        for (const std::string& line : Lines(out)) {
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> parts;
            std::istringstream in(line);
            for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
            if (parts.size() != 6) continue;
            // The hash follows ", ", so its leading spaces are dropped before it is stored.
            const std::size_t md5 = parts[5].find_first_not_of(' ');
            hashes.push_back({std::atoll(parts[2].c_str()), parts[5].substr(md5)});
        }
        return hashes;
    }
};

// The six tab-separated log fields are start, end, duration, recording path, peak area and peak
// size. Start and end must match the first 19 characters of the first two printed lines.
TEST_F(DetectActivity, OneLogLineAndASnapshotBesideTheRecording) {
    RunResult run = Run({"--activity-log", dir_ / "logs/activity.log"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto activities = ParseActivities(run.out);
    ASSERT_EQ(activities.size(), 1u) << run.out;
    std::vector<std::string> lines = Lines(dir_ / "logs/activity.log");
    ASSERT_EQ(lines.size(), 1u);
    std::vector<std::string> f = Fields(lines[0]);
    ASSERT_EQ(f.size(), 6u) << lines[0];
    // Start and end as the activity lines print them, the duration between them.
    std::istringstream printed(run.out);
    std::string startLine, endLine;
    std::getline(printed, startLine);
    std::getline(printed, endLine);
    EXPECT_EQ(f[0], startLine.substr(0, 19));
    EXPECT_EQ(f[1], endLine.substr(0, 19));
    EXPECT_GE(std::atoi(f[2].c_str()), 1);
    EXPECT_EQ(f[3], activities[0].path);
    EXPECT_GT(std::atoi(f[4].c_str()), 0) << "peak area";
    EXPECT_GT(std::atoi(f[5].c_str()), 0) << "peak size";
    // The snapshot path is the recording path with its last four characters (".avi") replaced by
    // ".jpg". The probe expects a JPEG at the clip's 160x120.
    std::string snapshot = activities[0].path.substr(0, activities[0].path.size() - 4) + ".jpg";
    ASSERT_TRUE(std::filesystem::exists(snapshot)) << snapshot;
    std::string probe = dir_ / "snapshot.txt";
    Shell("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 " +
          Quote(snapshot) + " >" + Quote(probe));
    EXPECT_EQ(ReadText(probe), "mjpeg,160,120\n");
}

// XDG_DATA_HOME is the per-program data folder that test_env sets up. The fallback log is removed
// first so that lines from earlier tests are not counted.
TEST_F(DetectActivity, TheLogGoesWhereTheSettingsSayElseToTheDataFolder) {
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr) << "the tests' own data folder";
    const std::string fallback = std::string(data) + "/Tarnwick/activity.log";
    std::filesystem::remove(fallback);
    ASSERT_EQ(Run({}).status, 0);
    EXPECT_EQ(Lines(fallback).size(), 1u) << fallback;

    // The setting is appended to the settings file. Afterwards the fallback must still hold only
    // the first run's single line.
    std::ofstream(settings_, std::ios::app)
        << "[Recording]\nActivityLog=" << (dir_ / "set.log") << "\n";
    ASSERT_EQ(Run({}).status, 0);
    EXPECT_EQ(Lines(dir_ / "set.log").size(), 1u);
    EXPECT_EQ(Lines(fallback).size(), 1u) << "the second run wrote only where it was told";
}

// A plain file named "file" makes "file/activity.log" impossible to create. The run exits 1 and
// names that path, yet the activity is still scanned and recorded.
TEST_F(DetectActivity, ALogThatCannotBeWrittenFailsTheRunButNotTheScan) {
    std::ofstream(dir_ / "file").flush();
    RunResult run = Run({"--activity-log", dir_ / "file/activity.log"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(dir_ / "file/activity.log"), std::string::npos) << run.err;
    auto activities = ParseActivities(run.out);
    ASSERT_EQ(activities.size(), 1u) << run.out;
    EXPECT_TRUE(std::filesystem::exists(activities[0].path)) << "recorded all the same";
}

struct PreCase {
    const char* seconds;  // nullptr: the default
    int frames;           // frames before the activity in the recording
};

class DetectPreSeconds : public DetectActivity, public ::testing::WithParamInterface<PreCase> {};

// Raw frames let pixel hashes be compared exactly between the two runs.
TEST_P(DetectPreSeconds, TheRecordingBeginsWithTheSecondsBefore) {
    std::vector<std::string> args{"--codec", "raw", "--activity-log", dir_ / "a.log"};
    if (GetParam().seconds != nullptr) {
        args.push_back("--pre-seconds");
        args.push_back(GetParam().seconds);
    }
    RunResult run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    auto activities = ParseActivities(run.out);
    ASSERT_EQ(activities.size(), 1u) << run.out;
    const long long span = activities[0].last - activities[0].first + 1;
    std::vector<FrameHash> with = FrameHashes(activities[0].path);
    // For example, "1" second at 10 frames a second adds 10 frames before the activity's span. The
    // default adds 20 frames, so the recording starts at frame 2 of a clip whose activity begins
    // at frame 22.
    ASSERT_EQ(static_cast<long long>(with.size()), span + GetParam().frames);

    // The same scan without frames before: the recording above goes on with exactly its
    // frames, after the earlier ones, each frame at the next time stamp.
    std::filesystem::remove_all(dir_ / "rec");
    // The second run starts, like the first, from an empty recording folder.
    std::filesystem::create_directory(dir_ / "rec");
    RunResult plain =
        Run({"--codec", "raw", "--pre-seconds", "0", "--activity-log", dir_ / "b.log"});
    auto plainActivities = ParseActivities(plain.out);
    ASSERT_EQ(plainActivities.size(), 1u) << plain.out;
    std::vector<FrameHash> without = FrameHashes(plainActivities[0].path);
    ASSERT_EQ(static_cast<long long>(without.size()), span);
    // Every frame of the longer recording, including the earlier ones, must carry time stamps 0,
    // 1, 2 and so on with no gap.
    for (std::size_t i = 0; i < with.size(); ++i) {
        EXPECT_EQ(with[i].pts, static_cast<long long>(i)) << "time stamp";
    }
    // Frame i of the plain recording must equal frame i + frames of the longer one, so the frames
    // before the activity are prepended and nothing in the span changes.
    for (std::size_t i = 0; i < without.size(); ++i) {
        EXPECT_EQ(with[i + GetParam().frames].md5, without[i].md5) << i;
    }
}

// The crossing clip runs at 10 frames a second and its activity begins at frame 22.
INSTANTIATE_TEST_SUITE_P(Seconds, DetectPreSeconds,
                         ::testing::Values(PreCase{nullptr, 20}, PreCase{"0", 0},
                                           PreCase{"1", 10}));

// Each value (a negative, 61, a non-number and a fraction) must make the run end with status 2 and
// a message naming --pre-seconds.
TEST(DetectPreSecondsOption, OutOfRangeIsACommandLineError) {
    TempDir dir;
    for (const char* value : {"-1", "61", "x", "1.5"}) {
        RunResult run = RunDetectProgram(dir, {"--pre-seconds", value, "test"});
        EXPECT_EQ(run.status, 2) << value;
        EXPECT_NE(run.err.find("--pre-seconds"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace tarnwick::detect::testing
