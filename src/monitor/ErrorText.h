// The description of an error as the user reads it: the engine (plain C++) leaves its own
// descriptions as written, and they are translated where they are shown.
#pragma once

#include <QString>

namespace tarnwick {

class AppError;

// The engine's descriptions in the user's language; any other description was made in it
// already and comes back unchanged.
QString ShownDescription(const AppError& error);

}  // namespace tarnwick
