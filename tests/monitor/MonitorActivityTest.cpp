// What the program keeps of each activity besides its recording: the log line, the snapshot
// beside a recording of its own, and the frames before the activity.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>

#include "monitor/MonitorRig.h"
#include "support/MediaTools.h"
#include "support/NotificationTestBus.h"

namespace tarnwick::testing {
namespace {

// Whether the test camera's red square shows in each frame of a recording.
std::vector<bool> ObjectSeen(const QString& file) {
    std::vector<bool> seen;
    for (double column : ObjectColumns(file)) seen.push_back(column >= 0);
    return seen;
}

class MonitorActivityRun : public MonitorRig, public ::testing::WithParamInterface<int> {
protected:
    // One crossing recorded into a file of its own, started once the ring holds its frames.
    QString RecordOneCrossing() {
        Put("Recording", "ActivityLog", dir.filePath(QStringLiteral("log/activity.log")));
        StartWithAFilePerActivity();
        int phase = 0;
        QString recording;
        RunWithScript([&] { Key(Qt::Key_Return); },
                      [&] {
                          const int st = monitor.MonitorState;
                          PreActivityFrames& ring = form->Monitor().Activity().PreFrames();
                          if (phase == 0 && st == 1 && ring.Size() == ring.Capacity()) {
                              camera->Cross();
                              phase = 1;
                          } else if (phase == 1 && st == 2) {
                              phase = 2;
                          } else if (phase == 2 && st == 1 && !Attention()) {
                              recording = form->Monitor().LastRecording();
                              Key(Qt::Key_Escape);
                              phase = 3;
                          }
                      });
        EXPECT_EQ(phase, 3);
        return recording;
    }
};

TEST_P(MonitorActivityRun, LogLineSnapshotAndTheSecondsBefore) {
    const int preSeconds = GetParam();
    if (preSeconds >= 0) Put("Recording", "PreSeconds", QString::number(preSeconds));
    const QString recording = RecordOneCrossing();
    ASSERT_FALSE(recording.isEmpty());

    QFile log(dir.filePath(QStringLiteral("log/activity.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    const QStringList fields = lines[0].split(u'\t');
    ASSERT_EQ(fields.size(), 6) << lines[0].toStdString();
    EXPECT_EQ(fields[3], recording);
    EXPECT_GT(fields[4].toInt(), 0);

    const QString snapshot = recording.chopped(4) + QStringLiteral(".jpg");
    const QImage picture(snapshot, "JPEG");
    EXPECT_EQ(picture.size(), QSize(640, 480)) << snapshot.toStdString();

    // Five frames a second ("FPS_Capture" 5): the ring's frames lead, taken before the object
    // entered, so the recording opens on the empty picture; without them it opens on the
    // object.
    const std::vector<bool> seen = ObjectSeen(recording);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(probeVideo(recording).value("nb_read_frames").toULongLong(), seen.size());
    EXPECT_EQ(seen.size(), FramesRecorded());
    if (preSeconds > 0) {
        EXPECT_FALSE(seen[0]) << "the oldest frame before the activity";
        EXPECT_GT(seen.size(), static_cast<std::size_t>(5 * preSeconds));
    } else {
        EXPECT_TRUE(seen[0]) << "the activity's own first frame";
    }
}

// -1: section "Recording" without PreSeconds (the default, none).
INSTANTIATE_TEST_SUITE_P(PreSeconds, MonitorActivityRun, ::testing::Values(-1, 1));

// The program's desktop notice at the beginning of an activity, on a private session bus: with
// its snapshot when "Notify" is absent (on), none when it is 0.
class MonitorActivityNotice : public MonitorActivityRun {};

TEST_F(MonitorActivityNotice, TheProgramNotifiesAnActivityWithItsSnapshotUnlessSwitchedOff) {
    struct Case {
        const char* name;
        const char* notify;  // nullptr: absent
        std::size_t notices;
    };
    const Case cases[] = {{"Notify absent", nullptr, 1}, {"Notify=0", "0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir busDir;
        ASSERT_TRUE(busDir.isValid());
        test::PrivateSessionBus bus;
        if (!bus.Start(busDir.path())) GTEST_SKIP() << bus.Failure().toStdString();
        test::FakeNotificationService notifications(bus.Address(), {"body"});
        ASSERT_TRUE(notifications.Registered()) << notifications.Failure().toStdString();
        const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toLocal8Bit());
        if (c.notify != nullptr) Put("Recording", "Notify", QString::fromLatin1(c.notify));
        const QString recording = RecordOneCrossing();
        // The program waits for its last notice to be answered when it closes.
        form.reset();
        service.reset();
        qputenv("DBUS_SESSION_BUS_ADDRESS", before);
        ASSERT_FALSE(recording.isEmpty());
        const auto notices = notifications.Notices();
        ASSERT_EQ(notices.size(), c.notices);
        if (c.notices == 0) continue;
        EXPECT_EQ(notices[0].appName.toStdString(), "Tarnwick");
        EXPECT_NE(notices[0].body.indexOf("Запись: " + recording), -1)
            << notices[0].body.toStdString();
        EXPECT_EQ(QUrl(notices[0].hints.value("image-path").toString()).toLocalFile().toStdString(),
                  (recording.chopped(4) + ".jpg").toStdString());
    }
}

}  // namespace
}  // namespace tarnwick::testing
