// The manual pages and --help list the same options, so that an option added to a program
// without an entry in its manual page (or the reverse) fails here.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include "install/InstallSupport.h"

namespace tarnwick::install::testing {
namespace {

QString FromEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

// Options of --help: lines indented by at most four spaces that begin with "-", such as
// "  -h, --help   show this help" or "  --bits N   bits per pixel".
QSet<QString> HelpOptions(const QString& help) {
    QSet<QString> options;
    static const QRegularExpression line(QStringLiteral("^ {1,4}(-.*)$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(help); it.hasNext();) {
        for (const QString& word : it.next().captured(1).split(u' ', Qt::SkipEmptyParts)) {
            if (!word.startsWith(u'-')) break;
            options << word.section(u'=', 0, 0).remove(u',');
        }
    }
    return options;
}

// Options of the manual page source (scdoc): in section OPTIONS, the lines that begin with
// an option in bold, such as "*-h*, *--help*" or "*--bits* _N_".
QSet<QString> ManualOptions(const QString& source) {
    QSet<QString> options;
    const qsizetype start = source.indexOf(QStringLiteral("\n# OPTIONS\n"));
    if (start < 0) return options;
    qsizetype end = source.indexOf(QStringLiteral("\n# "), start + 1);
    if (end < 0) end = source.size();
    static const QRegularExpression bold(QStringLiteral("\\*(-[^*\\s]+)\\*"));
    for (const QString& line : source.mid(start, end - start).split(u'\n')) {
        if (!line.startsWith(QStringLiteral("*-"))) continue;
        for (auto it = bold.globalMatch(line); it.hasNext();) options << it.next().captured(1);
    }
    return options;
}

QString Listed(QSet<QString> options) {
    QStringList list(options.begin(), options.end());
    list.sort();
    return list.join(QStringLiteral(", "));
}

class ManualAgreesWithHelp : public ::testing::TestWithParam<const char*> {};

TEST_P(ManualAgreesWithHelp, EveryOptionIsInBoth) {
    const QString program = QString::fromLatin1(GetParam());
    const QString binary = QDir(FromEnv("TARNWICK_BIN_DIR")).filePath(program);
    const QString page = QDir(FromEnv("TARNWICK_SOURCE_DIR"))
                             .filePath(QStringLiteral("dist/man/%1.1.scd").arg(program));
    ProgramRun run = RunProgram(binary, {QStringLiteral("--help")});
    ASSERT_EQ(run.status, 0) << Describe(binary, {"--help"}, run);
    const QString source = ReadAll(page);
    ASSERT_FALSE(source.isEmpty()) << "cannot read " << page.toStdString();

    const QSet<QString> help = HelpOptions(run.out);
    const QSet<QString> manual = ManualOptions(source);
    ASSERT_TRUE(help.contains(QStringLiteral("--help"))) << run.out.toStdString();
    EXPECT_TRUE(QSet<QString>(help).subtract(manual).isEmpty())
        << program.toStdString() << " --help lists "
        << Listed(QSet<QString>(help).subtract(manual)).toStdString()
        << ", missing under OPTIONS in " << page.toStdString()
        << ". Add an entry per option there: a line such as \"*--name* _VALUE_\" and its "
           "description on the next lines, indented by one tab.";
    EXPECT_TRUE(QSet<QString>(manual).subtract(help).isEmpty())
        << page.toStdString() << " describes "
        << Listed(QSet<QString>(manual).subtract(help)).toStdString() << ", which "
        << program.toStdString() << " --help does not list.";
}

INSTANTIATE_TEST_SUITE_P(Programs, ManualAgreesWithHelp,
                         ::testing::Values("tarnwick", "tarnwick-detect"), [](const auto& info) {
                             return std::string(info.param) == "tarnwick" ? "Tarnwick"
                                                                          : "TarnwickDetect";
                         });

}  // namespace
}  // namespace tarnwick::install::testing
