// The program's camera watchdog on a test camera that fails on a schedule: a camera that stops
// delivering or keeps sending the same picture is shown in the caption, sounds the alarm, is
// logged and reconnected, and is watched again once its frames come back; switched off, or
// with a failure shorter than the timeout, nothing of it shows.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <cmath>

#include "monitor/MonitorRig.h"
#include "support/MediaTools.h"

namespace tarnwick::testing {
namespace {

struct CameraCase {
    const char* name;
    bool frozen;          // the failing camera sends the same picture instead of none
    const char* timeout;  // "CameraTimeoutSeconds"; nullptr: the default (5)
    const char* raised;   // the state the log names; nullptr: none
    const char* caption;  // what the caption says of it meanwhile
};

class MonitorWatchdog : public MonitorRig, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(MonitorWatchdog, RaisesReconnectsAndWatchesAgain) {
    const CameraCase& c = GetParam();
    Put("Motion Monitor", "DoSound", "1");
    const QString logPath = dir.filePath(QStringLiteral("activity.log"));
    Put("Recording", "ActivityLog", logPath);
    if (c.timeout != nullptr) Put("Recording", "CameraTimeoutSeconds", c.timeout);
    // Once every 6 s of the steady clock the camera fails for 3 s.
    cameraScene.outageEverySeconds = 6;
    cameraScene.outageSeconds = 3;
    cameraScene.outageFrozen = c.frozen;
    Start();
    const auto failing = [this] {
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        return testCameraOutage(cameraScene, now);
    };
    const QString raisedTitle = kAppTitle + QStringLiteral(": ") + QString::fromUtf8(c.caption);
    bool raisedSeen = false;
    int phase = 0;
    std::uint64_t framesAfter = 0;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      if (monitor.MonitorState == kMonitorStopped) return;
                      if (c.raised != nullptr && form->windowTitle() == raisedTitle) {
                          raisedSeen = true;
                      }
                      if (phase == 0 && !failing()) {
                          phase = 1;  // watching a camera that delivers
                      } else if (phase == 1 && failing()) {
                          phase = 2;  // a failure begins while the detector runs
                      } else if (phase == 2 && !failing()) {
                          phase = 3;
                          framesAfter = monitor.FramesProcessed;
                      } else if (phase == 3 && monitor.FramesProcessed > framesAfter + 10 &&
                                 (c.raised == nullptr || form->windowTitle() == kAppTitle)) {
                          // Frames go through the detector again and the caption is the
                          // program's own again.
                          Key(Qt::Key_Escape);
                          phase = 4;
                      }
                  });
    ASSERT_EQ(phase, 4);

    QFile log(logPath);
    const QStringList lines =
        log.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)
            : QStringList();
    if (c.raised == nullptr) {
        EXPECT_EQ(camerasMade, 1) << "reconnected";
        EXPECT_EQ(sound.bells, 0);
        EXPECT_TRUE(lines.filter(QStringLiteral("\tcamera")).isEmpty())
            << lines.join(u'\n').toStdString();
        return;
    }
    EXPECT_TRUE(raisedSeen) << "caption " << raisedTitle.toStdString();
    EXPECT_GE(sound.bells, 1) << "alarm";
    EXPECT_GE(camerasMade, 2) << "reconnected";
    // Whole lines (indexOf takes exact matches): the local time, a tab, the state.
    const auto line = [](const QString& state) {
        return QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\t") +
                                  state);
    };
    const qsizetype raised = lines.indexOf(line(QString::fromLatin1(c.raised)));
    ASSERT_NE(raised, -1) << lines.join(u'\n').toStdString();
    EXPECT_NE(lines.indexOf(line(QStringLiteral("camera back")), raised), -1)
        << lines.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, MonitorWatchdog,
                         ::testing::Values(CameraCase{"StopsAndResumes", false, "1", "camera lost",
                                                      "нет кадров с камеры"},
                                           CameraCase{"Frozen", true, "1", "camera frozen",
                                                      "изображение с камеры застыло"},
                                           CameraCase{"Off", false, "0", nullptr, nullptr},
                                           // The default timeout (5 s) outlasts the 3 s failure.
                                           CameraCase{"DefaultOutlastsAShortFailure", false,
                                                      nullptr, nullptr, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// A camera that falls silent while an activity is recorded: no frame comes to end the
// recording, so the watchdog does. The caption says so while the camera is silent,
// the recording ends as a complete file, no new one begins until the frames come back, and then
// the activity is recorded again.
TEST_F(MonitorRig, ACameraSilentDuringARecordingEndsItAndIsRaised) {
    Put("Recording", "ActivityLog", dir.filePath(QStringLiteral("activity.log")));
    Put("Recording", "CameraTimeoutSeconds", "1");
    Put("Motion Monitor", "Seconds_KeepAttention", "60");
    Put("Motion Monitor", "CaptureType", "1");
    // Once every 16 s of the steady clock the camera falls silent for 8 s.
    cameraScene.outageEverySeconds = 16;
    cameraScene.outageSeconds = 8;
    Start();
    ASSERT_TRUE(capFileSetCaptureFile(form->capwnd, captureFile.toUtf8().constData()));
    const auto cycle = [] {
        return std::fmod(
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count(),
            16.0);
    };
    const QString lostTitle = kAppTitle + QStringLiteral(": нет кадров с камеры");
    bool lostWhileSilent = false;
    bool endedWhileSilent = false;
    bool recordedWhileLost = false;
    int phase = 0;
    RunWithScript(
        [&] { Key(Qt::Key_Return); },
        [&] {
            const int st = monitor.MonitorState;
            const double t = cycle();
            const bool silent = t < 8;
            if (phase == 0 && st == 1 && t > 9 && t < 12) {
                camera->Cross();  // recorded from a few seconds before the camera falls silent
                phase = 1;
            } else if (phase == 1 && st == 2) {
                phase = 2;
            } else if (phase == 2 && silent) {
                phase = 3;
            } else if (phase == 3 && silent) {
                if (form->windowTitle() == lostTitle) lostWhileSilent = true;
                if (st == 1 && !monitor.RecordingRuns) endedWhileSilent = true;
                if (endedWhileSilent && t > 1.5 && st == 2) recordedWhileLost = true;
            } else if (phase == 3 && !silent) {
                phase = 4;
            } else if (phase == 4 && st == 2 && FramesRecorded() >= 2) {
                // The activity, still held, is recorded again from the camera's new frames.
                form->Monitor().StopDetector();
                phase = 5;
            }
        },
        90000);
    ASSERT_EQ(phase, 5);
    EXPECT_TRUE(lostWhileSilent) << "the caption said so while the camera was silent";
    EXPECT_TRUE(endedWhileSilent) << "the recording ended while the camera was silent";
    EXPECT_FALSE(recordedWhileLost) << "no recording began while the camera was lost";
    const QStringList made =
        QDir(dir.path()).entryList({QStringLiteral("MONITOR-*.avi")}, QDir::Files, QDir::Name);
    ASSERT_EQ(made.size(), 2) << made.join(u' ').toStdString();
    for (const QString& file : made) {
        const QMap<QString, QString> v = probeVideo(dir.filePath(file));
        EXPECT_GE(v.value("nb_read_frames").toInt(), 1) << file.toStdString();
    }
}

}  // namespace
}  // namespace tarnwick::testing
