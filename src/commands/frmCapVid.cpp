/*
 * Edits and applies the settings of a sequence capture. The controls are loaded from section
 * "settings" when the dialog is built. closeEvent writes them back; it runs on Cancel, on Escape,
 * on the close box, and after the capture, when CaptureVideoSequence closes the hidden dialog. OK
 * clamps the frame rate, fills parms_ from the controls and the "preferences" section, hands it to
 * the capture window and hides the dialog, which ends exec without a close so the caller can run
 * the sequence. The other buttons open the audio, video format and compression dialogs.
 */
#include "commands/frmCapVid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "commands/CommandDialogs.h"
#include "core/Rounding.h"
#include "platform/CommandGuard.h"
#include "platform/NumberRules.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

namespace {

const QString kSettings = QStringLiteral("settings");
const QString kPreferences = QStringLiteral("preferences");

// The keys of section "settings", their defaults, and the controls they go to.
struct CaptureKey {
    const char* key;
    const char* defaultValue;
};
constexpr CaptureKey kFps{"fps", "15"};
constexpr CaptureKey kTimeLimit{"time limit", "0"};
constexpr CaptureKey kSeconds{"seconds", "30"};
constexpr CaptureKey kCapAudio{"cap audio", "0"};

// Get and Put read and write one key of section "settings" under the application title; Get falls
// back to the key's default.
QString Get(const SettingsStore& s, const CaptureKey& k) {
    return s.GetSetting(kAppTitle, kSettings, QLatin1String(k.key), QLatin1String(k.defaultValue));
}

void Put(SettingsStore& s, const CaptureKey& k, const QString& value) {
    s.SaveSetting(kAppTitle, kSettings, QLatin1String(k.key), value);
}

// Stored as "1" or "0". LoadCaptureSettings ticks the box for any stored number other than 0.
QString CheckText(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

// parms_ starts from this record, so any field that ApplyCaptureSettings does not set, such as
// vKeyAbort or the MCI start and stop times, stays 0.
CAPTUREPARMS ZeroCaptureParms() {
    // Every field named, so that a default of the record's own cannot slip through.
    CAPTUREPARMS p;
    p.dwRequestMicroSecPerFrame = 0;
    p.fMakeUserHitOKToCapture = 0;
    p.wPercentDropForError = 0;
    p.fYield = 0;
    p.dwIndexSize = 0;
    p.wChunkGranularity = 0;
    p.fUsingDOSMemory = 0;
    p.wNumVideoRequested = 0;
    p.fCaptureAudio = 0;
    p.wNumAudioRequested = 0;
    p.vKeyAbort = 0;
    p.fAbortLeftMouse = 0;
    p.fAbortRightMouse = 0;
    p.fLimitEnabled = 0;
    p.wTimeLimit = 0;
    p.fMCIControl = 0;
    p.fStepMCIDevice = 0;
    p.dwMCIStartTime = 0;
    p.dwMCIStopTime = 0;
    p.fStepCaptureAt2x = 0;
    p.wStepCaptureAverageFrames = 0;
    p.dwAudioBufferSize = 0;
    p.fDisableWriteCache = 0;
    p.AVStreamMaster = 0;
    return p;
}

frmCapVid::frmCapVid(CapVidContext context, QWidget* owner)
    : QDialog(owner), ctx_(std::move(context)), parms_(ZeroCaptureParms()) {
    setObjectName(QStringLiteral("frmCapVid"));
    setWindowTitle(tr("Capture Video Sequence"));
    MakeFixedDialog(*this);
    setModal(true);

    auto named = [](auto* widget, const QString& name) {
        widget->setObjectName(name);
        return widget;
    };
    lblStaticText[0] = named(new QLabel(tr("Frame Rate (FPS):"), this), "lblStaticText0");
    txtFps = named(DigitBox(QStringLiteral("15"), 3, this), QStringLiteral("txtFps"));
    chkLimit =
        named(new QCheckBox(tr("Enable capture time limit"), this), QStringLiteral("chkLimit"));
    lblStaticText[1] = named(new QLabel(tr("Seconds:"), this), "lblStaticText1");
    txtSec = named(DigitBox(QStringLiteral("30"), 4, this), QStringLiteral("txtSec"));
    chkAudio = named(new QCheckBox(tr("Capture Audio"), this), QStringLiteral("chkAudio"));
    const char* captions[] = {QT_TR_NOOP("&OK"), QT_TR_NOOP("&Cancel"), QT_TR_NOOP("&Audio..."),
                              QT_TR_NOOP("&Video..."), QT_TR_NOOP("Com&press...")};
    // The index passed to Command1_Click is the position in captions, so the order of this list is
    // the order of the switch cases.
    for (int i = 0; i < 5; ++i) {
        Command1[i] =
            named(new QPushButton(tr(captions[i]), this), QStringLiteral("Command1_%1").arg(i));
        // Each button is a command of its own: what fails in it (a store that cannot be
        // written after the compression dialog) is shown here, and the dialog stays open.
        connect(Command1[i], &QPushButton::clicked, this,
                [this, i] { RunCommand(ctx_.messages, [this, i] { Command1_Click(i); }); });
    }
    Command1[0]->setDefault(true);
    txtFps->installEventFilter(this);

    auto* fields = new QGridLayout;
    fields->addWidget(lblStaticText[0], 0, 0);
    fields->addWidget(txtFps, 0, 1);
    fields->addWidget(chkLimit, 1, 0, 1, 2);
    fields->addWidget(lblStaticText[1], 2, 0);
    fields->addWidget(txtSec, 2, 1);
    fields->addWidget(chkAudio, 3, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : Command1) buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    LoadCaptureSettings();
}

std::int32_t frmCapVid::microsSecFromFPS(std::int32_t fps) {
    // A rate of 0 returns 0 instead of dividing. For example, 15 fps gives 66666.67, rounded to
    // 66667, and 128 fps gives the tie 7812.5, rounded half to even to 7812.
    if (fps == 0) return 0;
    return static_cast<std::int32_t>(RoundHalfEven(1000000.0 / fps));
}

void frmCapVid::LoadCaptureSettings() {
    const SettingsStore& s = ctx_.settings;
    txtFps->setText(Get(s, kFps));
    chkLimit->setChecked(TextNumber(Get(s, kTimeLimit)) != 0);
    txtSec->setText(Get(s, kSeconds));
    chkAudio->setChecked(TextNumber(Get(s, kCapAudio)) != 0);
}

void frmCapVid::SaveCaptureSettings() {
    // The four writes share one batch that is committed only after all of them have gone through;
    // a write that throws leaves before Commit.
    SettingsBatch batch(ctx_.settings);
    Put(ctx_.settings, kFps, txtFps->text());
    Put(ctx_.settings, kTimeLimit, CheckText(chkLimit));
    Put(ctx_.settings, kSeconds, txtSec->text());
    Put(ctx_.settings, kCapAudio, CheckText(chkAudio));
    batch.Commit();
}

void frmCapVid::txtFps_LostFocus() {
    if (TextNumber(txtFps->text()) < 1) txtFps->setText(QStringLiteral("1"));
    if (TextNumber(txtFps->text()) > 100) txtFps->setText(QStringLiteral("100"));
}

void frmCapVid::ApplyCaptureSettings() {
    const SettingsStore& s = ctx_.settings;
    CAPTUREPARMS& p = parms_;
    p.dwRequestMicroSecPerFrame = static_cast<DWORD>(microsSecFromFPS(TextNumber(txtFps->text())));
    // In VFW terms, this asks for a confirmation before the capture starts, and the two
    // mouse-abort flags set below let either mouse button stop it.
    p.fMakeUserHitOKToCapture = 1;
    p.wPercentDropForError = 10;
    p.fYield = 0;
    // The index size comes from the "maxframes" preference that frmPrefs writes, with 27000 when
    // none is stored.
    p.dwIndexSize = static_cast<DWORD>(
        SettingNumber(s, kPreferences, QStringLiteral("maxframes"), QStringLiteral("27000")));
    p.wChunkGranularity = 0;
    p.fUsingDOSMemory = 0;
    p.wNumVideoRequested = 32;
    p.fCaptureAudio = chkAudio->isChecked() ? 1 : 0;
    p.wNumAudioRequested = 4;
    p.fAbortLeftMouse = 1;
    p.fAbortRightMouse = 1;
    p.fLimitEnabled = chkLimit->isChecked() ? 1 : 0;
    // The seconds are sent unclamped and count only when fLimitEnabled is set from chkLimit.
    p.wTimeLimit = static_cast<UINT>(TextNumber(txtSec->text()));
    p.fMCIControl = 0;
    p.fStepCaptureAt2x = 0;
    p.dwAudioBufferSize = 0;
    p.fDisableWriteCache = 1;
    // The text is trimmed and upper-cased before the test, so " audio " makes audio the master,
    // and any other text, "NONE" included, selects no master.
    const QString master = s.GetSetting(kAppTitle, kPreferences, QStringLiteral("streammaster"),
                                        QStringLiteral("AUDIO"))
                               .trimmed()
                               .toUpper();
    p.AVStreamMaster =
        master == QStringLiteral("AUDIO") ? AVSTREAMMASTER_AUDIO : AVSTREAMMASTER_NONE;
    capCaptureSetSetup(ctx_.capwnd, &p, static_cast<int>(sizeof p));
}

void frmCapVid::Command1_Click(int index) {
    switch (index) {
        case 0:
            // Enter on the default button leaves the box without it losing the focus: the
            // frame rate is brought into 1 to 100 all the same.
            if (txtFps->hasFocus()) txtFps_LostFocus();
            ApplyCaptureSettings();
            accepted_ = true;
            // hide is used rather than accept: it ends exec without a close event. The settings
            // are then written only when CaptureVideoSequence closes the dialog after the
            // sequence.
            hide();
            break;
        case 1:
            // Cancel goes through closeEvent, so the current controls are saved even though
            // nothing is captured.
            close();
            break;
        case 2:
            if (ctx_.chooseAudioFormat) ctx_.chooseAudioFormat(this);
            break;
        case 3:
            capDlgVideoFormat(ctx_.capwnd);
            // The main window is fitted after the format dialog, since the chosen format can
            // change the image size.
            if (ctx_.resizeToVideo) ctx_.resizeToVideo();
            break;
        case 4:
            capDlgVideoCompression(ctx_.capwnd);
            break;
        default:
            break;
    }
}

bool frmCapVid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFps && event->type() == QEvent::FocusOut) txtFps_LostFocus();
    return QDialog::eventFilter(watched, event);
}

void frmCapVid::keyPressEvent(QKeyEvent* event) {
    // Escape closes the dialog as its close box does (and so writes the settings), where a
    // plain dialog would only hide itself.
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmCapVid::closeEvent(QCloseEvent* event) {
    // A store that cannot be written is reported; the dialog closes all the same.
    RunCommand(ctx_.messages, [this] { SaveCaptureSettings(); });
    QDialog::closeEvent(event);
}

void CaptureVideoSequence(const CapVidContext& context, QWidget* owner) {
    // The dialog lives on the stack; exec returns once it is hidden by OK or closed.
    frmCapVid dialog(context, owner);
    dialog.exec();
    if (dialog.Accepted()) {
        // Returns when the sequence has ended.
        if (context.captureSequence) {
            context.captureSequence();
        } else {
            capCaptureSequence(context.capwnd);
        }
        // OK only hid the dialog, so this close is what runs closeEvent and writes the settings.
        // Without OK, the close that ended exec has already written them.
        dialog.close();
    }
}

}  // namespace tarnwick
