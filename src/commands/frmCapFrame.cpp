/*
 * Runs a non-modal single-frame capture session on the capture window. The constructor's Form_Load
 * turns overlay and preview off, clears the matching menu check marks, re-applies the capture file
 * name when there is one and opens single-frame capture. Each successful Capture click then adds
 * one frame and raises the count shown. Unload ends the session and can be reached from closeEvent
 * and from the destructor; open_ makes it act only once, so a dialog that is closed and then
 * deleted through WA_DeleteOnClose ends the capture on the first call only.
 */
#include "commands/frmCapFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/CommandDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

frmCapFrame::frmCapFrame(const CapFrameContext& context, QWidget* owner)
    : QDialog(owner),
      capwnd_(context.capwnd),
      messages_(context.messages),
      mnuOverlay_(context.mnuOverlay),
      mnuPreview_(context.mnuPreview) {
    setObjectName(QStringLiteral("frmCapFrame"));
    setWindowTitle(tr("Capture Frames"));
    MakeFixedDialog(*this);
    setModal(false);

    lblPrompt = new QLabel(tr("Select Capture to capture an image to"), this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblCapFile = new QLabel(this);
    lblCapFile->setObjectName(QStringLiteral("lblCapFile"));
    lblCapFile->setAlignment(Qt::AlignCenter);
    lblFrames = new QLabel(tr("%1 Frames").arg(0), this);
    lblFrames->setObjectName(QStringLiteral("lblFrames"));
    lblFrames->setAlignment(Qt::AlignCenter);
    cmdCapture = new QPushButton(tr("C&apture"), this);
    cmdCapture->setObjectName(QStringLiteral("cmdCapture"));
    cmdCapture->setDefault(true);
    cmdCancel = new QPushButton(tr("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCapture, &QPushButton::clicked, this, [this] { cmdCapture_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCapture);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(lblCapFile);
    layout->addWidget(lblFrames);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Form_Load();
}

frmCapFrame::~frmCapFrame() {
    // Destroyed with its owner without having been closed: the file is finished all the same.
    Unload();
}

// The actions are guarded pointers that may be gone or never given, hence the null checks. The
// check marks are cleared so the menus match the overlay and preview that are switched off below.
void frmCapFrame::Form_Load() {
    if (mnuOverlay_ != nullptr) mnuOverlay_->setChecked(false);
    if (mnuPreview_ != nullptr) mnuPreview_->setChecked(false);
    capOverlay(capwnd_, false);
    capPreview(capwnd_, false);
    // The buffer starts zeroed, so if the query writes nothing the name is empty and the error
    // text is shown. Single-frame capture is opened either way.
    char name[kCapFilePathSize] = {};
    capFileGetCaptureFile(capwnd_, name, sizeof name);
    if (name[0] != '\0') {
        lblCapFile->setText(QString::fromUtf8(name));
        capFileSetCaptureFile(capwnd_, name);
    } else {
        lblCapFile->setText(tr("<error: no cap file>"));
    }
    capCaptureSingleFrameOpen(capwnd_);
    open_ = true;
}

void frmCapFrame::cmdCapture_Click() {
    if (capCaptureSingleFrame(capwnd_)) {
        // No counter field is kept: TextNumber reads the next count back from the label's own text
        // and it is raised by one, so the label's wording is what holds the count. The first
        // success also turns Cancel into Close.
        lblFrames->setText(tr("%1 Frames").arg(TextNumber(lblFrames->text()) + 1));
        cmdCancel->setText(tr("Close"));
    } else {
        messages_.show(tr("Could not capture frame"), kAppTitle, MsgIcon::Information,
                       MsgButtons::Ok);
    }
}

void frmCapFrame::cmdCancel_Click() {
    close();
}

// Both the destructor and closeEvent come here; open_ makes the close call to the capture window
// happen at most once.
void frmCapFrame::Unload() {
    if (!open_) return;
    open_ = false;
    capCaptureSingleFrameClose(capwnd_);
}

void frmCapFrame::closeEvent(QCloseEvent* event) {
    Unload();
    QDialog::closeEvent(event);
}

frmCapFrame* ShowCaptureFrames(const CapFrameContext& context, QWidget* owner) {
    auto* dialog = new frmCapFrame(context, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

}  // namespace tarnwick
