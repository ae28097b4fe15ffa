// Acting on a dialog that a modal loop shows: the test arms the watch, then runs the command
// that opens the dialog.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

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

}  // namespace tarnwick::testing
