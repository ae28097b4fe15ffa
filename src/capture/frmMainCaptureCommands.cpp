// The main window's capture commands: the menu items of sequence capture, preferences, the audio
// format, frames, palettes and the capture file, each run behind the command boundary. Capture
// commands never run while the detector runs (their menus are hidden then, and a shortcut or a
// queued click that still comes is ignored).
#include <QAction>

#include "capture/frmMain.h"
#include "commands/frmCapVid.h"
#include "commands/frmPrefs.h"
#include "monitor/mMonitor.h"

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
}

void frmMain::mnuCapVid_Click() {
    CapVidContext ctx{deps_.settings, deps_.messages, capwnd,
                      [this](QWidget*) { mnuAudioFmt_Click(); },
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
    // The audio format chooser comes with sound in sequences.
}

}  // namespace tarnwick
