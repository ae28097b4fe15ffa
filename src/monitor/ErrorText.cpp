/*
 * Translates an error's description in the engine's context; untranslated text comes back
 * unchanged.
 */
#include "monitor/ErrorText.h"

#include <QCoreApplication>

#include "core/AppError.h"

namespace tarnwick {

QString ShownDescription(const AppError& error) {
    return QCoreApplication::translate("tarnwick::MotionEngine", error.description().c_str());
}

}  // namespace tarnwick
