// The audio format command over a recorded audio compression manager, and the Capture Palette
// dialog over the test camera.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "commands/CommandsTestSupport.h"
#include "commands/frmCapPal.h"
#include "commands/mACM.h"
#include "platform/MemorySettingsStore.h"
#include "platform/capture/AudioCompression.h"
#include "platform/capture/AudioInput.h"
#include "support/RecordingMessageBoxes.h"

namespace tarnwick {
namespace {

using testing::CameraWorld;
using testing::RecordingMessageBoxes;

// Records the calls and answers as told: the metrics' result, and the format the user confirms
// (nothing: cancelled).
class RecordingAcm : public AudioCompressionManager {
public:
    // Result that acmMetrics hands back. In the failing cases this result alone keeps
    // ChooseAudioFormat from ever opening the chooser, so the chooses count is 0.
    MMRESULT metrics = MMSYSERR_NOERROR;
    QString reason;  // what the sound server said when metrics fail
    std::optional<WAVEFORMATEX> confirm;
    // A copy of each chooser request, taken before any answer is written, so a test can count the
    // calls and check every field after ChooseAudioFormat returns.
    std::vector<ACMFORMATCHOOSE> chooses;
    // The format buffer as it stood when the chooser was opened, saved before a confirmed format
    // overwrites the same buffer.
    WAVEFORMATEX startedOn;

    // Fails the test unless it is asked only for the largest format size, with no object. It
    // always writes sizeof(WAVEFORMATEX), even when it returns an error, so the test can expect
    // cbwfx to equal that size.
    MMRESULT acmMetrics(void* object, UINT metric, DWORD* value) override {
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(metric, ACM_METRIC_MAX_SIZE_FORMAT);
        *value = sizeof(WAVEFORMATEX);
        return metrics;
    }
    QString lastErrorText() const override { return reason; }
    // Records the request and the starting format first. On cancel it returns ACMERR_CANCELED and
    // leaves the caller's buffer as it was; on confirm it copies the scripted format into pwfx for
    // the caller to read back.
    MMRESULT acmFormatChooseA(ACMFORMATCHOOSE* c) override {
        chooses.push_back(*c);
        std::memcpy(&startedOn, c->pwfx, sizeof startedOn);
        if (!confirm) return ACMERR_CANCELED;
        std::memcpy(c->pwfx, &*confirm, sizeof *confirm);
        return MMSYSERR_NOERROR;
    }
};

// The camera world, plus the recorded message boxes, the scripted manager and an owner widget
// whose address must come back as hwndOwner.
struct AcmWorld : CameraWorld {
    RecordingMessageBoxes boxes;
    RecordingAcm acm;
    QWidget owner;
};

TEST(ChooseAudioFormat, TheChooserStartsOnTheCurrentFormatAndSetsTheConfirmedOne) {
    AcmWorld w;
    const WAVEFORMATEX start = PcmFormat(22050, 16, 1);
    // A 22050 Hz mono start differs from the 44100 Hz stereo answer, so startedOn can tell which
    // of the two the chooser was opened on.
    ASSERT_TRUE(w.window.setAudioFormat(start));
    w.acm.confirm = PcmFormat(44100, 16, 2);
    ChooseAudioFormat(&w.owner, &w.window, w.acm, w.boxes);
    ASSERT_EQ(w.acm.chooses.size(), 1u);
    const ACMFORMATCHOOSE& c = w.acm.chooses[0];
    // The request's header fields are compared with fixed values. cbwfx must match the size
    // acmMetrics reported, and the name and enumeration-format fields stay empty or null.
    EXPECT_EQ(c.cbStruct, 232u);
    EXPECT_EQ(c.fdwStyle, 0x40u);
    EXPECT_EQ(c.hwndOwner, &w.owner);
    EXPECT_EQ(c.cbwfx, 18u);
    EXPECT_EQ(c.pszTitle, "Select Sound Format");
    EXPECT_TRUE(c.szFormatTag.isEmpty());
    EXPECT_TRUE(c.szFormat.isEmpty());
    EXPECT_EQ(c.pszName, nullptr);
    EXPECT_EQ(c.fdwEnum, 0x00C00000u);
    EXPECT_EQ(c.pwfxEnum, nullptr);
    // The whole struct is compared byte by byte: first the start format against what the chooser
    // saw, then the window's new format against the confirmed one.
    EXPECT_EQ(std::memcmp(&w.acm.startedOn, &start, sizeof start), 0);
    const WAVEFORMATEX now = w.window.audioFormat();
    EXPECT_EQ(std::memcmp(&now, &*w.acm.confirm, sizeof now), 0);
    EXPECT_TRUE(w.boxes.boxes.empty());
}

TEST(ChooseAudioFormat, FailuresShowTheirMessagesACancelShowsNothing) {
    struct Case {
        const char* what;
        MMRESULT metrics;
        const char* reason;
        std::optional<WAVEFORMATEX> confirm;
        const char* message;  // nullptr: none
        std::size_t chooses;
    };
    // Both metric failures happen before the chooser, so confirm is never used and chooses stays
    // 0. The reason follows a colon only when it is not empty. A cancel opens the chooser once and
    // shows nothing. A 12-bit PCM answer is confirmed but refused by the window.
    const Case cases[] = {
        {"no sound server", MMSYSERR_NODRIVER, "No sound input: Connection refused",
         PcmFormat(8000, 8, 1), "Звуковой сервер вернул ошибку: No sound input: Connection refused",
         0},
        {"no reason given", MMSYSERR_ERROR, "", PcmFormat(8000, 8, 1),
         "Звуковой сервер вернул ошибку", 0},
        {"cancelled", MMSYSERR_NOERROR, "", std::nullopt, nullptr, 1},
        {"a format the window refuses", MMSYSERR_NOERROR, "", PcmFormat(22050, 12, 1),
         "Could not set new audio format", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case, so the recorded boxes and requests start empty.
        AcmWorld w;
        const WAVEFORMATEX before = w.window.audioFormat();
        w.acm.metrics = c.metrics;
        w.acm.reason = QString::fromUtf8(c.reason);
        w.acm.confirm = c.confirm;
        ChooseAudioFormat(&w.owner, &w.window, w.acm, w.boxes);
        EXPECT_EQ(w.acm.chooses.size(), c.chooses);
        const WAVEFORMATEX after = w.window.audioFormat();
        // Failure, cancel and refusal all leave the window's format exactly as it was before the
        // command.
        EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
        if (c.message == nullptr) {
            EXPECT_TRUE(w.boxes.boxes.empty());
            continue;
        }
        ASSERT_EQ(w.boxes.boxes.size(), 1u);
        EXPECT_EQ(w.boxes.boxes[0].text, c.message);
        EXPECT_EQ(w.boxes.boxes[0].title, "Tarnwick");
        EXPECT_EQ(w.boxes.boxes[0].icon, MsgIcon::Information);
        EXPECT_EQ(w.boxes.boxes[0].buttons, MsgButtons::Ok);
    }
}

// --- Capture Palette --------------------------------------------------------------------------

struct PalWorld : CameraWorld {
    // Settings held in memory, so each world starts with no stored count.
    MemorySettingsStore settings;
    RecordingMessageBoxes boxes;
    // Built anew on each call and referring to this world's window, settings and boxes, so the
    // world must outlive any dialog given it.
    CapPalContext Context() { return CapPalContext{&window, settings, boxes}; }
    // "<absent>" is returned only when nothing was ever saved, which tells "never stored" apart
    // from any stored count.
    QString NumColors() const {
        return settings.GetSetting(kAppTitle, "palette", "numcolors", "<absent>");
    }
};

// Sends a focus-out event straight to the box, which triggers the dialog's clamping on leaving
// without needing real keyboard focus.
void LeaveBox(QLineEdit* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

TEST(frmCapPal, OpensWithTheStoredCountAndKeepsItWithinSixteenTo256) {
    PalWorld w;
    frmCapPal first(w.Context(), nullptr);
    EXPECT_EQ(first.windowTitle(), "Capture Palette");
    // With no stored count, the box opens at 256.
    EXPECT_EQ(first.txtColors->text(), "256");
    EXPECT_EQ(first.lblFrames->text(), "0 Frames");
    EXPECT_EQ(first.lblColors->text(), "Colors:");
    EXPECT_EQ(first.cmdFrame->text(), "&Frame");
    EXPECT_EQ(first.cmdStart->text(), "&Start");
    EXPECT_EQ(first.cmdCancel->text(), "&Cancel");
    EXPECT_TRUE(first.isModal());

    // Only a dialog built after the save sees the stored 64; `first` was built before it.
    w.settings.SaveSetting(kAppTitle, "palette", "numcolors", "64");
    frmCapPal dlg(w.Context(), nullptr);
    EXPECT_EQ(dlg.txtColors->text(), "64");
    // Counts below 16 and an empty box become 16, counts above 256 become 256, and 16, 256 and 100
    // stay as typed.
    const std::pair<const char*, const char*> cases[] = {
        {"8", "16"}, {"300", "256"}, {"", "16"}, {"16", "16"}, {"256", "256"}, {"100", "100"}};
    for (const auto& [typed, shown] : cases) {
        dlg.txtColors->setText(typed);
        LeaveBox(dlg.txtColors);
        EXPECT_EQ(dlg.txtColors->text(), shown) << typed;
    }
    dlg.txtColors->clear();
    // Typed key by key, the letters are dropped and only three digits are kept: 1, 2, 8 are taken
    // and the last 9 is refused, giving 128.
    QTest::keyClicks(dlg.txtColors, "1x2y8z9");
    EXPECT_EQ(dlg.txtColors->text(), "128");
}

TEST(frmCapPal, CancelBeforeSamplingKeepsTheStoredCount) {
    PalWorld w;
    frmCapPal dlg(w.Context(), nullptr);
    dlg.show();
    dlg.txtColors->setText("32");
    dlg.cmdCancel->click();
    EXPECT_FALSE(dlg.isVisible());
    // Cancel before any sampling stores no count (the typed 32 is lost) and builds no palette.
    EXPECT_EQ(w.NumColors(), "<absent>");
    EXPECT_TRUE(w.window.palette().empty());
}

TEST(frmCapPal, TwoFramesThenCloseMakeThePaletteOnceAtTheClose) {
    PalWorld w;
    frmCapPal dlg(w.Context(), nullptr);
    dlg.show();
    dlg.txtColors->setText("20");
    // Each Frame click adds one sample, counted in the label, and renames Cancel to Close.
    dlg.cmdFrame->click();
    dlg.cmdFrame->click();
    EXPECT_EQ(dlg.lblFrames->text(), "2 Frames");
    EXPECT_EQ(dlg.cmdCancel->text(), "&Close");
    EXPECT_TRUE(dlg.ManualPalette());
    EXPECT_TRUE(w.window.palette().empty());  // not made yet
    // Close builds the palette from the samples, with no more colors than typed, and stores the
    // count.
    dlg.cmdCancel->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(w.window.palette().empty());
    EXPECT_LE(w.window.palette().size(), 20u);
    EXPECT_EQ(w.NumColors(), "20");
    // Made once: no samples are left for another palette.
    EXPECT_FALSE(capPaletteManual(&w.window, false, 20));
}

TEST(frmCapPal, StartSamplesAHundredFramesAfterShowingThatItWaits) {
    PalWorld w;
    frmCapPal dlg(w.Context(), nullptr);
    dlg.show();
    dlg.txtColors->setText("8");  // taken as 16
    QString shownWhileSampling;
    bool frameButtonWhileSampling = true;
    int sampled = 0;
    // The callback runs once per sampled frame, while Start is still inside its click. On the
    // first frame it records the label and the Frame button, which is the only point where the
    // dialog's waiting state can be seen.
    w.window.setFrameCallback([&](CaptureWindow*, VIDEOHDR*) {
        if (sampled++ == 0) {
            shownWhileSampling = dlg.lblFrames->text();
            frameButtonWhileSampling = dlg.cmdFrame->isEnabled();
        }
        return 1;
    });
    dlg.cmdStart->click();
    // Start returns only after all 100 frames are sampled. The count is clamped to 16 and Cancel
    // becomes OK.
    EXPECT_EQ(sampled, 100);
    EXPECT_EQ(shownWhileSampling, "Sampling - please wait...");
    EXPECT_FALSE(frameButtonWhileSampling);
    EXPECT_EQ(dlg.lblFrames->text(), "Finished! - 100 frames sampled");
    EXPECT_TRUE(dlg.cmdFrame->isEnabled());
    EXPECT_EQ(dlg.cmdCancel->text(), "&OK");
    EXPECT_EQ(dlg.txtColors->text(), "16");
    EXPECT_FALSE(w.window.palette().empty());
    EXPECT_LE(w.window.palette().size(), 16u);
    // OK stores the clamped count, not the 8 that was typed.
    dlg.cmdCancel->click();
    EXPECT_EQ(w.NumColors(), "16");
}

TEST(frmCapPal, TheCloseBoxNeitherMakesThePaletteNorStoresTheCount) {
    PalWorld w;
    frmCapPal dlg(w.Context(), nullptr);
    dlg.show();
    dlg.cmdFrame->click();
    // Closing by the window's close box after a sampled frame differs from clicking Close: no
    // palette is built and no count is stored.
    dlg.close();
    EXPECT_TRUE(w.window.palette().empty());
    EXPECT_EQ(w.NumColors(), "<absent>");
}

}  // namespace
}  // namespace tarnwick
