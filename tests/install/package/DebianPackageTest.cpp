// The Debian package that cpack builds (the package_deb fixture): its files and control
// fields, lintian's verdict, and an install and purge with apt in a throw-away root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "install/InstallSupport.h"

namespace tarnwick::install::testing {
namespace {

QString PackageFile() {
    const QStringList debs =
        QDir(QStringLiteral(TARNWICK_PACKAGE_DIR)).entryList({QStringLiteral("*.deb")});
    return debs.size() == 1 ? QStringLiteral(TARNWICK_PACKAGE_DIR "/") + debs.front() : QString();
}

class DebianPackage : public ::testing::Test {
protected:
    void SetUp() override {
        deb_ = PackageFile();
        ASSERT_FALSE(deb_.isEmpty()) << "no package in " TARNWICK_PACKAGE_DIR;
    }
    QString deb_;
};

TEST_F(DebianPackage, HoldsTheInstalledTreeAndItsDependencies) {
    // dpkg-deb -c lists "mode owner size date time ./path"; files are what is not a folder.
    ProgramRun list = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb_});
    ASSERT_EQ(list.status, 0) << Describe("dpkg-deb", {"-c", deb_}, list);
    QStringList files;
    for (const QString& line : list.out.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'd')) continue;
        files << line.section(u' ', -1).mid(1);
        EXPECT_TRUE(line.contains(QStringLiteral(" root/root "))) << line.toStdString();
    }
    files.sort();
    EXPECT_EQ(files, FilesUnder(InstallRoot()));

    auto field = [&](const char* name) {
        ProgramRun run = RunProgram(QStringLiteral("dpkg-deb"),
                                    {QStringLiteral("-f"), deb_, QLatin1String(name)});
        return run.out.trimmed();
    };
    EXPECT_EQ(field("Package"), QStringLiteral("tarnwick"));
    // The summary, then the long text in paragraphs: every line is text indented by one
    // space, and the line between paragraphs is " .".
    const QStringList description = field("Description").split(u'\n');
    ASSERT_GT(description.size(), 2);
    EXPECT_EQ(description.front(),
              QStringLiteral("video motion detector and recorder for cameras"));
    static const QRegularExpression textLine(QStringLiteral("^ [A-Za-z.]"));
    for (const QString& line : description.mid(1))
        EXPECT_TRUE(textLine.match(line).hasMatch()) << '"' << line.toStdString() << '"';
    EXPECT_TRUE(description.contains(QStringLiteral(" ."))) << field("Description").toStdString();
    EXPECT_EQ(field("Version"), QStringLiteral(TARNWICK_PROJECT_VERSION));
    EXPECT_EQ(
        field("Architecture"),
        RunProgram(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed());
    // Found by dpkg-shlibdeps from the programs' libraries.
    const QString depends = field("Depends");
    for (const char* library : {"libc6", "libqt6widgets6", "libavformat", "libv4l-0"})
        EXPECT_TRUE(depends.contains(QLatin1String(library))) << depends.toStdString();
    // Qt's own texts (file dialogs, Yes/No) in the program's language.
    EXPECT_TRUE(field("Recommends").contains(QLatin1String("qt6-translations-l10n")))
        << field("Recommends").toStdString();

    // No maintainer scripts: installing enables and starts nothing.
    ProgramRun info = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), deb_});
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"})
        EXPECT_FALSE(info.out.contains(QLatin1String(script))) << info.out.toStdString();
}

TEST_F(DebianPackage, LintianFindsNoErrorOrWarning) {
    if (!HaveTool(QStringLiteral("lintian")))
        GTEST_SKIP() << "lintian is not installed (Debian package lintian)";
    const QStringList args{QStringLiteral("--info"), QStringLiteral("--fail-on"),
                           QStringLiteral("error,warning"), deb_};
    ProgramRun run = RunProgram(QStringLiteral("lintian"), args);
    std::cout << run.out.toStdString();
    EXPECT_EQ(run.status, 0) << Describe("lintian", args, run);
    EXPECT_FALSE(run.out.contains(
        QRegularExpression(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption)));
}

TEST_F(DebianPackage, InstallsAndPurgesWithAptInAScratchRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, for a private mount namespace and chroot";
    if (!HaveTool(QStringLiteral("unshare")) || !HaveTool(QStringLiteral("apt-get")))
        GTEST_SKIP() << "needs unshare and apt-get";
    // Containers often forbid new mount namespaces even to root.
    ProgramRun probe =
        RunProgram(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")});
    if (probe.status != 0) {
        GTEST_SKIP() << "this machine gives no private mount namespace (unshare --mount): "
                     << probe.err.trimmed().toStdString();
    }
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QStringList args{QStringLiteral("--mount"),
                           QStringLiteral("--propagation"),
                           QStringLiteral("private"),
                           QStringLiteral("sh"),
                           QStringLiteral(TARNWICK_SCRATCH_SCRIPT),
                           scratch.path(),
                           deb_};
    ProgramRun run = RunProgram(QStringLiteral("unshare"), args);
    if (run.status == 77) {
        GTEST_SKIP() << run.out.section(u'\n', -2).trimmed().toStdString()
                     << (run.err.isEmpty() ? "" : ": ") << run.err.trimmed().toStdString();
    }
    EXPECT_EQ(run.status, 0) << Describe("unshare", args, run);
    std::cout << run.out.toStdString();
}

}  // namespace
}  // namespace tarnwick::install::testing
