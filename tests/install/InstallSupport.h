// Helpers of the install and package tests: where the installed tree is, and running a
// program with its output kept.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <string>

namespace tarnwick::install::testing {

struct ProgramRun {
    bool finished = false;  // ended by itself before the deadline
    int status = -1;        // exit status; -1 when it did not exit normally
    QString out;
    QString err;
};

inline std::string Describe(const QString& program, const QStringList& args,
                            const ProgramRun& run) {
    return (program + u' ' + args.join(u' ') +
            QStringLiteral("\nexit status %1%2\n")
                .arg(run.status)
                .arg(run.finished ? "" : " (did not end)") +
            QStringLiteral("standard output:\n") + run.out + QStringLiteral("standard error:\n") +
            run.err)
        .toStdString();
}

// Runs a program and waits for its end (two minutes at most; then it is killed).
inline ProgramRun RunProgram(
    const QString& program, const QStringList& args,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    ProgramRun run;
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        run.err = QStringLiteral("cannot start: ") + p.errorString();
        return run;
    }
    p.closeWriteChannel();
    run.finished = p.waitForFinished(120000);
    if (!run.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    if (run.finished && p.exitStatus() == QProcess::NormalExit) run.status = p.exitCode();
    return run;
}

inline bool HaveTool(const QString& name) {
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// The build installed as DESTDIR with the prefix /usr (the install_tree fixture).
inline QString InstallRoot() {
    if (const char* root = std::getenv("TARNWICK_INSTALL_ROOT"); root != nullptr && *root)
        return QString::fromLocal8Bit(root);
    return QStringLiteral(TARNWICK_INSTALL_ROOT);
}

// A path of the installed system, such as "/usr/bin/tarnwick", inside the install root.
inline QString Installed(const QString& path) {
    return InstallRoot() + path;
}

// The files (not folders) of a tree, as absolute paths of the installed system, sorted.
inline QStringList FilesUnder(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next().mid(root.size());
    files.sort();
    return files;
}

inline QString ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace tarnwick::install::testing
