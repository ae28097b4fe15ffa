#include "commands/frmAbout.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Sized by its contents: nothing to gain from a larger or maximised box.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

    lblTitle_ = new QLabel(QStringLiteral("Tarnwick"), this);
    QFont big = lblTitle_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    lblTitle_->setFont(big);
    lblTitle_->setAlignment(Qt::AlignCenter);

    QString version = QCoreApplication::applicationVersion();
    auto* lblVersion =
        new QLabel(version.isEmpty() ? QString() : QStringLiteral("Версия %1").arg(version), this);
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setVisible(!version.isEmpty());

    auto* lblText = new QLabel(QStringLiteral("Датчик движения и запись видео с камеры.\n"
                                              "Рамка на изображении задаёт область наблюдения."),
                               this);
    lblText->setAlignment(Qt::AlignCenter);

    cmdOK_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(10);
    layout->addWidget(lblTitle_);
    layout->addWidget(lblVersion);
    layout->addWidget(lblText);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace tarnwick
