/*
 * Holds the 33-row key table of the "Motion Monitor" section and the code that reads it. Each row
 * pairs a key with its working type, its two defaults, its dialog bounds and a pointer to the
 * MotionParameters member it fills, or monostate when it fills none. A compile-time check keeps
 * each row's numbering, pointer type and loader default in step with its working type.
 * LoadMonitorSettings walks the rows in order, fetches each loaded key's text from the store and
 * passes it to LoadMotionKey, which converts it by the row's working type and writes it through
 * the pointer. Conversion errors leave with kMotionErrorSource as their source; the remaining
 * functions read check box states, option pairs and the startup capture target from stored texts.
 */
#include "settings/MotionSettings.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include "core/AppError.h"
#include "platform/NumberRules.h"

namespace tarnwick {

namespace {

using P = MotionParameters;
using W = WorkingType;
using E = Encoding;

// The field of rows that fill no working parameter; TableIsConsistent requires each such row to
// have an empty loader default.
constexpr std::monostate kNoField{};

// clang-format off
constexpr std::array<MotionKey, kMotionKeyCount> kMotionKeys{{
    // order, key, working type, loader default, dialog default, encoding, min, max,
    // max from key, box limit while key, working parameter
    {1, "MotionTimes_Attention", W::Int32, "2", "2", E::Number, 1, 99, "", "", &P::MotionTimes_Attention},
    {2, "Seconds_KeepAttention", W::Int16, "3", "3", E::Number, 1, 999, "", "", &P::Seconds_KeepAttention},
    {3, "VideoGamma", W::Single, "1", "1", E::Number, 0.1, 10, "", "", &P::VideoGamma},
    {4, "EdgeDetectLevel", W::Int16, "10", "10", E::Number, 2, 255, "", "", &P::EdgeDetectLevel},
    {5, "EdgeLevelRelative", W::Flag, "1", "1", E::CheckBox, 0, 1, "", "", &P::EdgeLevelRelative},
    {6, "EdgeDetectMinLevel", W::Int16, "5", "5", E::Number, 2, 255, "EdgeDetectLevel", "", &P::EdgeDetectMinLevel},
    {7, "LumaDetectLevel", W::Int16, "10", "10", E::Number, 2, 255, "", "", &P::LumaDetectLevel},
    {8, "LumaLevelRelative", W::Flag, "1", "1", E::CheckBox, 0, 1, "", "", &P::LumaLevelRelative},
    {9, "LumaDetectMinLevel", W::Int16, "5", "5", E::Number, 2, 255, "LumaDetectLevel", "", &P::LumaDetectMinLevel},
    {10, "EdgePointsAround", W::Int16, "3", "1", E::Number, 0, 4, "", "", &P::EdgePointsAround},
    {11, "EdgeDiffPointsAround", W::Int16, "3", "1", E::Number, 0, 4, "", "", &P::EdgeDiffPointsAround},
    {12, "LumaDiffPointsAround", W::Int16, "3", "1", E::Number, 0, 4, "", "", &P::LumaDiffPointsAround},
    {13, "DetectEdgeArea", W::Flag, "1", "1", E::CheckBox, 0, 1, "", "", &P::DetectEdgeArea},
    {14, "PerCents_EdgeAreaDetect", W::Int16, "10", "10", E::Number, 0, 99, "", "", &P::PerCents_EdgeAreaDetect},
    {15, "DetectEdgeSize", W::Flag, "1", "1", E::CheckBox, 0, 1, "", "", &P::DetectEdgeSize},
    {16, "PerCents_EdgeSizeDetect", W::Int16, "10", "10", E::Number, 0, 99, "", "DetectEdgeSize", &P::PerCents_EdgeSizeDetect},
    {17, "DetectLumaArea", W::Flag, "1", "1", E::CheckBox, 0, 1, "", "", &P::DetectLumaArea},
    {18, "PerCents_LumaAreaDetect", W::Int16, "10", "10", E::Number, 0, 99, "", "", &P::PerCents_LumaAreaDetect},
    {19, "DetectLumaSize", W::Flag, "1", "1", E::CheckBox, 0, 1, "", "", &P::DetectLumaSize},
    {20, "PerCents_LumaSizeDetect", W::Int16, "10", "10", E::Number, 0, 99, "", "DetectLumaSize", &P::PerCents_LumaSizeDetect},
    {21, "DetectLumaMinDelta", W::Flag, "1", "1", E::CheckBox, 0, 1, "", "", &P::DetectLumaMinDelta},
    {22, "LumaMinDelta", W::Int16, "20", "20", E::Number, 1, 255, "", "", &P::LumaMinDelta},
    {23, "DoSound", W::Flag, "1", "1", E::CheckBox, 0, 1, "", "", &P::DoSound},
    {24, "SoundType", W::RoundedInt16, "0", "0", E::OptionPair, 0, 1, "", "", &P::SoundType},
    {25, "Seconds_RepeatSound", W::Int16, "0", "2", E::Number, 0, 99, "", "", &P::Seconds_RepeatSound},
    {26, "SoundFile", W::NotLoaded, "", "", E::FreeText, 0, 255, "", "", kNoField},
    {27, "Seconds_KeepSound", W::Int16, "60", "9999", E::Number, 0, 9999, "", "", &P::Seconds_KeepSound},
    {28, "DoCapture", W::Flag, "1", "1", E::CheckBox, 0, 1, "", "", &P::DoCapture},
    {29, "FPS_Capture", W::Int16, "5", "5", E::Number, 1, 30, "", "", &P::FPS_Capture},
    {30, "CaptureType", W::NotLoaded, "", "0", E::OptionPair, 0, 1, "", "", kNoField},
    {31, "CaptureTarget", W::NotLoaded, "", "", E::FreeText, 0, 255, "", "", kNoField},
    {32, "CaptureRestorePreview", W::Flag, "1", "1", E::CheckBox, 0, 1, "", "", &P::CaptureRestorePreview},
    {33, "VerifyMore", W::DialogOnly, "", "1", E::CheckBox, 0, 1, "", "", kNoField},
}};
// clang-format on

// The working type of each row must match the type of its working parameter, and the
// rows must be numbered in order.
constexpr bool TableIsConsistent() {
    // Counts up from 1 beside the rows, so row n must carry order n; a gap, a repeat or a swap
    // fails the check.
    int order = 1;
    for (const MotionKey& row : kMotionKeys) {
        if (row.order != order++) return false;
        bool ok = false;
        switch (row.type) {
            case W::Int32:
                ok = std::holds_alternative<std::int32_t P::*>(row.field);
                break;
            case W::Int16:
            // RoundedInt16 fills the same kind of int16 member as Int16; only the conversion in
            // LoadMotionKey differs.
            case W::RoundedInt16:
                ok = std::holds_alternative<std::int16_t P::*>(row.field);
                break;
            case W::Single:
                ok = std::holds_alternative<float P::*>(row.field);
                break;
            case W::Flag:
                ok = std::holds_alternative<bool P::*>(row.field);
                break;
            case W::NotLoaded:
            case W::DialogOnly:
                ok = std::holds_alternative<std::monostate>(row.field);
                break;
        }
        if (!ok) return false;
        // A row has a loader default exactly when it has a field. SoundFile (NotLoaded, "" and
        // kNoField) passes; a field with an empty default, or a default with monostate, fails.
        if (row.loaderDefault.empty() != std::holds_alternative<std::monostate>(row.field)) {
            return false;
        }
    }
    return true;
}
// Evaluated at compile time, so a row whose type and field disagree stops the build instead of
// misloading at run time.
static_assert(TableIsConsistent(), "motion key table rows disagree with their fields");

// Rethrows an error of the number rules with the loader's source.
template <typename Fn>
auto WithMotionSource(Fn&& fn) {
    // Returns whatever fn returns, so it wraps lambdas with or without a value.
    try {
        return fn();
    } catch (const AppError& e) {
        // Keeps the error's number and description and replaces only its source; exceptions of
        // other types pass through unchanged.
        throw AppError(e.number(), kMotionErrorSource.toStdString(), e.description());
    }
}

template <typename T>
void Store(MotionParameters& params, const MotionField& field, T value) {
    // get_if gives null when the variant holds another alternative, so a mismatched T writes
    // nothing; the static_assert above makes each loaded row's T match its field.
    if (const auto* member = std::get_if<T MotionParameters::*>(&field)) {
        // Writes through the pointer to member, that is params.*(*member).
        params.** member = value;
    }
}

}  // namespace

const std::array<MotionKey, kMotionKeyCount>& MotionKeys() {
    return kMotionKeys;
}

// Linear search over the 33 rows; the comparison is exact and case-sensitive, so "videogamma"
// finds nothing.
const MotionKey* FindMotionKey(std::string_view key) {
    for (const MotionKey& row : kMotionKeys) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

void LoadMotionKey(const MotionKey& row, const QString& text, const QLocale& locale,
                   MotionParameters& params) {
    // Built once outside the lambda; every reader gets it to name the key in its error text.
    const QString name = KeyName(row);
    WithMotionSource([&] {
        switch (row.type) {
            case WorkingType::Int32:
                Store<std::int32_t>(params, row.field,
                                    ReadLocaleInteger(text, locale, IntWidth::Int32, name));
                break;
            case WorkingType::Int16:
                // The 16-bit width passed to the reader is what bounds the value; the cast only
                // narrows the reader's result to the member's type.
                Store<std::int16_t>(params, row.field,
                                    static_cast<std::int16_t>(
                                        ReadLocaleInteger(text, locale, IntWidth::Int16, name)));
                break;
            case WorkingType::Single:
                Store<float>(params, row.field, ReadLocaleSingle(text, locale, name));
                break;
            case WorkingType::Flag:
                Store<bool>(params, row.field, ReadFlag(text));
                break;
            // Unlike Int16, this takes the leading number without the locale and rounds it.
            case WorkingType::RoundedInt16:
                Store<std::int16_t>(params, row.field,
                                    static_cast<std::int16_t>(
                                        ReadRoundedLeadingInteger(text, IntWidth::Int16, name)));
                break;
            // Rows without a field are ignored here as well, so a call for SoundFile or VerifyMore
            // changes nothing.
            case WorkingType::NotLoaded:
            case WorkingType::DialogOnly:
                break;
        }
    });
}

void LoadMonitorSettings(const SettingsStore& store, const QLocale& locale,
                         MotionParameters& params) {
    // Table order matters: a key that fails stops the loop, so later members keep their previous
    // values.
    for (const MotionKey& row : kMotionKeys) {
        if (!IsLoaded(row)) continue;
        // A missing key yields the loader default, e.g. "60" for Seconds_KeepSound rather than the
        // dialog's "9999".
        const QString text =
            store.GetSetting(kAppTitle, kMotionSection, KeyName(row), LoaderDefault(row));
        LoadMotionKey(row, text, locale, params);
    }
}

int CheckBoxStateFromText(const QString& text, const QString& key) {
    // E.g. "1.5" rounds half-even to 2 (greyed), "0.5" to 0, "2.5" to 2; "3" throws below.
    const double state = RoundHalfEven(LeadingNumber(text));
    if (state == 0.0 || state == 1.0 || state == 2.0) return static_cast<int>(state);
    throw AppError(kErrOutOfRange, kMotionErrorSource.toStdString(),
                   QCoreApplication::translate("tarnwick::MotionSettings",
                                               "Параметр \"%1\": значение \"%2\" не является "
                                               "состоянием флажка (0, 1 или 2)")
                       .arg(key, text)
                       .toStdString());
}

bool SecondOptionFromText(const QString& text) {
    // Any non-zero leading number selects the second option, e.g. "1" or "-1"; "0" selects the
    // first.
    return LeadingNumber(text) != 0.0;
}

std::optional<QString> StartupCaptureTarget(const SettingsStore& store,
                                            const QString& defaultTarget) {
    // The default "0" makes a store without CaptureType count as the first option, so the target
    // is read.
    const QString type =
        store.GetSetting(kAppTitle, kMotionSection, QStringLiteral("CaptureType"), "0");
    // A non-zero leading number, e.g. "1", returns no target.
    if (LeadingNumber(type) != 0.0) return std::nullopt;
    return store.GetSetting(kAppTitle, kMotionSection, QStringLiteral("CaptureTarget"),
                            defaultTarget);
}

QString DefaultCaptureFile() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // writableLocation returns an empty string when the system names no such folder, and the home
    // folder takes its place.
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    // E.g. a videos folder of /home/u/Videos gives /home/u/Videos/MONITOR.AVI.
    return folder + QStringLiteral("/MONITOR.AVI");
}

}  // namespace tarnwick
