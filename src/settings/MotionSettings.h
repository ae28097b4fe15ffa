// The detector settings of section "Motion Monitor": the one table of its 33 keys, the
// loader that copies them into the working parameters at each detector start, and the
// startup read of the capture file.
//
// The table is in the order in which the parameters dialog reads and writes the keys and
// the loader reads them. The dialog walks all 33 rows; the loader walks the rows that have
// a working parameter (`field` not monostate), 29 of them.
#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/MotionParameters.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

inline const QString kMotionSection = QStringLiteral("Motion Monitor");
// Source of the errors that the loader raises (the start command shows it as the title).
inline const QString kMotionErrorSource = QStringLiteral("mMotion");

// How the working parameter is typed and converted by the loader.
enum class WorkingType {
    Int32,         // locale integer read, rounded half-even, must fit 32 bits
    Int16,         // the same, must fit 16 bits
    Single,        // locale float read (the gamma)
    Flag,          // on when the leading number is not 0
    RoundedInt16,  // leading number rounded half-even, 16 bits (SoundType)
    NotLoaded,     // kept in the store only (SoundFile, CaptureType, CaptureTarget)
    DialogOnly,    // used by the dialog alone (VerifyMore)
};

// How the value is written and shown.
enum class Encoding {
    Number,      // text box; written as the canonical text of the accepted number
    CheckBox,    // "1" ticked, "0" not ticked ("2" the greyed third state)
    OptionPair,  // "0" first option selected, "1" otherwise
    FreeText,    // the text box's text
};

// The working parameter that a row fills, as a pointer to member.
using MotionField =
    std::variant<std::monostate, std::int32_t MotionParameters::*, std::int16_t MotionParameters::*,
                 float MotionParameters::*, bool MotionParameters::*>;

struct MotionKey {
    int order;             // 1 to 33
    std::string_view key;  // the settings key, also the working parameter's name
    WorkingType type;
    std::string_view loaderDefault;  // empty where the loader does not read the key
    std::string_view dialogDefault;  // also the text box's fallback text
    Encoding encoding;
    // Values that the dialog accepts. Numbers: minValue..maxValue, both included; check
    // boxes and option pairs: 0..1; free text: maxValue is the largest length (255).
    double minValue;
    double maxValue;
    // Where the upper bound is another key's accepted number (EdgeDetectMinLevel and
    // LumaDetectMinLevel), that key; else empty.
    std::string_view maxFromKey;
    // Where the value must also stay below the watch box limit while a check box is ticked
    // (the two size percentages), that check box's key; else empty.
    std::string_view boxLimitWhileKey;
    MotionField field;
};

inline constexpr int kMotionKeyCount = 33;

// The table, rows in key order 1 to 33.
const std::array<MotionKey, kMotionKeyCount>& MotionKeys();

// The row of a key, or nullptr when the section has no such key.
const MotionKey* FindMotionKey(std::string_view key);

inline QString KeyName(const MotionKey& row) {
    return QString::fromLatin1(row.key.data(), static_cast<qsizetype>(row.key.size()));
}
inline QString LoaderDefault(const MotionKey& row) {
    return QString::fromLatin1(row.loaderDefault.data(),
                               static_cast<qsizetype>(row.loaderDefault.size()));
}
inline QString DialogDefault(const MotionKey& row) {
    return QString::fromLatin1(row.dialogDefault.data(),
                               static_cast<qsizetype>(row.dialogDefault.size()));
}
inline bool IsLoaded(const MotionKey& row) {
    return !std::holds_alternative<std::monostate>(row.field);
}

// Converts one stored text by the loader's rule for `row` and stores it in its working
// parameter. Throws AppError (source kMotionErrorSource) naming the key and the text when
// the conversion fails. Rows that are not loaded are left alone.
void LoadMotionKey(const MotionKey& row, const QString& text, const QLocale& locale,
                   MotionParameters& params);

// Reads the loaded keys in table order, each with its loader default, into `params`.
// A conversion that fails stops the loader at that key: the parameters read before it
// keep their new values, the rest keep theirs, and the AppError names the key and its text.
// The loader checks no range. `locale` is QLocale::system() in the program.
void LoadMonitorSettings(const SettingsStore& store, const QLocale& locale,
                         MotionParameters& params);

// The check box state that a stored text shows: the leading number rounded half-even,
// 0 not ticked, 1 ticked, 2 greyed (counted as on). Any other value throws AppError
// (source kMotionErrorSource) naming the key and the text.
int CheckBoxStateFromText(const QString& text, const QString& key);

// An option pair's stored text selects its second option when its leading number is not 0.
bool SecondOptionFromText(const QString& text);

// The startup read of the capture file: reads CaptureType (default "0"); when its leading
// number is 0, reads CaptureTarget with `defaultTarget` and returns it (also when it is
// empty); otherwise returns nothing and the capture window keeps its own file.
std::optional<QString> StartupCaptureTarget(const SettingsStore& store,
                                            const QString& defaultTarget);

// The default capture file: MONITOR.AVI in the user's videos folder (the home folder when the
// system names none).
QString DefaultCaptureFile();

}  // namespace tarnwick
