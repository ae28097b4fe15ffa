// The desktop notice of an activity: its text, its picture, and the switch that turns it off,
// against a private session bus with a recording notification service.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QUrl>

#include "monitor/ActivityNotices.h"
#include "support/NotificationTestBus.h"

namespace tarnwick {
namespace {

// Reads the text in the local time zone and returns seconds since the epoch, matching how the
// notice prints its times.
DateTime LocalTime(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toSecsSinceEpoch();
}

// The summary always names only the time of day. The body's second line is the recording path, or
// "Не записана" when there is no recording. The image is exactly the snapshot passed in, empty
// when there is none.
TEST(ActivityNotice, NamesTheTimeAndTheRecordingWithTheSnapshotAsPicture) {
    struct Case {
        const char* name;
        QString recording;
        QString snapshot;
        QString body;
    };
    const Case cases[] = {
        {"recorded, with a snapshot", "/video/MONITOR-20261215-143005.avi",
         "/video/MONITOR-20261215-143005.jpg",
         "Началась 2026-12-15 14:30:05\nЗапись: /video/MONITOR-20261215-143005.avi"},
        {"recorded into the capture file, no snapshot", "/video/MONITOR.AVI", "",
         "Началась 2026-12-15 14:30:05\nЗапись: /video/MONITOR.AVI"},
        {"not recorded", "", "", "Началась 2026-12-15 14:30:05\nНе записана"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivityRecord record;
        record.start = LocalTime("2026-12-15 14:30:05");
        record.end = record.start;
        record.recording = c.recording;
        const DesktopNotice notice = ActivityNotice(record, c.snapshot);
        EXPECT_EQ(notice.summary.toStdString(), "Активность в 14:30:05");
        EXPECT_EQ(notice.body.toStdString(), c.body.toStdString());
        EXPECT_EQ(notice.image.toStdString(), c.snapshot.toStdString());
    }
}

TEST(ActivityNotices, ABeginningActivityIsNotifiedOnlyWhileSwitchedOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::PrivateSessionBus bus;
    // A machine where no private bus can start skips the test rather than failing it.
    if (!bus.Start(dir.path())) GTEST_SKIP() << bus.Failure().toStdString();
    test::FakeNotificationService service(bus.Address(), {"body"});
    ASSERT_TRUE(service.Registered()) << service.Failure().toStdString();

    ActivityRecord record;
    record.start = LocalTime("2026-12-15 14:30:05");
    record.recording = dir.filePath("tarnwick-20261215-143005.avi");
    const QString snapshot = dir.filePath("tarnwick-20261215-143005.jpg");

    ActivityNotices notices(bus.Address());
    const ActivityListener listener = notices.Listener();
    ASSERT_TRUE(listener.began);
    struct Step {
        bool on;
        std::size_t noticesAfter;
    };
    // Each step sets the switch, then reports the same beginning. The count grows only on steps
    // that are on: off leaves 0, on makes 1, off keeps 1, on makes 2.
    const Step steps[] = {{false, 0}, {true, 1}, {false, 1}, {true, 2}};
    for (const Step& step : steps) {
        notices.SetOn(step.on);
        listener.began(record, snapshot);
        // Flush is called before counting so that a sent notice has reached the service.
        notices.Flush();
        ASSERT_EQ(service.Notices().size(), step.noticesAfter);
    }
    const auto seen = service.Notices();
    EXPECT_EQ(seen.at(0).summary.toStdString(), "Активность в 14:30:05");
    // The picture goes out as the "image-path" hint, with the snapshot given as a file URL rather
    // than a bare path.
    EXPECT_EQ(seen.at(0).hints.value("image-path").toString().toStdString(),
              QUrl::fromLocalFile(snapshot).toString().toStdString());
}

}  // namespace
}  // namespace tarnwick
