// The real program on a private X server, driven by real key presses through xdotool: what the
// window tests of the detector and the journal share.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <string>

#include "support/PrivateDisplay.h"

namespace tarnwick::testing {

class ProgramWindowTest : public ::testing::Test {
protected:
    // Runs xdotool on the private display; its output.
    QString Xdo(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display.name());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The visible windows whose title matches the pattern.
    QStringList Windows(const QString& title) {
        return Xdo({"search", "--onlyvisible", "--name", title}).split('\n', Qt::SkipEmptyParts);
    }
    // Waits until `done` holds, while the program runs; a deadline, generous for a busy machine.
    bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && app.state() == QProcess::Running) {
            if (done()) return true;
            QThread::msleep(100);
        }
        return false;
    }
    // The titles of the visible windows, for a failure's message.
    std::string VisibleTitles() {
        QStringList titles;
        for (const QString& w : Windows(".")) titles << Xdo({"getwindowname", w});
        return titles.join(" | ").toStdString();
    }
    // A real key press into the window: the X server's input focus goes to it first.
    void PressInto(const QString& window, const QString& key) {
        Xdo({"windowfocus", "--sync", window});
        Xdo({"key", key});
    }

    void TearDown() override {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    QTemporaryDir dir;
    PrivateDisplay display;
    QProcess app;
};

}  // namespace tarnwick::testing
