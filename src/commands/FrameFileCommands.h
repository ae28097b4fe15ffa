// The file menu's commands on frames, palettes and the recorded file, and the capture menu's
// Freeze one frame: each a file dialog and one capture-window operation on the chosen path, with
// the message of the operation's failure.
#pragma once

#include "commands/CaptureFileCommands.h"

class QAction;

namespace tarnwick {

void SaveCapturedFileAs(CaptureFileContext& ctx);
void SaveSingleFrame(CaptureFileContext& ctx);
void SavePalette(CaptureFileContext& ctx);
void LoadPalette(CaptureFileContext& ctx);

// Clears the check marks of the display items, switches overlay and preview off and grabs one
// frame, which the capture window shows and holds.
void FreezeOneFrame(CapHwnd capwnd, QAction* mnuOverlay, QAction* mnuPreview);

}  // namespace tarnwick
