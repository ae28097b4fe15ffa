// The activity journal's model: the activities and camera periods of one activity log, the
// state of each recording's file, what was seen and deleted, and the filters. It follows the
// log while it grows (a detector appending meanwhile).
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "activitylog/ActivityLogFormat.h"
#include "activitylog/ActivityLogReader.h"
#include "review/JournalState.h"
#include "review/RecordingFiles.h"

namespace tarnwick::review {

using activitylog::Seconds;

enum class FileState {
    NotRecorded,  // the log names no recording
    Present,
    Writing,   // a detector is recording into it: never decoded, never deleted
    Missing,   // the file is gone
    Replaced,  // a later activity was recorded into the same file
    Deleted,   // deleted from the journal
};

struct Activity {
    activitylog::ActivityLine line;
    QString recording;  // line.recording as a file name
    std::string key;    // JournalState's key
    std::int64_t lineNumber = 0;
    FileState file = FileState::NotRecorded;
    std::int64_t fileSize = -1;
    std::int64_t fileTime = 0;
    bool seen = false;

    Seconds Duration() const { return line.end - line.start; }
};

struct CameraPeriod {
    Seconds from = 0;
    Seconds to = -1;  // -1: not back yet
    activitylog::CameraState state = activitylog::CameraState::Lost;
};

struct JournalFilter {
    QDate from;  // null: no bound
    QDate to;    // inclusive; null: no bound
    bool unseenOnly = false;
    Seconds minDuration = 0;
};

class Journal : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Seconds()>;

    // `state`: the seen and deleted marks (borrowed); `thumbnails`: called with a recording's
    // path when it is deleted, to drop its cached frames; `now`: the wall clock.
    Journal(JournalState& state, Clock now, std::function<void(const QString&)> dropThumbnails = {},
            QObject* parent = nullptr);

    // Reads the log from its start. A missing log is an empty journal; an error text when the
    // log cannot be read.
    QString Open(const QString& logPath);
    const QString& LogPath() const { return logPath_; }

    // Reads what was added to the log since; emits grown(first new index) or reset().
    void Refresh();
    // Refresh every `ms` milliseconds (0 stops).
    void Follow(int ms);

    const std::vector<Activity>& Activities() const { return activities_; }
    const std::vector<CameraPeriod>& CameraPeriods() const { return camera_; }
    std::int64_t BadLines() const { return reader_ ? reader_->BadLines() : 0; }

    // Indexes of the activities the filter lets through, in log order.
    std::vector<int> Filtered(const JournalFilter& filter) const;

    // Looks at the file again (it may have been deleted, or have finished being written).
    void Restat(int index);

    QString MarkSeen(int index);
    QString MarkAllSeen();
    // Removes the activity's recording, its snapshot and its cached frames, and marks it
    // deleted (its line stays). Refuses a file being written. An error text, empty when done.
    QString Delete(int index);

signals:
    void grown(int firstNew);
    void reset();
    void changed(int index);

private:
    void Add(const activitylog::ActivityLine& line, std::int64_t lineNumber);
    void AddCamera(const activitylog::CameraLine& line);
    void Classify(Activity& a) const;
    void Reclassify(int index);
    QString ReadLog(bool* restarted);

    JournalState& state_;
    Clock now_;
    std::function<void(const QString&)> dropThumbnails_;
    QString logPath_;
    std::unique_ptr<activitylog::LogReader> reader_;
    std::vector<Activity> activities_;
    std::vector<CameraPeriod> camera_;
    std::int64_t cameraLines_ = 0;  // a "camera back" ends a period without adding one
    std::unordered_map<std::string, int> lastByRecording_;  // recording -> its latest activity
    mutable OpenWriters writers_;  // looked up once per reading of the log or of a file
    QTimer follow_;
};

// Local midnight of `date` and of the day after, as seconds since the epoch.
Seconds DayStart(const QDate& date);

}  // namespace tarnwick::review
