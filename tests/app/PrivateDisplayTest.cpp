// Tests that run real windows in parallel each get an X server of their own: two started at the
// same moment (as ctest -j starts them) are two servers, and each answers on its display.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <latch>
#include <thread>

#include "AppTestSupport.h"
#include "support/PrivateDisplay.h"

namespace tarnwick::testing {
namespace {

TEST(PrivateDisplay, TwoStartedAtOnceAreTwoServers) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "xwininfo (x11-utils) is not installed";
    // Each server is started, asked and stopped on one thread, as its process object wants; both
    // stay up until both have been asked.
    struct Seen {
        QString name;
        bool answers = false;
    };
    Seen seen[2];
    std::latch asked(2);
    auto run = [&](Seen& out) {
        PrivateDisplay display;
        if (display.Start()) {
            out.name = display.name();
            out.answers =
                RunXTool(display.name(), QStringLiteral("xwininfo"), {QStringLiteral("-root")})
                    .contains(QStringLiteral("the root window"));
        }
        asked.arrive_and_wait();
    };
    std::thread a(run, std::ref(seen[0]));
    std::thread b(run, std::ref(seen[1]));
    a.join();
    b.join();
    for (const Seen& s : seen) {
        ASSERT_FALSE(s.name.isEmpty()) << "a server did not start";
        EXPECT_TRUE(s.answers) << s.name.toStdString() << " does not answer";
    }
    EXPECT_NE(seen[0].name, seen[1].name);
}

}  // namespace
}  // namespace tarnwick::testing
