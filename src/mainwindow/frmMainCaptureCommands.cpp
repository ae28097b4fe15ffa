// The main window's capture commands: the menu items of sequence capture, preferences, the audio
// format, frames, palettes and the capture file, each run behind the command boundary. Capture
// commands never run while the detector runs (their menus are hidden then, and a shortcut or a
// queued click that still comes is ignored).
#include <QAction>

#include "commands/FrameFileCommands.h"
#include "commands/frmCapFrame.h"
#include "commands/frmCapPal.h"
#include "commands/frmCapVid.h"
#include "commands/frmPrefs.h"
#include "commands/mACM.h"
#include "mainwindow/frmMain.h"
#include "monitor/mMonitor.h"
#include "platform/capture/AudioCompression.h"

namespace tarnwick {

void frmMain::ConnectCaptureCommands() {
    auto command = [this](QAction* item, void (frmMain::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] {
            if (deps_.monitor.MonitorState != 0) return;
            RunCommand([this, handler] { (this->*handler)(); });
        });
    };
    command(mnuCapVid, &frmMain::mnuCapVid_Click);
    command(mnuPreferences, &frmMain::mnuPreferences_Click);
    command(mnuAudioFmt, &frmMain::mnuAudioFmt_Click);
    command(mnuLoadPal, &frmMain::mnuLoadPal_Click);
    command(mnuSaveFileAs, &frmMain::mnuSaveFileAs_Click);
    command(mnuSavePalette, &frmMain::mnuSavePalette_Click);
    command(mnuSaveFrame, &frmMain::mnuSaveFrame_Click);
    command(mnuCapFrame, &frmMain::mnuCapFrame_Click);
    command(mnuCapFrames, &frmMain::mnuCapFrames_Click);
    command(mnuCapPal, &frmMain::mnuCapPal_Click);
}

void frmMain::mnuCapVid_Click() {
    CapVidContext ctx{deps_.settings, deps_.messages, capwnd,
                      [this](QWidget* owner) {
                          const auto acm =
                              desktopAudioCompressionManager(deps_.capture.audioInput());
                          ChooseAudioFormat(owner, capwnd, *acm, deps_.messages);
                      },
                      [this] { ResizeToVideo(*this, capwnd); }};
    CaptureVideoSequence(ctx, this);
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
    ShowCaptureFrames(CapFrameContext{capwnd, deps_.messages, mnuOverlay, mnuPreview}, this);
}

void frmMain::mnuCapPal_Click() {
    frmCapPal dialog(CapPalContext{capwnd, deps_.settings, deps_.messages}, this);
    dialog.exec();
}

}  // namespace tarnwick
