/*
 * Gives the capture dialogs a common look. nameButtons walks every QDialogButtonBox inside the
 * dialog and replaces the texts of the standard buttons it finds. fitDialog then adds a
 * zero-height strut to the layout, wide enough for the title, and fixes the dialog's size to the
 * layout. steadyMs is a monotonic millisecond clock, meant for measuring intervals.
 */
#include "platform/capture/CaptureDialogSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLayout>
#include <QPushButton>
#include <QtGlobal>
#include <array>
#include <chrono>

namespace tarnwick {

namespace {

struct ButtonText {
    QDialogButtonBox::StandardButton button;
    const char* text;
};

// The texts are only marked for extraction here. nameButtons must look them up under the same
// context string, or no translation is found. Any standard button other than these three keeps
// Qt's own text.
constexpr std::array<ButtonText, 3> kButtonTexts{{
    {QDialogButtonBox::Ok, QT_TRANSLATE_NOOP("tarnwick::CaptureDialogSupport", "OK")},
    {QDialogButtonBox::Cancel, QT_TRANSLATE_NOOP("tarnwick::CaptureDialogSupport", "Cancel")},
    {QDialogButtonBox::Close, QT_TRANSLATE_NOOP("tarnwick::CaptureDialogSupport", "Close")},
}};

void nameButtons(QDialog& dialog) {
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        for (const ButtonText& b : kButtonTexts) {
            // button() gives null for a standard button the box does not have, so only the buttons
            // present are renamed.
            if (QPushButton* button = box->button(b.button))
                button->setText(
                    QCoreApplication::translate("tarnwick::CaptureDialogSupport", b.text));
        }
    }
}

}  // namespace

void fitDialog(QDialog& dialog) {
    dialog.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    dialog.setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    nameButtons(dialog);
    QLayout* layout = dialog.layout();
    // A dialog without a layout keeps the flags and button texts but gets no strut or fixed size.
    if (layout == nullptr) return;
    // The title bar holds the title and the window's buttons; the window system cuts a title
    // that is wider than the window.
    constexpr int kTitleBarButtons = 120;
    const int titleWidth = QFontMetrics(dialog.font()).horizontalAdvance(dialog.windowTitle());
    auto* strut = new QWidget(&dialog);
    strut->setObjectName(QStringLiteral("titleStrut"));
    strut->setFixedHeight(0);
    // The layout puts its margins around the strut, so they are taken off the width. Example: a
    // 200 px title with 9 px margins gives a 302 px strut and a layout at least 320 px wide.
    strut->setMinimumWidth(titleWidth + kTitleBarButtons - layout->contentsMargins().left() -
                           layout->contentsMargins().right());
    layout->addWidget(strut);
    // With SetFixedSize the dialog's size follows the layout's size hint, so it cannot be
    // stretched and grows when its content grows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The steady clock's epoch is unspecified, so only differences between two calls mean anything.
std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace tarnwick
