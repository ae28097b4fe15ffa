// Runs a test of this test program again in a child process under another locale. Qt reads the
// locale once per process, so a test of what the program does under LANG=… starts itself anew:
// the child test runs only when `childVariable` is set, and prints what it saw as NAME=VALUE
// lines for the parent to compare.
#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tarnwick::testing {

struct LocaleChildRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString error;  // why it did not finish
    // The NAME=VALUE lines of `out` (the first '=' splits).
    QMap<QString, QString> reported;
};

// `set` holds NAME=VALUE pairs; every locale variable and TARNWICK_LANGUAGE not in it is
// removed, so that the child sees only the locale of the row.
inline LocaleChildRun RunUnderLocale(const QStringList& set, const QString& childVariable,
                                     const QString& gtestFilter) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "TARNWICK_LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    for (const QString& pair : set) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    env.insert(childVariable, QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + gtestFilter});
    LocaleChildRun run;
    run.finished = child.waitForFinished(120000);
    if (!run.finished) {
        run.error = child.errorString();
        child.kill();
        child.waitForFinished();
    }
    run.exitCode = child.exitCode();
    run.out = QString::fromUtf8(child.readAllStandardOutput());
    for (const QString& line : run.out.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) run.reported.insert(line.left(eq), line.mid(eq + 1));
    }
    return run;
}

}  // namespace tarnwick::testing
