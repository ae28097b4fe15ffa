/*
 * Checks the Motion Monitor key table and the functions that read it. LoadMonitorSettings fills a
 * MotionParameters from a settings store in table order, parsing each value by its key's kind and
 * the given locale, and throws AppError naming the key and the quoted text at the first bad value.
 * The tests store values through MemorySettingsStore or a hand-written INI file, then compare
 * fields, often reached through the table row's field pointer. Separate tests cover the dialog's
 * check-box text rules and the capture target read at startup.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <set>
#include <string>

#include "core/AppError.h"
#include "platform/IniSettingsStore.h"
#include "platform/MemorySettingsStore.h"
#include "settings/MotionSettings.h"

namespace tarnwick {
namespace {

// The Russian locale writes a decimal comma and the English one a point, so the same text can
// parse under one and fail under the other.
const QLocale kRu(QLocale::Russian, QLocale::Russia);
const QLocale kEn(QLocale::English, QLocale::UnitedStates);

// Writes under the app title and the Motion section, where LoadMonitorSettings reads.
void Put(SettingsStore& store, const char* key, const char* text) {
    store.SaveSetting(kAppTitle, kMotionSection, key, QString::fromUtf8(text));
}

TEST(MotionKeyTable, KeysInDialogOrderWithTheirDefaults) {
    const char* const order[] = {"MotionTimes_Attention",
                                 "Seconds_KeepAttention",
                                 "VideoGamma",
                                 "EdgeDetectLevel",
                                 "EdgeLevelRelative",
                                 "EdgeDetectMinLevel",
                                 "LumaDetectLevel",
                                 "LumaLevelRelative",
                                 "LumaDetectMinLevel",
                                 "EdgePointsAround",
                                 "EdgeDiffPointsAround",
                                 "LumaDiffPointsAround",
                                 "DetectEdgeArea",
                                 "PerCents_EdgeAreaDetect",
                                 "DetectEdgeSize",
                                 "PerCents_EdgeSizeDetect",
                                 "DetectLumaArea",
                                 "PerCents_LumaAreaDetect",
                                 "DetectLumaSize",
                                 "PerCents_LumaSizeDetect",
                                 "DetectLumaMinDelta",
                                 "LumaMinDelta",
                                 "DoSound",
                                 "SoundType",
                                 "Seconds_RepeatSound",
                                 "SoundFile",
                                 "Seconds_KeepSound",
                                 "DoCapture",
                                 "FPS_Capture",
                                 "CaptureType",
                                 "CaptureTarget",
                                 "CaptureRestorePreview",
                                 "VerifyMore"};
    // The table has 33 rows; FindMotionKey must return the address of the row itself, not a copy.
    const auto& keys = MotionKeys();
    ASSERT_EQ(keys.size(), std::size(order));
    int loaded = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key, order[i]);
        EXPECT_EQ(FindMotionKey(order[i]), &keys[i]);
        if (IsLoaded(keys[i])) ++loaded;
    }
    // IsLoaded is false for four of the 33 rows.
    EXPECT_EQ(loaded, 29);
    EXPECT_EQ(FindMotionKey("NoSuchKey"), nullptr);

    // The five keys whose loader default differs from the dialog default.
    std::set<std::string> differing;
    for (const MotionKey& row : keys) {
        // Only loaded rows are compared, so a row that is never loaded cannot add to the set.
        if (IsLoaded(row) && row.loaderDefault != row.dialogDefault) {
            differing.insert(std::string(row.key));
        }
    }
    EXPECT_EQ(differing, (std::set<std::string>{"EdgePointsAround", "EdgeDiffPointsAround",
                                                "LumaDiffPointsAround", "Seconds_RepeatSound",
                                                "Seconds_KeepSound"}));
    // 9999 is also the dialog default for this key, which the next-but-one test reads back.
    EXPECT_EQ(FindMotionKey("Seconds_KeepSound")->maxValue, 9999);
    EXPECT_EQ(FindMotionKey("VideoGamma")->minValue, 0.1);
    // EdgeDetectMinLevel takes its upper bound from the value of EdgeDetectLevel rather than from
    // a fixed number.
    EXPECT_EQ(FindMotionKey("EdgeDetectMinLevel")->maxFromKey, "EdgeDetectLevel");
    EXPECT_EQ(FindMotionKey("PerCents_LumaSizeDetect")->boxLimitWhileKey, "DetectLumaSize");
}

TEST(LoadMonitorSettings, EmptyStoreGivesLoaderDefaults) {
    MemorySettingsStore store;
    MotionParameters p;
    LoadMonitorSettings(store, kRu, p);
    EXPECT_EQ(p.MotionTimes_Attention, 2);
    EXPECT_EQ(p.Seconds_KeepAttention, 3);
    EXPECT_EQ(p.VideoGamma, 1.0f);
    EXPECT_EQ(p.EdgeDetectLevel, 10);
    EXPECT_EQ(p.EdgeDetectMinLevel, 5);
    EXPECT_EQ(p.LumaDetectLevel, 10);
    EXPECT_EQ(p.LumaDetectMinLevel, 5);
    EXPECT_EQ(p.EdgePointsAround, 3);
    EXPECT_EQ(p.EdgeDiffPointsAround, 3);
    EXPECT_EQ(p.LumaDiffPointsAround, 3);
    EXPECT_EQ(p.PerCents_EdgeAreaDetect, 10);
    EXPECT_EQ(p.PerCents_EdgeSizeDetect, 10);
    EXPECT_EQ(p.PerCents_LumaAreaDetect, 10);
    EXPECT_EQ(p.PerCents_LumaSizeDetect, 10);
    EXPECT_EQ(p.LumaMinDelta, 20);
    EXPECT_EQ(p.SoundType, 0);
    EXPECT_EQ(p.Seconds_RepeatSound, 0);
    EXPECT_EQ(p.Seconds_KeepSound, 60);
    EXPECT_EQ(p.FPS_Capture, 5);
    for (bool flag : {p.EdgeLevelRelative, p.LumaLevelRelative, p.DetectEdgeArea, p.DetectEdgeSize,
                      p.DetectLumaArea, p.DetectLumaSize, p.DetectLumaMinDelta, p.DoSound,
                      p.DoCapture, p.CaptureRestorePreview}) {
        EXPECT_TRUE(flag);
    }
    // Defaults are applied in memory only; nothing is saved back to the store.
    EXPECT_EQ(store.size(), 0) << "the loader writes nothing";
    // The engine keeps its own copy of the loader defaults; changing one without the other fails
    // here.
    EXPECT_EQ(p, LoaderDefaultParameters()) << "the engine-side copy of the loader defaults";
}

// Every row gets its dialog default, including rows that are not loaded; the five differing keys
// then read the dialog values, for example EdgePointsAround 1 instead of 3 and Seconds_KeepSound
// 9999 instead of 60.
TEST(LoadMonitorSettings, ReadsWhatTheDialogWroteWithItsDefaults) {
    MemorySettingsStore store;
    for (const MotionKey& row : MotionKeys()) {
        store.SaveSetting(kAppTitle, kMotionSection, KeyName(row), DialogDefault(row));
    }
    MotionParameters p;
    LoadMonitorSettings(store, kEn, p);
    EXPECT_EQ(p.EdgePointsAround, 1);
    EXPECT_EQ(p.EdgeDiffPointsAround, 1);
    EXPECT_EQ(p.LumaDiffPointsAround, 1);
    EXPECT_EQ(p.Seconds_RepeatSound, 2);
    EXPECT_EQ(p.Seconds_KeepSound, 9999);
}

// EdgeDetectMinLevel is the sixth row, so the five rows before it are applied and every row from
// it onward is left as it was.
TEST(LoadMonitorSettings, BadValueStopsAtItsKeyAndKeepsEarlierValues) {
    MemorySettingsStore store;
    Put(store, "MotionTimes_Attention", "7");
    Put(store, "VideoGamma", "0,5");
    Put(store, "EdgeLevelRelative", "0");
    Put(store, "EdgeDetectMinLevel", "abc");
    Put(store, "LumaDetectLevel", "44");

    MotionParameters p;
    // -1 matches no loader default, so still finding -1 afterwards shows these fields were never
    // written.
    p.LumaDetectLevel = -1;
    p.FPS_Capture = -1;
    try {
        LoadMonitorSettings(store, kRu, p);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.source(), "mMotion");
        EXPECT_NE(e.description().find("EdgeDetectMinLevel"), std::string::npos);
        EXPECT_NE(e.description().find("\"abc\""), std::string::npos);
    }
    // Read before the failing key: new values.
    EXPECT_EQ(p.MotionTimes_Attention, 7);
    // Keys absent from the store but before the failure still get their loader defaults (3 and
    // 10).
    EXPECT_EQ(p.Seconds_KeepAttention, 3);
    EXPECT_EQ(p.VideoGamma, 0.5f);
    EXPECT_EQ(p.EdgeDetectLevel, 10);
    EXPECT_FALSE(p.EdgeLevelRelative);
    // The failing key and those after it: untouched.
    EXPECT_EQ(p.EdgeDetectMinLevel, 0);
    EXPECT_EQ(p.LumaDetectLevel, -1);
    EXPECT_EQ(p.FPS_Capture, -1);
}

struct KeyCase {
    const char* key;
    const char* text;
    const QLocale* locale;
    double expected;  // the working parameter as a number; ignored when fails
    bool fails;
};

// A row's field is either a member pointer or monostate; monostate yields 0, and every field is
// widened to double so that int, float and bool fields compare with one expected number.
double FieldValue(const MotionParameters& p, const MotionField& field) {
    return std::visit(
        [&](auto member) -> double {
            if constexpr (std::is_same_v<decltype(member), std::monostate>) {
                return 0;
            } else {
                return static_cast<double>(p.*member);
            }
        },
        field);
}

// Worked cases: "2,5" under kRu rounds half to even to 2 and "2,6" to 3; 40000 is refused for
// Seconds_KeepAttention but taken for MotionTimes_Attention; 2147483648 overflows int; DoSound
// reads empty or non-numeric text as 0 and any non-zero number, even 0.4, as 1; SoundType rounds
// 1.5 to 2 and 0.5 to 0, reads "abc" as 0, yet refuses 40000.
TEST(LoadMonitorSettings, ConversionsByKeyKindAndLocale) {
    const KeyCase cases[] = {
        {"Seconds_KeepAttention", "2,5", &kRu, 2, false},
        {"Seconds_KeepAttention", "2,6", &kRu, 3, false},
        {"Seconds_KeepAttention", "2.6", &kEn, 3, false},
        {"Seconds_KeepAttention", "2,6", &kEn, 0, true},
        {"Seconds_KeepAttention", "40000", &kRu, 0, true},
        {"MotionTimes_Attention", "40000", &kRu, 40000, false},
        {"MotionTimes_Attention", "07", &kEn, 7, false},
        {"MotionTimes_Attention", "2147483648", &kEn, 0, true},
        {"MotionTimes_Attention", "", &kEn, 0, true},
        {"Seconds_KeepSound", "12abc", &kRu, 0, true},
        {"VideoGamma", "0,5", &kRu, 0.5, false},
        {"VideoGamma", "0,5", &kEn, 0, true},
        {"VideoGamma", "0.5", &kRu, 0, true},
        {"VideoGamma", "2.2", &kEn, static_cast<double>(2.2f), false},
        {"VideoGamma", "1e40", &kEn, 0, true},
        {"DoSound", "", &kRu, 0, false},
        {"DoSound", "yes", &kRu, 0, false},
        {"DoSound", "0", &kRu, 0, false},
        {"DoSound", "0.4", &kRu, 1, false},
        {"DoSound", "2", &kRu, 1, false},
        {"SoundType", "1", &kRu, 1, false},
        {"SoundType", "1.5", &kRu, 2, false},
        {"SoundType", "0.5", &kRu, 0, false},
        {"SoundType", "2,5", &kRu, 2, false},
        {"SoundType", "abc", &kRu, 0, false},
        {"SoundType", "40000", &kRu, 0, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " \"" + c.text + "\" " + c.locale->name().toStdString());
        const MotionKey* row = FindMotionKey(c.key);
        ASSERT_NE(row, nullptr);
        // A fresh store and parameters for each case, so only the one key under test is set.
        MemorySettingsStore store;
        Put(store, c.key, c.text);
        MotionParameters p;
        if (c.fails) {
            try {
                LoadMonitorSettings(store, *c.locale, p);
                ADD_FAILURE() << "no error";
            } catch (const AppError& e) {
                // The error must name the key and show the rejected text in quotes.
                EXPECT_NE(e.description().find(c.key), std::string::npos) << e.description();
                EXPECT_NE(e.description().find(std::string("\"") + c.text + "\""),
                          std::string::npos)
                    << e.description();
            }
        } else {
            LoadMonitorSettings(store, *c.locale, p);
            EXPECT_EQ(FieldValue(p, row->field), c.expected);
        }
    }
}

// The same file read with kEn throws, because "0,5" is not a number under a decimal point.
TEST(LoadMonitorSettings, HandEditedIniFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarnwick.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Motion Monitor]\nVideoGamma=0,5\nSeconds_KeepSound=120\nDoSound=0\n");
    file.close();
    IniSettingsStore store(path);
    MotionParameters p;
    LoadMonitorSettings(store, kRu, p);
    EXPECT_EQ(p.VideoGamma, 0.5f);
    EXPECT_EQ(p.Seconds_KeepSound, 120);
    EXPECT_FALSE(p.DoSound);
    EXPECT_THROW(LoadMonitorSettings(store, kEn, p), AppError);
}

// A check box has three states, 0 to 2; text rounds half to even (0.5 to 0, 1.5 and 2.5 to 2),
// non-numbers give 0, and 3, -1 or 2.6 (rounding to 3) raise an error naming the key and the text.
TEST(MotionSettingsDialogRules, CheckBoxStates) {
    const struct {
        const char* text;
        int state;  // -1: error
    } cases[] = {{"0", 0},   {"1", 1},   {"2", 2},   {"", 0},   {"x", 0},   {"1.4", 1},
                 {"0.5", 0}, {"1.5", 2}, {"2.5", 2}, {"3", -1}, {"-1", -1}, {"2.6", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.state >= 0) {
            EXPECT_EQ(CheckBoxStateFromText(c.text, "DoSound"), c.state);
        } else {
            try {
                CheckBoxStateFromText(c.text, "DoSound");
                ADD_FAILURE() << "no error";
            } catch (const AppError& e) {
                EXPECT_NE(e.description().find("DoSound"), std::string::npos);
                EXPECT_NE(e.description().find(c.text), std::string::npos);
            }
        }
    }
    // Any non-zero number chooses the second option; zero and non-numeric text do not.
    EXPECT_TRUE(SecondOptionFromText("1"));
    EXPECT_TRUE(SecondOptionFromText("0.2"));
    EXPECT_FALSE(SecondOptionFromText("0"));
    EXPECT_FALSE(SecondOptionFromText("abc"));
}

// A type of "0" or "abc" returns the stored target, even an empty one; "1" and "0.4" return
// nothing; with neither key stored, the fallback is returned.
TEST(StartupCaptureTarget, ReadsTheTargetOnlyForTheOverwriteType) {
    const QString fallback = "/home/u/Videos/MONITOR.AVI";
    const struct {
        const char* type;      // nullptr: absent
        const char* target;    // nullptr: absent
        const char* expected;  // nullptr: nothing restored
    } cases[] = {
        {nullptr, nullptr, "/home/u/Videos/MONITOR.AVI"},
        {"0", "/data/cam.avi", "/data/cam.avi"},
        {"abc", "/data/cam.avi", "/data/cam.avi"},
        {"0", "", ""},
        {"1", "/data/cam.avi", nullptr},
        {"0.4", "/data/cam.avi", nullptr},
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        if (c.type) Put(store, "CaptureType", c.type);
        if (c.target) Put(store, "CaptureTarget", c.target);
        const std::optional<QString> target = StartupCaptureTarget(store, fallback);
        if (c.expected) {
            ASSERT_TRUE(target.has_value()) << (c.type ? c.type : "(absent)");
            EXPECT_EQ(*target, QString::fromUtf8(c.expected));
        } else {
            EXPECT_FALSE(target.has_value()) << c.type;
        }
    }
    EXPECT_TRUE(DefaultCaptureFile().endsWith("/MONITOR.AVI"));
}

}  // namespace
}  // namespace tarnwick
