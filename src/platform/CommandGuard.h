// The boundary of a user command. A menu command or a dialog that fails with an AppError shows
// the error's description in a message box titled by the error's source, and the program goes
// on: no exception ever reaches Qt's event loop, which would end the program.
#pragma once

#include <functional>

namespace tarnwick {

class MessageBoxes;

// Runs `command`; true when it ended normally. An AppError is shown with its source as the
// title (the application title when it has none), any other exception with the application
// title; both with the critical icon and an OK button.
bool RunCommand(MessageBoxes& messages, const std::function<void()>& command);

}  // namespace tarnwick
