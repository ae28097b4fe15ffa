// The activity log in the order of its events while a box holds an event loop open: an
// activity's line is written on the frame where it ends, before anything that happens after it.
#include <QFile>
#include <QPointer>

#include "monitor/MonitorRig.h"
#include "support/MediaTools.h"

namespace tarnwick::testing {
namespace {

QStringList LogLines(const QString& path) {
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The index of the first line whose tab-separated fields number `fields` and of which the last
// is `last` (empty: any); -1 when there is none. An activity's line has six fields, a camera's
// two.
qsizetype LineOf(const QStringList& lines, int fields, const QString& last = {}) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u'\t');
        if (f.size() == fields && (last.isEmpty() || f.back() == last)) return i;
    }
    return -1;
}

// Calls `act` once, from the event loop, right after the first repaint of the main window that
// finds the recording running and the activity over: the frame on which the activity ended has
// been decided, and its recording has not returned yet.
class AfterTheActivitysLastFrame : public QObject {
public:
    AfterTheActivitysLastFrame(frmMain& form, std::function<void()> act)
        : form_(&form), act_(std::move(act)) {
        form.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && watched == form_ && event->type() == QEvent::Paint && Due()) {
            done_ = true;
            QTimer::singleShot(0, this, act_);
        }
        return false;
    }
    std::function<bool()> Due;

private:
    QPointer<frmMain> form_;
    std::function<void()> act_;
    bool done_ = false;
};

// A box opened right after the frame on which a recorded activity ended (a box of the detector
// queued meanwhile, or a dialog the user opens) holds the recording's sequence in its event loop.
// The camera falls silent while it is open, and the watchdog logs "camera lost": the activity's
// line, which names its recording, is in the log before that line, and before the box returns.
TEST_F(MonitorRig, AnActivitysLineComesBeforeTheCameraEventsAfterItWhileABoxIsOpen) {
    const QString logPath = dir.filePath(QStringLiteral("activity.log"));
    Put("Recording", "ActivityLog", logPath);
    Put("Recording", "CameraTimeoutSeconds", "1");
    HeldOpenBoxes held;
    held.hold = false;  // the detector's own boxes return at once; only the test's stays open
    messageFacade = &held;
    ASSERT_NO_FATAL_FAILURE(Start());

    QStringList whileOpen;  // the log while the box is open, once the camera is lost
    QStringList atReturn;   // the log as the box returns
    bool opened = false;
    AfterTheActivitysLastFrame boxAfterTheEnd(*form, [&] {
        opened = true;
        held.hold = true;
        held.show(QStringLiteral("A box left open"), kAppTitle, MsgIcon::Information,
                  MsgButtons::Ok);
        held.hold = false;
        atReturn = LogLines(logPath);
    });
    boxAfterTheEnd.Due = [this] {
        return monitor.MonitorState == kMonitorRecording && monitor.RecordingRuns && !Attention();
    };
    int phase = 0;
    RunWithScript(
        [&] { Key(Qt::Key_Return); },
        [&] {
            const int st = monitor.MonitorState;
            if (phase == 0 && st == kMonitorWatching) {
                camera->Cross();
                phase = 1;
            } else if (phase == 1 && held.open) {
                camera->Silence(true);
                phase = 2;
            } else if (phase == 2 &&
                       LineOf(LogLines(logPath), 2, QStringLiteral("camera lost")) != -1) {
                whileOpen = LogLines(logPath);
                held.release = true;
                phase = 3;
            } else if (phase == 3 && !held.open && camera.get() != nullptr) {
                camera->Silence(false);
                phase = 4;
            } else if (phase == 4 && st == kMonitorWatching &&
                       LineOf(LogLines(logPath), 2, QStringLiteral("camera back")) != -1) {
                Key(Qt::Key_Escape);
                phase = 5;
            }
        },
        120000);
    ASSERT_TRUE(opened) << "no box after the activity's last frame";
    ASSERT_EQ(phase, 5);

    const qsizetype activity = LineOf(whileOpen, 6);
    const qsizetype lost = LineOf(whileOpen, 2, QStringLiteral("camera lost"));
    ASSERT_NE(activity, -1) << "no activity line while the box was open:\n"
                            << whileOpen.join(u'\n').toStdString();
    EXPECT_LT(activity, lost) << whileOpen.join(u'\n').toStdString();
    EXPECT_EQ(whileOpen[activity].split(u'\t')[3], captureFile);
    EXPECT_NE(LineOf(atReturn, 6), -1) << "the box returned before the activity's line";

    // The whole log: the activity, the camera lost, the camera back, each once, in that order;
    // the recording named is complete.
    const QStringList lines = LogLines(logPath);
    qsizetype activities = 0;
    for (const QString& line : lines) activities += line.split(u'\t').size() == 6;
    EXPECT_EQ(activities, 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(LineOf(lines, 6), activity);
    EXPECT_EQ(LineOf(lines, 2, QStringLiteral("camera lost")), lost);
    EXPECT_GT(LineOf(lines, 2, QStringLiteral("camera back")), lost)
        << lines.join(u'\n').toStdString();
    EXPECT_GE(probeVideo(captureFile).value("nb_read_frames").toInt(), 1);
}

}  // namespace
}  // namespace tarnwick::testing
