// An activity brings the main window back above the others without taking the keyboard focus:
// keys typed into another window stay there (space would silence the alarm, ESC stop the
// detector).
#include <QLineEdit>

#include "monitor/MonitorRig.h"

namespace tarnwick::testing {
namespace {

TEST_F(MonitorRig, AnActivityShowsTheWindowWithoutTakingTheFocus) {
    Start();
    QLineEdit other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other, 10000)) {
        GTEST_SKIP() << "this platform does not activate windows";
    }
    int phase = 0;
    bool shown = false;
    bool focusKept = true;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      const int st = monitor.MonitorState;
                      if (phase == 0 && st == kMonitorWatching) {
                          // The window is minimised and the user works elsewhere.
                          form->showMinimized();
                          other.activateWindow();
                          camera->Cross();
                          phase = 1;
                      } else if (phase == 1) {
                          if (Attention() && !form->isMinimized()) shown = true;
                          if (QApplication::activeWindow() == form.get()) focusKept = false;
                          if (shown && st == kMonitorWatching && !Attention()) {
                              Key(Qt::Key_Escape);
                              phase = 2;
                          }
                      }
                  });
    ASSERT_EQ(phase, 2);
    EXPECT_TRUE(shown) << "restored when the activity began";
    EXPECT_TRUE(focusKept) << "the main window took the keyboard focus";
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

}  // namespace
}  // namespace tarnwick::testing
