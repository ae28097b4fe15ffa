/*
 * Runs the Set capture file and Set File Size commands on the capture window passed in a
 * CaptureFileContext. SetCaptureFile reads the current capture file name from the window and
 * offers it in the open dialog with preview. It checks the chosen path with CaptureFileProblem and
 * then hands it to capFileSetCaptureFile. When the name did not exist before, it calls the
 * context's setFileSize hook, or SetFileSize when the hook is empty. Failures appear as
 * information boxes through the context's message boxes.
 */
#include "commands/CaptureFileCommands.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "commands/FileLocations.h"
#include "commands/frmAlloc.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

namespace {

// Both failure messages of SetCaptureFile start with this text; %1 is the file's title, not its
// full path.
QString CouldNotSet(const QString& fileTitle) {
    return QCoreApplication::translate("tarnwick::CaptureFileCommands",
                                       "Could not set new capture file: %1")
        .arg(fileTitle);
}

}  // namespace

void SetCaptureFile(CaptureFileContext& ctx) {
    // 1.
    char buffer[kCapFilePathSize] = {};
    // The buffer has kCapFilePathSize bytes so that the name comes back whole and can later be
    // handed to the set unchanged.
    capFileGetCaptureFile(ctx.capwnd, buffer, sizeof buffer);
    QString fileName = QString::fromUtf8(buffer);
    QString fileTitle = GetDisplayTitle(fileName);
    // 2.
    const QString folder = fileName.isEmpty() ? QString() : QFileInfo(fileName).path();
    bool readOnly = false;
    QString filter =
        QCoreApplication::translate("tarnwick::CaptureFileCommands", "AVI Files (*.avi)|*.avi");
    std::int32_t filterIndex = 1;
    std::int32_t flags = 0;
    // fileName and fileTitle go in as the current file and come back as the chosen one; false
    // means the dialog was cancelled.
    if (!ShowOpenPreviewDialog(
            ctx.dialogs, fileName, fileTitle, false, false, readOnly, true, filter, filterIndex,
            folder,
            QCoreApplication::translate("tarnwick::CaptureFileCommands", "Set Capture File"),
            QStringLiteral("avi"), ctx.owner, flags)) {
        return;
    }
    // Only a place that can hold a regular file: a path the capture could not write would be
    // found out only when a recording is lost.
    if (const QString problem = CaptureFileProblem(fileName); !problem.isEmpty()) {
        ctx.messages.show(CouldNotSet(fileTitle) + QLatin1Char('\n') + problem, kAppTitle,
                          MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    // 3. Whether the file exists is asked before the capture window takes the name.
    const bool isNew = !QFileInfo::exists(fileName);
    // The capture interface takes 8-bit UTF-8 paths.
    if (capFileSetCaptureFile(ctx.capwnd, fileName.toUtf8().constData())) {
        if (isNew) {
            // Only a file that did not exist before gets its size asked for; an existing file
            // keeps its size.
            if (ctx.setFileSize) {
                ctx.setFileSize();
            } else {
                SetFileSize(ctx);
            }
        }
    } else {
        ctx.messages.show(CouldNotSet(fileTitle), kAppTitle, MsgIcon::Information, MsgButtons::Ok);
    }
}

void SetFileSize(CaptureFileContext& ctx) {
    // The dialog gets the capture window, the owner and the free-space query; exec blocks until it
    // closes, and its result is ignored.
    frmAlloc dlg(ctx.capwnd, ctx.owner, ctx.freeBytes);
    dlg.exec();
}

}  // namespace tarnwick
