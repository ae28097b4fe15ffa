// What the capture dialogs share: a size that fits their content (never stretched or maximised
// into empty space, wide enough for their title), and the steady clock in milliseconds.
#pragma once

#include <cstdint>

class QDialog;

namespace tarnwick {

// Fixes the dialog's size to its content, grows with its content (a two-line error), keeps its
// title readable and removes the maximise button. Call after the layout is complete.
void fitDialog(QDialog& dialog);

std::int64_t steadyMs();

}  // namespace tarnwick
