// The installed tree (cmake --install with DESTDIR and the prefix /usr): every file where the
// desktop, man and systemd look for it, and the programs run from there.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include "install/InstallSupport.h"
#include "tools/DetectTestSupport.h"

namespace tarnwick::install::testing {
namespace {

const QString kVersion = QStringLiteral(TARNWICK_PROJECT_VERSION);
const QString kUnit = QStringLiteral("/usr/" TARNWICK_UNIT_DIR "/tarnwick-detect@.service");

TEST(InstallTree, HoldsEveryFileWhereTheSystemLooksForIt) {
    struct Entry {
        const char* path;
        bool executable;
    };
    const Entry entries[] = {
        {"/usr/bin/tarnwick", true},
        {"/usr/bin/tarnwick-detect", true},
        {"/usr/share/applications/org.tarnwick.Tarnwick.desktop", false},
        {"/usr/share/icons/hicolor/scalable/apps/org.tarnwick.Tarnwick.svg", false},
        {"/usr/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml", false},
        {"/usr/share/man/man1/tarnwick.1.gz", false},
        {"/usr/share/man/man1/tarnwick-detect.1.gz", false},
        {"/usr/share/doc/tarnwick/copyright", false},
        {"/usr/share/doc/tarnwick/changelog.gz", false},
        {"/usr/share/doc/tarnwick/examples/camera.ini", false},
        {"/usr/share/doc/tarnwick/examples/camera.conf", false},
    };
    for (const Entry& e : entries) {
        QFileInfo info(Installed(QString::fromLatin1(e.path)));
        EXPECT_TRUE(info.isFile()) << e.path;
        EXPECT_EQ(info.isExecutable(), e.executable) << e.path;
    }
    EXPECT_TRUE(QFileInfo(Installed(kUnit)).isFile()) << kUnit.toStdString();
}

// The version is set once, in the project() call of CMakeLists.txt; everything that shows
// one takes it from there.
TEST(InstallTree, EveryVersionIsTheProjectVersion) {
    for (const char* program : {"tarnwick", "tarnwick-detect"}) {
        const QString path = Installed(QStringLiteral("/usr/bin/") + QLatin1String(program));
        ProgramRun run = RunProgram(path, {QStringLiteral("--version")});
        EXPECT_EQ(run.status, 0) << Describe(path, {"--version"}, run);
        EXPECT_EQ(run.out, QLatin1String(program) + u' ' + kVersion + u'\n');
    }
    const QString metainfo = ReadAll(
        Installed(QStringLiteral("/usr/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml")));
    EXPECT_TRUE(metainfo.contains(QStringLiteral("<release version=\"%1\"").arg(kVersion)))
        << metainfo.toStdString();
    ProgramRun changelog = RunProgram(
        QStringLiteral("gzip"),
        {QStringLiteral("-dc"), Installed(QStringLiteral("/usr/share/doc/tarnwick/changelog.gz"))});
    EXPECT_TRUE(changelog.out.startsWith(QStringLiteral("tarnwick (%1) ").arg(kVersion)))
        << changelog.out.toStdString();
}

// The installed program, started as the service unit starts it: the unit's ExecStart with
// the instance's settings file, its recordings folder and a clip as the source.
TEST(InstallTree, DetectRunsAsTheServiceStartsIt) {
    using detect::testing::kCrossingLastFrame;
    if (!detect::testing::HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg command is not installed";
    detect::testing::TempDir dir;
    const std::string clip = detect::testing::MakeCrossingClip(dir);
    QDir base(QString::fromStdString(dir.path().string()));
    ASSERT_TRUE(base.mkpath(QStringLiteral("etc")) && base.mkpath(QStringLiteral("state")));
    QFile settings(base.filePath(QStringLiteral("etc/yard.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Motion Monitor]\nSeconds_KeepAttention=1\n");
    settings.close();

    const QString unit = ReadAll(Installed(kUnit));
    QRegularExpressionMatch exec =
        QRegularExpression(QStringLiteral("^ExecStart=(.*)$"), QRegularExpression::MultilineOption)
            .match(unit);
    ASSERT_TRUE(exec.hasMatch()) << unit.toStdString();
    QStringList words = exec.captured(1).split(u' ', Qt::SkipEmptyParts);
    ASSERT_FALSE(words.isEmpty());
    const QString program = Installed(words.takeFirst());
    QStringList args;
    for (QString word : words) {
        word.replace(QStringLiteral("%i"), QStringLiteral("yard"));
        word.replace(QStringLiteral("/etc/tarnwick/"), base.filePath(QStringLiteral("etc/")));
        word.replace(QStringLiteral("${STATE_DIRECTORY}"), base.filePath(QStringLiteral("state")));
        word.replace(QStringLiteral("${SOURCE}"), QString::fromStdString(clip));
        if (word != QLatin1String("$OPTIONS")) args << word;  // no OPTIONS set
    }
    ProgramRun run = RunProgram(program, args);
    ASSERT_EQ(run.status, 0) << Describe(program, args, run);
    auto activities = detect::testing::ParseActivities(run.out.toStdString());
    ASSERT_EQ(activities.size(), 1u) << run.out.toStdString();
    // Held one second (the instance's setting), not the default three: 10 frames per second.
    EXPECT_LT(activities[0].last, kCrossingLastFrame + 25);
    const QFileInfo recording(QString::fromStdString(activities[0].path));
    EXPECT_EQ(recording.absolutePath(), base.filePath(QStringLiteral("state")));
    EXPECT_GT(recording.size(), 0);
    // The activity log goes beside the recordings, the one folder the service may write.
    QFile log(base.filePath(QStringLiteral("state/activity.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    EXPECT_EQ(log.readAll().count('\n'), 1);
}

// The unit starts the detector again whenever it ends, also after a clean end (a stream that
// the camera closed ends the source with status 0), except after the status of bad settings,
// which a restart cannot mend.
TEST(InstallTree, ServiceStartsAgainExceptAfterBadSettings) {
    const QString unit = ReadAll(Installed(kUnit));
    auto value = [&](const char* key) {
        return QRegularExpression(QStringLiteral("^%1=(.*)$").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption)
            .match(unit)
            .captured(1)
            .trimmed()
            .toStdString();
    };
    EXPECT_EQ(value("Restart"), "always") << unit.toStdString();

    const QString program = Installed(QStringLiteral("/usr/bin/tarnwick-detect"));
    const QStringList badSettings{QStringLiteral("--set"), QStringLiteral("VideoGamma=dim"),
                                  QStringLiteral("test")};
    ProgramRun run = RunProgram(program, badSettings);
    ASSERT_TRUE(run.finished) << Describe(program, badSettings, run);
    EXPECT_NE(run.status, 0) << Describe(program, badSettings, run);
    EXPECT_EQ(value("RestartPreventExitStatus"), std::to_string(run.status))
        << Describe(program, badSettings, run);
}

QProcessEnvironment OffscreenEnvironment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    return env;
}

// The installed program starts, shows its window and closes it the way its close box does,
// which saves the window's position.
TEST(InstallTree, AppStartsOffscreenAndQuits) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString program = Installed(QStringLiteral("/usr/bin/tarnwick"));
    const QStringList args{QStringLiteral("--quit-after-start")};
    ProgramRun run = RunProgram(program, args, OffscreenEnvironment(home));
    ASSERT_EQ(run.status, 0) << Describe(program, args, run);
    QSettings saved(home.filePath(QStringLiteral("config/Tarnwick/Tarnwick.ini")),
                    QSettings::IniFormat);
    EXPECT_TRUE(saved.contains(QStringLiteral("preferences/left")));
    EXPECT_TRUE(saved.contains(QStringLiteral("preferences/top")));
}

TEST(InstallTree, AppCommandLine) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment noDisplay = OffscreenEnvironment(home);
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        noDisplay.remove(QLatin1String(name));
    struct Case {
        QStringList args;
        bool display;
        int status;
        QString text;  // the start of standard output, or a part of standard error
    };
    const Case cases[] = {
        // Help and version need no display.
        {{"--help"}, false, 0, "Usage: tarnwick [OPTIONS]"},
        {{"--version"}, false, 0, "tarnwick "},
        {{"--bogus"}, true, 2, "unknown option \"--bogus\""},
        {{"extra"}, true, 2, "unknown option \"extra\""},
        {{}, false, 2, "no display"},
    };
    const QString program = Installed(QStringLiteral("/usr/bin/tarnwick"));
    for (const Case& c : cases) {
        ProgramRun run =
            RunProgram(program, c.args, c.display ? OffscreenEnvironment(home) : noDisplay);
        SCOPED_TRACE(Describe(program, c.args, run));
        EXPECT_EQ(run.status, c.status);
        if (c.status == 0)
            EXPECT_TRUE(run.out.startsWith(c.text));
        else
            EXPECT_TRUE(run.err.contains(c.text));
    }
}

}  // namespace
}  // namespace tarnwick::install::testing
