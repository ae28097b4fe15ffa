#include "tools/detect/DetectSettings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include "core/AppError.h"
#include "platform/IniSettingsStore.h"
#include "platform/NumberRules.h"
#include "settings/MotionSettings.h"
#include "tools/detect/DetectOptions.h"

namespace tarnwick::detect {

namespace {

// A character the terminal would act on instead of showing (a NUL would also end the
// message early) as an escape, everything else as it stands.
std::string Printable(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (c.isPrint() || c.isSurrogate()) {
            shown += c;
        } else {
            const bool small = c.unicode() < 0x100;
            shown += (small ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
                     QString::number(c.unicode(), 16).toUpper().rightJustified(small ? 2 : 4, '0');
        }
    }
    return shown.toStdString();
}

// A stored text as a message shows it: quoted, cut when it is long, control characters escaped.
std::string ShownText(const QString& text) {
    constexpr int kShown = 40;
    if (text.size() <= kShown) return "\"" + Printable(text) + "\"";
    return "\"" + Printable(text.left(kShown)) + "...\" (" + std::to_string(text.size()) +
           " characters)";
}

}  // namespace

OverriddenSettingsStore::OverriddenSettingsStore(std::unique_ptr<SettingsStore> base)
    : base_(std::move(base)) {}

void OverriddenSettingsStore::Override(const std::string& key, const std::string& text) {
    const MotionKey* row = FindMotionKey(key);
    if (row == nullptr) {
        throw UsageError("--set: " + ShownText(QString::fromStdString(key)) +
                         " is not a key of section \"Motion Monitor\"");
    }
    overrides_[KeyName(*row)] = QString::fromStdString(text);
}

QString OverriddenSettingsStore::GetSetting(const QString& app, const QString& section,
                                            const QString& key, const QString& defaultValue) const {
    if (app == kAppTitle && section == kMotionSection) {
        auto it = overrides_.find(key);
        if (it != overrides_.end()) return it->second;
    }
    return base_->GetSetting(app, section, key, defaultValue);
}

void OverriddenSettingsStore::SaveSetting(const QString&, const QString&, const QString&,
                                          const QString&) {}

namespace {

// A settings file that QSettings cannot use: missing is fine for the user's store (defaults),
// never for a file named on the command line.
void CheckSettingsFile(const QString& path, bool named) {
    const std::string name = path.toStdString();
    QFileInfo info(path);
    if (!info.exists()) {
        if (named) throw UsageError("settings file " + name + " does not exist");
        return;
    }
    if (!info.isFile() || !info.isReadable())
        throw UsageError("settings file " + name + " cannot be read");
    QSettings settings(path, QSettings::IniFormat);
    settings.allKeys();
    if (settings.status() == QSettings::AccessError)
        throw UsageError("settings file " + name + " cannot be read");
    if (settings.status() == QSettings::FormatError)
        throw UsageError("settings file " + name + " is not a readable INI file");
}

// Whether `text` is written as a number (sign, digits, a point or comma, an exponent), so
// that a failed read means a value too large rather than no number at all.
bool LooksLikeNumber(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(text).hasMatch();
}

}  // namespace

std::unique_ptr<OverriddenSettingsStore> OpenDetectSettings(
    const std::string& file, const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::unique_ptr<SettingsStore> base;
    if (file.empty()) {
        CheckSettingsFile(IniSettingsStore::DefaultFilePath(), false);
        base = std::make_unique<IniSettingsStore>();
    } else {
        CheckSettingsFile(QString::fromStdString(file), true);
        base = std::make_unique<IniSettingsStore>(QString::fromStdString(file));
    }
    auto store = std::make_unique<OverriddenSettingsStore>(std::move(base));
    for (const auto& [key, text] : overrides) store->Override(key, text);
    return store;
}

MotionParameters LoadDetectParameters(const SettingsStore& store, const QLocale& locale,
                                      const std::string& origin) {
    // Key by key, so that the message (in English, as every message of the tool) names the
    // key; the program's own dialogs keep their texts.
    MotionParameters params;
    for (const MotionKey& row : MotionKeys()) {
        if (!IsLoaded(row)) continue;
        const QString text =
            store.GetSetting(kAppTitle, kMotionSection, KeyName(row), LoaderDefault(row));
        try {
            LoadMotionKey(row, text, locale, params);
        } catch (const AppError& e) {
            const bool range = e.number() == kErrOutOfRange || LooksLikeNumber(text);
            throw UsageError("bad setting in " + origin + ": " + std::string(row.key) + "=" +
                             ShownText(text) + (range ? " is out of range" : " is not a number") +
                             " (as " + locale.name().toStdString() + " writes numbers)");
        }
    }
    return params;
}

RecordingSettings LoadDetectRecording(const SettingsStore& store, const QLocale& locale,
                                      const std::string& origin) {
    try {
        return LoadRecordingSettings(store, locale, RecordingReader::DetectTool);
    } catch (const AppError& e) {
        throw UsageError("bad setting in " + origin + ": " + e.description() + " (as " +
                         locale.name().toStdString() + " writes numbers)");
    }
}

}  // namespace tarnwick::detect
