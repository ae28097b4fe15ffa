/*
 * Shows one modal QMessageBox per call to show() and translates between the program's icon, button
 * and answer enums and Qt's. show() normalises the line breaks and builds the box over the parent
 * if it still exists. It then sets the default and escape buttons, adds a strut for the title and
 * runs the box. The pressed button, or none, goes back through ToAnswer to become an answer. The
 * static mappings hold no state and can be called on their own.
 */
#include "platform/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace tarnwick {

namespace {

// Room in a title bar beside the title: the window's icon and its three buttons.
constexpr int kTitleBarButtons = 120;

// Qt widens a box for its title by less than a window manager's title bar takes, which cut
// "Дополнительная информация" over a two-line text; a strut across the box keeps the title
// whole. The title bar's font is bold in the usual themes.
void KeepTitleWhole(QMessageBox& box) {
    // A layout that is not a grid gets no strut, and the box keeps Qt's own width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    QFont bold = box.font();
    bold.setBold(true);
    const QMargins margins = grid->contentsMargins();
    // The strut lies inside the grid's margins, so those are taken off: a title 180 pixels wide
    // with margins of 11 on each side gives 180 + 120 - 22 = 278.
    const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarButtons -
                      margins.left() - margins.right();
    // A zero-height spacer in a new bottom row that spans every column raises only the box's
    // minimum width, not its height.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

QMessageBox::Icon QtMessageBoxes::ToQtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtMessageBoxes::ToQtButtons(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return QMessageBox::Ok;
        case MsgButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MsgButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MsgButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case MsgButtons::AbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    // Reached only by a value outside the enum's listed cases.
    return QMessageBox::Ok;
}

// The default is the first button of each set.
QMessageBox::StandardButton QtMessageBoxes::DefaultButton(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
        case MsgButtons::OkCancel:
            return QMessageBox::Ok;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return QMessageBox::Yes;
        case MsgButtons::RetryCancel:
            return QMessageBox::Retry;
        case MsgButtons::AbortRetryIgnore:
            return QMessageBox::Abort;
    }
    return QMessageBox::Ok;
}

MsgAnswer QtMessageBoxes::ToAnswer(QMessageBox::StandardButton button, MsgButtons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return MsgAnswer::Ok;
        case QMessageBox::Cancel:
            return MsgAnswer::Cancel;
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        case QMessageBox::Retry:
            return MsgAnswer::Retry;
        case QMessageBox::Abort:
            return MsgAnswer::Abort;
        case QMessageBox::Ignore:
            return MsgAnswer::Ignore;
        default:
            break;
    }
    // Closed without a button.
    switch (buttons) {
        // Ok answers Ok, its only button. YesNo has no Cancel, so closing it answers No, and
        // AbortRetryIgnore answers Abort, the escape button show() sets. Every set with Cancel
        // answers Cancel.
        case MsgButtons::Ok:
            return MsgAnswer::Ok;
        case MsgButtons::YesNo:
            return MsgAnswer::No;
        case MsgButtons::AbortRetryIgnore:
            return MsgAnswer::Abort;
        default:
            return MsgAnswer::Cancel;
    }
}

MsgAnswer QtMessageBoxes::show(const QString& text, const QString& title, MsgIcon icon,
                               MsgButtons buttons) {
    QString shown = text;
    // Only "\r\n" pairs change; a lone "\r" stays as it is.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // parent_ is a QPointer, so a parent that has been destroyed reads as null, and the box then
    // has no parent instead of a dangling one.
    QMessageBox box(ToQtIcon(icon), title, shown, ToQtButtons(buttons), parent_.data());
    // Plain text stops Qt from guessing rich text, so a message that contains "<" or tags is shown
    // literally.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(DefaultButton(buttons));
    // This set has no Cancel or No for Esc to pick, so Abort is named explicitly; it is the same
    // answer ToAnswer gives for a box closed without a button.
    if (buttons == MsgButtons::AbortRetryIgnore) box.setEscapeButton(QMessageBox::Abort);
    // Runs after the constructor has set the title and before exec(), so the strut is in the
    // layout when the box is first sized.
    KeepTitleWhole(box);
    box.exec();
    // A null clicked button means Esc or the close box; NoButton then sends ToAnswer to its
    // fallback switch.
    QAbstractButton* clicked = box.clickedButton();
    const QMessageBox::StandardButton pressed =
        clicked != nullptr ? box.standardButton(clicked) : QMessageBox::NoButton;
    return ToAnswer(pressed, buttons);
}

}  // namespace tarnwick
