// The disk guard in the program: a disk that runs short ends the recording cleanly, tells the
// user, and the detector watches on; a disk short before the activity records nothing.
#include <QDir>
#include <QFile>
#include <optional>

#include "language/Language.h"
#include "monitor/MonitorRig.h"
#include "support/MediaTools.h"
#include "support/NotificationTestBus.h"

namespace tarnwick::testing {
namespace {

struct ShortCase {
    bool shortFromTheStart;
    bool english;         // the English texts installed
    const char* message;  // how the box begins
    const char* caption;  // the caption held while the disk is short
};

class MonitorDiskGuard : public MonitorRig, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(MonitorDiskGuard, TellsTheUserAndWatchesOn) {
    std::optional<language::Translations> texts;
    if (GetParam().english) texts.emplace(language::Language::English);
    Put("Recording", "KeepFreeMBytes", "100");
    const QString logPath = dir.filePath(QStringLiteral("activity.log"));
    Put("Recording", "ActivityLog", logPath);
    ASSERT_NO_FATAL_FAILURE(StartWithAFilePerActivity());
    // The free space the guard sees: plenty, until the test takes it away.
    bool diskShort = GetParam().shortFromTheStart;
    form->Monitor().Activity().SetFreeSpaceQuery([&](const QString& folder) -> std::int64_t {
        EXPECT_EQ(folder, dir.path());
        return diskShort ? 5 * DiskGuard::kMByte : 100000 * DiskGuard::kMByte;
    });
    std::vector<int> states;
    int phase = 0;
    auto told = [&] {
        for (const RecordedBox& b : boxes.boxes) {
            if (b.text.startsWith(QString::fromUtf8(GetParam().message))) return true;
        }
        return false;
    };
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      const int st = monitor.MonitorState;
                      Track(states, st);
                      if (phase == 0 && st == 1) {
                          camera->Cross();
                          phase = 1;
                      } else if (phase == 1 && (diskShort || FramesRecorded() >= 3)) {
                          diskShort = true;
                          phase = 2;
                      } else if (phase == 2 && st == 1 && told() && BoxColour() == kBoxBlue) {
                          EXPECT_TRUE(Attention()) << "the activity goes on, unrecorded";
                          EXPECT_EQ(form->windowTitle(), kAppTitle + QStringLiteral(": ") +
                                                             QString::fromUtf8(GetParam().caption));
                          Key(Qt::Key_Escape);
                          phase = 3;
                      }
                  });
    ASSERT_EQ(phase, 3);
    EXPECT_EQ(StopMessages(), 1) << "stopped by ESC only";
    // The log's words are the same in every language: readers of the log look for them.
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(log.readAll())
            .contains(QStringLiteral("\tnot recorded: мало места на диске, запись не ведётся\n")));
    const QStringList made =
        QDir(dir.path()).entryList({QStringLiteral("MONITOR-*.avi")}, QDir::Files);
    if (GetParam().shortFromTheStart) {
        EXPECT_TRUE(made.isEmpty()) << made.join(u' ').toStdString();
        return;
    }
    ASSERT_EQ(made.size(), 1);
    // The frames the index counts, and those that decode.
    QString probe;
    ASSERT_TRUE(
        runTool(QStringLiteral("ffprobe"),
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=nb_frames,nb_read_frames", "-of", "csv=p=0", dir.filePath(made[0])},
                &probe));
    const QStringList counts = probe.trimmed().split(u',');
    ASSERT_EQ(counts.size(), 2) << probe.toStdString();
    EXPECT_GE(counts[1].toInt(), 3);
    EXPECT_EQ(counts[0], counts[1]) << "closed with its index";
}

INSTANTIATE_TEST_SUITE_P(
    When, MonitorDiskGuard,
    ::testing::Values(ShortCase{false, false, "Запись активности остановлена: на диске с папкой",
                                "мало места на диске, запись не ведётся"},
                      ShortCase{true, false, "Активность не записана: на диске с папкой",
                                "мало места на диске, запись не ведётся"},
                      ShortCase{true, true, "Activity not recorded: less than 10 MB is free",
                                "low disk space, not recording"}));

// An activity that the disk leaves unrecorded is still announced on the desktop, as one that
// is not recorded.
TEST_F(MonitorRig, AnActivityLeftUnrecordedForWantOfDiskIsStillNotified) {
    QTemporaryDir busDir;
    ASSERT_TRUE(busDir.isValid());
    test::PrivateSessionBus bus;
    if (!bus.Start(busDir.path())) GTEST_SKIP() << bus.Failure().toStdString();
    test::FakeNotificationService notifications(bus.Address(), {"body"});
    ASSERT_TRUE(notifications.Registered()) << notifications.Failure().toStdString();
    const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toLocal8Bit());
    Put("Motion Monitor", "CaptureType", "1");
    Put("Recording", "KeepFreeMBytes", "100");
    Start();
    ASSERT_TRUE(capFileSetCaptureFile(form->capwnd, captureFile.toUtf8().constData()));
    form->Monitor().Activity().SetFreeSpaceQuery(
        [](const QString&) -> std::int64_t { return 5 * DiskGuard::kMByte; });
    int phase = 0;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      const int st = monitor.MonitorState;
                      if (phase == 0 && st == 1) {
                          camera->Cross();
                          phase = 1;
                      } else if (phase == 1 && st == 1 && BoxColour() == kBoxBlue) {
                          Key(Qt::Key_Escape);
                          phase = 2;
                      }
                  });
    ASSERT_EQ(phase, 2);
    // The program waits for its last notice to be answered when it closes.
    form.reset();
    service.reset();
    qputenv("DBUS_SESSION_BUS_ADDRESS", before);
    // The activity's notice, as one not recorded, and the disk's own.
    const auto notices = notifications.Notices();
    ASSERT_EQ(notices.size(), 2u);
    int activity = 0;
    int disk = 0;
    for (const auto& notice : notices) {
        activity += notice.body.contains(QStringLiteral("Началась")) &&
                    notice.body.contains(QStringLiteral("Не записана"));
        disk += notice.body.contains(QStringLiteral("на диске с папкой"));
    }
    EXPECT_EQ(activity, 1);
    EXPECT_EQ(disk, 1);
}

// A floor that deleting cannot reach (no recording of ours to delete): the activities are
// recorded all the same while the disk has room, and the run says so once.
TEST_F(MonitorRig, AFloorThatDeletingCannotReachRecordsAllTheSameAndSaysSoOnce) {
    Put("Recording", "KeepFreeMBytes", "100");
    ASSERT_NO_FATAL_FAILURE(StartWithAFilePerActivity());
    form->Monitor().Activity().SetFreeSpaceQuery(
        [](const QString&) -> std::int64_t { return 50 * DiskGuard::kMByte; });
    const auto recordings = [&] {
        return QDir(dir.path()).entryList({QStringLiteral("MONITOR-*.avi")}, QDir::Files);
    };
    int phase = 0;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      const int st = monitor.MonitorState;
                      if (phase == 0 && st == kMonitorWatching) {
                          camera->Cross();
                          phase = 1;
                      } else if (phase == 1 && st == kMonitorWatching && !Attention() &&
                                 recordings().size() == 1) {
                          camera->Cross();
                          phase = 2;
                      } else if (phase == 2 && st == kMonitorWatching && !Attention() &&
                                 recordings().size() == 2) {
                          Key(Qt::Key_Escape);
                          phase = 3;
                      }
                  });
    ASSERT_EQ(phase, 3);
    int told = 0;
    for (const RecordedBox& b : boxes.boxes) {
        told += b.text.contains(QStringLiteral("Запись ведётся, пока свободно не меньше 10 МБ"));
        EXPECT_FALSE(b.text.contains(QStringLiteral("не записана")) ||
                     b.text.contains(QStringLiteral("остановлена:")))
            << b.text.toStdString();
    }
    EXPECT_EQ(told, 1);
}

// The disk guard's box left open: the detector does not wait for it. Space comes back while
// the box is open, and the next activity is recorded meanwhile; the run shows one box.
TEST_F(MonitorRig, ADiskBoxLeftOpenDoesNotStopTheRecordingOfTheNextActivity) {
    const QString logPath = dir.filePath(QStringLiteral("activity.log"));
    Put("Recording", "ActivityLog", logPath);
    Put("Recording", "KeepFreeMBytes", "100");
    HeldOpenBoxes held;
    messageFacade = &held;
    ASSERT_NO_FATAL_FAILURE(StartWithAFilePerActivity());
    bool diskShort = true;
    form->Monitor().Activity().SetFreeSpaceQuery([&](const QString&) -> std::int64_t {
        return diskShort ? 5 * DiskGuard::kMByte : 100000 * DiskGuard::kMByte;
    });
    const auto recordings = [&] {
        return QDir(dir.path()).entryList({QStringLiteral("MONITOR-*.avi")}, QDir::Files);
    };
    int phase = 0;
    bool recordedWhileOpen = false;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      const int st = monitor.MonitorState;
                      if (phase == 0 && st == kMonitorWatching) {
                          camera->Cross();
                          phase = 1;
                      } else if (phase == 1 && held.open) {
                          diskShort = false;  // space comes back while the box is open
                          phase = 2;
                      } else if (phase == 2 && st == kMonitorWatching && !Attention()) {
                          camera->Cross();
                          phase = 3;
                      } else if (phase == 3 && st == kMonitorWatching && !monitor.RecordingRuns &&
                                 !recordings().isEmpty()) {
                          recordedWhileOpen = held.open;
                          held.release = true;
                          phase = 4;
                      } else if (phase == 4 && !held.open) {
                          Key(Qt::Key_Escape);
                          phase = 5;
                      }
                  },
                  120000);
    ASSERT_EQ(phase, 5);
    EXPECT_TRUE(recordedWhileOpen);
    const QStringList made = recordings();
    ASSERT_EQ(made.size(), 1);
    const QMap<QString, QString> v = probeVideo(dir.filePath(made[0]));
    EXPECT_GE(v.value("nb_read_frames").toInt(), 3);
    // One box for the disk in the run, and the stop's own.
    int diskBoxes = 0;
    for (const RecordedBox& b : held.boxes)
        diskBoxes += b.text.contains(QStringLiteral("на диске"));
    EXPECT_EQ(diskBoxes, 1);
    int stops = 0;
    for (const RecordedBox& b : held.boxes) stops += b.text == "Датчик движения остановлен";
    EXPECT_EQ(stops, 1);
    // The log says the first activity was not recorded, and why.
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("\tnot recorded: мало места на диске")));
}

}  // namespace
}  // namespace tarnwick::testing
