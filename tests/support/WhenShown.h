// Acting on a dialog that a modal loop shows: the test arms the watch, then runs the command
// that opens the dialog.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <type_traits>

namespace tarnwick::testing {

// Runs `act` on the first shown top-level widget of type T once the event loop (a modal
// dialog's) has shown it. The check repeats until the widget is there; the returned watch may
// be deleted while it has not fired.
template <typename T>
QTimer* WhenShown(std::function<void(T&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<T*>(w); t != nullptr && t->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(*t);
                return;
            }
        }
    });
    timer->start();
    return timer;
}

// Runs `act` on the active modal widget once it is a T (titled `title`, when given).
template <typename T = QDialog>
void WhenModalShown(std::type_identity_t<std::function<void(T*)>> act, const QString& title = {}) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, title, act] {
        auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dlg != nullptr && (title.isEmpty() || dlg->windowTitle() == title)) {
            timer->stop();
            timer->deleteLater();
            act(dlg);
        }
    });
    timer->start();
}

}  // namespace tarnwick::testing
