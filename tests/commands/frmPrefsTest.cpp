// The preferences dialog: the options that the stored values select, the values OK writes, the
// colour given to the main window, and Cancel.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "commands/frmPrefs.h"
#include "platform/MemorySettingsStore.h"
#include "support/RecordingMessageBoxes.h"

namespace tarnwick {
namespace {

using testing::RecordingMessageBoxes;

// Fixture whose context records each colour passed to the main-window colour callback, so a test
// can count and compare them.
struct PrefsWorld {
    MemorySettingsStore settings;
    RecordingMessageBoxes boxes;
    std::vector<std::uint32_t> coloursSet;
    PrefsContext Context() {
        return PrefsContext{settings, boxes, [this](std::uint32_t c) { coloursSet.push_back(c); }};
    }
    // Reads a key from section "preferences" and answers "<absent>" when it was never written.
    QString Setting(const char* key) const {
        return settings.GetSetting(kAppTitle, "preferences", key, "<absent>");
    }
};

// Returns the index of the one checked option, or -1 when none is. Two checked options fail the
// test, but the later index is still returned. The auto parameter lets it take any of the option
// arrays.
int Selected(const auto& options) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        if (options[i]->isChecked()) {
            EXPECT_EQ(found, -1) << "two options selected";
            found = i;
        }
    }
    return found;
}

TEST(frmPrefs, HasTheCaptionsOfItsFramesOptionsAndButtons) {
    PrefsWorld w;
    frmPrefs dlg(w.Context(), nullptr);
    EXPECT_EQ(dlg.windowTitle(), "Настройки");
    EXPECT_EQ(dlg.staticframe[0]->title(), "Background color");
    EXPECT_EQ(dlg.staticframe[1]->title(), "Maximum number of frames");
    EXPECT_EQ(dlg.staticframe[2]->title(), "Video and audio synchronization");
    const char* colours[] = {"Default", "Lt Gray", "Dk Gray", "Black"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.optColor[i]->text(), colours[i]);
    EXPECT_EQ(dlg.optMaxFrames[0]->text(), "27,000    (15 minutes @ 30fps)");
    EXPECT_EQ(dlg.optMaxFrames[1]->text(), "324,000    (3 hours @ 30fps)");
    EXPECT_EQ(dlg.optSynch[0]->text(), "Synch &video to audio");
    EXPECT_EQ(dlg.lblSynchNote->text(), "(video frame rate may change, VFW 1.x default)");
    EXPECT_EQ(dlg.optSynch[1]->text(), "&No master (streams may differ in length)");
    EXPECT_EQ(dlg.cmdOK->text(), "&OK");
    EXPECT_EQ(dlg.cmdCancel->text(), "&Cancel");
}

// An absent colour selects option 2. "&H404040" is read as hex, equal to 4210752, and is written
// back in decimal. An unmatched colour such as 12345 selects option 0.
TEST(frmPrefs, StoredValuesSelectTheirOptionsAndOkStoresTheOptionsValues) {
    struct Case {
        const char* backcolor;  // nullptr: absent
        const char* maxframes;
        const char* master;
        int colourOption, framesOption, synchOption;
        const char* storedColour;
        const char* storedFrames;
        const char* storedMaster;
    };
    // Only "27000" or no value selects the first frames option; 50000 and 0 select the second, so
    // OK writes 324000. A master that reads as audio is written back in its stored form, while
    // "video" or "" are written as "NONE".
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 2, 0, 0, "4210752", "27000", "AUDIO"},
        {"4210752", "27000", "AUDIO", 2, 0, 0, "4210752", "27000", "AUDIO"},
        {"&H404040", "324000", " audio ", 2, 1, 0, "4210752", "324000", " audio "},
        {"12632256", "50000", "NONE", 1, 1, 1, "12632256", "324000", "NONE"},
        {"0", "27000", "video", 3, 0, 1, "0", "27000", "NONE"},
        {"12345", "27000", "AUDIO", 0, 0, 0, "-2147483643", "27000", "AUDIO"},
        {"-2147483643", "0", "", 0, 1, 1, "-2147483643", "324000", "NONE"},
    };
    for (const Case& c : cases) {
        // Labels each failure with the row's stored colour, since all rows run in one test.
        SCOPED_TRACE(c.backcolor ? c.backcolor : "<absent>");
        PrefsWorld w;
        if (c.backcolor) w.settings.SaveSetting(kAppTitle, "preferences", "backcolor", c.backcolor);
        if (c.maxframes) w.settings.SaveSetting(kAppTitle, "preferences", "maxframes", c.maxframes);
        if (c.master) w.settings.SaveSetting(kAppTitle, "preferences", "streammaster", c.master);
        frmPrefs dlg(w.Context(), nullptr);
        EXPECT_EQ(Selected(dlg.optColor), c.colourOption);
        EXPECT_EQ(Selected(dlg.optMaxFrames), c.framesOption);
        EXPECT_EQ(Selected(dlg.optSynch), c.synchOption);
        dlg.cmdOK->click();
        EXPECT_EQ(w.Setting("backcolor"), c.storedColour);
        EXPECT_EQ(w.Setting("maxframes"), c.storedFrames);
        EXPECT_EQ(w.Setting("streammaster"), c.storedMaster);
        ASSERT_EQ(w.coloursSet.size(), 1u);
        // OK calls the colour callback exactly once. The value is the stored decimal number as a
        // 32-bit pattern, so "-2147483643" compares equal after the cast.
        EXPECT_EQ(static_cast<std::int32_t>(w.coloursSet[0]), QString(c.storedColour).toInt());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

// Clicked options replace the defaults: colour option 1 writes 12632256, passed to the callback as
// 0xC0C0C0.
TEST(frmPrefs, ClickedOptionsAreWhatOkStores) {
    PrefsWorld w;
    frmPrefs dlg(w.Context(), nullptr);
    dlg.optColor[1]->click();
    dlg.optMaxFrames[1]->click();
    dlg.optSynch[1]->click();
    dlg.cmdOK->click();
    EXPECT_EQ(w.Setting("backcolor"), "12632256");
    EXPECT_EQ(w.Setting("maxframes"), "324000");
    EXPECT_EQ(w.Setting("streammaster"), "NONE");
    EXPECT_EQ(w.coloursSet, std::vector<std::uint32_t>{0xC0C0C0u});
}

// Cancel and the close box run in turn. Options clicked before either are dropped: no key is
// written and the colour callback never runs.
TEST(frmPrefs, CancelAndTheCloseBoxWriteNothing) {
    for (const bool closeBox : {false, true}) {
        PrefsWorld w;
        frmPrefs dlg(w.Context(), nullptr);
        dlg.show();
        dlg.optColor[3]->click();
        dlg.optSynch[1]->click();
        if (closeBox) {
            dlg.close();
        } else {
            dlg.cmdCancel->click();
        }
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(w.Setting("backcolor"), "<absent>");
        EXPECT_EQ(w.Setting("streammaster"), "<absent>");
        EXPECT_TRUE(w.coloursSet.empty());
    }
}

// With writes failing, OK shows one critical box, the dialog stays open and no key reaches the
// store.
TEST(frmPrefs, AStoreThatCannotBeWrittenIsReportedAndTheDialogStays) {
    PrefsWorld w;
    frmPrefs dlg(w.Context(), nullptr);
    dlg.show();
    w.settings.setFailWrites(true);
    dlg.cmdOK->click();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(w.boxes.boxes.size(), 1u);
    EXPECT_EQ(w.boxes.boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(w.Setting("backcolor"), "<absent>");
}

}  // namespace
}  // namespace tarnwick
