// tarnwick-detect on the built-in test camera with the parameters the dialog stores when a new
// user takes its defaults (neighbour counts 1, where the loader's are 3): the camera's sensor
// noise alone reacts on no frame, so each crossing gives one activity that starts and ends.
#include <fstream>
#include <string>
#include <vector>

#include "DetectTestSupport.h"
#include "settings/MotionSettings.h"

namespace tarnwick::detect::testing {
namespace {

struct SceneCase {
    const char* name;
    const char* size;
};

class DetectTestCamera : public ::testing::TestWithParam<SceneCase> {};

TEST_P(DetectTestCamera, EachCrossingGivesOneActivityThatEnds) {
    const SceneCase& c = GetParam();
    TempDir dir;
    const std::string settings = dir / "settings.ini";
    {
        std::ofstream ini(settings);
        ini << "[Motion%20Monitor]\n";
        for (const MotionKey& row : MotionKeys()) {
            if (IsLoaded(row)) ini << row.key << "=" << row.dialogDefault << "\n";
        }
        // 10 frames a second, the scene's own noise. A crossing takes at most 0.9 s (80 px at
        // 800 px/s over 640), one starts every 6 s from 0.5 s: the activity, kept 3 s after
        // the last change (seconds counted whole), ends before the next crossing, and the last
        // (from 12.5 s) by 17.4 s, before the run's end at 18.3 s of the camera's time.
        ini << "[test%20camera]\nfps=10\nfirst=0.5\nperiod=6\nspeed=800\nobject%20size=80\n";
    }
    const std::string rows = dir / "rows.csv";
    const RunResult run = RunDetectProgram(dir, {"--settings", settings, "--size", c.size,
                                                 "--seconds", "18.3", "--csv", rows, "test"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<ActivityLine> activities = ParseActivities(run.out);
    ASSERT_EQ(activities.size(), 3u) << run.out;
    for (std::size_t i = 0; i < activities.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(activities[i].last, activities[i].first) << run.out;
        if (i + 1 < activities.size()) {
            EXPECT_LT(activities[i].last, activities[i + 1].first);
        }
    }
    // The last ended of itself, not with the run: its last active frame lies well before the
    // run's last frame (one row per frame after the heading).
    std::ifstream csv(rows);
    long long frames = -1;
    for (std::string line; std::getline(csv, line);) ++frames;
    EXPECT_LT(activities.back().last + 5, frames - 1) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Sizes, DetectTestCamera,
                         ::testing::Values(SceneCase{"Small", "320x240"},
                                           SceneCase{"Large", "640x480"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::detect::testing
