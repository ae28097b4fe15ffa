// The real program closes in order when the desktop asks it to (SIGTERM at logout or shutdown,
// SIGINT from a terminal, SIGHUP when the terminal goes), stopped, watching or recording, and
// its window comes back where it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <vector>

#include "AppTestSupport.h"
#include "platform/IniSettingsStore.h"
#include "platform/capture/CaptureDriver.h"
#include "platform/capture/TestCamera.h"
#include "support/MediaTools.h"
#include "support/TestCameraIndex.h"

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
    // window manager runs), calls `before` (the state the signal is to find the program in),
    // sends `signalNumber` and waits for the program to end; the window as it was last seen.
    std::optional<XWindowState> RunUntilSignal(int signalNumber,
                                               std::optional<QPoint> outer = std::nullopt,
                                               const std::function<void()>& before = {}) {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_.name());
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        // The windows' titles as written.
        env.insert(QStringLiteral("TARNWICK_LANGUAGE"), QStringLiteral("ru"));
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
        if (ready && before) before();
        // processId() is 0 once the program has ended, and kill(0) would signal the whole
        // process group, the test runner included.
        if (app.processId() > 0) ::kill(static_cast<pid_t>(app.processId()), signalNumber);
        const bool ended = app.waitForFinished(90000);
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

enum class RunState { Stopped, Watching, Recording };

struct SignalCase {
    const char* name;
    RunState state;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramSignal : public ProgramClose, public ::testing::WithParamInterface<SignalCase> {
protected:
    QString CaptureFile() const { return dir_.filePath(QStringLiteral("MONITOR.AVI")); }
    QString LogFile() const { return dir_.filePath(QStringLiteral("activity.log")); }

    // The settings of a run on the test camera, whose object crosses once, 3 s after the
    // start: the activity is held for a second and watched only, or held for ten minutes and
    // recorded (the recording runs until the signal).
    void Prepare(RunState state) {
        QFile::remove(SettingsFile());
        QFile::remove(CaptureFile());
        QFile::remove(LogFile());
        IniSettingsStore store(SettingsFile());
        store.SaveSetting("Tarnwick", "driver", "index",
                          QString::number(testing::TestCameraIndex()));
        const auto motion = [&](const char* key, const QString& value) {
            store.SaveSetting("Tarnwick", "Motion Monitor", key, value);
        };
        motion("CaptureTarget", CaptureFile());
        motion("DoCapture", state == RunState::Recording ? "1" : "0");
        motion("Seconds_KeepAttention", state == RunState::Recording ? "600" : "1");
        motion("FPS_Capture", "5");
        motion("DoSound", "0");
        for (const char* key : {"EdgePointsAround", "EdgeDiffPointsAround", "LumaDiffPointsAround"})
            motion(key, "3");
        // No further questions after OK.
        motion("VerifyMore", "0");
        store.SaveSetting("Tarnwick", "Recording", "ActivityLog", LogFile());
        TestCameraScene scene;
        scene.crossingPeriodSeconds = 100000;
        scene.firstCrossingSeconds = 3;
        scene.objectSpeed = 400;
        scene.save(store);
    }

    // xdotool on the private display; its output.
    QString Xdo(const QStringList& args) {
        return RunXTool(display_.name(), QStringLiteral("xdotool"), args).trimmed();
    }
    QString FirstWindow(const QString& title) {
        return Xdo({"search", "--onlyvisible", "--name", title}).section(u'\n', 0, 0);
    }
    void PressInto(const QString& window, const QString& key) {
        Xdo({"windowfocus", "--sync", window});
        Xdo({"key", key});
    }

    // ENTER into the main window and Enter into the parameters dialog: the detector starts.
    bool StartTheDetector() {
        const QString main = FirstWindow(QStringLiteral("^Tarnwick$"));
        if (main.isEmpty()) return false;
        PressInto(main, QStringLiteral("Return"));
        QString dialog;
        if (!WaitUntil(
                [&] {
                    dialog = FirstWindow(QStringLiteral("^Параметры датчика движения"));
                    return !dialog.isEmpty();
                },
                60000)) {
            return false;
        }
        PressInto(dialog, QStringLiteral("Return"));
        return WaitUntil(
            [&] { return FirstWindow(QStringLiteral("^Параметры датчика движения")).isEmpty(); },
            60000);
    }

    // The log's activity lines (six fields; a camera's line has two).
    QStringList ActivityLines() const {
        QFile log(LogFile());
        QStringList lines;
        if (!log.open(QIODevice::ReadOnly)) return lines;
        for (const QString& line : QString::fromUtf8(log.readAll()).split(u'\n')) {
            if (line.split(u'\t').size() == 6) lines << line;
        }
        return lines;
    }
};

// The signal ends the program with no input and status 0 in every state, the window's position
// and the watch box stored; a recording under way is ended as a complete file, and its activity
// is in the log.
TEST_P(ProgramSignal, EndsInOrderWithTheSettingsAndTheRecordingKept) {
    const SignalCase& c = GetParam();
    if (c.state != RunState::Stopped &&
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    }
    Prepare(c.state);
    RunUntilSignal(c.signal, std::nullopt, [&] {
        if (c.state == RunState::Stopped) return;
        ASSERT_TRUE(StartTheDetector()) << "ENTER and Enter did not start the detector";
        if (c.state == RunState::Watching) {
            // The crossing's activity has ended and is logged: the detector watches on.
            ASSERT_TRUE(WaitUntil([&] { return !ActivityLines().isEmpty(); }, 90000))
                << "no activity was logged";
            return;
        }
        // The recording has begun and grows.
        qint64 first = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                first = QFileInfo(CaptureFile()).size();
                return first > 0;
            },
            90000))
            << "nothing was recorded";
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo(CaptureFile()).size() > first; }, 60000))
            << "the recording did not grow";
    });
    EXPECT_EQ(Stored("preferences/left"), "0");
    EXPECT_EQ(Stored("preferences/top"), "0");
    EXPECT_FALSE(Stored("ClipBox_/BoxWidth").isEmpty());
    EXPECT_FALSE(Stored("ClipBox_/RegionWidth").isEmpty());
    if (c.state != RunState::Recording) {
        EXPECT_FALSE(QFile::exists(CaptureFile())) << "recorded while only watching";
        return;
    }
    // Complete: every frame decodes without an error, as many as its header says.
    QString errors;
    EXPECT_TRUE(runTool(QStringLiteral("ffmpeg"),
                        {"-v", "error", "-i", CaptureFile(), "-f", "null", "-"}, &errors));
    EXPECT_TRUE(errors.trimmed().isEmpty()) << errors.toStdString();
    QString counts;
    runTool(QStringLiteral("ffprobe"),
            {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=nb_frames,nb_read_frames", "-of", "csv=p=0", CaptureFile()},
            &counts);
    const QStringList n = counts.trimmed().split(u',');
    ASSERT_EQ(n.size(), 2) << counts.toStdString();
    EXPECT_GE(n[1].toInt(), 2) << counts.toStdString();
    EXPECT_EQ(n[0], n[1]) << "frames in the header, frames read";
    const QStringList activities = ActivityLines();
    ASSERT_EQ(activities.size(), 1) << activities.join(u'\n').toStdString();
    EXPECT_EQ(activities[0].split(u'\t')[3], CaptureFile());
}

INSTANTIATE_TEST_SUITE_P(StatesAndSignals, ProgramSignal,
                         ::testing::Values(SignalCase{"StoppedTerm", RunState::Stopped, SIGTERM},
                                           SignalCase{"StoppedInt", RunState::Stopped, SIGINT},
                                           SignalCase{"StoppedHup", RunState::Stopped, SIGHUP},
                                           SignalCase{"WatchingTerm", RunState::Watching, SIGTERM},
                                           SignalCase{"WatchingInt", RunState::Watching, SIGINT},
                                           SignalCase{"WatchingHup", RunState::Watching, SIGHUP},
                                           SignalCase{"RecordingTerm", RunState::Recording,
                                                      SIGTERM},
                                           SignalCase{"RecordingInt", RunState::Recording, SIGINT},
                                           SignalCase{"RecordingHup", RunState::Recording, SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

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
