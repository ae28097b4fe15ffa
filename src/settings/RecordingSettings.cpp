/*
 * Keeps one table of the four integer keys of the "Recording" section. Each entry holds a member
 * pointer into RecordingSettings, a default for each reader and an inclusive range.
 * DefaultRecordingSettings fills a struct from that table. LoadRecordingSettings starts from those
 * defaults, replaces each field with the store's text as parsed by the locale's number rules and
 * range-checked, then reads ActivityLog as trimmed free text. Every failure surfaces as an
 * AppError whose source is "Recording".
 */
#include "settings/RecordingSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "core/AppError.h"
#include "platform/NumberRules.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

namespace {

// The source given to every AppError thrown from this file, including rethrown parse errors.
const char* const kRecordingSource = "Recording";

// A day of pre-activity frames or of camera silence is far past any use; the free space
// floor is bounded by what an int32 of megabytes holds.
constexpr std::array<RecordingKey, 4> kRecordingKeys{{
    {"PreSeconds", &RecordingSettings::PreSeconds, 0, 2, 0, 60},
    {"KeepFreeMBytes", &RecordingSettings::KeepFreeMBytes, 500, 500, 0, 2147483647},
    {"CameraTimeoutSeconds", &RecordingSettings::CameraTimeoutSeconds, 5, 5, 0, 86400},
    {"Notify", &RecordingSettings::Notify, 1, 1, 0, 1},
}};

}  // namespace

// Lets callers walk the same table, for instance to check an edited value with CheckRecordingValue
// before storing it.
const std::array<RecordingKey, 4>& RecordingKeys() {
    return kRecordingKeys;
}

RecordingSettings DefaultRecordingSettings(RecordingReader reader) {
    RecordingSettings s;
    for (const RecordingKey& k : kRecordingKeys) {
        // Writes through the member pointer: PreSeconds gets 2 for Program and 0 for DetectTool,
        // while the other three keys get the same default for both readers.
        s.*k.field = reader == RecordingReader::Program ? k.programDefault : k.toolDefault;
    }
    return s;
}

void CheckRecordingValue(const RecordingKey& key, std::int32_t value) {
    // Both bounds are inclusive: for Notify, 0 and 1 pass and 2 throws; KeepFreeMBytes takes any
    // non-negative int32.
    if (value < key.least || value > key.most) {
        throw AppError(kErrOutOfRange, kRecordingSource,
                       QCoreApplication::translate("tarnwick::RecordingSettings",
                                                   "Параметр %1=%2 вне допустимых пределов "
                                                   "(от %3 до %4)")
                           .arg(QString::fromLatin1(key.key), QString::number(value),
                                QString::number(key.least), QString::number(key.most))
                           .toStdString());
    }
}

RecordingSettings LoadRecordingSettings(const SettingsStore& store, const QLocale& locale,
                                        RecordingReader reader) {
    // Because the current field is passed as GetSetting's fallback text, a key absent from the
    // store reads back as the reader's default.
    RecordingSettings s = DefaultRecordingSettings(reader);
    for (const RecordingKey& k : kRecordingKeys) {
        const QString name = QString::fromLatin1(k.key);
        const QString text =
            store.GetSetting(kAppTitle, kRecordingSection, name, QString::number(s.*k.field));
        std::int32_t value = 0;
        try {
            // A parse failure is rethrown with its error number kept, the source changed to
            // "Recording" and the section named before the original description.
            value = ReadLocaleInteger(text, locale, IntWidth::Int32, name);
        } catch (const AppError& e) {
            throw AppError(e.number(), kRecordingSource,
                           QCoreApplication::translate("tarnwick::RecordingSettings",
                                                       "Раздел \"Recording\": %1")
                               .arg(QString::fromStdString(e.description()))
                               .toStdString());
        }
        // A value out of range aborts the whole load, so the caller gets no partly filled struct.
        CheckRecordingValue(k, value);
        s.*k.field = value;
    }
    // ActivityLog is not in the table, so it has no range and no parsing; a missing key gives an
    // empty string.
    s.ActivityLog =
        store.GetSetting(kAppTitle, kRecordingSection, QStringLiteral("ActivityLog"), QString())
            .trimmed();
    return s;
}

QString DefaultActivityLogPath() {
    // The generic writable data folder, joined with the program's subfolder and file name.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("Tarnwick/activity.log"));
}

}  // namespace tarnwick
