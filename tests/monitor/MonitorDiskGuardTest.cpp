// The disk guard in the program: a disk that runs short ends the recording cleanly, tells the
// user, and the detector watches on; a disk short before the activity records nothing.
#include <QDir>
#include <QFile>

#include "monitor/MonitorRig.h"
#include "support/MediaTools.h"
#include "support/NotificationTestBus.h"

namespace tarnwick::testing {
namespace {

struct ShortCase {
    bool shortFromTheStart;
    const char* message;  // how the box begins
};

class MonitorDiskGuard : public MonitorRig, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(MonitorDiskGuard, TellsTheUserAndWatchesOn) {
    Put("Recording", "KeepFreeMBytes", "100");
    ASSERT_NO_FATAL_FAILURE(StartWithAFilePerActivity());
    // The free space the guard sees: plenty, until the test takes it away.
    bool diskShort = GetParam().shortFromTheStart;
    form->Monitor().Activity().SetFreeSpaceQuery([&](const QString& folder) -> std::int64_t {
        EXPECT_EQ(folder, dir.path());
        return diskShort ? 10 * DiskGuard::kMByte : 100000 * DiskGuard::kMByte;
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
                          Key(Qt::Key_Escape);
                          phase = 3;
                      }
                  });
    ASSERT_EQ(phase, 3);
    EXPECT_EQ(StopMessages(), 1) << "stopped by ESC only";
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
    ::testing::Values(ShortCase{false, "Запись активности остановлена: на диске с папкой"},
                      ShortCase{true, "Активность не записана: на диске с папкой"}));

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
        [](const QString&) -> std::int64_t { return 10 * DiskGuard::kMByte; });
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
    const auto notices = notifications.Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].body.indexOf(QStringLiteral("Not recorded")), -1)
        << notices[0].body.toStdString();
}

}  // namespace
}  // namespace tarnwick::testing
