// The one way in to the activity journal, for the main window's menu item and for
// `tarnwick --review`: opens the window "Журнал активности" on the log, or raises the one
// already open (and has it read `log` when another log is named).
#pragma once

#include <QString>

class QWidget;

namespace tarnwick {
class SettingsStore;
}  // namespace tarnwick

namespace tarnwick::review {

class JournalWindow;

// The window deletes itself when closed. An empty `log` is the program's own activity log
// (ActivityLog in section "Recording", else the default in the data folder). `parent` only
// places it (it stays a window of its own). Its boxes are its own, window-modal to it.
JournalWindow* OpenJournal(SettingsStore& settings, const QString& log = {},
                           QWidget* parent = nullptr);

// The program's own activity log, as section "Recording" names it.
QString OwnActivityLog(const SettingsStore& settings);

}  // namespace tarnwick::review
