#include "platform/capture/CaptureDialogSupport.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLayout>
#include <chrono>

namespace tarnwick {

void fitDialog(QDialog& dialog) {
    dialog.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    dialog.setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    QLayout* layout = dialog.layout();
    if (layout == nullptr) return;
    // The title bar holds the title and the window's buttons; the window system cuts a title
    // that is wider than the window.
    constexpr int kTitleBarButtons = 120;
    const int titleWidth = QFontMetrics(dialog.font()).horizontalAdvance(dialog.windowTitle());
    auto* strut = new QWidget(&dialog);
    strut->setObjectName(QStringLiteral("titleStrut"));
    strut->setFixedHeight(0);
    strut->setMinimumWidth(titleWidth + kTitleBarButtons - layout->contentsMargins().left() -
                           layout->contentsMargins().right());
    layout->addWidget(strut);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace tarnwick
