// Tarnwick: the desktop program. It makes the program-wide objects, shows the main window and
// runs until the main window has closed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "capture/frmMain.h"
#include "capture/mCapApp.h"
#include "monitor/mMonitor.h"
#include "platform/IniSettingsStore.h"
#include "platform/QtMessageBoxes.h"
#include "platform/capture/CaptureWindow.h"

namespace {

bool Empty(const char* value) {
    return value == nullptr || *value == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (Empty(std::getenv("QT_QPA_PLATFORM")) && Empty(std::getenv("DISPLAY")) &&
        Empty(std::getenv("WAYLAND_DISPLAY"))) {
        std::fputs(
            "tarnwick: no display (DISPLAY and WAYLAND_DISPLAY are empty).\n"
            "Start it from a desktop session, or on a virtual display with\n"
            "    xvfb-run -a -s \"-screen 0 1280x1024x24\" tarnwick\n"
            "or use the detector without a window, tarnwick-detect.\n",
            stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(tarnwick::kAppTitle);
    QApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));

    tarnwick::IniSettingsStore settings;
    tarnwick::QtMessageBoxes messages;
    tarnwick::CaptureService capture(&settings, &messages);
    tarnwick::MonitorModule monitor;
    tarnwick::CapAppModule capApp;

    tarnwick::frmMain form({settings, messages, capture, monitor, capApp});
    messages.setParentWindow(&form);
    form.Start();
    return app.exec();
}
