// The language of the program's texts. The texts in the source are Russian; English comes from
// the translation built into the program. The choice follows the user's desktop language, and
// TARNWICK_LANGUAGE overrides it. Number rules are not touched: they follow the locale.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QTranslator;

namespace tarnwick::language {

enum class Language { Russian, English };

struct Choice {
    Language language = Language::Russian;
    // Why an override was ignored (empty when it was used or not given).
    QString warning;
};

// The override ("ru" or "en", any case; empty means none) wins. Otherwise the first of the
// user's interface languages decides: Russian, C/POSIX or none give the Russian texts, any
// other language English.
Choice Choose(const QString& override, const QStringList& uiLanguages);

// Choose() with TARNWICK_LANGUAGE and QLocale::system().uiLanguages().
Choice ChooseFromEnvironment();

// "ru" or "en".
QString Code(Language language);

// Installs the texts of one language into the running application for its lifetime and takes
// them out again on destruction. Russian needs no translator of ours; Qt's own texts (standard
// buttons) are translated too where the system has Qt's translations for that language.
// Needs a QCoreApplication.
class Translations {
public:
    explicit Translations(Language language);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    Language language() const { return language_; }

private:
    Language language_;
    std::unique_ptr<QTranslator> ours_;
    std::unique_ptr<QTranslator> qt_;
};

}  // namespace tarnwick::language
