// What the capture dialogs share: a size that fits their content (never stretched or maximised
// into empty space, wide enough for their title), buttons in the dialogs' own language, and the
// steady clock in milliseconds.
#pragma once

#include <cstdint>

class QDialog;

namespace tarnwick {

// Fixes the dialog's size to its content, grows with its content (a two-line error), keeps its
// title readable and removes the maximise button. Call after the layout is complete.
//
// The capture dialogs are English in every language of the program. Qt names its standard
// buttons in the system's language where Qt's own translations are installed, which would put
// "Отмена" beside English captions; so the standard buttons get the capture dialogs' own texts.
void fitDialog(QDialog& dialog);

std::int64_t steadyMs();

}  // namespace tarnwick
