/*
 * Turns one activity log into the in-memory journal. ReadLog feeds each activity line to Add and
 * each camera line to AddCamera. Classify sets each activity's file state from the seen and
 * deleted marks, from which activity last used its recording, and from the file on disk. Open
 * starts over and emits reset(), while Refresh (run by the follow timer or directly) rechecks
 * files that were being written, reads only new lines and emits grown(first new index). Marking
 * seen and deleting change the activity, emit changed(index) and persist through JournalState,
 * whose error text they return.
 */
#include "review/Journal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "review/RecordingFiles.h"

namespace tarnwick::review {

Seconds DayStart(const QDate& date) {
    return date.startOfDay().toSecsSinceEpoch();
}

Journal::Journal(JournalState& state, Clock now, std::function<void(const QString&)> drop,
                 QObject* parent)
    : QObject(parent), state_(state), now_(std::move(now)), dropThumbnails_(std::move(drop)) {
    connect(&follow_, &QTimer::timeout, this, &Journal::Refresh);
}

void Journal::Follow(int ms) {
    // Zero or a negative interval stops following; a positive one restarts the timer with the new
    // interval.
    if (ms <= 0) {
        follow_.stop();
    } else {
        follow_.start(ms);
    }
}

QString Journal::Open(const QString& logPath) {
    logPath_ = logPath;
    reader_ = std::make_unique<activitylog::LogReader>(QFile::encodeName(logPath).toStdString());
    // Everything derived from the log is cleared first, as ReadLog only appends to it.
    activities_.clear();
    camera_.clear();
    cameraLines_ = 0;
    lastByRecording_.clear();
    writers_.Forget();
    // The restart flag is not looked at here, since everything was cleared just before.
    bool restarted = false;
    const QString error = ReadLog(&restarted);
    emit reset();
    return error;
}

QString Journal::ReadLog(bool* restarted) {
    activitylog::LogReader::Sink sink;
    sink.activity = [this](const activitylog::ActivityLine& line, std::int64_t number) {
        Add(line, number);
    };
    sink.camera = [this](const activitylog::CameraLine& line, std::int64_t) { AddCamera(line); };
    const auto result = reader_->ReadNew(sink);
    *restarted = result == activitylog::LogReader::Result::Restarted;
    // A failed read leaves what was read so far and returns the reader's error, translated in the
    // activitylog context.
    if (result == activitylog::LogReader::Result::Failed) {
        return tr("Не удалось прочитать журнал %1: %2")
            .arg(logPath_,
                 QCoreApplication::translate("tarnwick::activitylog", reader_->Error().c_str()));
    }
    return {};
}

void Journal::Refresh() {
    if (!reader_) return;
    const int before = static_cast<int>(activities_.size());
    const std::int64_t camerasBefore = cameraLines_;
    // Clears writers_ so the writing check in Classify looks again instead of reusing the previous
    // reading's answer.
    writers_.Forget();
    // Files being written finish meanwhile.
    for (int i = 0; i < before; ++i) {
        if (activities_[i].file == FileState::Writing) Reclassify(i);
    }
    bool restarted = false;
    ReadLog(&restarted);
    if (restarted) {
        // The lines just read came after a restart: read all again from a clean slate.
        Open(logPath_);
        return;
    }
    // cameraLines_ is compared rather than camera_.size() because a camera-back line closes a
    // period without adding one, and it should still give a grown() signal.
    if (static_cast<int>(activities_.size()) > before || cameraLines_ != camerasBefore) {
        emit grown(before);
    }
}

void Journal::Classify(Activity& a) const {
    if (a.recording.isEmpty()) {
        a.file = FileState::NotRecorded;
        return;
    }
    // The cheap checks come first, so a deleted or replaced recording is never looked up on disk.
    if (state_.Deleted(a.key)) {
        a.file = FileState::Deleted;
        return;
    }
    const auto last = lastByRecording_.find(a.line.recording);
    // Compared by address: the activity named in lastByRecording_ is the one that owns the file,
    // any other activity that names it is Replaced.
    if (last != lastByRecording_.end() && &activities_[last->second] != &a) {
        a.file = FileState::Replaced;
        return;
    }
    const FileFacts facts = StatFile(a.recording);
    a.fileSize = facts.size;
    a.fileTime = facts.mtime;
    if (!facts.exists) {
        a.file = FileState::Missing;
    } else if (IsBeingWritten(facts, now_(), writers_)) {
        a.file = FileState::Writing;
    } else {
        a.file = FileState::Present;
    }
}

void Journal::Add(const activitylog::ActivityLine& line, std::int64_t lineNumber) {
    Activity a;
    a.line = line;
    a.recording = QString::fromStdString(line.recording);
    a.key = JournalState::KeyOf(line);
    a.lineNumber = lineNumber;
    a.seen = state_.Seen(a.key);
    const int index = static_cast<int>(activities_.size());
    if (!line.recording.empty()) {
        // An earlier activity recorded into the same file (a capture file used for every
        // activity) lost its recording to this one.
        const auto [it, inserted] = lastByRecording_.try_emplace(line.recording, index);
        // Example: activities 3 and 7 name the same file; at 7 the map entry moves from 3 to 7 and
        // activity 3 becomes Replaced with changed(3), unless it was already Deleted, which stays.
        if (!inserted) {
            Activity& earlier = activities_[it->second];
            it->second = index;
            if (earlier.file != FileState::Deleted) {
                earlier.file = FileState::Replaced;
                emit changed(static_cast<int>(&earlier - activities_.data()));
            }
        }
    }
    activities_.push_back(std::move(a));
    // The map already holds index, which is the new back's index, so Classify does not take the
    // new activity for a replaced one.
    Classify(activities_.back());
}

void Journal::AddCamera(const activitylog::CameraLine& line) {
    using activitylog::CameraState;
    ++cameraLines_;
    if (line.state == CameraState::Back) {
        // A camera-back line with no open period changes nothing.
        if (!camera_.empty() && camera_.back().to < 0) camera_.back().to = line.at;
        return;
    }
    // A new state ends an open one (lost, then frozen without a "back" between).
    if (!camera_.empty() && camera_.back().to < 0) camera_.back().to = line.at;
    camera_.push_back(CameraPeriod{line.at, -1, line.state});
}

std::vector<int> Journal::Filtered(const JournalFilter& f) const {
    const Seconds from = f.from.isValid() ? DayStart(f.from) : 0;
    // The last day is inclusive: its bound is the next day's local start, exclusive.
    const Seconds to = f.to.isValid() ? DayStart(f.to.addDays(1)) : INT64_MAX;
    std::vector<int> rows;
    rows.reserve(activities_.size());
    for (int i = 0; i < static_cast<int>(activities_.size()); ++i) {
        const Activity& a = activities_[i];
        if (a.line.start < from || a.line.start >= to) continue;
        if (f.unseenOnly && a.seen) continue;
        if (a.Duration() < f.minDuration) continue;
        rows.push_back(i);
    }
    return rows;
}

void Journal::Restat(int index) {
    writers_.Forget();
    Reclassify(index);
}

void Journal::Reclassify(int index) {
    if (index < 0 || index >= static_cast<int>(activities_.size())) return;
    Activity& a = activities_[index];
    const FileState before = a.file;
    const std::int64_t size = a.fileSize;
    Classify(a);
    // changed(index) only when the state or size really differ, so unchanged files cause no
    // repaint.
    if (a.file != before || a.fileSize != size) emit changed(index);
}

QString Journal::MarkSeen(int index) {
    if (index < 0 || index >= static_cast<int>(activities_.size())) return {};
    Activity& a = activities_[index];
    // An activity already seen emits nothing and writes nothing.
    if (a.seen) return {};
    a.seen = true;
    emit changed(index);
    // The in-memory mark stays even when writing it to the state file fails.
    return state_.MarkSeen(a.key);
}

QString Journal::MarkAllSeen() {
    std::vector<std::string> keys;
    for (Activity& a : activities_) {
        if (a.seen) continue;
        a.seen = true;
        keys.push_back(a.key);
    }
    if (keys.empty()) return {};
    const QString error = state_.MarkSeen(keys);
    // One reset() instead of a changed() per activity.
    emit reset();
    return error;
}

QString Journal::Delete(int index) {
    if (index < 0 || index >= static_cast<int>(activities_.size())) return {};
    // Looked at again first, so a file that started or finished being written, or vanished, is
    // judged as it is now.
    Restat(index);
    Activity& a = activities_[index];
    if (a.file == FileState::Writing) {
        return tr("%1: идёт запись, удалить её нельзя.").arg(a.recording);
    }
    if (a.file == FileState::Present) {
        QFile recording(a.recording);
        // A failed removal returns before anything is marked, so the activity keeps its state.
        if (!recording.remove()) {
            return tr("Не удалось удалить %1: %2").arg(a.recording, recording.errorString());
        }
    }
    // The snapshot and the cached frames belong to this activity only when the file was its
    // own (not replaced by a later activity's recording, never a capture file's namesake).
    QString problem;
    if (a.file == FileState::Present || a.file == FileState::Missing) {
        if (IsOneActivityRecording(QFileInfo(a.recording).fileName())) {
            const QString snapshot =
                QString::fromStdString(activitylog::SnapshotPathOf(a.line.recording));
            // A snapshot that is not there is no error; one that cannot be removed is reported but
            // does not stop the deletion.
            if (StatFile(snapshot).exists && !QFile::remove(snapshot)) {
                problem = tr("Не удалось удалить снимок %1").arg(snapshot);
            }
        }
        if (dropThumbnails_) dropThumbnails_(a.recording);
    }
    // An activity that names no recording is left unmarked.
    if (a.recording.isEmpty()) return {};
    // The recording is gone: the activity is deleted even when its snapshot stayed.
    a.file = FileState::Deleted;
    a.fileSize = -1;
    a.seen = true;
    emit changed(index);
    const QString stateError = state_.MarkDeleted(a.key);
    // A snapshot problem is returned in preference to an error of writing the state file.
    return problem.isEmpty() ? stateError : problem;
}

}  // namespace tarnwick::review
