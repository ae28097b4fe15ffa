// A close that no person asked for: SIGTERM, SIGINT and SIGHUP while the detector is stopped,
// watches or records close the main window in order as the program wires them, with no message
// box, a recording that is complete, and the watch box and window keys written.
#include <csignal>

#include "monitor/MonitorRig.h"
#include "platform/TerminationSignals.h"
#include "support/MediaTools.h"

namespace tarnwick::testing {
namespace {

struct SignalCase {
    const char* name;
    int state;  // the detector's state when the signal comes
    int signal;
};

class MonitorSignals : public MonitorRig, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(MonitorSignals, CloseInOrderWithoutAClick) {
    const SignalCase& c = GetParam();
    Start();
    // As the program wires them.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, form.get(),
                     [this] { form->CloseUnattended(); });
    termination.Listen();
    // Keys that only a close writes, marked to see that it did.
    const QString boxSection = QStringLiteral("ClipBox_") + form->BoxIfAny()->BoxName();
    Put("preferences", "left", "unwritten");
    Put("preferences", "top", "unwritten");
    Put(boxSection, "BoxLeft", "unwritten");

    if (c.state == kMonitorStopped) {
        std::raise(c.signal);
    } else {
        bool raised = false;
        int phase = 0;
        RunWithScript([&] { Key(Qt::Key_Return); },
                      [&] {
                          const int st = monitor.MonitorState;
                          if (raised) return;
                          if (phase == 0 && st == kMonitorWatching) {
                              if (c.state == kMonitorWatching) {
                                  std::raise(c.signal);
                                  raised = true;
                                  return;
                              }
                              camera->Cross();
                              phase = 1;
                          } else if (phase == 1 && st == kMonitorRecording &&
                                     monitor.RecordingRuns && FramesRecorded() >= 2) {
                              std::raise(c.signal);
                              raised = true;
                          }
                      });
        ASSERT_TRUE(raised);
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->isVisible(); }, 30000))
        << "the main window did not close";

    EXPECT_EQ(monitor.MonitorState, kMonitorStopped);
    for (const RecordedBox& b : boxes.boxes) ADD_FAILURE() << "a box: " << b.text.toStdString();
    EXPECT_NE(Setting("preferences", "left"), "unwritten");
    EXPECT_NE(Setting("preferences", "top"), "unwritten");
    EXPECT_NE(Setting(boxSection, "BoxLeft"), "unwritten") << boxSection.toStdString();
    if (c.state == kMonitorRecording) {
        // Readable to its last frame: the index was written.
        const QMap<QString, QString> v = probeVideo(captureFile);
        EXPECT_GE(v.value("nb_read_frames").toInt(), 2) << captureFile.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MonitorSignals,
                         ::testing::Values(SignalCase{"StoppedTerm", kMonitorStopped, SIGTERM},
                                           SignalCase{"StoppedInt", kMonitorStopped, SIGINT},
                                           SignalCase{"StoppedHup", kMonitorStopped, SIGHUP},
                                           SignalCase{"WatchingTerm", kMonitorWatching, SIGTERM},
                                           SignalCase{"WatchingInt", kMonitorWatching, SIGINT},
                                           SignalCase{"WatchingHup", kMonitorWatching, SIGHUP},
                                           SignalCase{"RecordingTerm", kMonitorRecording, SIGTERM},
                                           SignalCase{"RecordingInt", kMonitorRecording, SIGINT},
                                           SignalCase{"RecordingHup", kMonitorRecording, SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::testing
