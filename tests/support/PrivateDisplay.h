// A private Xvfb server for tests that run real windows, apart from every other test's display.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

namespace tarnwick::testing {

class PrivateDisplay {
public:
    ~PrivateDisplay() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }
    // Starts Xvfb on a display number that the server picks and locks itself (-displayfd), so
    // that servers started at the same moment by parallel tests never share one; the number
    // arrives on the server's standard output once it accepts connections. Without -noreset the
    // server resets whenever its last client leaves, and a program connecting just then (while
    // a test's xwininfo disconnects) is turned away.
    bool Start() {
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start();
        if (!server_.waitForStarted(5000)) return false;
        QDeadlineTimer deadline(30000);
        QByteArray out;
        while (!out.contains('\n')) {
            if (deadline.hasExpired() ||
                (!server_.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
                 server_.state() != QProcess::Running)) {
                server_.kill();
                server_.waitForFinished(2000);
                return false;
            }
            out += server_.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok) return false;
        name_ = QStringLiteral(":%1").arg(number);
        return true;
    }
    const QString& name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

}  // namespace tarnwick::testing
