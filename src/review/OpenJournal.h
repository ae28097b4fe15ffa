// The one way in to the activity journal, for the main window's menu item and for
// `tarnwick --review`: opens the window "Журнал активности" on the log, or raises the one
// already open (and has it read `log` when another log is named).
#pragma once

#include <QString>

class QWidget;

namespace tarnwick {
class MessageBoxes;
class SettingsStore;
}  // namespace tarnwick

namespace tarnwick::review {

class JournalWindow;

// The window deletes itself when closed. `parent` only places it (it stays a window of its own).
JournalWindow* OpenJournal(SettingsStore& settings, MessageBoxes& boxes, const QString& log,
                           QWidget* parent = nullptr);

}  // namespace tarnwick::review
