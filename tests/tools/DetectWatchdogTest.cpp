// tarnwick-detect's camera watchdog on the test camera with a failing schedule: a camera that
// stops delivering or keeps sending the same picture is reported, logged and reconnected, and
// watched again once its frames come back; switched off (or with a camera that delivers)
// nothing of it shows.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DetectTestSupport.h"

namespace tarnwick::detect::testing {
namespace {

enum class Outage { None, Silent, Frozen };

struct WatchCase {
    const char* name;
    Outage outage;
    const char* cameraTimeout;  // nullptr: the default (5)
    int frames;
    const char* raised;  // the state reported, nullptr: none
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The index of the first line ending in `tail` at or after `from`; -1 when there is none.
int Find(const std::vector<std::string>& lines, const std::string& tail, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        const std::string& l = lines[i];
        if (l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0)
            return i;
    }
    return -1;
}

class DetectWatchdog : public ::testing::TestWithParam<WatchCase> {};

TEST_P(DetectWatchdog, ReportsReconnectsAndWatchesAgain) {
    const WatchCase& c = GetParam();
    TempDir dir;
    const std::string settings = dir / "settings.ini";
    {
        std::ofstream ini(settings);
        ini << "[test%20camera]\nfps=10\n";
        // Once every 6 s of the steady clock the camera fails for 3 s.
        if (c.outage != Outage::None) {
            ini << "outage%20every=6\noutage%20for=3\noutage%20frozen="
                << (c.outage == Outage::Frozen ? 1 : 0) << "\n";
        }
    }
    std::vector<std::string> args{"--settings",     settings,
                                  "--size",         "160x120",
                                  "--activity-log", dir / "activity.log",
                                  "--frames",       std::to_string(c.frames)};
    if (c.cameraTimeout != nullptr) {
        args.push_back("--camera-timeout");
        args.push_back(c.cameraTimeout);
    }
    args.push_back("test");
    const RunResult run = RunDetectProgram(dir, args);
    // All the frames asked for came: watching went on after the camera came back.
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> out = Lines(run.out);
    const std::vector<std::string> log = Lines(ReadText(dir / "activity.log"));
    const std::size_t reconnects = [&] {
        std::size_t n = 0;
        for (std::size_t at = 0;
             (at = run.err.find("reconnecting the built-in test camera", at)) != std::string::npos;
             ++at)
            ++n;
        return n;
    }();
    if (c.raised == nullptr) {
        EXPECT_EQ(Find(out, " camera lost"), -1) << run.out;
        EXPECT_EQ(Find(out, " camera frozen"), -1) << run.out;
        EXPECT_EQ(Find(log, "\tcamera lost"), -1);
        EXPECT_EQ(reconnects, 0u) << run.err;
        return;
    }
    // Raised, then back, on the output and in the log alike.
    const int raised = Find(out, std::string(" ") + c.raised);
    ASSERT_NE(raised, -1) << run.out;
    EXPECT_NE(Find(out, " camera back", raised), -1) << run.out;
    EXPECT_EQ(out[raised].size(), 20 + std::string(c.raised).size()) << out[raised];
    const int logged = Find(log, std::string("\t") + c.raised);
    ASSERT_NE(logged, -1);
    EXPECT_NE(Find(log, "\tcamera back", logged), -1);
    EXPECT_GE(reconnects, 1u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectWatchdog,
    ::testing::Values(WatchCase{"StopsAndResumes", Outage::Silent, "1", 110, "camera lost"},
                      WatchCase{"Frozen", Outage::Frozen, "1", 110, "camera frozen"},
                      // 0 switches it off: the outage (shorter than --timeout) passes unseen.
                      WatchCase{"Off", Outage::Silent, "0", 110, nullptr},
                      // The default with a camera that delivers: nothing of the watchdog.
                      WatchCase{"DefaultWhileDelivering", Outage::None, nullptr, 30, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// --seconds counts the camera's time across its reconnections: the run ends after that much
// of the camera's time (it went on until --frames).
TEST(DetectWatchdogSeconds, CountOnAcrossReconnections) {
    TempDir dir;
    const std::string settings = dir / "settings.ini";
    // Once every 6 s of the steady clock the camera falls silent for 3 s.
    std::ofstream(settings) << "[test%20camera]\nfps=10\noutage%20every=6\noutage%20for=3\n";
    const RunResult run =
        RunDetectProgram(dir, {"--settings", settings, "--size", "160x120", "--activity-log",
                               dir / "activity.log", "--camera-timeout", "1", "--seconds", "7",
                               "--frames", "200", "--csv", dir / "rows.csv", "test"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_NE(run.err.find("reconnecting"), std::string::npos) << "no reconnection: " << run.err;
    const std::vector<std::string> rows = Lines(ReadText(dir / "rows.csv"));
    // The heading and the frames of 7 s less the silent ones (the scene goes on while the
    // camera is silent: about 40), far from the 200 of --frames.
    EXPECT_GE(rows.size(), 20u);
    EXPECT_LE(rows.size(), 90u);
}

TEST(DetectWatchdogOption, OutOfRangeIsACommandLineError) {
    TempDir dir;
    for (const char* value : {"-1", "86401", "x"}) {
        const RunResult run = RunDetectProgram(dir, {"--camera-timeout", value, "test"});
        EXPECT_EQ(run.status, 2) << value;
        EXPECT_NE(run.err.find("--camera-timeout"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace tarnwick::detect::testing
