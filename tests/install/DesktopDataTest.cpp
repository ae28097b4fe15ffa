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

TEST(DesktopData, ValidatorsAcceptTheInstalledFiles) {
    struct Validator {
        QString tool;
        QStringList args;  // before the file
        QString file;
        const char* package;
    };
    const Validator validators[] = {
        {"desktop-file-validate", {}, kDesktopFile, "desktop-file-utils"},
        {"appstreamcli", {"validate", "--no-net"}, kMetainfo, "appstream"},
    };
    int ran = 0;
    for (const Validator& v : validators) {
        if (!HaveTool(v.tool)) {
            std::cout << "not run: " << v.tool.toStdString() << " is not installed (Debian package "
                      << v.package << ")\n";
            continue;
        }
        ++ran;
        const QStringList args = v.args + QStringList{Installed(v.file)};
        ProgramRun run = RunProgram(v.tool, args);
        SCOPED_TRACE(Describe(v.tool, args, run));
        EXPECT_EQ(run.status, 0);
        // Hints and pedantic notes are advice; warnings and errors are not.
        const QString output = (run.out + run.err).toLower();
        EXPECT_FALSE(output.contains(QStringLiteral("warning")));
        EXPECT_FALSE(output.contains(QStringLiteral("error")));
    }
    if (ran == 0) GTEST_SKIP() << "neither validator is installed";
}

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
