// The camera watchdog on a clock of its own: when a source that stops delivering or keeps
// delivering the same picture is raised, when the driver is to be reconnected, and when
// watching goes on again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/CameraWatchdog.h"

namespace tarnwick {
namespace {

enum class Feed { None, New, Same };

// Frames every 100 ms from `fromMs` up to (not including) `toMs`.
struct Span {
    int fromMs;
    int toMs;
    Feed feed;
};

struct WatchCase {
    const char* name;
    int timeoutSeconds;
    std::vector<Span> spans;  // no frame outside them
    int endMs;
    // What the watchdog said, in its order: "lost@T", "frozen@T", "back@T", "reconnect@T".
    std::vector<std::string> said;
};

class Watchdog : public ::testing::TestWithParam<WatchCase> {};

TEST_P(Watchdog, RaisesReconnectsAndResumesAsTheSourceDoes) {
    const WatchCase& c = GetParam();
    std::int64_t now = 0;
    CameraWatchdog dog([&] { return now; });
    dog.Start(c.timeoutSeconds);
    std::vector<std::string> said;
    for (now = 0; now <= c.endMs; now += 100) {
        Feed feed = Feed::None;
        for (const Span& s : c.spans) {
            if (now >= s.fromMs && now < s.toMs) feed = s.feed;
        }
        if (feed != Feed::None) dog.OnFrame(feed == Feed::Same);
        const auto say = [&](const char* what) {
            said.push_back(std::string(what).append("@").append(std::to_string(now)));
        };
        switch (dog.Check()) {
            case CameraEvent::Lost:
                say("lost");
                break;
            case CameraEvent::Frozen:
                say("frozen");
                break;
            case CameraEvent::Back:
                say("back");
                break;
            case CameraEvent::None:
                break;
        }
        if (dog.ReconnectDue()) say("reconnect");
    }
    EXPECT_EQ(said, c.said);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Watchdog,
    ::testing::Values(
        WatchCase{"Delivering", 5, {{0, 20000, Feed::New}}, 20000, {}},
        // The last frame at 900: lost 5 s later, reconnected at once and every 3 s, back with
        // the first frame that comes.
        WatchCase{
            "StopsThenResumes",
            5,
            {{0, 1000, Feed::New}, {13000, 20000, Feed::New}},
            20000,
            {"lost@5900", "reconnect@5900", "reconnect@8900", "reconnect@11900", "back@13000"}},
        // A source that never sends its first frame is lost as well.
        WatchCase{"NeverDelivers", 2, {}, 4000, {"lost@2000", "reconnect@2000"}},
        // The same picture from 1000 on: frozen once it has stayed for the timeout.
        WatchCase{"Frozen",
                  5,
                  {{0, 1000, Feed::New}, {1000, 9000, Feed::Same}, {9000, 12000, Feed::New}},
                  12000,
                  {"frozen@5900", "reconnect@5900", "reconnect@8900", "back@9000"}},
        // Frozen, then nothing at all: lost.
        WatchCase{"FrozenThenSilent",
                  2,
                  {{0, 500, Feed::New}, {500, 3000, Feed::Same}},
                  6000,
                  {"frozen@2400", "reconnect@2400", "lost@4900", "reconnect@4900"}},
        // Frames that come back unchanging: watching again, then frozen after the timeout.
        WatchCase{"BackButFrozen",
                  2,
                  {{0, 500, Feed::New}, {3000, 8000, Feed::Same}},
                  8000,
                  {"lost@2400", "reconnect@2400", "back@3000", "frozen@5000", "reconnect@5000",
                   "reconnect@8000"}},
        // 0 switches the watchdog off.
        WatchCase{"Off", 0, {{0, 1000, Feed::New}, {5000, 30000, Feed::Same}}, 30000, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Watchdog, NamesItsStates) {
    EXPECT_STREQ(CameraHealthText(CameraHealth::Lost), "camera lost");
    EXPECT_STREQ(CameraHealthText(CameraHealth::Frozen), "camera frozen");
    EXPECT_STREQ(CameraHealthText(CameraHealth::Delivering), "");
}

}  // namespace
}  // namespace tarnwick
