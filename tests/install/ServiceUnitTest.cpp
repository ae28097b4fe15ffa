// The installed systemd unit, checked by systemd's own tools in a root of its own: the
// installed unit and program beside this machine's units.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "install/InstallSupport.h"

namespace tarnwick::install::testing {
namespace {

const QString kUnitDir = QStringLiteral("/usr/" TARNWICK_UNIT_DIR);

class ServiceUnit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveTool(QStringLiteral("systemd-analyze")))
            GTEST_SKIP() << "systemd-analyze is not installed (Debian package systemd)";
        // The unit's dependencies (sysinit.target and the rest) are this machine's units.
        for (const char* dir : {"/usr/lib/systemd/system", "/lib/systemd/system"}) {
            if (QFileInfo::exists(QLatin1String(dir) + QStringLiteral("/sysinit.target")))
                systemUnits_ = QLatin1String(dir);
        }
        if (systemUnits_.isEmpty()) GTEST_SKIP() << "this machine has no systemd units";
        ASSERT_TRUE(root_.isValid());
        QDir root(root_.path());
        ASSERT_TRUE(root.mkpath(root_.path() + kUnitDir) && root.mkpath(QStringLiteral("usr/bin")));
        for (const QFileInfo& unit : QDir(systemUnits_).entryInfoList(QDir::Files)) {
            QFile::copy(unit.filePath(), root_.path() + kUnitDir + u'/' + unit.fileName());
        }
        for (const QString& path : {kUnitDir + QStringLiteral("/tarnwick-detect@.service"),
                                    QStringLiteral("/usr/bin/tarnwick-detect")}) {
            QFile::remove(root_.path() + path);
            ASSERT_TRUE(QFile::copy(Installed(path), root_.path() + path)) << path.toStdString();
        }
    }

    ProgramRun Analyze(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Documentation=man:tarnwick-detect(1) is looked up among the installed pages.
        env.insert(QStringLiteral("MANPATH"), Installed(QStringLiteral("/usr/share/man")));
        const QStringList all = QStringList{QStringLiteral("--root=") + root_.path()} + args;
        ProgramRun run = RunProgram(QStringLiteral("systemd-analyze"), all, env);
        SCOPED_TRACE(Describe(QStringLiteral("systemd-analyze"), all, run));
        return run;
    }

    QString Instance() const {
        return root_.path() + kUnitDir + QStringLiteral("/tarnwick-detect@video0.service");
    }

    QTemporaryDir root_;
    QString systemUnits_;
};

TEST_F(ServiceUnit, VerifiesCleanly) {
    QStringList args{QStringLiteral("verify"), Instance()};
    if (!HaveTool(QStringLiteral("man"))) {
        std::cout << "man is not installed: the manual page reference is not checked\n";
        args.insert(1, QStringLiteral("--man=no"));
    }
    ProgramRun run = Analyze(args);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Unknown keys and other doubts are only printed: nothing may be printed.
    EXPECT_EQ(run.out + run.err, QString());
}

// systemd's own measure of what the service could still do if it were taken over; 10 is an
// unprotected service. The cameras, the network (streams) and the video group stay open.
TEST_F(ServiceUnit, ExposureIsLow) {
    ProgramRun run = Analyze({QStringLiteral("security"), QStringLiteral("--offline=true"),
                              QStringLiteral("tarnwick-detect@video0.service")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QRegularExpressionMatch level =
        QRegularExpression(QStringLiteral("Overall exposure level for \\S+: ([0-9.]+)"))
            .match(run.out);
    ASSERT_TRUE(level.hasMatch()) << run.out.toStdString();
    std::cout << "exposure level " << level.captured(1).toStdString() << "\n";
    EXPECT_LE(level.captured(1).toDouble(), 2.0) << run.out.toStdString();
}

}  // namespace
}  // namespace tarnwick::install::testing
