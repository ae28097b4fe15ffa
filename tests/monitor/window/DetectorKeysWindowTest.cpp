// The real program on a private X server, driven by real key presses sent through the X server
// (xdotool): ENTER starts the detector, Enter confirms the parameters dialog, the test camera's
// object crosses the picture and is recorded, ESC stops the detector. The recorded file is then
// checked with ffprobe.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/IniSettingsStore.h"
#include "platform/capture/CaptureDriver.h"
#include "platform/capture/TestCamera.h"
#include "support/MediaTools.h"
#include "support/ProgramWindowTest.h"
#include "support/TestCameraIndex.h"

namespace tarnwick::testing {
namespace {

using DetectorKeysWindowTest = ProgramWindowTest;

TEST_F(DetectorKeysWindowTest, EnterStartsEscStopsAndTheCrossingIsRecorded) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    }
    ASSERT_TRUE(dir.isValid());
    const QString program =
        QDir(QString::fromLocal8Bit(std::getenv("TARNWICK_BIN_DIR"))).filePath("tarnwick");
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    ASSERT_TRUE(display.Start()) << "Xvfb could not be started";

    // The settings: the test camera with one object crossing 3 s after the start, a short
    // activity hold, the capture file in the test's folder. One crossing only: ESC is not acted
    // on while a recording runs, so a second crossing that began its recording between the end
    // of the first and the key press (a loaded machine) would swallow the ESC.
    const QString config = dir.filePath("config");
    const QString captureFile = dir.filePath("MONITOR.AVI");
    {
        IniSettingsStore store(QDir(config).filePath("Tarnwick/Tarnwick.ini"));
        store.SaveSetting("Tarnwick", "driver", "index",
                          QString::number(testing::TestCameraIndex()));
        store.SaveSetting("Tarnwick", "Motion Monitor", "CaptureTarget", captureFile);
        store.SaveSetting("Tarnwick", "Motion Monitor", "Seconds_KeepAttention", "1");
        store.SaveSetting("Tarnwick", "Motion Monitor", "FPS_Capture", "5");
        store.SaveSetting("Tarnwick", "Motion Monitor", "DoSound", "0");
        // The neighbour filters of the stored settings' defaults: the dialog's own (1) let the
        // test camera's sensor noise react on every frame.
        for (const char* key : {"EdgePointsAround", "EdgeDiffPointsAround", "LumaDiffPointsAround"})
            store.SaveSetting("Tarnwick", "Motion Monitor", key, "3");
        // No further questions after OK: the keys are ENTER, Enter and ESC.
        store.SaveSetting("Tarnwick", "Motion Monitor", "VerifyMore", "0");
        TestCameraScene scene;
        scene.crossingPeriodSeconds = 100000;
        scene.firstCrossingSeconds = 3;
        scene.objectSpeed = 400;
        scene.save(store);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", config);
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

    // A recording is made when the object crosses; the caption shows the capture's status while
    // it runs and the application title again once it has ended. Ended: the title is back and
    // the file has not grown over several polls (a recording at 5 frames a second grows every
    // 200 ms).
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(captureFile).size() > 0; }, 30000))
        << "nothing was recorded";
    qint64 size = -1;
    int unchanged = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            const qint64 now = QFileInfo(captureFile).size();
            unchanged = now == size && Windows("^Tarnwick$").contains(main) ? unchanged + 1 : 0;
            size = now;
            return unchanged >= 5;
        },
        30000))
        << "the recording did not end; windows: " << VisibleTitles() << "; size " << size;

    PressInto(main, "Escape");
    // The stop message appears as a second window with the application title (the main window's
    // own caption may show the status of a recording that the next crossing began meanwhile).
    ASSERT_TRUE(WaitFor([&] {
        const QStringList w = Windows("^Tarnwick$");
        return std::any_of(w.begin(), w.end(), [&](const QString& id) { return id != main; });
    })) << "ESC did not stop the detector; windows: "
        << VisibleTitles();
    app.kill();
    app.waitForFinished(5000);

    const QMap<QString, QString> v = probeVideo(captureFile);
    EXPECT_EQ(v.value("width"), "640");
    EXPECT_EQ(v.value("height"), "480");
    EXPECT_GE(v.value("nb_read_frames").toInt(), 3);
}

}  // namespace
}  // namespace tarnwick::testing
