/*
 * Builds a palette for the capture window in one of two ways: from frames picked one at a time
 * with Frame, or from one automatic run over kAutoFrames frames with Start. The colour count comes
 * from txtColors and is kept under key "numcolors" of section "palette". Colours clamps the box to
 * 16..256 before every call to the capture window, as the focus-out filter does when the box is
 * left. Frame opens or extends a manual session recorded in manual_. Cancel ends that session,
 * writes the count only if a capture has changed the button's caption, and closes.
 */
#include "commands/frmCapPal.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/CommandDialogs.h"
#include "platform/CommandGuard.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

namespace {

const QString kPalette = QStringLiteral("palette");
const QString kNumColors = QStringLiteral("numcolors");
constexpr int kAutoFrames = 100;

}  // namespace

frmCapPal::frmCapPal(const CapPalContext& context, QWidget* owner)
    : QDialog(owner),
      capwnd_(context.capwnd),
      settings_(context.settings),
      messages_(context.messages) {
    setObjectName(QStringLiteral("frmCapPal"));
    setWindowTitle(tr("Capture Palette"));
    MakeFixedDialog(*this);
    setModal(true);

    lblStatic =
        new QLabel(tr("To capture a palette from a continuous stream, click on Start.  To capture "
                      "from specific frames, click on the frame button.  Click on Close to end "
                      "palette capture."),
                   this);
    lblStatic->setObjectName(QStringLiteral("lblStatic"));
    lblStatic->setWordWrap(true);
    lblStatic->setMinimumWidth(fontMetrics().averageCharWidth() * 44);
    lblColors = new QLabel(tr("Colors:"), this);
    lblColors->setObjectName(QStringLiteral("lblColors"));
    txtColors = DigitBox(QStringLiteral("256"), 3, this);
    txtColors->setObjectName(QStringLiteral("txtColors"));
    txtColors->installEventFilter(this);
    lblFrames = new QLabel(tr("%1 Frames").arg(0), this);
    lblFrames->setObjectName(QStringLiteral("lblFrames"));
    lblFrames->setAlignment(Qt::AlignCenter);
    cmdFrame = new QPushButton(tr("&Frame"), this);
    cmdFrame->setObjectName(QStringLiteral("cmdFrame"));
    cmdStart = new QPushButton(tr("&Start"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdCancel = new QPushButton(tr("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdFrame, &QPushButton::clicked, this, [this] { cmdFrame_Click(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    auto* colours = new QHBoxLayout;
    colours->addWidget(lblColors);
    colours->addWidget(txtColors);
    colours->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(lblStatic);
    left->addLayout(colours);
    left->addWidget(lblFrames);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdFrame);
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The stored count replaces the start text "256". It is not clamped here, only when the box
    // loses the focus or a count is sent.
    txtColors->setText(
        settings_.GetSetting(kAppTitle, kPalette, kNumColors, QStringLiteral("256")));
}

void frmCapPal::txtColors_LostFocus() {
    // The checks run in order: "8" becomes "16" in the first, "300" becomes "256" in the second,
    // and a value already in range is left as typed.
    if (TextNumber(txtColors->text()) < 16) txtColors->setText(QStringLiteral("16"));
    if (TextNumber(txtColors->text()) > 256) txtColors->setText(QStringLiteral("256"));
}

int frmCapPal::Colours() {
    // A click by keyboard leaves the box without its losing the focus: the rule holds all the
    // same.
    txtColors_LostFocus();
    return TextNumber(txtColors->text());
}

bool frmCapPal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtColors && event->type() == QEvent::FocusOut) txtColors_LostFocus();
    // The event is passed on rather than consumed, so the box still loses the focus as usual.
    return QDialog::eventFilter(watched, event);
}

void frmCapPal::cmdFrame_Click() {
    // Each click sends one capPaletteManual(true) with the current count. manual_ records that a
    // session is open so that Cancel can end it.
    manual_ = true;
    capPaletteManual(capwnd_, true, Colours());
    ++count_;
    lblFrames->setText(tr("%1 Frames").arg(count_));
    cmdCancel->setText(tr("&Close"));
}

void frmCapPal::cmdStart_Click() {
    count_ = 0;
    manual_ = false;
    lblFrames->setText(tr("Sampling - please wait..."));
    // Shown before the capture window samples, which takes until it has finished.
    lblFrames->repaint();
    cmdFrame->setEnabled(false);
    capPaletteAuto(capwnd_, kAutoFrames, Colours());
    lblFrames->setText(tr("Finished! - %1 frames sampled").arg(kAutoFrames));
    cmdFrame->setEnabled(true);
    cmdCancel->setText(tr("&OK"));
}

void frmCapPal::cmdCancel_Click() {
    // In the VFW macro, the call with false builds the palette from the frames grabbed so far.
    // manual_ is cleared so the session is ended only once.
    if (manual_) {
        capPaletteManual(capwnd_, false, Colours());
        manual_ = false;
    }
    // The caption is still "&Cancel" only when neither Frame nor Start has run, so the count is
    // written only after a capture. For example, after Start the caption is "&OK" and the save
    // runs.
    if (cmdCancel->text() != tr("&Cancel")) {
        // A store that cannot be written is reported; the dialog closes all the same.
        RunCommand(messages_, [this] {
            settings_.SaveSetting(kAppTitle, kPalette, kNumColors, txtColors->text());
        });
    }
    close();
}

}  // namespace tarnwick
