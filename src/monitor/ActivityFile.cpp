/*
 * Builds the names of activity recording files from the capture file's folder and base name plus a
 * local-time stamp, and creates each file exclusively. CreateActivityFile calls ActivityFileName
 * with rising attempt numbers until a new file can be made, and reports any failure as an AppError
 * with source "mMonitor".
 */
#include "monitor/ActivityFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>

#include "core/AppError.h"
#include "core/LocalTime.h"

namespace tarnwick {

namespace {

// Names tried before the folder is taken to refuse new files.
constexpr int kMostAttempts = 1000;

QString LocalStamp(DateTime start) {
    return QString::fromStdString(LocalTimeText(static_cast<std::time_t>(start), kFileNameStamp));
}

}  // namespace

QString ActivityFileName(const QString& captureFile, DateTime start, int attempt) {
    const QFileInfo info(captureFile);
    QString name = info.completeBaseName() + QLatin1Char('-') + LocalStamp(start);
    // Attempt 1 adds no suffix, and attempt 3 gives "MONITOR-<stamp>-3". The extension is always
    // lower-case ".avi", whatever the capture file's extension is.
    if (attempt > 1) name += QLatin1Char('-') + QString::number(attempt);
    return QDir(info.path()).filePath(name + QStringLiteral(".avi"));
}

QString CreateActivityFile(const QString& captureFile, DateTime start) {
    QString path;
    for (int attempt = 1; attempt <= kMostAttempts; ++attempt) {
        path = ActivityFileName(captureFile, start, attempt);
        QFile file(path);
        // NewOnly is O_CREAT | O_EXCL: an existing name fails instead of being opened.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
        // If the open failed and nothing exists at the path, the cause was not a name clash (a
        // missing or unwritable folder, say). Further names would fail the same way, so the error
        // is reported at once with the open's reason.
        if (!QFileInfo::exists(path)) {
            throw AppError(0, "mMonitor",
                           QCoreApplication::translate("tarnwick::ActivityFile",
                                                       "Не удалось создать файл записи %1: %2")
                               .arg(path, file.errorString())
                               .toStdString());
        }
    }
    // Reached only after all 1000 names existed. `path` still holds the last name tried.
    throw AppError(0, "mMonitor",
                   QCoreApplication::translate(
                       "tarnwick::ActivityFile",
                       "Не удалось создать файл записи %1: все имена для этой секунды заняты")
                       .arg(path)
                       .toStdString());
}

}  // namespace tarnwick
