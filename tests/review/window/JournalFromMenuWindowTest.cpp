// The real program on a private X server: the detector watches the test camera and records its
// crossings, Ctrl+J opens the journal meanwhile (the detector hides the "Файл" menu), and the
// activity that the detector logs afterwards appears in the journal's list: a key press in the
// list chooses it, which marks it seen in the data folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "activitylog/ActivityLogFormat.h"
#include "platform/IniSettingsStore.h"
#include "platform/capture/CaptureDriver.h"
#include "platform/capture/TestCamera.h"
#include "support/ProgramWindowTest.h"
#include "support/TestCameraIndex.h"

namespace tarnwick::testing {
namespace {

class JournalFromMenuWindowTest : public ProgramWindowTest {
protected:
    // The first activity line of the log, empty while there is none.
    std::optional<activitylog::ActivityLine> FirstActivity(const QString& log) {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            const auto parsed = activitylog::ParseLogLine(line.toStdString());
            if (const auto* a = std::get_if<activitylog::ActivityLine>(&parsed)) return *a;
        }
        return std::nullopt;
    }
};

TEST_F(JournalFromMenuWindowTest, CtrlJOpensItWhileTheDetectorRecordsAndTheNewActivityAppears) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    }
    ASSERT_TRUE(dir.isValid());
    const QString program =
        QDir(qEnvironmentVariable("TARNWICK_BIN_DIR")).filePath(QStringLiteral("tarnwick"));
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    ASSERT_TRUE(display.Start()) << "Xvfb could not be started";

    const QString config = dir.filePath("config");
    const QString log = dir.filePath("activity.log");
    {
        IniSettingsStore store(QDir(config).filePath("Tarnwick/Tarnwick.ini"));
        store.SaveSetting("Tarnwick", "driver", "index",
                          QString::number(testing::TestCameraIndex()));
        store.SaveSetting("Tarnwick", "Motion Monitor", "CaptureTarget",
                          dir.filePath("MONITOR.AVI"));
        store.SaveSetting("Tarnwick", "Motion Monitor", "Seconds_KeepAttention", "1");
        store.SaveSetting("Tarnwick", "Motion Monitor", "FPS_Capture", "5");
        store.SaveSetting("Tarnwick", "Motion Monitor", "DoSound", "0");
        for (const char* key : {"EdgePointsAround", "EdgeDiffPointsAround", "LumaDiffPointsAround"})
            store.SaveSetting("Tarnwick", "Motion Monitor", key, "3");
        store.SaveSetting("Tarnwick", "Motion Monitor", "VerifyMore", "0");
        store.SaveSetting("Tarnwick", "Recording", "ActivityLog", log);
        TestCameraScene scene;
        scene.crossingPeriodSeconds = 5;
        scene.firstCrossingSeconds = 6;
        scene.objectSpeed = 400;
        scene.save(store);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", dir.path());
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(program, {});
    ASSERT_TRUE(app.waitForStarted(10000));

    QString main;
    ASSERT_TRUE(WaitFor([&] {
        const QStringList w = Windows("^Tarnwick$");
        if (w.size() == 1) main = w.front();
        return !main.isEmpty();
    })) << "the main window did not appear";
    // ENTER starts the detector, Enter confirms its parameters.
    PressInto(main, "Return");
    QString dialog;
    ASSERT_TRUE(WaitFor([&] {
        const QStringList w = Windows("^Параметры датчика движения");
        if (!w.isEmpty()) dialog = w.front();
        return !dialog.isEmpty();
    })) << "ENTER did not open the parameters dialog";
    PressInto(dialog, "Return");
    ASSERT_TRUE(WaitFor([&] { return Windows("^Параметры датчика движения").isEmpty(); }))
        << "Enter did not confirm the dialog; windows: " << VisibleTitles();

    // The detector runs: the journal is opened by its key.
    PressInto(main, "ctrl+j");
    QString journal;
    ASSERT_TRUE(WaitFor([&] {
        const QStringList w = Windows("^Журнал активности$");
        if (!w.isEmpty()) journal = w.front();
        return !journal.isEmpty();
    })) << "Ctrl+J did not open the journal; windows: "
        << VisibleTitles();

    // The detector records a crossing and logs it once the activity ends.
    std::optional<activitylog::ActivityLine> first;
    ASSERT_TRUE(WaitFor([&] { return (first = FirstActivity(log)).has_value(); }, 120000))
        << "no activity was logged; windows: " << VisibleTitles();

    // The journal follows the log: the new row is there to be chosen, and choosing it marks it
    // seen.
    const QString state = dir.filePath("data/Tarnwick/journal-state.tsv");
    const QByteArray seen =
        QByteArray("seen\t") + QByteArray::fromStdString(activitylog::FormatLogTime(first->start)) +
        '\t' + QByteArray::fromStdString(activitylog::FormatLogTime(first->end));
    EXPECT_TRUE(WaitFor(
        [&] {
            PressInto(journal, "Down");
            QFile file(state);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains(seen);
        },
        60000))
        << "the logged activity did not appear in the journal";
    EXPECT_EQ(app.state(), QProcess::Running);
}

}  // namespace
}  // namespace tarnwick::testing
