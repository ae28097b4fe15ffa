// A journal's world for tests: a temporary folder with a log, recordings, a state file and a
// thumbnail folder, and a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "activitylog/ActivityLogFormat.h"
#include "review/Journal.h"
#include "review/JournalState.h"
#include "support/LocalTime.h"

namespace tarnwick::review::testing {

using tarnwick::testing::LocalTime;

class JournalFixture : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString LogPath() const { return Path(QStringLiteral("activity.log")); }
    QString StatePath() const { return Path(QStringLiteral("data/Tarnwick/journal-state.tsv")); }

    // A file with `bytes` of content, changed long ago (never taken for one being written).
    QString MakeFile(const QString& name, const QByteArray& bytes = "data") {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.setFileTime(QDateTime::fromSecsSinceEpoch(LocalTime(2026, 1, 1, 0, 0, 0)),
                         QFileDevice::FileModificationTime);
        file.close();
        return path;
    }

    void Log(Seconds start, Seconds length, const QString& recording, int area = 10,
             int size = 20) {
        activitylog::AppendActivityLine(
            QFile::encodeName(LogPath()).toStdString(),
            {start, start + length, recording.toStdString(), area, size});
    }
    void LogCamera(Seconds at, activitylog::CameraState state) {
        activitylog::AppendCameraLine(QFile::encodeName(LogPath()).toStdString(), at,
                                      activitylog::CameraStateText(state));
    }

    Seconds now_ = LocalTime(2026, 12, 20, 12, 0, 0);
    Journal::Clock Clock() {
        return [this] { return now_; };
    }

    QTemporaryDir dir_;
};

}  // namespace tarnwick::review::testing
