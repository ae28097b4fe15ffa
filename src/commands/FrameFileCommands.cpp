/*
 * Implements the file menu's commands on frames, palettes and the recorded file, and the capture
 * menu's Freeze one frame. Each save or load command asks for a path in a file dialog and returns
 * silently on cancel. It then passes the path as UTF-8 to one capture-window operation and shows
 * an information box when that operation fails. AskSaveName wraps the plain save dialog for the
 * single-frame and palette commands. The recorded file uses the save dialog with preview, and
 * palettes load through the open dialog.
 */
#include "commands/FrameFileCommands.h"

#include <QAction>
#include <QCoreApplication>

#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

namespace {

// Every failure here is reported as an information box with only OK, under the application title.
void Inform(CaptureFileContext& ctx, const QString& text) {
    ctx.messages.show(text, kAppTitle, MsgIcon::Information, MsgButtons::Ok);
}

// The save dialog of a file command; false when cancelled.
bool AskSaveName(CaptureFileContext& ctx, const QString& title, const QString& filter,
                 const QString& extension, QString& fileName, QString& fileTitle) {
    // chosenFilter, filterIndex and flags are locals handed to the dialog; nothing written into
    // them is read afterwards.
    QString chosenFilter = filter;
    std::int32_t filterIndex = 1;
    std::int32_t flags = 0;
    return ShowSaveDialog(ctx.dialogs, fileName, fileTitle, true, chosenFilter, filterIndex,
                          QString(), title, extension, ctx.owner, flags);
}

}  // namespace

// fileName starts empty, so the dialog suggests no name.
void SaveCapturedFileAs(CaptureFileContext& ctx) {
    QString fileName;
    QString fileTitle;
    bool readOnly = false;
    QString filter =
        QCoreApplication::translate("tarnwick::FrameFileCommands", "AVI Files (*.avi)|*.avi");
    std::int32_t filterIndex = 1;
    std::int32_t flags = 0;
    // The dialog's standard title; a file of the chosen name is replaced without a question.
    if (!ShowSavePreviewDialog(ctx.dialogs, fileName, fileTitle, false, false, readOnly, true,
                               filter, filterIndex, QString(), QString(), QStringLiteral("avi"),
                               ctx.owner, flags)) {
        return;
    }
    // The recorded data of the capture file is copied to the chosen path, replacing a file of that
    // name.
    if (!capFileSaveAs(ctx.capwnd, fileName.toUtf8().constData())) {
        Inform(ctx, QCoreApplication::translate("tarnwick::FrameFileCommands",
                                                "Problems saving capture file"));
    }
}

void SaveSingleFrame(CaptureFileContext& ctx) {
    QString fileName;
    QString fileTitle;
    if (!AskSaveName(
            ctx, QCoreApplication::translate("tarnwick::FrameFileCommands", "Save Single Frame"),
            QCoreApplication::translate("tarnwick::FrameFileCommands",
                                        "DIB Bitmap Files (*.bmp)|*.bmp"),
            QStringLiteral("bmp"), fileName, fileTitle)) {
        return;
    }
    if (!capFileSaveDIB(ctx.capwnd, fileName.toUtf8().constData())) {
        Inform(ctx,
               QCoreApplication::translate("tarnwick::FrameFileCommands", "Problem saving frame"));
    }
}

// Writes the capture window's current palette to a .pal file.
void SavePalette(CaptureFileContext& ctx) {
    QString fileName;
    QString fileTitle;
    if (!AskSaveName(ctx,
                     QCoreApplication::translate("tarnwick::FrameFileCommands", "Save Palette"),
                     QCoreApplication::translate("tarnwick::FrameFileCommands",
                                                 "Palette Files (*.pal)|*.pal"),
                     QStringLiteral("pal"), fileName, fileTitle)) {
        return;
    }
    if (!capPaletteSave(ctx.capwnd, fileName.toUtf8().constData())) {
        Inform(ctx, QCoreApplication::translate("tarnwick::FrameFileCommands",
                                                "Problem saving palette"));
    }
}

void LoadPalette(CaptureFileContext& ctx) {
    QString fileName;
    QString fileTitle;
    bool readOnly = false;
    QString filter =
        QCoreApplication::translate("tarnwick::FrameFileCommands", "Palette Files (*.pal)|*.pal");
    std::int32_t filterIndex = 1;
    std::int32_t flags = 0;
    // The dialog starts in the application's own directory, with "Pal" as the default extension.
    if (!ShowOpenDialog(ctx.dialogs, fileName, fileTitle, true, false, readOnly, true, filter,
                        filterIndex, QCoreApplication::applicationDirPath(),
                        QCoreApplication::translate("tarnwick::FrameFileCommands", "Load Palette"),
                        QStringLiteral("Pal"), ctx.owner, flags)) {
        return;
    }
    // On failure, the message names the file by its title.
    if (!capPaletteOpen(ctx.capwnd, fileName.toUtf8().constData())) {
        Inform(ctx, QCoreApplication::translate("tarnwick::FrameFileCommands",
                                                "Could not load palette file: %1")
                        .arg(fileTitle));
    }
}

void FreezeOneFrame(CapHwnd capwnd, QAction* mnuOverlay, QAction* mnuPreview) {
    // Null actions are skipped; the check marks are cleared whether or not the switches below
    // succeed.
    if (mnuOverlay != nullptr) mnuOverlay->setChecked(false);
    if (mnuPreview != nullptr) mnuPreview->setChecked(false);
    // Overlay and preview are off before the grab, so the grabbed frame stays on screen instead of
    // live video.
    capOverlay(capwnd, false);
    capPreview(capwnd, false);
    // Its result is not examined.
    capGrabFrame(capwnd);
}

}  // namespace tarnwick
