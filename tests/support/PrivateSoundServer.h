// A private PulseAudio server for tests of sound, and the server address that the sound clients
// made while a ScopedSoundServer lives connect to.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tarnwick::testing {

// The sound server address for the sinks made while it lives.
class ScopedSoundServer {
public:
    explicit ScopedSoundServer(const QString& address) : before_(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", address.toLocal8Bit());
    }
    ~ScopedSoundServer() {
        if (before_.isNull()) {
            qunsetenv("PULSE_SERVER");
        } else {
            qputenv("PULSE_SERVER", before_);
        }
    }

private:
    QByteArray before_;
};

// A PulseAudio server of the test's own, with a null sink and a null source (silence) as its
// default input, on a socket in a temporary folder.
class PrivateSoundServer {
public:
    ~PrivateSoundServer() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(10000)) server_.kill();
            server_.waitForFinished(10000);
        }
    }
    // The server's address, or an empty text (with the reason in `why`) when it cannot start.
    QString Start(QString& why) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) {
            why = QStringLiteral("pulseaudio is not installed");
            return {};
        }
        if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
            why = QStringLiteral("pactl (pulseaudio-utils) is not installed");
            return {};
        }
        const QString socket = dir_.filePath(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        server_.setProcessEnvironment(env);
        server_.setProgram(program);
        server_.setArguments({"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                              "-L", "module-null-sink", "-L", "module-null-source", "-L",
                              "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start();
        const QString address = QStringLiteral("unix:") + socket;
        // Ready when it answers a client, not when its socket appears: on a loaded machine the
        // modules load for a while after that, and a client that comes too early is refused.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kReadyWithinMs && server_.state() != QProcess::NotRunning) {
            if (QFile::exists(socket) && Answers(address)) return address;
            server_.waitForReadyRead(100);
        }
        why = QStringLiteral("pulseaudio did not answer within %1 s: ").arg(kReadyWithinMs / 1000) +
              QString::fromLocal8Bit(server_.readAll());
        return {};
    }

private:
    static constexpr int kReadyWithinMs = 60000;

    // Whether the server at `address` answers a client's question.
    static bool Answers(const QString& address) {
        QProcess info;
        info.start(QStringLiteral("pactl"),
                   {QStringLiteral("--server=") + address, QStringLiteral("info")});
        return info.waitForFinished(30000) && info.exitStatus() == QProcess::NormalExit &&
               info.exitCode() == 0;
    }

    QTemporaryDir dir_;
    QProcess server_;
};

}  // namespace tarnwick::testing
