// The start command under keys that come faster than it works, and under a failure: a start
// under way ignores a second one, and a start that fails leaves the detector wholly stopped.
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <fstream>

#include "monitor/MonitorRig.h"

namespace tarnwick::testing {
namespace {

// ENTER keys queued during a start reach the key handler from the start's own passes of
// messages: they start nothing more, and one ESC stops the one run.
TEST_F(MonitorRig, QueuedEnterKeysDuringAStartGiveOneLoopAndOneEscStops) {
    Start();
    onDialog = [this] {
        for (int i = 0; i < 5; ++i) QueueKey(Qt::Key_Return);
    };
    int phase = 0;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      if (phase == 0 && monitor.MonitorState == kMonitorWatching) {
                          QueueKey(Qt::Key_Escape);
                          phase = 1;
                      }
                  });
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->Monitor().MaxLoopDepth(), 1);
    EXPECT_EQ(monitor.MonitorState, kMonitorStopped);
    EXPECT_EQ(StopMessages(), 1);
    EXPECT_TRUE(TopMenusShown());
    EXPECT_FALSE(form->Action("mnuMonitor")->isChecked());
}

// The run's box is left open (a short frame's) and the detector is stopped meanwhile: the run's
// loop waits below the box until it returns. An ENTER that reaches the window then starts no
// run inside the box; once the box has returned, ENTER starts the detector again.
TEST_F(MonitorRig, EnterAfterAStopWithTheRunsBoxOpenStartsNoRunInsideIt) {
    HeldOpenBoxes held;
    messageFacade = &held;
    Start();
    int phase = 0;
    bool marked = false;  // the queued ENTER has been handled
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      const int st = monitor.MonitorState;
                      if (phase == 0 && st == kMonitorWatching) {
                          camera->ShortenFrames(true);
                          phase = 1;
                      } else if (phase == 1 && held.open) {
                          camera->ShortenFrames(false);
                          held.hold = false;  // the stop's own box returns at once
                          Key(Qt::Key_Escape);
                          phase = 2;
                      } else if (phase == 2 && st == kMonitorStopped && held.open) {
                          // Queued: handled in the box's loop, as a key that comes meanwhile.
                          QueueKey(Qt::Key_Return);
                          QTimer::singleShot(0, form.get(), [&] { marked = true; });
                          phase = 3;
                      } else if (phase == 3 && marked) {
                          // A run begun by the key is stopped, so that the box can return.
                          if (st != kMonitorStopped) form->Monitor().StopDetector();
                          held.release = true;
                          phase = 4;
                      }
                  });
    ASSERT_EQ(phase, 4);
    EXPECT_EQ(dialogs, 1) << "the ENTER in the box started the detector";
    EXPECT_EQ(form->Monitor().MaxLoopDepth(), 1);
    EXPECT_EQ(monitor.MonitorState, kMonitorStopped);
    EXPECT_TRUE(TopMenusShown());

    phase = 0;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      if (phase == 0 && monitor.MonitorState == kMonitorWatching) {
                          Key(Qt::Key_Escape);
                          phase = 1;
                      }
                  });
    EXPECT_EQ(phase, 1) << "ENTER did not start the detector after the box";
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(form->Monitor().MaxLoopDepth(), 1);
}

// The bytes of this process's address space now.
std::uint64_t AddressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The frames kept before an activity need more memory than there is: the start fails with the
// reason, and the detector is left stopped as a whole (state 0, menus back, the box free, the
// item unchecked), so that it starts again once the setting is lowered.
TEST_F(MonitorRig, AStartWhoseRingFailsLeavesTheDetectorStoppedWithTheReasonShown) {
    // 60 s at 30 frames a second of 640 x 480 x 24: about 1.6 GB.
    Put("Recording", "PreSeconds", "60");
    Put("Motion Monitor", "FPS_Capture", "30");
    Start();
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
    onDialog = [&] {
        rlimit tight = before;
        tight.rlim_cur = AddressSpaceBytes() + 512ull * 1024 * 1024;
        if (before.rlim_max != RLIM_INFINITY && tight.rlim_cur > before.rlim_max) return;
        ::setrlimit(RLIMIT_AS, &tight);
    };
    RunWithScript([&] { Key(Qt::Key_Return); }, [] {});
    ::setrlimit(RLIMIT_AS, &before);
    onDialog = {};

    EXPECT_EQ(monitor.MonitorState, kMonitorStopped);
    EXPECT_TRUE(TopMenusShown());
    EXPECT_TRUE(BoxEnabled());
    EXPECT_EQ(BoxColour(), kBoxRed);
    EXPECT_FALSE(form->Action("mnuMonitor")->isChecked());
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_TRUE(boxes.boxes.back().text.contains(QStringLiteral("PreSeconds")))
        << boxes.boxes.back().text.toStdString();

    // Lowered, the detector starts and watches again.
    Put("Recording", "PreSeconds", "1");
    bool watched = false;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      if (monitor.MonitorState == kMonitorWatching && !watched) {
                          watched = true;
                          QueueKey(Qt::Key_Escape);
                      }
                  });
    EXPECT_TRUE(watched);
    EXPECT_EQ(monitor.MonitorState, kMonitorStopped);
}

}  // namespace
}  // namespace tarnwick::testing

namespace tarnwick::testing {
namespace {

// A close asked for while a recording runs on frames that are all skipped (too short for their
// format): the recording ends at the next frame, looked at or not, and the window closes; the
// close is not put off until a second one.
TEST_F(MonitorRig, ACloseDuringARecordingOfSkippedFramesIsNotPutOff) {
    Put("Recording", "CameraTimeoutSeconds", "0");
    Put("Motion Monitor", "Seconds_KeepAttention", "60");
    Start();
    const int phase = RunToRecording([&] {
        camera->ShortenFrames(true);
        form->close();
    });
    EXPECT_EQ(phase, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 30000));
    EXPECT_EQ(monitor.MonitorState, kMonitorStopped);
}

}  // namespace
}  // namespace tarnwick::testing
