// `tarnwick --review LOG`: the real program opens only the journal, on that log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "AppTestSupport.h"

namespace tarnwick::testing {
namespace {

// Runs the built program with HOME and every XDG directory inside a temporary tree, so the
// settings it saves on closing can be read back from there and nothing outside that tree is
// touched.
TEST(ProgramReview, OpensOnlyTheJournalAndKeepsItsPlaceInItsOwnSection) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString log = home.filePath(QStringLiteral("door.log"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A single tab-separated line, written and closed before the program starts, so the journal
    // has a log entry to load.
    file.write("2026-12-15 14:30:05\t2026-12-15 14:30:12\t7\t-\t12\t31\n");
    file.close();
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the windows open without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    // --quit-after-start makes the program close by itself once started, which lets
    // waitForFinished return; the closing is what saves the window places.
    app.start(ProgramPath(),
              {QStringLiteral("--review"), log, QStringLiteral("--quit-after-start")});
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_TRUE(app.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // The settings file sits under XDG_CONFIG_HOME, here home/config.
    QSettings ini(home.filePath(QStringLiteral("config/Tarnwick/Tarnwick.ini")),
                  QSettings::IniFormat);
    EXPECT_FALSE(ini.value(QStringLiteral("Journal/Geometry")).toString().isEmpty());
    // QStringList::filter matches substrings, so an empty result means no saved group name
    // contains "Motion Monitor".
    EXPECT_TRUE(ini.childGroups().filter(QStringLiteral("Motion Monitor")).isEmpty())
        << "the main window never opened";
}

}  // namespace
}  // namespace tarnwick::testing
