#include "tools/detect/DetectSettings.h"

#include <QFileInfo>

#include "core/AppError.h"
#include "platform/IniSettingsStore.h"
#include "settings/MotionSettings.h"
#include "tools/detect/DetectOptions.h"

namespace tarnwick::detect {

OverriddenSettingsStore::OverriddenSettingsStore(std::unique_ptr<SettingsStore> base)
    : base_(std::move(base)) {}

void OverriddenSettingsStore::Override(const std::string& key, const std::string& text) {
    const MotionKey* row = FindMotionKey(key);
    if (row == nullptr) {
        throw UsageError("--set: \"" + key + "\" is not a key of section \"Motion Monitor\"");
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

std::unique_ptr<OverriddenSettingsStore> OpenDetectSettings(
    const std::string& file, const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::unique_ptr<SettingsStore> base;
    if (file.empty()) {
        base = std::make_unique<IniSettingsStore>();
    } else {
        QFileInfo info(QString::fromStdString(file));
        if (!info.exists()) throw UsageError("settings file " + file + " does not exist");
        if (!info.isFile() || !info.isReadable())
            throw UsageError("settings file " + file + " cannot be read");
        base = std::make_unique<IniSettingsStore>(QString::fromStdString(file));
    }
    auto store = std::make_unique<OverriddenSettingsStore>(std::move(base));
    for (const auto& [key, text] : overrides) store->Override(key, text);
    return store;
}

MotionParameters LoadDetectParameters(const SettingsStore& store, const QLocale& locale,
                                      const std::string& origin) {
    MotionParameters params;
    try {
        LoadMonitorSettings(store, locale, params);
    } catch (const AppError& e) {
        throw UsageError("bad setting in " + origin + ": " + e.description());
    }
    return params;
}

}  // namespace tarnwick::detect
