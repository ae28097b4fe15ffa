// The alarm sound: the desktop's "bell" through a private sound server, and the fallback where
// no server plays it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "platform/SoundSink.h"
#include "support/PrivateSoundServer.h"

namespace tarnwick {
namespace {

using testing::PrivateSoundServer;
using testing::ScopedSoundServer;

TEST(DesktopSoundSinkTest, WithoutASoundServerTheFallbackSounds) {
    int fallbacks = 0;
    // A sound driver that cannot be loaded sends every Bell to the fallback: two bells give a
    // count of 2.
    DesktopSoundSink sink([&] { ++fallbacks; }, "no-such-sound-driver");
    sink.Bell();
    sink.Bell();
    EXPECT_EQ(fallbacks, 2);
    EXPECT_FALSE(sink.lastBellPlayed());
}

TEST(DesktopSoundSinkTest, ASoundServerThatIsNotThereFallsBack) {
    QTemporaryDir dir;
    // The sound server address points into an empty temporary folder where nothing listens, so the
    // pulse driver fails and falls back once.
    ScopedSoundServer server("unix:" + dir.filePath("gone"));
    int fallbacks = 0;
    DesktopSoundSink sink([&] { ++fallbacks; }, "pulse");
    sink.Bell();
    EXPECT_FALSE(sink.lastBellPlayed());
    EXPECT_EQ(fallbacks, 1);
}

TEST(DesktopSoundSinkTest, APrivateSoundServerPlaysTheBell) {
    PrivateSoundServer server;
    QString why;
    const QString address = server.Start(why);
    // Skips with the reason given by Start when no private server can run here.
    if (address.isEmpty()) GTEST_SKIP() << why.toStdString();
    ScopedSoundServer use(address);
    int fallbacks = 0;
    DesktopSoundSink sink([&] { ++fallbacks; }, "pulse");
    sink.Bell();
    EXPECT_TRUE(sink.lastBellPlayed());
    sink.Bell();
    // A second bell plays too, and the fallback is never called.
    EXPECT_TRUE(sink.lastBellPlayed());
    EXPECT_EQ(fallbacks, 0);
}

}  // namespace
}  // namespace tarnwick
