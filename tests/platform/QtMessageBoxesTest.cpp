/*
 * Tests QtMessageBoxes by letting a repeating timer find the modal QMessageBox that show() opens,
 * record what it displays and then close it, so that show() returns and its answer can be checked
 * against the recorded text, title, icon, buttons and default button. The Escape case checks that
 * closing without a button still yields an answer, and the width case checks the box against the
 * width its bold title needs. The static mapping helpers ToQtIcon, ToQtButtons, DefaultButton and
 * ToAnswer are also checked directly, without showing any box.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/QtMessageBoxes.h"

namespace tarnwick {
namespace {

// Filled from inside the timer callback; shown stays false when no box ever appeared, which is why
// each test asserts it before reading the other fields.
struct Seen {
    bool shown = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Waits for the modal box, records it and lets `act` close it.
void WhenBoxShows(Seen& seen, std::function<void(QMessageBox&)> act) {
    // Parented to qApp so it outlives this function; show() blocks in the box's own event loop,
    // and the timer keeps firing inside that loop every 10 ms.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not be up on the first ticks; keep polling until it is.
        if (box == nullptr) return;
        timer->stop();
        // deleteLater rather than delete, because this runs inside the timer's own timeout signal;
        // stopping first makes the callback act on one box only.
        timer->deleteLater();
        seen.shown = true;
        seen.text = box->text();
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        // A box may have no default button; a null pointer here would otherwise be passed to
        // standardButton, so it is recorded as NoButton instead.
        seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton())
                                                  : QMessageBox::NoButton;
        // Called last, because clicking or pressing Escape closes the box and ends show().
        act(*box);
    });
    timer->start();
}

TEST(QtMessageBoxes, ShowsTheBoxAndReturnsTheClickedAnswer) {
    QtMessageBoxes boxes;
    Seen seen;
    // Clicks No rather than the default Yes, so the answer shows the clicked button and not the
    // default.
    WhenBoxShows(seen, [](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    const MsgAnswer answer =
        boxes.show("Не был тестирован звуковой сигнал.\r\n\r\nПродолжить?",
                   "Дополнительная проверка", MsgIcon::Question, MsgButtons::YesNo);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(answer, MsgAnswer::No);
    // The \r\n pairs passed to show() reach the box as plain \n.
    EXPECT_EQ(seen.text, "Не был тестирован звуковой сигнал.\n\nПродолжить?");
    EXPECT_EQ(seen.title, "Дополнительная проверка");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    // For YesNo the first button, Yes, is the default.
    EXPECT_EQ(seen.defaultButton, QMessageBox::Yes);
}

TEST(QtMessageBoxes, EscapeGivesCancel) {
    QtMessageBoxes boxes;
    Seen seen;
    WhenBoxShows(seen, [](QMessageBox& box) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key press synchronously, before act returns.
        QApplication::sendEvent(&box, &press);
    });
    EXPECT_EQ(boxes.show("<b>not markup</b>", "Tarnwick", MsgIcon::Warning, MsgButtons::OkCancel),
              MsgAnswer::Cancel);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
}

// A window manager's title bar holds the title, in bold, beside the window's icon and three
// buttons; a box narrower than that shows its title cut.
TEST(QtMessageBoxes, TheBoxIsWideEnoughForItsTitle) {
    const struct {
        const char* title;
        const char* text;
    } rows[] = {
        {"Дополнительная информация",
         "Во время работы датчика:\r\n\r\n'Пробел' - сброс звукового сигнала\r\n'ESC' - "
         "остановка датчика"},
        {"Additional information", "While the detector runs:"},
        {"Tarnwick", "x"},
    };
    for (const auto& row : rows) {
        QtMessageBoxes boxes;
        int width = 0;
        QFont bold;
        Seen seen;
        WhenBoxShows(seen, [&](QMessageBox& box) {
            width = box.width();
            bold = box.font();
            box.button(QMessageBox::Ok)->click();
        });
        boxes.show(row.text, row.title, MsgIcon::Information, MsgButtons::Ok);
        ASSERT_TRUE(seen.shown) << row.title;
        bold.setBold(true);
        // An allowance of 20 pixels for each of the window icon and the three title-bar buttons; a
        // title 200 pixels wide in bold thus needs a box at least 280 pixels wide.
        const int iconAndButtons = 4 * 20;
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(row.title) + iconAndButtons)
            << row.title;
    }
}

TEST(QtMessageBoxes, Mappings) {
    EXPECT_EQ(QtMessageBoxes::ToQtIcon(MsgIcon::Critical), QMessageBox::Critical);
    EXPECT_EQ(QtMessageBoxes::ToQtIcon(MsgIcon::Information), QMessageBox::Information);
    EXPECT_EQ(QtMessageBoxes::ToQtIcon(MsgIcon::None), QMessageBox::NoIcon);
    const struct {
        MsgButtons buttons;
        QMessageBox::StandardButtons qt;
        QMessageBox::StandardButton first;
    } cases[] = {
        {MsgButtons::Ok, QMessageBox::Ok, QMessageBox::Ok},
        {MsgButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok},
        {MsgButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Yes},
        {MsgButtons::RetryCancel, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry},
        {MsgButtons::AbortRetryIgnore,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QtMessageBoxes::ToQtButtons(c.buttons), c.qt);
        EXPECT_EQ(QtMessageBoxes::DefaultButton(c.buttons), c.first);
    }
    EXPECT_EQ(QtMessageBoxes::ToAnswer(QMessageBox::Retry, MsgButtons::RetryCancel),
              MsgAnswer::Retry);
    // With no button clicked, the answer depends on the set: Ok for an Ok box, No for a YesNo box.
    EXPECT_EQ(QtMessageBoxes::ToAnswer(QMessageBox::NoButton, MsgButtons::Ok), MsgAnswer::Ok);
    EXPECT_EQ(QtMessageBoxes::ToAnswer(QMessageBox::NoButton, MsgButtons::YesNo), MsgAnswer::No);
}

}  // namespace
}  // namespace tarnwick
