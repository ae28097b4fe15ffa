// Pieces shared by the tests that run the real program: the program's path and what the X
// server says about a window (the private X server is support/PrivateDisplay.h).
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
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

#include "support/PrivateDisplay.h"

namespace tarnwick::testing {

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
