// The real program closes in order when the desktop asks it to (SIGTERM at logout or shutdown,
// SIGINT from a terminal, SIGHUP when the terminal goes), and its window comes back where it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "AppTestSupport.h"

namespace tarnwick::testing {
namespace {

class ProgramClose : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        program_ = ProgramPath();
        ASSERT_TRUE(QFile::exists(program_)) << program_.toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) {
            GTEST_SKIP() << "xwininfo (x11-utils) is not installed";
        }
        ASSERT_TRUE(display_.Start()) << "Xvfb could not be started";
    }

    QString SettingsFile() const {
        return dir_.filePath(QStringLiteral("config/Tarnwick/Tarnwick.ini"));
    }

    // Starts the program, waits for its window to show (with its frame at `outer`, where a
    // window manager runs), sends `signalNumber` and waits for the program to end; the window
    // as it was last seen.
    std::optional<XWindowState> RunUntilSignal(int signalNumber,
                                               std::optional<QPoint> outer = std::nullopt) {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_.name());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(program_, {});
        if (!app.waitForStarted(10000)) {
            ADD_FAILURE() << "the program did not start";
            return std::nullopt;
        }
        std::optional<XWindowState> shown;
        const bool ready = WaitUntil([&] {
            shown = QueryWindow(display_.name(), QStringLiteral("Tarnwick"));
            return app.state() != QProcess::Running ||
                   (shown && shown->viewable &&
                    (!outer || (shown->frame && FrameCorner(*shown) == *outer)));
        });
        EXPECT_TRUE(ready && app.state() == QProcess::Running)
            << "no window shown" << (outer ? " with its frame at the stored place" : "");
        // processId() is 0 once the program has ended, and kill(0) would signal the whole
        // process group, the test runner included.
        if (app.processId() > 0) ::kill(static_cast<pid_t>(app.processId()), signalNumber);
        const bool ended = app.waitForFinished(30000);
        EXPECT_TRUE(ended) << "the program did not end on signal " << signalNumber;
        if (!ended) {
            app.kill();
            app.waitForFinished(5000);
            return std::nullopt;
        }
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "signal " << signalNumber;
        EXPECT_EQ(app.exitCode(), 0) << "signal " << signalNumber;
        return shown;
    }

    static QPoint FrameCorner(const XWindowState& w) {
        return {w.clientX - w.frame->left(), w.clientY - w.frame->top()};
    }

    QString Stored(const QString& key) const {
        return QSettings(SettingsFile(), QSettings::IniFormat).value(key).toString();
    }

    QTemporaryDir dir_;
    QString program_;
    PrivateDisplay display_;
};

TEST_F(ProgramClose, EachTerminationSignalSavesTheWatchBoxAndThePosition) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        QFile::remove(SettingsFile());
        RunUntilSignal(number);
        EXPECT_EQ(Stored("preferences/left"), "0") << "signal " << number;
        EXPECT_EQ(Stored("preferences/top"), "0") << "signal " << number;
        EXPECT_FALSE(Stored("ClipBox_/BoxWidth").isEmpty()) << "signal " << number;
        EXPECT_FALSE(Stored("ClipBox_/RegionWidth").isEmpty()) << "signal " << number;
    }
}

// A window manager that frames windows: openbox, started on the private display.
class WindowManager {
public:
    ~WindowManager() {
        if (wm_.state() != QProcess::NotRunning) {
            wm_.terminate();
            if (!wm_.waitForFinished(5000)) wm_.kill();
        }
    }
    // Empty when it runs, else why not.
    QString Start(const QString& display) {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) return QStringLiteral("openbox is not installed");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        wm_.setProcessEnvironment(env);
        wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm_.setStandardOutputFile(QProcess::nullDevice());
        wm_.start(openbox, {QStringLiteral("--sm-disable")});
        if (!wm_.waitForStarted(10000)) return QStringLiteral("openbox did not start");
        const bool managing = WaitUntil([&] {
            return wm_.state() == QProcess::Running &&
                   RunXTool(display, QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                       .contains(QStringLiteral("window id"));
        });
        return managing ? QString() : QStringLiteral("openbox did not take the display");
    }

private:
    QProcess wm_;
};

TEST_F(ProgramClose, WindowComesBackWhereItWasUnderAWindowManager) {
    WindowManager wm;
    if (const QString why = wm.Start(display_.name()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    // First start: the whole window, title bar included, at the top-left corner.
    const auto first = RunUntilSignal(SIGTERM, QPoint(0, 0));
    ASSERT_TRUE(first && first->frame);
    EXPECT_GT(first->frame->top(), 0) << "the window manager drew no title bar";
    EXPECT_EQ(FrameCorner(*first), QPoint(0, 0));
    EXPECT_EQ(Stored("preferences/left"), "0");
    EXPECT_EQ(Stored("preferences/top"), "0");

    // Somewhere else (200, 150 pixels at 15 twips a pixel): three restarts leave it there.
    {
        QSettings s(SettingsFile(), QSettings::IniFormat);
        s.setValue("preferences/left", "3000");
        s.setValue("preferences/top", "2250");
    }
    for (int start = 1; start <= 4; ++start) {
        const auto shown = RunUntilSignal(SIGTERM, QPoint(200, 150));
        ASSERT_TRUE(shown && shown->frame) << "start " << start;
        EXPECT_EQ(FrameCorner(*shown), QPoint(200, 150)) << "start " << start;
        EXPECT_EQ(Stored("preferences/left"), "3000") << "start " << start;
        EXPECT_EQ(Stored("preferences/top"), "2250") << "start " << start;
    }
}

}  // namespace
}  // namespace tarnwick::testing
