// The desktop entry and the AppStream metainfo, as installed: the ecosystem's validators
// accept them, they name the installed program and icon, and they speak English by default and
// Russian to a Russian desktop.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QXmlStreamReader>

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

bool HasCyrillic(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) return true;
    return false;
}

// The keys of the entry's main group as written, localised keys ("Comment[ru]") included.
QMap<QString, QString> EntryKeys(const QString& text) {
    QMap<QString, QString> keys;
    bool inMain = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
        } else if (inMain && line.contains(QLatin1Char('='))) {
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
    }
    return keys;
}

// The texts of the component's own elements (not of screenshots or releases) by name and
// language ("" for the default), paragraphs of the description counted as "p".
QMap<QString, QStringList> ComponentTexts(const QString& xml) {
    QMap<QString, QStringList> texts;
    QXmlStreamReader reader(xml);
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            path.removeLast();
            continue;
        }
        if (!reader.isStartElement()) continue;
        path << reader.name().toString();
        const QString lang = reader.attributes().value(QStringLiteral("xml:lang")).toString();
        const QString where = path.join(QLatin1Char('/'));
        if (where == QLatin1String("component/name") ||
            where == QLatin1String("component/summary") ||
            where == QLatin1String("component/description/p")) {
            texts[path.last() + QLatin1Char('@') + lang] << reader.readElementText();
            path.removeLast();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return texts;
}

TEST(DesktopData, NameAndCommentInEnglishAndRussian) {
    const QMap<QString, QString> entry = EntryKeys(ReadAll(Installed(kDesktopFile)));
    const QMap<QString, QStringList> component = ComponentTexts(ReadAll(Installed(kMetainfo)));
    const struct {
        const char* what;
        QString english;
        QString russian;
        bool russianWords;  // the Russian text is in Russian words (a name need not be)
    } cases[] = {
        {"desktop Name", entry.value("Name"), entry.value("Name[ru]"), false},
        {"desktop GenericName", entry.value("GenericName"), entry.value("GenericName[ru]"), true},
        {"desktop Comment", entry.value("Comment"), entry.value("Comment[ru]"), true},
        {"metainfo name", component.value("name@").join(' '), component.value("name@ru").join(' '),
         false},
        {"metainfo summary", component.value("summary@").join(' '),
         component.value("summary@ru").join(' '), true},
        {"metainfo description", component.value("p@").join(' '), component.value("p@ru").join(' '),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.english.trimmed().isEmpty());
        EXPECT_FALSE(HasCyrillic(c.english)) << c.english.toStdString();
        EXPECT_FALSE(c.russian.trimmed().isEmpty());
        if (c.russianWords) {
            EXPECT_TRUE(HasCyrillic(c.russian)) << c.russian.toStdString();
        }
    }
    // Every paragraph of the description has its Russian.
    EXPECT_EQ(component.value("p@ru").size(), component.value("p@").size());
}

}  // namespace
}  // namespace tarnwick::install::testing
