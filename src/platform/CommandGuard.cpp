#include "platform/CommandGuard.h"

#include <QCoreApplication>
#include <exception>

#include "core/AppError.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

bool RunCommand(MessageBoxes& messages, const std::function<void()>& command) {
    QString text;
    QString title = kAppTitle;
    try {
        command();
        return true;
    } catch (const AppError& e) {
        text = QString::fromStdString(e.description());
        if (!e.source().empty()) title = QString::fromStdString(e.source());
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QCoreApplication::translate("tarnwick::CommandGuard", "Неизвестная ошибка");
    }
    // The box is shown after the handler has ended, so that a box that throws (it should not)
    // is not caught here again.
    try {
        messages.show(text, title, MsgIcon::Critical, MsgButtons::Ok);
    } catch (...) {
    }
    return false;
}

}  // namespace tarnwick
