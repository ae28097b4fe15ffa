// Message boxes shown with QMessageBox: modal over the parent window (or application-modal
// when there is none), with the given title, icon and buttons; the first button is the
// default one. The text is shown as plain text; "\r\n" line breaks become "\n".
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "platform/MessageBoxes.h"

namespace tarnwick {

class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}

    void setParentWindow(QWidget* parent) { parent_ = parent; }

    MsgAnswer show(const QString& text, const QString& title, MsgIcon icon,
                   MsgButtons buttons) override;

    // The mappings, exposed for tests.
    static QMessageBox::Icon ToQtIcon(MsgIcon icon);
    static QMessageBox::StandardButtons ToQtButtons(MsgButtons buttons);
    static QMessageBox::StandardButton DefaultButton(MsgButtons buttons);
    // The answer for a box closed without a button (Esc or the close box): the escape
    // button's answer, which QMessageBox picks as Cancel, No or the only button.
    static MsgAnswer ToAnswer(QMessageBox::StandardButton button, MsgButtons buttons);

private:
    QPointer<QWidget> parent_;
};

}  // namespace tarnwick
