// The per-user settings store: text values addressed by application, section and key.
// A read names its default, returned when the key is absent. Nothing deletes keys.
#pragma once

#include <QString>

namespace tarnwick {

// The application name under which every value of the program is kept.
inline const QString kAppTitle = QStringLiteral("Tarnwick");

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString GetSetting(const QString& app, const QString& section, const QString& key,
                               const QString& defaultValue) const = 0;
    virtual void SaveSetting(const QString& app, const QString& section, const QString& key,
                             const QString& value) = 0;
};

}  // namespace tarnwick
