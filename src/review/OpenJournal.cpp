/*
 * Finds which activity log to show and opens the journal window on it. OwnActivityLog takes the
 * log from the recording settings, then from the raw key, then from the default path. OpenJournal
 * first reuses any JournalWindow among the top-level widgets. Only when there is none does it
 * build a new one, with the desktop's URL opener and the default state and thumbnail paths.
 */
#include "review/OpenJournal.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>

#include "core/AppError.h"
#include "platform/SettingsStore.h"
#include "review/JournalState.h"
#include "review/JournalWindow.h"
#include "review/ThumbnailCache.h"
#include "settings/RecordingSettings.h"

namespace tarnwick::review {

QString OwnActivityLog(const SettingsStore& settings) {
    QString log;
    try {
        log = LoadRecordingSettings(settings, QLocale(), RecordingReader::Program).ActivityLog;
    } catch (const AppError&) {
        // Another key of the section is bad: the detector's start says so; the log is read.
        log =
            settings
                .GetSetting(kAppTitle, kRecordingSection, QStringLiteral("ActivityLog"), QString())
                .trimmed();
    }
    return log.isEmpty() ? DefaultActivityLogPath() : log;
}

JournalWindow* OpenJournal(SettingsStore& settings, const QString& named, QWidget* parent) {
    const QString log = named.isEmpty() ? OwnActivityLog(settings) : named;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* open = qobject_cast<JournalWindow*>(w)) {
            // The log is reopened only when the path differs, so raising the window keeps its
            // current view.
            if (open->Model().LogPath() != log) open->OpenLog(log);
            open->show();
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    // The two ask hooks are left empty, so the window uses its own dialogs.
    JournalServices services{
        settings,
        [] { return QDateTime::currentSecsSinceEpoch(); },
        [](const QUrl& url) { return QDesktopServices::openUrl(url); },
        {},  // the window's own dialogs, window-modal to it
        {},
    };
    auto* window = new JournalWindow(
        std::move(services), {log, JournalState::DefaultPath(), ThumbnailCache::DefaultFolder()},
        parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

}  // namespace tarnwick::review
