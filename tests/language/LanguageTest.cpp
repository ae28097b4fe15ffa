// The language choice: the override, the desktop's languages, and the locale's number rules
// left alone. The rows that depend on the process's locale run in a child of this test
// program, started with that environment, because Qt reads the locale once per process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

#include "language/Language.h"
#include "platform/NumberRules.h"
#include "support/LocaleChild.h"

namespace tarnwick::language {
namespace {

using L = Language;

// One case for Choose: the override as typed, the desktop's UI languages in order of preference,
// the language expected, and whether a warning is expected.
struct ChooseRow {
    const char* override;
    QStringList ui;
    Language expected;
    bool warns;
};

TEST(LanguageTest, OverrideWinsAndDesktopLanguageDecides) {
    // The rows pin the rules down. The first desktop language decides: ru-RU before en-US gives
    // Russian, the reverse gives English. Any other language (de, uk) gives English, and C, POSIX
    // or an empty list give Russian. The override ignores case and surrounding spaces. An unknown
    // override (fr) warns and leaves the choice to the desktop.
    const ChooseRow rows[] = {
        {"", {"ru-RU", "en-US"}, L::Russian, false}, {"", {"ru"}, L::Russian, false},
        {"", {"en-US", "ru-RU"}, L::English, false}, {"", {"de-DE"}, L::English, false},
        {"", {"uk-UA"}, L::English, false},          {"", {"C"}, L::Russian, false},
        {"", {"POSIX"}, L::Russian, false},          {"", {}, L::Russian, false},
        {"en", {"ru-RU"}, L::English, false},        {"EN", {"C"}, L::English, false},
        {"ru", {"en-US"}, L::Russian, false},        {" ru ", {"de-DE"}, L::Russian, false},
        {"fr", {"en-US"}, L::English, true},         {"fr", {"ru-RU"}, L::Russian, true},
    };
    for (const ChooseRow& row : rows) {
        const Choice choice = Choose(QString::fromUtf8(row.override), row.ui);
        SCOPED_TRACE(std::string("override '") + row.override + "', ui " +
                     row.ui.join(',').toStdString());
        EXPECT_EQ(choice.language, row.expected);
        EXPECT_EQ(!choice.warning.isEmpty(), row.warns) << choice.warning.toStdString();
        if (row.warns) {
            // The warning names the rejected override as it was given.
            EXPECT_TRUE(choice.warning.contains(QString::fromUtf8(row.override)));
        }
    }
}

// Translations puts the built-in English texts in effect only while the object lives. Russian is
// the source language, so a Russian Translations leaves every text as it is.
TEST(LanguageTest, EnglishTextsAreBuiltInAndComeOutAgain) {
    const QString source = QStringLiteral("Время");
    const char* context = "tarnwick::review::JournalTable";
    {
        Translations english(Language::English);
        EXPECT_EQ(QCoreApplication::translate(context, "Время"), QStringLiteral("Time"));
    }
    // The block has ended and english with it, so the source text comes back.
    EXPECT_EQ(QCoreApplication::translate(context, "Время"), source);
    Translations russian(Language::Russian);
    EXPECT_EQ(QCoreApplication::translate(context, "Время"), source);
}

// The child: prints what this process chose and how it reads a decimal comma.
TEST(LanguageChild, PrintsChoice) {
    // Skipped in a plain run; ChoiceFollowsEnvironment sets this variable when it starts this
    // program as its child.
    if (qEnvironmentVariableIsEmpty("TARNWICK_LANGUAGE_CHILD"))
        GTEST_SKIP() << "runs only as the child of LanguageTest.ChoiceFollowsEnvironment";
    const Choice choice = ChooseFromEnvironment();
    Translations texts(choice.language);
    // ParseLocaleNumber gives no value when the system locale does not read the comma as a decimal
    // point, and that is printed as none.
    const auto comma = ParseLocaleNumber(QStringLiteral("0,5"), QLocale::system());
    std::printf("language=%s\ncomma=%s\n", Code(choice.language).toUtf8().constData(),
                comma ? QByteArray::number(*comma).constData() : "none");
}

struct EnvRow {
    QStringList set;  // NAME=VALUE
    const char* language;
    const char* comma;
};

TEST(LanguageTest, ChoiceFollowsEnvironment) {
    // The comma follows the locale's number rules, with LC_NUMERIC over LANG, and never
    // TARNWICK_LANGUAGE. ru_RU with the English override still reads 0,5 as 0.5, and en_US with
    // the Russian override still gives none.
    const EnvRow rows[] = {
        {{"LANG=en_US.UTF-8"}, "en", "none"},
        {{"LANG=de_DE.UTF-8"}, "en", "0.5"},
        {{"LANG=ru_RU.UTF-8"}, "ru", "0.5"},
        {{"LANG=C"}, "ru", "none"},
        {{"LANG=C.UTF-8"}, "ru", "none"},
        {{}, "ru", "none"},
        {{"LANG=ru_RU.UTF-8", "TARNWICK_LANGUAGE=en"}, "en", "0.5"},
        {{"LANG=en_US.UTF-8", "TARNWICK_LANGUAGE=ru"}, "ru", "none"},
        {{"LANG=en_US.UTF-8", "LC_NUMERIC=ru_RU.UTF-8"}, "en", "0.5"},
    };
    for (const EnvRow& row : rows) {
        SCOPED_TRACE(row.set.join(' ').toStdString());
        const testing::LocaleChildRun child =
            testing::RunUnderLocale(row.set, QStringLiteral("TARNWICK_LANGUAGE_CHILD"),
                                    QStringLiteral("LanguageChild.PrintsChoice"));
        // ASSERT ends the loop at the first child that did not finish, since whatever it reported
        // would mean nothing.
        ASSERT_TRUE(child.finished) << child.error.toStdString();
        EXPECT_EQ(child.exitCode, 0) << child.out.toStdString();
        EXPECT_EQ(child.reported.value("language"), QString::fromLatin1(row.language));
        EXPECT_EQ(child.reported.value("comma"), QString::fromLatin1(row.comma));
    }
}

}  // namespace
}  // namespace tarnwick::language
