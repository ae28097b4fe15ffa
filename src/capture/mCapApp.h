// The capture application module: the driver menu, connecting the capture window to a driver,
// fitting the main window and the watch region to the video image, and its program-wide state.
#pragma once

#include <QString>
#include <map>

#include "capture/mVFW.h"

class QAction;

namespace tarnwick {

// What the capture operations need of the main window, which implements it: the capture
// service, the driver menu and the items that follow the driver's capabilities, the window's
// metrics and layout, and fitting the watch region to a new image size.
class CapAppForm {
public:
    virtual CaptureService& CapService() = 0;
    // Driver menu element `index`, made at its place when missing (element 0 always exists).
    virtual QAction* LoadDriverItem(int index) = 0;
    virtual int MenuHeight() const = 0;
    virtual int XBorder() const = 0;
    virtual int YBorder() const = 0;
    virtual int CaptionHeight() const = 0;
    virtual bool IsNormalState() const = 0;
    // Sets the window's outer size (frame included), in pixels.
    virtual void SetWindowSize(int outerWidth, int outerHeight) = 0;
    // The window's layout around the image.
    virtual void Form_Resize() = 0;
    // Keeps the present watch box, then fits the watch region to an image of w x h pixels.
    virtual void FitWatchRegion(int w, int h) = 0;

    // The driver item array: element index -> item. Element 0 always exists; the others
    // exist for the indices at which a driver was found, so the indices may have gaps.
    std::map<int, QAction*> mnuDriver;
    // The items that follow the connected driver's capabilities and the preview mode.
    QAction* mnuFormat = nullptr;
    QAction* mnuSource = nullptr;
    QAction* mnuDisplay = nullptr;
    QAction* mnuOverlay = nullptr;
    QAction* mnuPreview = nullptr;

protected:
    ~CapAppForm() = default;
};

struct CapAppModule {
    // Set once the video compression dialog has been opened; the parameters dialog reads it.
    bool CompressionDialogOpened = false;
};

// Highest driver index the driver menu lists (nine indices, 0 to 8).
inline constexpr int kLastDriverIndex = 8;

// Lists the installed capture drivers in the main window's driver menu; returns how many.
int ListCaptureDrivers(CapAppForm& form);
// Connects the capture window to driver `index`; false (nothing changed) if the connect fails.
bool ConnectDriver(CapAppForm& form, CapHwnd capwnd, int index);
// Fits the main window, the capture window and the watch region to the video image size,
// then runs the main window's layout.
void ResizeToVideo(CapAppForm& form, CapHwnd capwnd);
// The driver's video source dialog. A source of another picture size (the file driver's
// dialog picks a new file or stream) refits the window once, as after the format dialog.
void SourceDialog(CapAppForm& form, CapHwnd capwnd);

}  // namespace tarnwick
