// tarnwick-detect --on-activity: the program's arguments and environment at the start and end
// of an activity, never through a shell, and a program that fails or is missing.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DetectTestSupport.h"

namespace tarnwick::detect::testing {
namespace {

// Fixture that runs the detector on the base fixture's clip with an --on-activity program,
// recording into a folder whose name holds ';', a space and '$(id)'.
class DetectHook : public CrossingClipTest {
protected:
    // The base SetUp runs first because dir_ and the skip state come from it; returning when
    // skipped keeps the folder from being made for a test that will not run.
    void SetUp() override {
        CrossingClipTest::SetUp();
        if (IsSkipped()) return;
        // A folder whose name a shell would take apart.
        rec_ = dir_ / "rec; touch pwned $(id)";
        std::filesystem::create_directory(rec_);
    }
    // Writes body under a /bin/sh line into dir_/name, marks it 0755 and returns its path; the
    // stream is a temporary, so the file is flushed and closed before chmod runs.
    std::string Script(const std::string& name, const std::string& body) {
        std::string path = dir_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // Every hook test passes the same settings, record folder and activity log, and places the
    // base fixture's clip last as the source.
    RunResult Run(const std::string& program) {
        return RunDetectProgram(dir_, {"--settings", settings_, "--record", rec_, "--activity-log",
                                       dir_ / "activity.log", "--on-activity", program, clip_});
    }
    // Path of the shell-unfriendly record folder made in SetUp.
    std::string rec_;
};

// The script appends one line per call: argument count, the first three arguments, then
// TARNWICK_EVENT, TARNWICK_TIME and TARNWICK_FILE, joined by '|'.
TEST_F(DetectHook, StartAndEndWithTheirTimeAndFileAsArgumentsAndEnvironment) {
    const std::string calls = dir_ / "calls.txt";
    std::string program = Script("hook.sh",
                                 "printf '%s|%s|%s|%s|%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" \"$3\" "
                                 "\"$TARNWICK_EVENT\" \"$TARNWICK_TIME\" \"$TARNWICK_FILE\" >>" +
                                     Quote(calls) + "\n");
    RunResult run = Run(program);
    ASSERT_EQ(run.status, 0) << run.err;
    auto activities = ParseActivities(run.out);
    ASSERT_EQ(activities.size(), 1u) << run.out;
    // The first two lines of standard output are taken as the start and end lines of the one
    // activity; their first 19 characters are the time the program is expected to receive.
    std::istringstream printed(run.out);
    std::string startLine, endLine;
    std::getline(printed, startLine);
    std::getline(printed, endLine);
    const std::string file = activities[0].path;
    std::istringstream in(ReadText(calls));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::string start = startLine.substr(0, 19);
    const std::string end = endLine.substr(0, 19);
    // Exactly two calls in order, start then end, each with three arguments that match the
    // environment variables.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "3|start|" + start + "|" + file + "|start|" + start + "|" + file,
                         "3|end|" + end + "|" + file + "|end|" + end + "|" + file}));
    // Had a shell split the folder name at ';', it would have run touch pwned.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned")) << "no shell ran the arguments";
}

// With the CSV rows on standard output, what the program prints goes to the error output: no
// line of its own falls between the rows.
TEST_F(DetectHook, ItsOutputStaysOutOfTheCsvRowsOnStandardOutput) {
    // The script writes to its own standard output; the test expects that text on the detector's
    // error output.
    std::string program = Script("talks.sh", "echo \"the program says $1\"\n");
    RunResult run = RunDetectProgram(
        dir_, {"--settings", settings_, "--record", rec_, "--activity-log", dir_ / "activity.log",
               "--csv", "-", "--on-activity", program, clip_});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream rows(run.out);
    std::string header;
    ASSERT_TRUE(std::getline(rows, header));
    // A row's field count is its comma count plus one, so "a,b,c" gives 3; a line from the program
    // would almost surely differ from the header's count.
    const auto fields = [](const std::string& line) {
        return std::count(line.begin(), line.end(), ',') + 1;
    };
    int count = 0;
    for (std::string row; std::getline(rows, row); ++count) {
        ASSERT_EQ(fields(row), fields(header)) << "row " << count << ": " << row;
    }
    // At least one data row is needed, so empty output cannot pass the loop above.
    EXPECT_GT(count, 0);
    EXPECT_NE(run.err.find("the program says start"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the program says end"), std::string::npos) << run.err;
}

// One way the activity program can fail, with the text the detector's error output must contain.
struct FailingCase {
    const char* name;
    const char* body;  // nullptr: no such program
    const char* told;
};

class DetectHookFails : public DetectHook, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(DetectHookFails, IsToldAndTheDetectorGoesOn) {
    const FailingCase& c = GetParam();
    // A null body leaves dir_/name nonexistent, so the path points at nothing.
    std::string program = c.body != nullptr ? Script(c.name, c.body) : dir_ / c.name;
    // A text file is there but may not be run.
    if (std::string(c.name).find(".txt") != std::string::npos) ::chmod(program.c_str(), 0644);
    // The run must still succeed and name both the failure and the program's path on the error
    // output.
    RunResult run = Run(program);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(program), std::string::npos) << run.err;
    auto activities = ParseActivities(run.out);
    ASSERT_EQ(activities.size(), 1u) << run.out;
    // The failing program must not stop the recording or the activity log.
    EXPECT_TRUE(std::filesystem::exists(activities[0].path)) << "recorded all the same";
    EXPECT_EQ(ReadText(dir_ / "activity.log").size() > 0, true) << "logged all the same";
}

// Cases are named by index, as "Case0" to "Case2"; the name fields hold '.' and '-', which gtest
// does not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectHookFails,
    ::testing::Values(FailingCase{"fails.sh", "exit 3\n", "exited with 3"},
                      FailingCase{"missing", nullptr, "cannot run the activity program"},
                      FailingCase{"not-executable.txt", "exit 0\n", "Permission denied"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace tarnwick::detect::testing
