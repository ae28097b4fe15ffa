// CPU share of the whole program while the motion detector runs on the 640x480, 25 fps test
// camera (offscreen platform, whole process: the camera's rendering thread included):
//  - watching with the detector views hidden,
//  - watching with all five views shown,
//  - recording an activity at 5 frames per second in Motion JPEG.
// Each figure is the process CPU time over the wall time of a window of `seconds` (default 10,
// first argument), as a percentage of one core.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "BenchTools.h"
#include "capture/mCapApp.h"
#include "mainwindow/frmMain.h"
#include "monitor/mMonitor.h"
#include "platform/MemorySettingsStore.h"
#include "platform/MessageBoxes.h"
#include "platform/capture/TestCamera.h"

using namespace tarnwick;
using namespace tarnwick::bench;

namespace {

class SilentBoxes : public MessageBoxes {
public:
    MsgAnswer show(const QString&, const QString&, MsgIcon, MsgButtons) override {
        return MsgAnswer::Ok;
    }
};

struct Figure {
    double cpuPercent = 0;
    double framesPerSecond = 0;  // through the detector
    int recorded = 0;
};

// One detector run: measures from the moment `ready` holds for `seconds` of wall time.
Figure Measure(bool viewsShown, bool recording, double seconds) {
    QTemporaryDir dir;
    MemorySettingsStore settings;
    SilentBoxes boxes;
    MonitorModule monitor;
    CapAppModule capApp;
    auto put = [&](const char* key, const QString& value) {
        settings.SaveSetting(kAppTitle, QStringLiteral("Motion Monitor"), QString::fromLatin1(key),
                             value);
    };
    put("CaptureTarget", dir.filePath(QStringLiteral("MONITOR.AVI")));
    put("FPS_Capture", QStringLiteral("5"));
    put("DoSound", QStringLiteral("0"));
    TestCameraScene scene;
    scene.crossingPeriodSeconds = 0;
    // A covered lens reacts on every frame (brightness spread), so the activity lasts.
    scene.lensCovered = recording;
    CaptureService service(
        &settings, &boxes,
        {{TestCameraDriver::driverName(), TestCameraDriver::driverVersion(),
          [scene] { return std::make_unique<TestCameraDriver>(nullptr, scene); }}});
    DetectorDeps detector;
    detector.parametersDialog = [] { return true; };
    frmMain form(MainWindowDeps{settings, boxes, service, monitor, capApp}, std::move(detector));
    form.Start();
    if (recording) form.capwnd->setCompression(AviCompression{"mjpeg", 75});
    if (viewsShown) form.Action("mnuFramesShow")->trigger();

    Figure figure;
    QElapsedTimer wall;
    double cpuStart = 0;
    bool measuring = false;
    std::uint32_t recordedStart = 0;
    std::uint64_t framesStart = 0;
    QTimer script;
    script.setInterval(50);
    QObject::connect(&script, &QTimer::timeout, [&] {
        const bool ready = recording ? monitor.RecordingRuns : monitor.MonitorState == 1;
        CAPSTATUS status{};
        if (!measuring && ready) {
            measuring = true;
            capGetStatus(form.capwnd, &status, sizeof status);
            recordedStart = status.dwCurrentVideoFrame;
            framesStart = monitor.FramesProcessed;
            cpuStart = ProcessCpuSeconds();
            wall.start();
        } else if (measuring && wall.elapsed() >= seconds * 1000) {
            const double elapsed = wall.elapsed() / 1000.0;
            figure.cpuPercent = (ProcessCpuSeconds() - cpuStart) / elapsed * 100;
            figure.framesPerSecond = (monitor.FramesProcessed - framesStart) / elapsed;
            capGetStatus(form.capwnd, &status, sizeof status);
            figure.recorded = static_cast<int>(status.dwCurrentVideoFrame - recordedStart);
            script.stop();
            form.Monitor().StopDetector();
        }
    });
    script.start();
    form.Monitor().mnuMonitor_Click();
    form.close();
    return figure;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::printf("Motion detector on the 640x480, 25 fps test camera, %.0f s each\n", seconds);
    std::printf("%-32s %8s %6s %14s\n", "mode", "CPU (%)", "goal", "frames/s seen");
    auto row = [](const char* mode, const Figure& f, const char* goal) {
        std::printf("%-32s %8.1f %6s %14.1f", mode, f.cpuPercent, goal, f.framesPerSecond);
        if (f.recorded > 0) std::printf("   (%d frames recorded)", f.recorded);
        std::printf("\n");
    };
    row("watching, views hidden", Measure(false, false, seconds), "< 10");
    row("watching, five views shown", Measure(true, false, seconds), "< 25");
    row("recording 5 fps Motion JPEG", Measure(false, true, seconds), "< 25");
    return 0;
}
