// Section "Recording" of the settings store: what the detector keeps, guards and tells around an
// activity recording, beside the 33 detector keys. Every default leaves the recording as it was
// without these settings (but the pre-activity seconds of tarnwick-detect).
#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>

namespace tarnwick {

class SettingsStore;

inline const QString kRecordingSection = QStringLiteral("Recording");

struct RecordingSettings {
    // Seconds of frames before an activity that its recording begins with; 0 none.
    std::int32_t PreSeconds = 0;
    // Free space kept on the recordings' file system, in megabytes; 0 switches the guard off.
    std::int32_t KeepFreeMBytes = 500;
    // Seconds without a new frame (or with the same picture) after which the camera counts
    // as lost (or frozen); 0 switches the watchdog off.
    std::int32_t CameraTimeoutSeconds = 5;
    // 1: a desktop notice when an activity begins, with its snapshot; 0: none.
    std::int32_t Notify = 1;
    // The activity log; empty: activity.log in the user's data folder.
    QString ActivityLog;
};

// Which program reads the section: the defaults differ only in PreSeconds.
enum class RecordingReader { Program, DetectTool };

// One integer key of the section.
struct RecordingKey {
    const char* key;
    std::int32_t RecordingSettings::*field;
    std::int32_t programDefault;
    std::int32_t toolDefault;
    std::int32_t least;
    std::int32_t most;
};

const std::array<RecordingKey, 4>& RecordingKeys();

// The defaults of `reader`.
RecordingSettings DefaultRecordingSettings(RecordingReader reader);

// Reads the section: integers by the locale's number rules (as the detector keys are read),
// within each key's range. Throws AppError (source "Recording") naming the key and the text.
RecordingSettings LoadRecordingSettings(const SettingsStore& store, const QLocale& locale,
                                        RecordingReader reader);

// Checks one integer key's value against its range; throws AppError naming it.
void CheckRecordingValue(const RecordingKey& key, std::int32_t value);

// $XDG_DATA_HOME/Tarnwick/activity.log (~/.local/share/Tarnwick/activity.log).
QString DefaultActivityLogPath();

}  // namespace tarnwick
