// The capture-file commands of the main window's file menu: Set capture file and Set File Size.
#pragma once

#include <functional>

#include "capture/mVFW.h"
#include "commands/mCmnDlg.h"
#include "commands/mGetFree.h"

class QWidget;

namespace tarnwick {

class MessageBoxes;

// What the commands act on, handed in by the main window.
struct CaptureFileContext {
    QWidget* owner = nullptr;
    CapHwnd capwnd = nullptr;
    MessageBoxes& messages;
    FileDialogs& dialogs;
    FreeBytesQuery freeBytes = StatvfsFreeBytes;
    // The Set File Size command; empty: SetFileSize below.
    std::function<void()> setFileSize = {};
};

// Chooses the capture file in the open dialog with preview (the current file as the initial
// name, title and folder). A new name that does not exist yet opens Set File Size at once; a
// name the capture window refuses is reported with the file's title.
void SetCaptureFile(CaptureFileContext& ctx);

// The modal Set File Size dialog (frmAlloc) over the owner.
void SetFileSize(CaptureFileContext& ctx);

}  // namespace tarnwick
