// Tarnwick: the desktop program. It makes the program-wide objects, shows the main window and
// runs until the main window has closed.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/AppOptions.h"
#include "capture/mCapApp.h"
#include "language/Language.h"
#include "mainwindow/frmMain.h"
#include "monitor/mMonitor.h"
#include "platform/IniSettingsStore.h"
#include "platform/QtMessageBoxes.h"
#include "platform/TerminationSignals.h"
#include "platform/capture/CaptureWindow.h"
#include "review/JournalWindow.h"
#include "review/OpenJournal.h"

namespace {

bool Empty(const char* value) {
    return value == nullptr || *value == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer without a display.
    const tarnwick::app::AppOptions early = tarnwick::app::ParseAppOptions(argc, argv);
    if (early.help) {
        std::fputs(tarnwick::app::AppUsage().c_str(), stdout);
        return 0;
    }
    if (early.version) {
        std::fputs("tarnwick " TARNWICK_VERSION "\n", stdout);
        return 0;
    }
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
    // A write past the file size limit (ulimit -f) fails with EFBIG as on a full disk, so that a
    // capture, a recording or the settings end with their write error instead of the kernel's
    // SIGXFSZ ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    // What is left once Qt has taken its own options out.
    const tarnwick::app::AppOptions options = tarnwick::app::ParseAppOptions(argc, argv);
    if (!options.unknown.empty()) {
        std::fprintf(stderr, "tarnwick: unknown option \"%s\"\nTry 'tarnwick --help'.\n",
                     options.unknown.front().c_str());
        return 2;
    }
    // Russian texts as written, or English for a desktop in another language; installed before
    // the first window is made.
    const tarnwick::language::Choice language = tarnwick::language::ChooseFromEnvironment();
    if (!language.warning.isEmpty())
        std::fprintf(stderr, "tarnwick: %s\n", language.warning.toLocal8Bit().constData());
    const tarnwick::language::Translations texts(language.language);
    QApplication::setApplicationName(tarnwick::kAppTitle);
    QApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));
    // Lets a Wayland desktop match the window with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarnwick.Tarnwick"));

    // From here on SIGTERM, SIGINT and SIGHUP close the window in order, with no message box
    // and status 0, instead of ending the program; they are acted on once the main window has
    // loaded.
    tarnwick::TerminationSignals termination;

    tarnwick::IniSettingsStore settings;
    tarnwick::QtMessageBoxes messages;

    if (options.review) {
        tarnwick::review::JournalWindow* journal = tarnwick::review::OpenJournal(
            settings, QFile::decodeName(QByteArray::fromStdString(options.reviewLog)));
        messages.setParentWindow(journal);
        QObject::connect(&termination, &tarnwick::TerminationSignals::requested, journal,
                         &QWidget::close);
        termination.Listen();
        if (options.quitAfterStart) QTimer::singleShot(0, journal, &QWidget::close);
        return app.exec();
    }
    tarnwick::CaptureService capture(&settings, &messages);
    tarnwick::MonitorModule monitor;
    tarnwick::CapAppModule capApp;

    tarnwick::frmMain form({settings, messages, capture, monitor, capApp});
    messages.setParentWindow(&form);
    form.Start();
    QObject::connect(&termination, &tarnwick::TerminationSignals::requested, &form,
                     [&form] { form.CloseUnattended(); });
    // The session ends (logout, shutdown): closed in order before the forced kill that follows.
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &form, [&form] { form.CloseUnattended(); },
        Qt::DirectConnection);
    termination.Listen();
    // The same close as the window's close box, once the event loop runs.
    if (options.quitAfterStart) QTimer::singleShot(0, &form, &QWidget::close);
    return app.exec();
}
