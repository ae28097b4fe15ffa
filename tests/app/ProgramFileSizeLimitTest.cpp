// The real program under a file size limit (ulimit -f): a write past it fails as on a full disk
// and is handled as such, where the kernel's SIGXFSZ would end the program on the spot.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "AppTestSupport.h"

namespace tarnwick::testing {
namespace {

TEST(ProgramFileSizeLimit, SettingsPastTheLimitAreNotWrittenAndTheProgramEndsInOrder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString program = ProgramPath();
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.setChildProcessModifier([] {
        // As a shell's ulimit -f does it: 16 bytes a file, and SIGXFSZ at its default, which
        // ends a program that does not ignore it.
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    // The close at the start writes the window's place and the watch box: more than 16 bytes.
    app.start(program, {QStringLiteral("--quit-after-start")});
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_TRUE(app.waitForFinished(60000)) << "the program did not end";
    ASSERT_EQ(app.exitStatus(), QProcess::NormalExit)
        << "ended by signal " << app.exitCode() << " (" << SIGXFSZ << " is SIGXFSZ)";
    EXPECT_EQ(app.exitCode(), 0);
    // The failed write left neither a cut-off settings file nor a staging copy.
    EXPECT_EQ(QDir(home.filePath(QStringLiteral("config/Tarnwick")))
                  .entryList(QDir::Files | QDir::Hidden),
              QStringList());
}

}  // namespace
}  // namespace tarnwick::testing
