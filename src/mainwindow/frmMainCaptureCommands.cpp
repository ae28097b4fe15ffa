// The main window's capture commands: the menu items of sequence capture, preferences, the audio
// format, frames, palettes and the capture file. The menu table says that they act only while
// the detector is stopped (their menus are hidden while it runs, and a shortcut or a queued click
// that still comes is ignored).
#include <QAction>

#include "commands/FrameFileCommands.h"
#include "commands/frmCapFrame.h"
#include "commands/frmCapPal.h"
#include "commands/frmCapVid.h"
#include "commands/frmPrefs.h"
#include "commands/mACM.h"
#include "mainwindow/UserCapture.h"
#include "mainwindow/frmMain.h"
#include "monitor/mMonitor.h"
#include "platform/capture/AudioCompression.h"

namespace tarnwick {

void frmMain::mnuCapVid_Click() {
    CapVidContext ctx{deps_.settings,
                      deps_.messages,
                      capwnd,
                      [this](QWidget* owner) {
                          const auto acm =
                              desktopAudioCompressionManager(deps_.capture.audioInput());
                          ChooseAudioFormat(owner, capwnd, *acm, deps_.messages);
                      },
                      [this] { ResizeToVideo(*this, capwnd); },
                      [this] { CaptureSequenceAndTell(); }};
    CaptureVideoSequence(ctx, this);
}

void frmMain::CaptureSequenceAndTell() {
    UserCapture capture(capwnd);
    userCapture_ = &capture;
    // The window may go during the capture (a close that came meanwhile).
    const QPointer<frmMain> self(this);
    capCaptureSequence(capwnd);
    if (self.isNull()) return;
    userCapture_ = nullptr;
    // A window closed meanwhile (by a signal, say) waits for nobody's click.
    if (capwnd != nullptr) capture.Tell(deps_.messages);
}

void frmMain::mnuPreferences_Click() {
    frmPrefs prefs(PrefsContext{deps_.settings, deps_.messages,
                                [this](std::uint32_t colour) { SetBackColor(colour); }},
                   this);
    prefs.exec();
}

void frmMain::mnuAudioFmt_Click() {
    const auto acm = desktopAudioCompressionManager(deps_.capture.audioInput());
    ChooseAudioFormat(this, capwnd, *acm, deps_.messages);
}

void frmMain::mnuLoadPal_Click() {
    CaptureFileContext ctx{this, capwnd, deps_.messages, *fileDialogs};
    LoadPalette(ctx);
}

void frmMain::mnuSaveFileAs_Click() {
    CaptureFileContext ctx{this, capwnd, deps_.messages, *fileDialogs};
    SaveCapturedFileAs(ctx);
}

void frmMain::mnuSavePalette_Click() {
    CaptureFileContext ctx{this, capwnd, deps_.messages, *fileDialogs};
    SavePalette(ctx);
}

void frmMain::mnuSaveFrame_Click() {
    CaptureFileContext ctx{this, capwnd, deps_.messages, *fileDialogs};
    SaveSingleFrame(ctx);
}

void frmMain::mnuCapFrame_Click() {
    FreezeOneFrame(capwnd, mnuOverlay, mnuPreview);
}

void frmMain::mnuCapFrames_Click() {
    // One dialog at most: a second would find the single-frame file taken, and closing either
    // would close the file under the other.
    if (capFrames_ != nullptr) {
        capFrames_->show();
        capFrames_->raise();
        capFrames_->activateWindow();
        return;
    }
    capFrames_ =
        ShowCaptureFrames(CapFrameContext{capwnd, deps_.messages, mnuOverlay, mnuPreview}, this);
}

void frmMain::CloseCaptureFrames() {
    if (capFrames_ == nullptr) return;
    frmCapFrame* dialog = capFrames_;
    capFrames_ = nullptr;
    // Its close finishes the single-frame file through the capture window, which is still there.
    dialog->close();
    delete dialog;
}

void frmMain::mnuCapPal_Click() {
    frmCapPal dialog(CapPalContext{capwnd, deps_.settings, deps_.messages}, this);
    dialog.exec();
}

}  // namespace tarnwick
