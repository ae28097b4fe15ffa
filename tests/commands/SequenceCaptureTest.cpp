// The Capture Video Sequence dialog and command: loading and saving section "settings", the
// input rules of its boxes, the capture parameters of OK, and the capture that follows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <functional>
#include <utility>

#include "capture/mVFW.h"
#include "commands/CommandsTestSupport.h"
#include "commands/frmCapVid.h"
#include "platform/MemorySettingsStore.h"
#include "support/MediaTools.h"
#include "support/RecordingMessageBoxes.h"

namespace tarnwick {
namespace {

using testing::CameraWorld;
using testing::RecordingMessageBoxes;
using testing::WhenShown;

// Fixture that adds a settings store and recording message boxes to the camera world. It also
// counts calls of the audio chooser, so a test can tell the chooser ran without a real one
// opening.
struct SequenceWorld : CameraWorld {
    MemorySettingsStore settings;
    RecordingMessageBoxes boxes;
    int audioChoosers = 0;
    // Builds a fresh context on each call, but every context shares this world's store, boxes,
    // window and counter, so what one dialog writes the next one reads.
    CapVidContext Context() {
        return CapVidContext{settings, boxes, &window, [this](QWidget*) { ++audioChoosers; }, {}};
    }
    // Reads a value under the application title and answers "<absent>" for a key never written, so
    // a missing key stays distinct from an empty one.
    QString Setting(const QString& section, const QString& key) const {
        return settings.GetSetting(kAppTitle, section, key, QStringLiteral("<absent>"));
    }
    void Put(const QString& section, const QString& key, const QString& value) {
        settings.SaveSetting(kAppTitle, section, key, value);
    }
};

// Sends the focus-out event straight to the box, so its leave handler runs although the box never
// held focus and the dialog is not shown.
void LeaveBox(QLineEdit* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

TEST(microsSecFromFPS, IsTheRoundedFramePeriod) {
    // The period is one million over the rate, rounded to nearest: 15 fps is 66666.67, so 66667; 7
    // fps is 142857.14, so 142857. A rate of 0 yields 0 rather than a division by zero.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0}, {15, 66667}, {30, 33333}, {7, 142857}, {1, 1000000}, {100, 10000}, {3, 333333}};
    for (const auto& [fps, us] : cases) {
        EXPECT_EQ(frmCapVid::microsSecFromFPS(fps), us) << fps << " fps";
    }
}

// With no stored keys the dialog falls back to 15 fps, 30 seconds and both boxes unchecked.
// Captions are checked by index because the click handler chooses its action by that same index.
TEST(frmCapVid, FirstRunShowsTheDefaultsAndTheControlsOfTheDialog) {
    SequenceWorld w;
    frmCapVid dlg(w.Context(), nullptr);
    EXPECT_EQ(dlg.windowTitle(), "Capture Video Sequence");
    EXPECT_EQ(dlg.txtFps->text(), "15");
    EXPECT_EQ(dlg.txtSec->text(), "30");
    EXPECT_FALSE(dlg.chkLimit->isChecked());
    EXPECT_FALSE(dlg.chkAudio->isChecked());
    EXPECT_EQ(dlg.lblStaticText[0]->text(), "Frame Rate (FPS):");
    EXPECT_EQ(dlg.lblStaticText[1]->text(), "Seconds:");
    EXPECT_EQ(dlg.chkLimit->text(), "Enable capture time limit");
    EXPECT_EQ(dlg.chkAudio->text(), "Capture Audio");
    const char* captions[] = {"&OK", "&Cancel", "&Audio...", "&Video...", "Com&press..."};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dlg.Command1[i]->text(), captions[i]);
    EXPECT_TRUE(dlg.isModal());
    EXPECT_FALSE(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The capture parameters of an opening start at all zeros.
    const CAPTUREPARMS zero = ZeroCaptureParms();
    // memcmp compares every byte, padding included, so this passes only if the whole structure is
    // zero-filled, not just each named field.
    EXPECT_EQ(std::memcmp(&dlg.CaptureParms(), &zero, sizeof zero), 0);
}

// Each stored value is read back into its box on construction, "1" counting as checked.
TEST(frmCapVid, LoadsTheStoredValues) {
    SequenceWorld w;
    w.Put("settings", "fps", "25");
    w.Put("settings", "time limit", "1");
    w.Put("settings", "seconds", "12");
    w.Put("settings", "cap audio", "1");
    frmCapVid dlg(w.Context(), nullptr);
    EXPECT_EQ(dlg.txtFps->text(), "25");
    EXPECT_TRUE(dlg.chkLimit->isChecked());
    EXPECT_EQ(dlg.txtSec->text(), "12");
    EXPECT_TRUE(dlg.chkAudio->isChecked());
}

// Text out of range becomes the nearest bound, and an empty box counts as below 1. Text already in
// range is left as typed, so "007" keeps its zeros.
TEST(frmCapVid, LeavingTheFrameRateBringsItIntoOneToHundred) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1"},     {"", "1"},  {"250", "100"}, {"101", "100"},
        {"100", "100"}, {"1", "1"}, {"007", "007"}};
    SequenceWorld w;
    frmCapVid dlg(w.Context(), nullptr);
    // One dialog serves every case, so each case also shows the clamp does not depend on what the
    // box held before.
    for (const auto& [typed, shown] : cases) {
        dlg.txtFps->setText(QString::fromLatin1(typed));
        LeaveBox(dlg.txtFps);
        EXPECT_EQ(dlg.txtFps->text(), shown) << "typed '" << typed << "'";
    }
    // The seconds have no range rule.
    dlg.txtSec->setText("0");
    LeaveBox(dlg.txtSec);
    EXPECT_EQ(dlg.txtSec->text(), "0");
}

// Keys that are not digits are dropped without ending the input. The fps box stops at three
// characters and the seconds box at four, so "12345" shows "123" and "1234".
TEST(frmCapVid, OnlyDigitsCanBeTypedUpToTheBoxLength) {
    struct Case {
        bool fps;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {{true, "1a5", "15"},  {true, "x-2.5", "25"},    {true, "12345", "123"},
                          {false, "4s0", "40"}, {false, "12345", "1234"}, {false, "+ 9", "9"}};
    for (const Case& c : cases) {
        // Fresh world and dialog per case, so no case sees text or settings left by another.
        SequenceWorld w;
        frmCapVid dlg(w.Context(), nullptr);
        QLineEdit* box = c.fps ? dlg.txtFps : dlg.txtSec;
        // Cleared first because the boxes open holding their default values.
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(c.keys));
        EXPECT_EQ(box->text(), c.shown) << c.keys;
        // Backspace still edits.
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown).chopped(1)) << c.keys;
    }
}

// OK both accepts and hides the dialog, leaving the structure with fixed values plus those taken
// from the boxes.
TEST(frmCapVid, OkSetsEveryFieldOfTheCaptureParameters) {
    SequenceWorld w;
    frmCapVid dlg(w.Context(), nullptr);
    dlg.txtFps->setText("15");
    dlg.chkLimit->setChecked(true);
    dlg.txtSec->setText("10");
    dlg.chkAudio->setChecked(false);
    dlg.Command1[0]->click();
    EXPECT_TRUE(dlg.Accepted());
    EXPECT_TRUE(dlg.isHidden());

    // Only these fields differ from zero. 66667 is the rounded period for 15 fps, wTimeLimit is
    // the seconds box, and fCaptureAudio stays 0 with the audio box unchecked. The index size and
    // stream master are the values used when no preference is stored.
    CAPTUREPARMS want = ZeroCaptureParms();
    want.dwRequestMicroSecPerFrame = 66667;
    want.fMakeUserHitOKToCapture = 1;
    want.wPercentDropForError = 10;
    want.dwIndexSize = 27000;
    want.wNumVideoRequested = 32;
    want.wNumAudioRequested = 4;
    want.fAbortLeftMouse = 1;
    want.fAbortRightMouse = 1;
    want.fLimitEnabled = 1;
    want.wTimeLimit = 10;
    want.fDisableWriteCache = 1;
    want.AVStreamMaster = AVSTREAMMASTER_AUDIO;
    EXPECT_EQ(std::memcmp(&dlg.CaptureParms(), &want, sizeof want), 0);
    // ... and the capture window holds them.
    CAPTUREPARMS held{};
    ASSERT_TRUE(capCaptureGetSetup(&w.window, &held, sizeof held));
    EXPECT_EQ(std::memcmp(&held, &want, sizeof want), 0);
}

// Stored preferences set only the stream master and the index size; the boxes set the period and
// the audio flag. " audio " still means audio after trimming and ignoring case, while "NONE" and
// "video" both give no master. maxframes is copied as a number, so 50000 reaches the index size.
TEST(frmCapVid, PreferencesAndBoxesReachTheParameters) {
    struct Case {
        const char* master;     // nullptr: absent
        const char* maxframes;  // nullptr: absent
        bool audio;
        const char* fps;
        UINT wantMaster;
        DWORD wantIndex;
        DWORD wantMicros;
    };
    const Case cases[] = {
        {nullptr, nullptr, false, "30", AVSTREAMMASTER_AUDIO, 27000, 33333},
        {" audio ", "324000", true, "7", AVSTREAMMASTER_AUDIO, 324000, 142857},
        {"NONE", "27000", false, "1", AVSTREAMMASTER_NONE, 27000, 1000000},
        {"video", "50000", true, "100", AVSTREAMMASTER_NONE, 50000, 10000},
    };
    for (const Case& c : cases) {
        SequenceWorld w;
        if (c.master != nullptr) w.Put("preferences", "streammaster", c.master);
        if (c.maxframes != nullptr) w.Put("preferences", "maxframes", c.maxframes);
        frmCapVid dlg(w.Context(), nullptr);
        dlg.txtFps->setText(c.fps);
        dlg.chkAudio->setChecked(c.audio);
        // Calls the handler with the OK index directly, to the same effect as clicking the button.
        dlg.Command1_Click(0);
        const CAPTUREPARMS& p = dlg.CaptureParms();
        EXPECT_EQ(p.AVStreamMaster, c.wantMaster) << (c.master ? c.master : "<absent>");
        EXPECT_EQ(p.dwIndexSize, c.wantIndex);
        EXPECT_EQ(p.dwRequestMicroSecPerFrame, c.wantMicros);
        EXPECT_EQ(p.fCaptureAudio, c.audio ? 1 : 0);
        // With the limit box unchecked the flag is 0, yet wTimeLimit still carries the default 30
        // seconds.
        EXPECT_EQ(p.fLimitEnabled, 0);
        EXPECT_EQ(p.wTimeLimit, 30u);
    }
}

// Index 2 is the Audio button: it calls the context's chooser once and leaves the dialog open and
// not accepted.
TEST(frmCapVid, TheAudioButtonOpensTheChooserWithoutEndingTheDialog) {
    SequenceWorld w;
    frmCapVid dlg(w.Context(), nullptr);
    dlg.Command1_Click(2);
    EXPECT_EQ(w.audioChoosers, 1);
    EXPECT_FALSE(dlg.Accepted());
}

// WhenShown runs the lambda once the dialog shows, acting as the user inside the modal run. Cancel
// starts no capture (no file, no service box), yet all four keys are written and the next dialog
// reads them.
TEST(CaptureVideoSequence, CancelCapturesNothingAndTheNextOpeningShowsTheNewRate) {
    SequenceWorld w;
    WhenShown<frmCapVid>([](frmCapVid& dlg) {
        dlg.txtFps->setText("20");
        dlg.Command1[1]->click();
    });
    CaptureVideoSequence(w.Context(), nullptr);
    EXPECT_FALSE(QFile::exists(w.CaptureFile()));
    EXPECT_TRUE(w.serviceBoxes.boxes.empty());
    EXPECT_EQ(w.Setting("settings", "fps"), "20");
    EXPECT_EQ(w.Setting("settings", "time limit"), "0");
    EXPECT_EQ(w.Setting("settings", "seconds"), "30");
    EXPECT_EQ(w.Setting("settings", "cap audio"), "0");
    frmCapVid again(w.Context(), nullptr);
    EXPECT_EQ(again.txtFps->text(), "20");
}

// Each of the two other ways of dismissing the dialog still stores the settings, and each runs in
// its own world.
TEST(CaptureVideoSequence, TheCloseBoxAndTheEscapeKeyAlsoWriteTheSettings) {
    const std::pair<const char*, std::function<void(frmCapVid&)>> ways[] = {
        {"close box", [](frmCapVid& dlg) { dlg.close(); }},
        {"Escape", [](frmCapVid& dlg) { QTest::keyClick(dlg.txtSec, Qt::Key_Escape); }},
    };
    for (const auto& [way, closeDialog] : ways) {
        SequenceWorld w;
        WhenShown<frmCapVid>([&closeDialog = closeDialog](frmCapVid& dlg) {
            dlg.chkLimit->setChecked(true);
            dlg.txtSec->setText("45");
            closeDialog(dlg);
        });
        CaptureVideoSequence(w.Context(), nullptr);
        EXPECT_FALSE(QFile::exists(w.CaptureFile())) << way;
        EXPECT_EQ(w.Setting("settings", "time limit"), "1") << way;
        EXPECT_EQ(w.Setting("settings", "seconds"), "45") << way;
    }
}

// Because fMakeUserHitOKToCapture is set, the capture service asks once before starting. The
// recorder answers OK, and the application's own boxes stay empty.
TEST(CaptureVideoSequence, OkCapturesTheSequenceIntoTheCaptureFile) {
    SequenceWorld w;
    WhenShown<frmCapVid>([](frmCapVid& dlg) {
        dlg.txtFps->setText("15");
        dlg.chkLimit->setChecked(true);
        dlg.txtSec->setText("1");
        dlg.Command1[0]->click();
    });
    CaptureVideoSequence(w.Context(), nullptr);
    // The capture service asked to confirm the start (answered OK by the recorder).
    ASSERT_EQ(w.serviceBoxes.boxes.size(), 1u);
    EXPECT_TRUE(w.serviceBoxes.boxes[0].text.startsWith("Select OK to start capture"));
    EXPECT_TRUE(w.boxes.boxes.empty());
    EXPECT_TRUE(w.errors.empty()) << w.errors.front().second.toStdString();
    const auto probe = testing::probeVideo(w.CaptureFile());
    EXPECT_EQ(probe.value("width"), QString::number(w.format.width));
    EXPECT_EQ(probe.value("height"), QString::number(w.format.height));
    // The file's rate is the requested period: 66667 microseconds a frame.
    EXPECT_EQ(probe.value("r_frame_rate").toStdString(), "1000000/66667");
    // One second at 15 frames a second: frames due at 0 to 14/15 s.
    const int frames = probe.value("nb_read_frames").toInt();
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 15);
    // The dialog closed after the capture and wrote its settings.
    EXPECT_EQ(w.Setting("settings", "fps"), "15");
    EXPECT_EQ(w.Setting("settings", "time limit"), "1");
    EXPECT_EQ(w.Setting("settings", "seconds"), "1");
}

// capFileAlloc grows the capture file to 16 × 1048576 = 16777216 bytes before the capture. The
// stream callback samples the size mid-capture to show the reservation is kept; afterwards the
// file is smaller, so it is cut back to the captured data at the end.
TEST(CaptureVideoSequence, ACaptureIntoAReservedFileKeepsItsSpaceUntilTheEnd) {
    SequenceWorld w;
    constexpr std::int64_t kReserved = 16 * 1048576;
    ASSERT_TRUE(capFileAlloc(&w.window, kReserved));
    std::int64_t sizeDuringCapture = -1;
    capSetCallbackOnVideoStream(&w.window, [&](CaptureWindow*, VIDEOHDR*) {
        sizeDuringCapture = QFileInfo(w.CaptureFile()).size();
        return 1;
    });
    WhenShown<frmCapVid>([](frmCapVid& dlg) {
        dlg.chkLimit->setChecked(true);
        dlg.txtSec->setText("1");
        dlg.Command1[0]->click();
    });
    CaptureVideoSequence(w.Context(), nullptr);
    EXPECT_EQ(sizeDuringCapture, kReserved);
    EXPECT_LT(QFileInfo(w.CaptureFile()).size(), kReserved);
    EXPECT_GE(testing::probeVideo(w.CaptureFile()).value("nb_read_frames").toInt(), 1);
}

}  // namespace
}  // namespace tarnwick
