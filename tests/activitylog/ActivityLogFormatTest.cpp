// The activity log's one reader and writer: lines as a table, the reader following a log that
// grows, is cut or replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "activitylog/ActivityLogFormat.h"
#include "activitylog/ActivityLogReader.h"
#include "core/AppError.h"
#include "support/LocalTime.h"

namespace tarnwick::activitylog {
namespace {

using testing::LocalTime;

// kStart and kEnd are seven seconds apart, which matches the duration field 7 in every well-formed
// activity line below. Parsing a stamp must equal LocalTime, so the log's stamps are read as local
// time.
const Seconds kStart = LocalTime(2026, 12, 15, 14, 30, 5);
const Seconds kEnd = LocalTime(2026, 12, 15, 14, 30, 12);

// Selects which alternative of ParsedLine a case expects: std::monostate for Bad, ActivityLine for
// Activity, CameraLine for Camera.
enum class Kind { Bad, Activity, Camera };

// Only the member matching kind is compared: activity for Activity cases, camera for Camera cases.
// The other member stays value-initialised and is ignored.
struct ParseCase {
    const char* name;
    std::string line;
    Kind kind;
    ActivityLine activity{};
    CameraLine camera{};
};

// stamp holds the first three tab-ended fields (start, end, duration). Each case appends the
// recording and the two peak percentages. A dash with -1 and -1 reads as no recording (empty
// string). -2 is refused, so -1 is the lowest percentage accepted. ParseLogLine itself takes a 1
// MB recording name.
std::vector<ParseCase> ParseCases() {
    const std::string stamp = "2026-12-15 14:30:05\t2026-12-15 14:30:12\t7\t";
    return {
        {"Recorded",
         stamp + "/videos/my door/MONITOR-20261215-143005.avi\t12\t31",
         Kind::Activity,
         {kStart, kEnd, "/videos/my door/MONITOR-20261215-143005.avi", 12, 31}},
        {"NotRecorded", stamp + "-\t-1\t-1", Kind::Activity, {kStart, kEnd, "", -1, -1}},
        {"Crlf", stamp + "/a.avi\t5\t6\r", Kind::Activity, {kStart, kEnd, "/a.avi", 5, 6}},
        {"UnknownFieldsAfterTheSixth",
         stamp + "/a.avi\t5\t6\tpeak=3\tmore",
         Kind::Activity,
         {kStart, kEnd, "/a.avi", 5, 6}},
        {"CameraLost",
         "2026-12-15 14:30:05\tcamera lost",
         Kind::Camera,
         {},
         {kStart, CameraState::Lost}},
        {"CameraFrozenCrlf",
         "2026-12-15 14:30:05\tcamera frozen\r",
         Kind::Camera,
         {},
         {kStart, CameraState::Frozen}},
        {"CameraBack",
         "2026-12-15 14:30:05\tcamera back",
         Kind::Camera,
         {},
         {kStart, CameraState::Back}},
        {"UnknownCameraState", "2026-12-15 14:30:05\tcamera sleepy", Kind::Bad},
        {"Empty", "", Kind::Bad},
        {"Garbage", "hello world", Kind::Bad},
        {"FiveFields", stamp + "/a.avi\t5", Kind::Bad},
        {"BlanksForTabs", "2026-12-15 14:30:05 2026-12-15 14:30:12 7 /a.avi 5 6", Kind::Bad},
        {"EndBeforeStart", "2026-12-15 14:30:12\t2026-12-15 14:30:05\t7\t/a.avi\t5\t6", Kind::Bad},
        {"NoSuchDay", "2026-02-30 14:30:05\t2026-02-30 14:30:12\t7\t/a.avi\t5\t6", Kind::Bad},
        {"HourPast23", "2026-12-15 24:30:05\t2026-12-15 24:30:12\t7\t/a.avi\t5\t6", Kind::Bad},
        {"NumberWithText", stamp + "/a.avi\t5x\t6", Kind::Bad},
        {"NegativeDuration", "2026-12-15 14:30:05\t2026-12-15 14:30:12\t-7\t/a.avi\t5\t6",
         Kind::Bad},
        {"AreaBelowNone", stamp + "/a.avi\t-2\t6", Kind::Bad},
        {"EmptyRecording", stamp + "\t5\t6", Kind::Bad},
        {"OneMegabyteLine",
         stamp + std::string(1 << 20, 'x') + "\t5\t6",
         Kind::Activity,
         {kStart, kEnd, std::string(1 << 20, 'x'), 5, 6}},
    };
}

class ParseLine : public ::testing::TestWithParam<ParseCase> {};

// Each ParseCase runs as its own test, named by its name field.
TEST_P(ParseLine, IsReadAsItsKind) {
    const ParseCase& c = GetParam();
    const ParsedLine parsed = ParseLogLine(c.line);
    // A Bad case only checks that nothing was parsed. In the other cases ASSERT_NE ends the case
    // before a null pointer is dereferenced when the line parsed as the other kind.
    switch (c.kind) {
        case Kind::Bad:
            EXPECT_TRUE(std::holds_alternative<std::monostate>(parsed));
            break;
        case Kind::Activity: {
            const auto* a = std::get_if<ActivityLine>(&parsed);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->start, c.activity.start);
            EXPECT_EQ(a->end, c.activity.end);
            EXPECT_EQ(a->recording, c.activity.recording);
            EXPECT_EQ(a->peakAreaPercent, c.activity.peakAreaPercent);
            EXPECT_EQ(a->peakSizePercent, c.activity.peakSizePercent);
            break;
        }
        case Kind::Camera: {
            const auto* cam = std::get_if<CameraLine>(&parsed);
            ASSERT_NE(cam, nullptr);
            EXPECT_EQ(cam->at, c.camera.at);
            EXPECT_EQ(cam->state, c.camera.state);
            break;
        }
    }
}

// The generated names become gtest test names, so each case name must be unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ParseLine, ::testing::ValuesIn(ParseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The formatter derives the duration field from end minus start (12 - 5 = 7 seconds). A space in
// the recording name passes through unchanged, because only tabs separate fields.
TEST(LogLine, WrittenLinesReadBackAsTheyWere) {
    const ActivityLine line{kStart, kEnd, "/videos/a b.avi", 12, 31};
    const std::string text = FormatActivityLine(line);
    EXPECT_EQ(text, "2026-12-15 14:30:05\t2026-12-15 14:30:12\t7\t/videos/a b.avi\t12\t31");
    const ParsedLine parsed = ParseLogLine(text);
    const auto* back = std::get_if<ActivityLine>(&parsed);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->recording, line.recording);
    // FormatCameraLine takes the state's text, so what it writes is exactly what ParseLogLine
    // reads back as Frozen.
    EXPECT_EQ(FormatCameraLine(kStart, CameraStateText(CameraState::Frozen)),
              "2026-12-15 14:30:05\tcamera frozen");
}

// SnapshotPathOf swaps the file name's last extension for .jpg, or appends .jpg when the name has
// none. A dot in a folder name such as /v.d does not count as an extension.
TEST(LogLine, SnapshotTakesTheRecordingsPlaceWithJpg) {
    EXPECT_EQ(SnapshotPathOf("/v/MONITOR-20261215-143005.avi"), "/v/MONITOR-20261215-143005.jpg");
    EXPECT_EQ(SnapshotPathOf("/v.d/clip"), "/v.d/clip.jpg");
    EXPECT_EQ(SnapshotPathOf("/v/a.b.avi"), "/v/a.b.jpg");
}

// Each test gets a fresh folder from mkdtemp, which TearDown removes with everything in it. The
// log at path_ does not exist until Write is first called.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tw-activitylog-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/activity.log";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Append is the default. std::ios::trunc replaces the contents, which is how a shortened log
    // is simulated. Binary mode keeps \r\n exactly as written.
    void Write(const std::string& text, std::ios::openmode mode = std::ios::app) {
        std::ofstream out(path_, mode | std::ios::binary);
        out << text;
    }

    // Reads what was added: the activities' recordings and the camera states, in order.
    LogReader::Result Read(LogReader& reader) {
        // Both kinds go into the one list seen_, so a test can check their interleaved order. The
        // second callback argument is ignored.
        LogReader::Sink sink;
        sink.activity = [this](const ActivityLine& a, std::int64_t) {
            seen_.push_back(a.recording);
        };
        sink.camera = [this](const CameraLine& c, std::int64_t) {
            seen_.push_back(CameraStateText(c.state));
        };
        return reader.ReadNew(sink);
    }

    std::string dir_;
    std::string path_;
    std::vector<std::string> seen_;
};

// A complete activity line, newline included, whose recording is /a.avi.
const std::string kLine = "2026-12-15 14:30:05\t2026-12-15 14:30:12\t7\t/a.avi\t5\t6\n";

// Six lines: valid, junk, empty, camera lost ending in \r\n, 1 MB of y, valid. The empty line is
// skipped without being counted as bad.
TEST_F(LogFile, BadLinesAreCountedAndSkipped) {
    Write(kLine + "junk\n\n2026-12-15 14:30:05\tcamera lost\r\n" + std::string(1 << 20, 'y') +
          "\n" + kLine);
    LogReader reader(path_);
    EXPECT_EQ(Read(reader), LogReader::Result::Read);
    EXPECT_EQ(seen_, (std::vector<std::string>{"/a.avi", "camera lost", "/a.avi"}));
    EXPECT_EQ(reader.BadLines(), 2) << "the junk line and the 1 MB line; the empty one is none";
}

// A log that is not there yet gives Missing, not Failed. Of the following write, only the complete
// line is delivered. The 20-byte tail waits until its rest arrives, and Lines() then counts three
// complete lines.
TEST_F(LogFile, FollowsTheLogAsItGrowsAndWaitsForAHalfWrittenLine) {
    LogReader reader(path_);
    EXPECT_EQ(Read(reader), LogReader::Result::Missing);
    Write(kLine + kLine.substr(0, 20));
    EXPECT_EQ(Read(reader), LogReader::Result::Read);
    EXPECT_EQ(seen_.size(), 1u);
    Write(kLine.substr(20) + "2026-12-15 14:30:06\tcamera back\n");
    EXPECT_EQ(Read(reader), LogReader::Result::Read);
    EXPECT_EQ(seen_, (std::vector<std::string>{"/a.avi", "/a.avi", "camera back"}));
    EXPECT_EQ(reader.Lines(), 3);
}

// Three times kMaxLineBytes with no newline yields Read but nothing delivered. Once the newline
// arrives, the whole run counts as one bad line and the next line reads normally.
TEST_F(LogFile, AnOverlongLineBeingWrittenIsNotHeldWhole) {
    LogReader reader(path_);
    Write(std::string(LogReader::kMaxLineBytes * 3, 'z'));
    EXPECT_EQ(Read(reader), LogReader::Result::Read);
    Write("\n" + kLine);
    EXPECT_EQ(Read(reader), LogReader::Result::Read);
    EXPECT_EQ(seen_, std::vector<std::string>{"/a.avi"});
    EXPECT_EQ(reader.BadLines(), 1);
}

// Cutting the log below what was already read makes the reader start over from the beginning, and
// Lines() recounts from zero. A removed log also gives Restarted, with zero lines, rather than
// Missing.
TEST_F(LogFile, AReplacedOrShortenedLogIsReadAfresh) {
    Write(kLine + kLine);
    LogReader reader(path_);
    Read(reader);
    Write("2026-12-15 14:30:05\tcamera lost\n", std::ios::trunc);
    EXPECT_EQ(Read(reader), LogReader::Result::Restarted);
    EXPECT_EQ(seen_.back(), "camera lost");
    EXPECT_EQ(reader.Lines(), 1);
    std::filesystem::remove(path_);
    EXPECT_EQ(Read(reader), LogReader::Result::Restarted);
    EXPECT_EQ(reader.Lines(), 0);
}

TEST_F(LogFile, OnlyAFileIsRead) {
    // A pipe with no writer would block an open; a device would be read without end.
    const std::string fifo = dir_ + "/fifo";
    // A named pipe, a character device and a folder must each give Failed with a non-empty
    // Error().
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir_}) {
        LogReader reader(path);
        EXPECT_EQ(Read(reader), LogReader::Result::Failed) << path;
        EXPECT_FALSE(reader.Error().empty());
    }
}

// The writer creates the missing share/Tarnwick folders and ends each line with a newline. The
// file matches kLine byte for byte, so writer and reader agree.
TEST_F(LogFile, WriterAppendsWholeLinesAndMakesTheFolder) {
    const std::string log = dir_ + "/share/Tarnwick/activity.log";
    AppendActivityLine(log, {kStart, kEnd, "/a.avi", 5, 6});
    AppendCameraLine(log, kStart, "camera lost");
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, kLine + "2026-12-15 14:30:05\tcamera lost\n");
}

// A tab, newline or carriage return would split a field or a line. Each one throws AppError before
// the log is created, so no file exists afterwards.
TEST_F(LogFile, ARecordingNameThatWouldBreakTheLineIsRefused) {
    for (const char* name : {"/v/a\nb.avi", "/v/a\tb.avi", "/v/a\rb.avi"}) {
        EXPECT_THROW(AppendActivityLine(path_, {kStart, kEnd, name, 5, 6}), AppError) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(path_));
}

// A failed write names the log and keeps its text and values apart, so that the window showing
// it can put it into the user's language; as written it reads with the values filled in.
TEST_F(LogFile, AFailedWriteKeepsItsTextAndValuesForTranslation) {
    Write("");  // a file where the next case wants a folder
    // This log path lies under path_, which is a regular file, so its folder cannot be made.
    const std::string underAFile = path_ + "/activity.log";
    struct Case {
        const char* name;
        std::function<void()> write;
        std::vector<std::string> values;
        std::string description;
    };
    // values lists the arguments in order: the log path, then the folder that failed, the strerror
    // text or the refused name. description is the message with those values filled in.
    const Case cases[] = {
        {"folder cannot be made",
         [&] { AppendCameraLine(underAFile, kStart, "camera lost"); },
         {underAFile, path_},
         "Не удалось записать журнал активности " + underAFile + ": не удалось создать папку " +
             path_},
        {"log is a folder",
         [&] { AppendCameraLine(dir_, kStart, "camera lost"); },
         {dir_, std::strerror(EISDIR)},
         "Не удалось записать журнал активности " + dir_ + ": " + std::strerror(EISDIR)},
        {"name with a tab",
         [&] {
             AppendActivityLine(path_, {kStart, kEnd, "/v/a\tb.avi", 5, 6});
         },
         {path_, "/v/a\tb.avi"},
         "Не удалось записать журнал активности " + path_ +
             ": имя записи /v/a\tb.avi содержит табуляцию или перевод строки, которых не может "
             "быть в строке журнала"},
    };
    // SCOPED_TRACE labels any failure with the case name. ADD_FAILURE fires when a write returns
    // without throwing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write();
            ADD_FAILURE() << "written";
        } catch (const LogWriteError& e) {
            EXPECT_EQ(e.source(), "Recording");
            EXPECT_EQ(e.Arguments(), c.values);
            EXPECT_EQ(e.description(), c.description);
            // Text() keeps the %1 placeholder unfilled, so a translation can place the values
            // itself. source() is the fixed string Recording.
            EXPECT_NE(std::string(e.Text()).find("%1"), std::string::npos) << e.Text();
        }
    }
}

}  // namespace
}  // namespace tarnwick::activitylog
