// Where tarnwick-detect takes its settings: the user's settings store or an INI file, with
// single "Motion Monitor" keys overridden from the command line. Nothing is ever written back.
#pragma once

#include <QLocale>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/MotionParameters.h"
#include "platform/SettingsStore.h"
#include "settings/RecordingSettings.h"

namespace tarnwick::detect {

// A read-only view of a settings store in which some "Motion Monitor" keys hold other texts.
class OverriddenSettingsStore : public SettingsStore {
public:
    explicit OverriddenSettingsStore(std::unique_ptr<SettingsStore> base);

    // Throws UsageError when `key` is not a key of section "Motion Monitor".
    void Override(const std::string& key, const std::string& text);

    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& defaultValue) const override;
    // The tool never changes the user's settings: writes are dropped.
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override;

private:
    std::unique_ptr<SettingsStore> base_;
    std::map<QString, QString> overrides_;
};

// Opens the settings named on the command line (an INI file that must exist and be readable,
// or the user's store when `file` is empty) with the overrides applied. Throws UsageError
// naming the file or key.
std::unique_ptr<OverriddenSettingsStore> OpenDetectSettings(
    const std::string& file, const std::vector<std::pair<std::string, std::string>>& overrides);

// LoadMonitorSettings on the store with the given locale; a value that does not convert
// throws UsageError naming the settings' origin, the key and the text.
MotionParameters LoadDetectParameters(const SettingsStore& store, const QLocale& locale,
                                      const std::string& origin);

// Section "Recording" of the store with tarnwick-detect's defaults; a bad value throws
// UsageError naming the settings' origin, the key and the text.
RecordingSettings LoadDetectRecording(const SettingsStore& store, const QLocale& locale,
                                      const std::string& origin);

}  // namespace tarnwick::detect
