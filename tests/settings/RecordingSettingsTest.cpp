// Section "Recording": defaults of each program, the number rules, ranges and bad values.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/AppError.h"
#include "language/Language.h"
#include "platform/MemorySettingsStore.h"
#include "platform/NumberRules.h"
#include "settings/MotionSettings.h"
#include "settings/RecordingSettings.h"

namespace tarnwick {
namespace {

const QLocale kRu(QLocale::Russian, QLocale::Russia);
const QLocale kEn(QLocale::English, QLocale::UnitedStates);

// The two readers differ only in PreSeconds: 0 for the program and 2 for the detect tool.
TEST(RecordingSettings, AbsentSectionGivesEachProgramsDefaults) {
    MemorySettingsStore store;
    const RecordingSettings program = LoadRecordingSettings(store, kEn, RecordingReader::Program);
    EXPECT_EQ(program.PreSeconds, 0);
    EXPECT_EQ(program.KeepFreeMBytes, 500);
    EXPECT_EQ(program.CameraTimeoutSeconds, 5);
    EXPECT_EQ(program.Notify, 1);
    EXPECT_TRUE(program.ActivityLog.isEmpty());
    const RecordingSettings tool = LoadRecordingSettings(store, kEn, RecordingReader::DetectTool);
    EXPECT_EQ(tool.PreSeconds, 2);
    EXPECT_EQ(tool.KeepFreeMBytes, 500);
    EXPECT_EQ(tool.CameraTimeoutSeconds, 5);
    EXPECT_EQ(tool.Notify, 1);
}

struct ValueCase {
    const char* key;
    const char* text;
    QLocale locale;
    // A negative expected value marks a case that must throw.
    int expected;  // -1: an error naming the key
};

class RecordingValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(RecordingValues, ReadByTheLocaleWithinRange) {
    const ValueCase& c = GetParam();
    MemorySettingsStore store;
    store.SaveSetting(kAppTitle, kRecordingSection, QString::fromLatin1(c.key),
                      QString::fromUtf8(c.text));
    // A refused value must throw AppError from source "Recording" whose description names the key.
    if (c.expected < 0) {
        try {
            LoadRecordingSettings(store, c.locale, RecordingReader::Program);
            FAIL() << c.key << "=" << c.text << " was taken";
        } catch (const AppError& e) {
            EXPECT_EQ(e.source(), "Recording");
            EXPECT_NE(e.description().find(c.key), std::string::npos) << e.description();
        }
        return;
    }
    const RecordingSettings s = LoadRecordingSettings(store, c.locale, RecordingReader::Program);
    // The loaded value is found through the table row whose key matches, read via its member
    // pointer.
    for (const RecordingKey& k : RecordingKeys()) {
        if (std::string(k.key) == c.key) {
            EXPECT_EQ(s.*k.field, c.expected) << c.text;
        }
    }
}

// Ranges shown: PreSeconds 0 to 60, KeepFreeMBytes up to 2147483647, CameraTimeoutSeconds refusing
// 86401, and Notify taking 0 but refusing 2; "2,5" is 2 under kRu but refused under kEn.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingValues,
    ::testing::Values(
        ValueCase{"PreSeconds", "3", kEn, 3}, ValueCase{"PreSeconds", " 60 ", kEn, 60},
        ValueCase{"PreSeconds", "61", kEn, -1}, ValueCase{"PreSeconds", "-1", kEn, -1},
        ValueCase{"PreSeconds", "two", kEn, -1},
        // Rounded half-even, with the locale's decimal comma.
        ValueCase{"PreSeconds", "2,5", kRu, 2}, ValueCase{"PreSeconds", "2,5", kEn, -1},
        ValueCase{"KeepFreeMBytes", "0", kEn, 0},
        ValueCase{"KeepFreeMBytes", "2147483647", kEn, 2147483647},
        ValueCase{"KeepFreeMBytes", "2147483648", kEn, -1},
        ValueCase{"CameraTimeoutSeconds", "0", kEn, 0},
        ValueCase{"CameraTimeoutSeconds", "86401", kEn, -1}, ValueCase{"Notify", "0", kEn, 0},
        ValueCase{"Notify", "2", kEn, -1}));

// Blanks around the path are trimmed; the rest is kept as written.
TEST(RecordingSettings, ActivityLogIsTakenAsWrittenWithoutBlanksAround) {
    MemorySettingsStore store;
    store.SaveSetting(kAppTitle, kRecordingSection, QStringLiteral("ActivityLog"),
                      QStringLiteral("  /var/lib/tarnwick/door/activity.log "));
    EXPECT_EQ(LoadRecordingSettings(store, kEn, RecordingReader::DetectTool).ActivityLog,
              QStringLiteral("/var/lib/tarnwick/door/activity.log"));
}

// PreSeconds is read only from the Recording section; the 9 stored under the Motion section leaves
// the program default 0.
TEST(RecordingSettings, NeverReadFromTheDetectorSection) {
    MemorySettingsStore store;
    store.SaveSetting(kAppTitle, kMotionSection, QStringLiteral("PreSeconds"), QStringLiteral("9"));
    EXPECT_EQ(LoadRecordingSettings(store, kEn, RecordingReader::Program).PreSeconds, 0);
}

// The errors reach the user in a box: Russian as written, English once that is installed.
TEST(RecordingSettings, ErrorsComeInTheUsersLanguage) {
    struct Row {
        const char* key;
        const char* text;
        std::optional<language::Language> installed;
        const char* description;  // a "..." at its end: the start of the description
    };
    // Without installed translations the message is Russian; with the English Translations alive
    // for the iteration it is English.
    const Row rows[] = {
        {"PreSeconds", "61", std::nullopt,
         "Параметр PreSeconds=61 вне допустимых пределов (от 0 до 60)"},
        {"PreSeconds", "61", language::Language::English,
         "Setting PreSeconds=61 is out of range (0 to 60)"},
        {"Notify", "two", std::nullopt, "Раздел \"Recording\": ..."},
        {"Notify", "two", language::Language::English, "Section \"Recording\": ..."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.text);
        std::optional<language::Translations> texts;
        // The optional keeps the Translations in scope while the loader runs, and releases them
        // before the next row.
        if (row.installed) texts.emplace(*row.installed);
        MemorySettingsStore store;
        store.SaveSetting(kAppTitle, kRecordingSection, QString::fromLatin1(row.key),
                          QString::fromUtf8(row.text));
        try {
            // Every row uses kEn, so the message language follows the installed translations, not
            // the number locale.
            LoadRecordingSettings(store, kEn, RecordingReader::Program);
            ADD_FAILURE() << "taken";
        } catch (const AppError& e) {
            std::string expected = row.description;
            // A trailing "..." is cut and only the start is compared, for example the text up to
            // the colon after "Recording".
            if (expected.ends_with("...")) {
                expected.resize(expected.size() - 3);
                EXPECT_TRUE(e.description().starts_with(expected)) << e.description();
            } else {
                EXPECT_EQ(e.description(), expected);
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick
