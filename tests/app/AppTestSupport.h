// Pieces shared by the tests that run the real program: a private X server, the program's path
// and what the X server says about a window.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <cstdlib>
#include <functional>
#include <optional>

namespace tarnwick::testing {

class PrivateDisplay {
public:
    ~PrivateDisplay() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }
    // Starts Xvfb on the first free display number from 140 on.
    bool Start() {
        for (int n = 140 + static_cast<int>(QCoreApplication::applicationPid() % 50); n < 260;
             ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) continue;
            server_.setProgram(QStringLiteral("Xvfb"));
            server_.setArguments({QStringLiteral(":%1").arg(n), QStringLiteral("-screen"),
                                  QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server_.start();
            if (!server_.waitForStarted(5000)) return false;
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000 && server_.state() == QProcess::Running) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                    name_ = QStringLiteral(":%1").arg(n);
                    return true;
                }
                QThread::msleep(50);
            }
            server_.kill();
            server_.waitForFinished(2000);
        }
        return false;
    }
    const QString& name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

// The tarnwick program of this build.
inline QString ProgramPath() {
    const char* binDir = std::getenv("TARNWICK_BIN_DIR");
    if (binDir == nullptr || *binDir == '\0') binDir = TARNWICK_DEFAULT_BIN_DIR;
    return QDir(QString::fromLocal8Bit(binDir)).filePath(QStringLiteral("tarnwick"));
}

// Polls `condition` every 50 ms until it holds or `ms` have passed.
inline bool WaitUntil(const std::function<bool()>& condition, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    return true;
}

// The output of an X client program (xwininfo, xprop) run against `display`; empty on failure.
inline QString RunXTool(const QString& display, const QString& program, const QStringList& args) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, args);
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// A top-level window named `name` as the X server shows it: its client area's screen position,
// whether it is mapped, and the frame that a window manager put around it (zeros without one).
struct XWindowState {
    int clientX = 0;
    int clientY = 0;
    bool viewable = false;
    std::optional<QMargins> frame;  // left, top, right, bottom; absent until the manager says
};

inline std::optional<XWindowState> QueryWindow(const QString& display, const QString& name) {
    const QString info =
        RunXTool(display, QStringLiteral("xwininfo"), {QStringLiteral("-name"), name});
    if (info.isEmpty()) return std::nullopt;
    auto number = [&](const char* label) {
        QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label)));
        return re.match(info).captured(1).toInt();
    };
    XWindowState state;
    state.clientX = number("Absolute upper-left X");
    state.clientY = number("Absolute upper-left Y");
    state.viewable = info.contains(QStringLiteral("IsViewable"));
    const QString extents =
        RunXTool(display, QStringLiteral("xprop"),
                 {QStringLiteral("-name"), name, QStringLiteral("_NET_FRAME_EXTENTS")});
    const auto m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"))
            .match(extents);
    if (m.hasMatch()) {
        state.frame = QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(),
                               m.captured(4).toInt());
    }
    return state;
}

}  // namespace tarnwick::testing
