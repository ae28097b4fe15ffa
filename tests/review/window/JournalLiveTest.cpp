// The journal open on a real X server while tarnwick-detect records the built-in test camera
// into the log it follows: the new activity appears, first as being recorded, then with its
// recording and strip.
#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/MemorySettingsStore.h"
#include "review/JournalTable.h"
#include "review/JournalWindow.h"

namespace tarnwick::review {
namespace {

QString DetectProgram() {
    return QDir(qEnvironmentVariable("TARNWICK_BIN_DIR"))
        .filePath(QStringLiteral("tarnwick-detect"));
}

TEST(JournalLive, ANewActivityOfARunningDetectorAppears) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        GTEST_SKIP() << "needs a real X server (runs under xvfb-run), not "
                     << QGuiApplication::platformName().toStdString();
    }
    if (!QFile::exists(DetectProgram())) GTEST_SKIP() << "no " << DetectProgram().toStdString();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("activity.log"));
    const QString folder = dir.filePath(QStringLiteral("recordings"));
    ASSERT_TRUE(QDir().mkpath(folder));

    MemorySettingsStore settings;
    JournalServices services{
        settings, [] { return QDateTime::currentSecsSinceEpoch(); }, {}, {}, {}, 200};
    JournalWindow window(std::move(services), {log, dir.filePath(QStringLiteral("state.tsv")),
                                               dir.filePath(QStringLiteral("thumbnails"))});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    EXPECT_EQ(window.Table().rowCount(), 0);

    QProcess detector;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    detector.setProcessEnvironment(env);
    detector.setProcessChannelMode(QProcess::ForwardedChannels);
    // The test camera's object crosses within the first seconds; the run's end ends the
    // activity, which writes its line.
    detector.start(DetectProgram(),
                   {QStringLiteral("test"), QStringLiteral("--seconds"), QStringLiteral("12"),
                    QStringLiteral("--record"), folder, QStringLiteral("--activity-log"), log,
                    QStringLiteral("--notify"), QStringLiteral("0"),
                    QStringLiteral("--pre-seconds"), QStringLiteral("0")});
    ASSERT_TRUE(detector.waitForStarted(10000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Table().rowCount() >= 1; }, 120000))
        << "no activity appeared";
    EXPECT_TRUE(QTest::qWaitFor([&] { return detector.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(detector.exitCode(), 0);
    // Once the file has been quiet for a while it is an ordinary recording with its strip.
    const QModelIndex strip = window.Table().index(0, JournalTable::Frames);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window.Model().Activities()[0].file == FileState::Present &&
                   !window.Table().data(strip, Qt::DecorationRole).isNull();
        },
        120000))
        << window.Table().data(strip, Qt::DisplayRole).toString().toStdString();
    EXPECT_TRUE(window.findChildren<QMessageBox*>().isEmpty()) << "no box";
}

}  // namespace
}  // namespace tarnwick::review
