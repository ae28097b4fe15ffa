// The Capture Frames dialog: single frames into the capture file, one per click, while the main
// window stays usable. The capture file is open for single frames from its opening to its close.
#pragma once

#include <QAction>
#include <QDialog>
#include <QPointer>

#include "capture/mVFW.h"

class QLabel;
class QPushButton;

namespace tarnwick {

class MessageBoxes;

struct CapFrameContext {
    CapHwnd capwnd = nullptr;
    MessageBoxes& messages;
    // The main window's display items, whose check marks the dialog clears.
    QAction* mnuOverlay = nullptr;
    QAction* mnuPreview = nullptr;
};

class frmCapFrame : public QDialog {
    Q_OBJECT
public:
    // Runs the opening step: preview and overlay off, the capture file named and opened for
    // single frames.
    frmCapFrame(const CapFrameContext& context, QWidget* owner);
    ~frmCapFrame() override;

    void cmdCapture_Click();
    void cmdCancel_Click();

    QLabel* lblPrompt = nullptr;
    QLabel* lblCapFile = nullptr;
    QLabel* lblFrames = nullptr;
    QPushButton* cmdCapture = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Unload();

    // Guarded: the dialog may outlive the capture window and the menus it was opened from.
    QPointer<CaptureWindow> capwnd_;
    MessageBoxes& messages_;
    QPointer<QAction> mnuOverlay_;
    QPointer<QAction> mnuPreview_;
    bool open_ = false;
};

// Opens a new Capture Frames dialog, not modal, owned by `owner`; it deletes itself when it
// closes.
frmCapFrame* ShowCaptureFrames(const CapFrameContext& context, QWidget* owner);

}  // namespace tarnwick
