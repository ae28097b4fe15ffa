// The desktop entry and the AppStream metainfo, as installed: the ecosystem's validators
// accept them, and they name the installed program and icon.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>

#include "install/InstallSupport.h"

namespace tarnwick::install::testing {
namespace {

const QString kDesktopFile =
    QStringLiteral("/usr/share/applications/org.tarnwick.Tarnwick.desktop");
const QString kMetainfo = QStringLiteral("/usr/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml");

struct Validator {
    const char* tool;
    QStringList args;  // before the file
    QString file;
    const char* package;
};

void PrintTo(const Validator& v, std::ostream* os) {
    *os << v.tool;
}

// One case per validator, so that a validator that is not installed skips its own case.
class DesktopDataValidator : public ::testing::TestWithParam<Validator> {};

TEST_P(DesktopDataValidator, AcceptsTheInstalledFile) {
    const Validator& v = GetParam();
    const QString tool = QString::fromLatin1(v.tool);
    if (!HaveTool(tool))
        GTEST_SKIP() << v.tool << " is not installed (Debian package " << v.package << ")";
    const QStringList args = v.args + QStringList{Installed(v.file)};
    ProgramRun run = RunProgram(tool, args);
    SCOPED_TRACE(Describe(tool, args, run));
    EXPECT_EQ(run.status, 0);
    // Hints and pedantic notes are advice; warnings and errors are not.
    const QString output = (run.out + run.err).toLower();
    EXPECT_FALSE(output.contains(QStringLiteral("warning")));
    EXPECT_FALSE(output.contains(QStringLiteral("error")));
}

INSTANTIATE_TEST_SUITE_P(
    Validators, DesktopDataValidator,
    ::testing::Values(Validator{"desktop-file-validate", {}, kDesktopFile, "desktop-file-utils"},
                      Validator{"appstreamcli",
                                {QStringLiteral("validate"), QStringLiteral("--no-net")},
                                kMetainfo,
                                "appstream"}),
    [](const auto& info) {
        return std::string(info.param.tool) == "appstreamcli" ? "AppStream" : "DesktopEntry";
    });

TEST(DesktopData, EntryNamesTheInstalledProgramAndIcon) {
    QSettings entry(Installed(kDesktopFile), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    const QString exec = entry.value(QStringLiteral("Exec")).toString();
    const QString icon = entry.value(QStringLiteral("Icon")).toString();
    EXPECT_TRUE(
        QFileInfo(Installed(QStringLiteral("/usr/bin/") + exec.section(u' ', 0, 0))).isExecutable())
        << exec.toStdString();
    EXPECT_TRUE(QFileInfo::exists(
        Installed(QStringLiteral("/usr/share/icons/hicolor/scalable/apps/%1.svg").arg(icon))))
        << icon.toStdString();
    const QString metainfo = ReadAll(Installed(kMetainfo));
    EXPECT_TRUE(metainfo.contains(QStringLiteral("<launchable type=\"desktop-id\">%1</launchable>")
                                      .arg(QFileInfo(kDesktopFile).fileName())))
        << metainfo.toStdString();
}

}  // namespace
}  // namespace tarnwick::install::testing
