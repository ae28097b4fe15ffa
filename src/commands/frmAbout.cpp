/*
 * Builds the about dialog in its constructor: an icon, an enlarged bold title, an optional version
 * line, a one-line description and a centred OK button, stacked in a vertical layout. The layout's
 * fixed-size constraint sizes the dialog to its contents. The header's accessors expose the
 * widgets, which lets the main window hide OK when it shows the dialog as a splash.
 */
#include "commands/frmAbout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/SettingsStore.h"

namespace tarnwick {

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
    setWindowTitle(tr("О программе"));
    // Removes the context help button from the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Sized by its contents: nothing to gain from a larger or maximised box.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Asks for a fixed-size frame on platforms that honour this hint.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

    // The program's icon, as its owner (the main window) or the application shows it.
    const QIcon icon = owner != nullptr && !owner->windowIcon().isNull()
                           ? owner->windowIcon()
                           : QApplication::windowIcon();
    lblIcon_ = new QLabel(this);
    lblIcon_->setObjectName(QStringLiteral("lblIcon"));
    lblIcon_->setPixmap(icon.pixmap(48, 48));
    lblIcon_->setAlignment(Qt::AlignCenter);

    lblTitle_ = new QLabel(kAppTitle, this);
    QFont big = lblTitle_->font();
    big.setBold(true);
    // The title is 1.6 times the label's default point size.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    lblTitle_->setFont(big);
    lblTitle_->setAlignment(Qt::AlignCenter);

    QString version = QCoreApplication::applicationVersion();
    auto* lblVersion =
        new QLabel(version.isEmpty() ? QString() : tr("Версия %1").arg(version), this);
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setVisible(!version.isEmpty());

    lblText_ = new QLabel(tr("Датчик движения и запись видео с камеры."), this);
    lblText_->setObjectName(QStringLiteral("lblText"));
    lblText_->setAlignment(Qt::AlignCenter);

    cmdOK_ = new QPushButton(tr("&OK"), this);
    cmdOK_->setDefault(true);
    // OK accepts the dialog, which is the only way this button closes it.
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(10);
    layout->addWidget(lblIcon_);
    layout->addWidget(lblTitle_);
    layout->addWidget(lblVersion);
    layout->addWidget(lblText_);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace tarnwick
