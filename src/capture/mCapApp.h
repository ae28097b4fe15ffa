// The capture application module: the driver menu, connecting the capture window to a driver,
// fitting the main window and the watch region to the video image, and its program-wide state.
#pragma once

#include <QString>

#include "capture/mVFW.h"

namespace tarnwick {

class frmMain;

struct CapAppModule {
    // Set once the video compression dialog has been opened; the parameters dialog reads it.
    bool CompressionDialogOpened = false;
};

// The capture file used when the settings name none: MONITOR.AVI in the user's videos folder.
QString DefaultCaptureTarget();

// Highest driver index the driver menu lists (nine indices, 0 to 8).
inline constexpr int kLastDriverIndex = 8;

// Lists the installed capture drivers in the main window's driver menu; returns how many.
int ListCaptureDrivers(frmMain& form);
// Connects the capture window to driver `index`; false (nothing changed) if the connect fails.
bool ConnectDriver(frmMain& form, CapHwnd capwnd, int index);
// Fits the main window, the capture window and the watch region to the video image size,
// then runs the main window's layout.
void ResizeToVideo(frmMain& form, CapHwnd capwnd);

}  // namespace tarnwick
