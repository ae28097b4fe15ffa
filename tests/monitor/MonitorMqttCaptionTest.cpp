// A broker that does not answer holds the caption for as long as the outage lasts: a stop and
// a new start keep the connection (and its outage), and no new note from the publisher comes to
// put the caption back, so the next run holds it on its own.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "monitor/MonitorRig.h"
#include "support/FreeLoopbackPort.h"

namespace tarnwick::testing {
namespace {

TEST_F(MonitorRig, ABrokerOutageHoldsTheCaptionAcrossAStopAndAStart) {
    const int port = FreeLoopbackPort(SOCK_STREAM);
    if (port == 0) GTEST_SKIP() << "no free TCP port on the loopback";
    Put("MQTT", "Host", "127.0.0.1");
    Put("MQTT", "Port", QString::number(port));
    Start();
    const QString outage = QStringLiteral("нет связи с брокером MQTT 127.0.0.1:%1").arg(port);
    bool told = false;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      if (!told && form->windowTitle().contains(outage)) {
                          told = true;
                          Key(Qt::Key_Escape);
                      }
                  });
    ASSERT_TRUE(told) << form->windowTitle().toStdString();

    // The second run: the outage goes on, and the caption says so while an activity records
    // (the recording's "Captured N frames..." does not replace it).
    int phase = 0;
    QString title;
    RunWithScript([&] { Key(Qt::Key_Return); },
                  [&] {
                      if (phase == 0 && monitor.MonitorState == kMonitorWatching) {
                          camera->Cross();
                          phase = 1;
                      } else if (phase == 1 && monitor.RecordingRuns && FramesRecorded() >= 3) {
                          title = form->windowTitle();
                          Key(Qt::Key_Escape);
                          phase = 2;
                      }
                  });
    ASSERT_EQ(phase, 2);
    EXPECT_TRUE(title.contains(outage)) << title.toStdString();
}

}  // namespace
}  // namespace tarnwick::testing
