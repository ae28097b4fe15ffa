/*
 * Picks the language of the texts from an override or the desktop's first interface language, and
 * installs the matching translators into the application. English installs the program's own
 * built-in translation and stops the program if it cannot be loaded. Russian needs none of ours,
 * so only Qt's own Russian texts are installed, and only when they can be loaded. The destructor
 * takes out whichever translators were installed.
 */
#include "language/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tarnwick::language {

namespace {

// The resource path of the English texts (see CMakeLists.txt).
constexpr auto kEnglishTexts = ":/i18n/tarnwick_en.qm";

bool IsRussianOrUnset(const QString& tag) {
    // Tags are compared trimmed and in lower case; "C.UTF-8" becomes "c.utf-8" and counts as
    // unset.
    const QString lower = tag.trimmed().toLower();
    if (lower.isEmpty() || lower == QLatin1String("c") || lower == QLatin1String("posix") ||
        lower.startsWith(QLatin1String("c.")) || lower.startsWith(QLatin1String("c-")))
        return true;
    // "ru", "ru-RU" and "ru_RU" give Russian; "en-US" or any other tag gives English.
    return lower == QLatin1String("ru") || lower.startsWith(QLatin1String("ru-")) ||
           lower.startsWith(QLatin1String("ru_"));
}

}  // namespace

Choice Choose(const QString& override, const QStringList& uiLanguages) {
    Choice choice;
    // Trimming and lowering let " EN " count as "en".
    const QString wanted = override.trimmed().toLower();
    if (wanted == QLatin1String("ru")) {
        choice.language = Language::Russian;
        return choice;
    }
    if (wanted == QLatin1String("en")) {
        choice.language = Language::English;
        return choice;
    }
    // An unknown override is not fatal: it is reported in the warning, with its text as given, and
    // the desktop language decides.
    if (!wanted.isEmpty())
        choice.warning = QStringLiteral(
                             "TARNWICK_LANGUAGE=%1 is neither \"ru\" nor \"en\"; the desktop "
                             "language is used")
                             .arg(override);
    // With no interface languages the tag is empty, which gives Russian.
    const QString first = uiLanguages.isEmpty() ? QString() : uiLanguages.front();
    choice.language = IsRussianOrUnset(first) ? Language::Russian : Language::English;
    return choice;
}

Choice ChooseFromEnvironment() {
    return Choose(qEnvironmentVariable("TARNWICK_LANGUAGE"), QLocale::system().uiLanguages());
}

QString Code(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("ru");
}

Translations::Translations(Language language) : language_(language) {
    if (language == Language::English) {
        ours_ = std::make_unique<QTranslator>();
        // Built into the program: failing to load it is a build fault, not a user's.
        if (!ours_->load(QString::fromLatin1(kEnglishTexts)))
            qFatal("The English texts %s are missing from the program", kEnglishTexts);
        QCoreApplication::installTranslator(ours_.get());
        return;
    }
    qt_ = std::make_unique<QTranslator>();
    // Loads qtbase_ru from Qt's translations directory; when that fails qt_ is reset, so the
    // destructor never removes a translator that was not installed.
    if (qt_->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt_.get());
    else
        qt_.reset();
}

Translations::~Translations() {
    // Only translators still held were installed, so each pointer that is set is removed.
    if (ours_) QCoreApplication::removeTranslator(ours_.get());
    if (qt_) QCoreApplication::removeTranslator(qt_.get());
}

}  // namespace tarnwick::language
