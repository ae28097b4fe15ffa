// The sequence recorder's pacing and ending rules on a fake clock: a scripted source whose frames
// arrive at fixed times, a file that records what is written, and a frame handler that takes as
// long as each case says. Nothing here waits for real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/AppError.h"
#include "platform/capture/SequenceRecorder.h"

namespace tarnwick {
namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

struct Case {
    const char* name;
    // The sequence.
    DWORD periodUs = 100000;
    UINT timeLimitSeconds = 0;  // 0: no time limit
    DWORD indexSize = 0;        // 0: no frame limit
    UINT percentDropForError = 10;
    // The world: a source sending a frame every 40 ms from time 0 until lastFrameUs, a frame
    // handler taking handlingUs, and the faults of the case.
    std::int64_t lastFrameUs = kNever;
    std::int64_t handlingUs = 0;
    int stopAfterFrames = -1;
    int writeFailsAt = -1;  // this write (from 1) throws
    bool openFails = false;
    int sourceFailsAt = -1;  // the wait for this frame (from 1) finds the source failed
    // What the run gives.
    DWORD frames = 0;
    DWORD dropped = 0;
    DWORD elapsedMs = 0;
    bool ok = true;
    std::vector<int> errors = {};
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

constexpr std::int64_t kSourceIntervalUs = 40000;

// The clock, the source and the frame handler of one run.
class FakeWorld {
public:
    explicit FakeWorld(const Case& c) : c_(c) {}

    SequenceHooks Hooks() {
        SequenceHooks h;
        h.nowUs = [this] { return now_; };
        h.sleepUntil = [this](std::int64_t until) { now_ = std::max(now_, until); };
        h.waitFrame = [this](DriverFrame& f, std::int64_t deadline) { return Wait(f, deadline); };
        h.deliver = [this](const DriverFrame& f, DWORD) {
            delivered.push_back(f.number);
            now_ += c_.handlingUs;
        };
        h.stopRequested = [this] {
            return c_.stopAfterFrames >= 0 &&
                   static_cast<int>(delivered.size()) >= c_.stopAfterFrames;
        };
        h.status = [this](int id, const QString& text) { statuses.emplace_back(id, text); };
        h.error = [this](int id, const QString& text) { errors.emplace_back(id, text); };
        h.sourceFailed = [this] { ++sourceFailures; };
        return h;
    }

    std::vector<std::uint64_t> delivered;
    std::vector<std::pair<int, QString>> statuses;
    std::vector<std::pair<int, QString>> errors;
    int sourceFailures = 0;

private:
    // The newest frame not yet taken if one has arrived, else the next one if it comes by the
    // deadline: what the capture window's wait for a frame gives.
    FrameArrival Wait(DriverFrame& f, std::int64_t deadline) {
        if (++waits_ == c_.sourceFailsAt) return FrameArrival::Failed;
        const std::int64_t last = c_.lastFrameUs / kSourceIntervalUs;
        std::int64_t index = std::min(now_ / kSourceIntervalUs, last);
        if (index < next_) {
            index = next_;
            const std::int64_t at = index * kSourceIntervalUs;
            if (index > last || at > deadline) {
                now_ = std::max(now_, deadline);
                return FrameArrival::Timeout;
            }
            now_ = std::max(now_, at);
        }
        next_ = index + 1;
        f = DriverFrame{};
        f.data = pixels_;
        f.bytes = sizeof pixels_;
        f.number = static_cast<std::uint64_t>(index);
        f.ptsMicros = index * kSourceIntervalUs;
        return FrameArrival::Frame;
    }

    const Case& c_;
    std::int64_t now_ = 0;
    std::int64_t next_ = 0;
    int waits_ = 0;
    std::uint8_t pixels_[16 * 16 * 3] = {};
};

// The capture file: what was opened, how many frames were written, whether it was closed.
struct FileLog {
    std::optional<std::pair<int, int>> rate;
    int writes = 0;
    bool closed = false;
};

class FakeFile final : public SequenceFile {
public:
    FakeFile(const Case& c, FileLog& log) : c_(c), log_(log) {}
    void open(const std::string& path, const DibFormat&, int fpsNum, int fpsDen,
              const AviCompression&) override {
        if (c_.openFails) throw AppError(405, "AviWriter", "cannot open " + path);
        log_.rate = {fpsNum, fpsDen};
    }
    void write(const std::uint8_t*) override {
        if (++log_.writes == c_.writeFailsAt) {
            throw AppError(IDS_CAP_FILE_WRITE_ERROR, "AviWriter", "no space left on the disk");
        }
    }
    std::string close() override {
        log_.closed = true;
        return {};
    }

private:
    const Case& c_;
    FileLog& log_;
};

class SequenceRecorderPacing : public ::testing::TestWithParam<Case> {};

TEST_P(SequenceRecorderPacing, CountsFramesDropsAndTimeAndEndsByItsRules) {
    const Case& c = GetParam();
    FakeWorld world(c);
    FileLog file;
    SequenceRecorder recorder(world.Hooks(), std::make_unique<FakeFile>(c, file));
    CAPTUREPARMS parms;
    parms.dwRequestMicroSecPerFrame = c.periodUs;
    parms.fLimitEnabled = c.timeLimitSeconds > 0;
    parms.wTimeLimit = c.timeLimitSeconds;
    parms.dwIndexSize = c.indexSize;
    parms.wPercentDropForError = c.percentDropForError;
    CAPSTATUS progress{};
    const SequenceResult r = recorder.run(parms, "/videos/seq.avi", DibFormat{16, 16, 24}, 25.0,
                                          AviCompression{}, progress);

    EXPECT_EQ(r.frames, c.frames);
    EXPECT_EQ(r.dropped, c.dropped);
    EXPECT_EQ(r.elapsedMs, c.elapsedMs);
    EXPECT_EQ(r.ok, c.ok);
    std::vector<int> errorIds;
    for (const auto& e : world.errors) errorIds.push_back(e.first);
    EXPECT_EQ(errorIds, c.errors);
    EXPECT_EQ(world.sourceFailures, c.sourceFailsAt > 0 ? 1 : 0);
    if (c.openFails) {
        EXPECT_TRUE(world.statuses.empty());
        EXPECT_FALSE(file.closed);
        EXPECT_TRUE(world.delivered.empty());
        return;
    }
    // Every frame written was handed on, each one newer than the one before.
    EXPECT_EQ(world.delivered.size(), r.frames);
    EXPECT_TRUE(std::is_sorted(world.delivered.begin(), world.delivered.end()) &&
                std::adjacent_find(world.delivered.begin(), world.delivered.end()) ==
                    world.delivered.end());
    EXPECT_TRUE(file.closed);
    // The file's rate: the requested period, or the source's own rate at period 0.
    ASSERT_TRUE(file.rate.has_value());
    EXPECT_EQ(*file.rate, c.periodUs == 0
                              ? std::make_pair(25, 1)
                              : std::make_pair(static_cast<int>(1000000 / c.periodUs), 1));
    // The counts are also left in the status record, and the status texts open and close.
    EXPECT_EQ(progress.dwCurrentVideoFrame, r.frames);
    EXPECT_EQ(progress.dwCurrentVideoFramesDropped, r.dropped);
    EXPECT_EQ(progress.dwCurrentTimeElapsedMS, r.elapsedMs);
    ASSERT_GE(world.statuses.size(), 3u);
    EXPECT_EQ(world.statuses.front().first, IDS_CAP_BEGIN);
    EXPECT_EQ(world.statuses.back().first, IDS_CAP_END);
    const auto& summary = world.statuses[world.statuses.size() - 2];
    EXPECT_EQ(summary.first, IDS_CAP_STAT_VIDEOONLY);
    EXPECT_EQ(summary.second, QStringLiteral("Captured %1 frames (%2 dropped) %3 sec. to "
                                             "/videos/seq.avi")
                                  .arg(c.frames)
                                  .arg(c.dropped)
                                  .arg(c.elapsedMs / 1000.0, 0, 'f', 3));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceRecorderPacing,
    ::testing::Values(
        // One frame every 100 ms for a second: ten ticks at 0, 100, ..., 900 ms, each taking
        // the newest frame of the 40 ms source.
        Case{.name = "TimeLimitAtTheRequestedPeriod",
             .timeLimitSeconds = 1,
             .frames = 10,
             .elapsedMs = 900},
        // Period 0 takes every frame of the source as it comes; the frame limit ends it.
        Case{.name = "EverySourceFrameUpToTheFrameLimit",
             .periodUs = 0,
             .indexSize = 7,
             .frames = 7,
             .elapsedMs = 240},
        // Handling a frame takes 250 ms: the ticks that pass meanwhile are dropped, and frames
        // plus dropped ticks still make the ten ticks of the second; 60 % dropped is reported
        // and the sequence fails (more than the 10 % allowed).
        Case{.name = "SlowHandlingDropsThePassedTicks",
             .timeLimitSeconds = 1,
             .handlingUs = 250000,
             .frames = 4,
             .dropped = 6,
             .elapsedMs = 1000,
             .ok = false,
             .errors = {IDS_CAP_RECORDING_ERROR}},
        // The same with every drop allowed: no error, and the sequence succeeds.
        Case{.name = "DroppedTicksWithinTheAllowance",
             .timeLimitSeconds = 1,
             .percentDropForError = 100,
             .handlingUs = 250000,
             .frames = 4,
             .dropped = 6,
             .elapsedMs = 1000},
        // The source stops after its third frame: every later tick waits until the next one
        // is due and counts as dropped.
        Case{.name = "StalledSourceDropsTicksUntilTheTimeLimit",
             .timeLimitSeconds = 1,
             .lastFrameUs = 80000,
             .frames = 2,
             .dropped = 8,
             .elapsedMs = 1000,
             .ok = false,
             .errors = {IDS_CAP_RECORDING_ERROR}},
        // At period 0 a source that sends nothing for two seconds ends the sequence with 434.
        Case{.name = "StalledSourceAtPeriodZeroFails",
             .periodUs = 0,
             .lastFrameUs = 80000,
             .frames = 3,
             .elapsedMs = 2080,
             .ok = false,
             .errors = {IDS_CAP_NO_FRAME_CAP_ERROR}},
        Case{.name = "StopAfterFiveFrames",
             .periodUs = 0,
             .stopAfterFrames = 5,
             .frames = 5,
             .elapsedMs = 160},
        // A failed write ends the sequence with the file's own error; the frames before it
        // stay written and the file is closed.
        Case{.name = "WriteErrorEndsTheSequence",
             .periodUs = 0,
             .writeFailsAt = 3,
             .frames = 2,
             .elapsedMs = 80,
             .ok = false,
             .errors = {IDS_CAP_FILE_WRITE_ERROR}},
        Case{.name = "FailedSourceEndsTheSequence",
             .timeLimitSeconds = 1,
             .sourceFailsAt = 4,
             .frames = 3,
             .elapsedMs = 300,
             .ok = false},
        // A file that cannot be opened: reported, nothing recorded, no status texts.
        Case{.name = "FileThatCannotBeOpened", .openFails = true, .ok = false, .errors = {405}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
