/*
 * Follows one activity at a time, from the frame that opens it to Finish. Start sizes the
 * first-frame buffer once per run. OnActiveFrame opens an activity and keeps widening its end time
 * and peaks. RecordingCreated and RecordingFinished set the recording path and write or remove the
 * snapshot. Announce tells the `began` listeners once, and Finish appends the log line and tells
 * the `ended` listeners. Log and snapshot failures go to problem_ and do not stop the detector.
 */
#include "monitor/ActivityTracker.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "core/AppError.h"

namespace tarnwick {

ActivityTracker::ActivityTracker(QString logPath, std::function<void(const std::string&)> problem)
    : logPath_(std::move(logPath)), problem_(std::move(problem)) {}

void ActivityTracker::Start(const DibFormat& format) {
    format_ = format;
    // If the format holds no bytes, first_ stays empty and no snapshot can be made for the whole
    // run.
    first_.assign(format.imageBytes(), 0);
    haveFirst_ = false;
    active_ = false;
    record_ = ActivityRecord{};
    snapshot_.clear();
}

bool ActivityTracker::OnActiveFrame(const MotionEngine& e, const std::uint8_t* frame, DateTime now,
                                    std::ptrdiff_t topDownStride) {
    bool began = false;
    if (!active_) {
        active_ = true;
        record_ = ActivityRecord{};
        record_.start = now;
        snapshot_.clear();
        announced_ = false;
        // A snapshot is possible only with frame data and a buffer from Start.
        haveFirst_ = frame != nullptr && !first_.empty();
        // Top-down rows are turned into the bitmap layout; otherwise the frame must already be a
        // bitmap of first_.size() bytes.
        if (haveFirst_ && topDownStride > 0) {
            format_.copyTopDownRows(frame, topDownStride, first_.data());
        } else if (haveFirst_) {
            std::memcpy(first_.data(), frame, first_.size());
        }
        began = true;
    }
    record_.end = now;
    // Edge and brightness peaks are merged, e.g. a record of 12 with edge 8 and luma 15 becomes
    // 15.
    record_.peakAreaPercent =
        std::max({record_.peakAreaPercent, int{e.EdgeAreaPercent}, int{e.LumaAreaPercent}});
    record_.peakSizePercent =
        std::max({record_.peakSizePercent, int{e.EdgeSizePercent}, int{e.LumaSizePercent}});
    return began;
}

void ActivityTracker::RecordingCreated(const QString& path, bool snapshot) {
    record_.recording = path;
    // A second RecordingCreated in the same activity updates the path but keeps the first
    // snapshot.
    if (!snapshot || !haveFirst_ || !snapshot_.isEmpty()) return;
    const QString target = SnapshotPath(path);
    try {
        WriteSnapshot(target, first_.data(), format_);
        snapshot_ = target;
    } catch (const AppError& e) {
        if (problem_) problem_(e.description());
    }
}

void ActivityTracker::RecordingFinished(const QString& path) {
    record_.recording = path;
    // An empty path means the recording was not kept, so its snapshot file goes and listeners told
    // later see no snapshot.
    if (path.isEmpty() && !snapshot_.isEmpty()) {
        QFile::remove(snapshot_);
        snapshot_.clear();
    }
}

void ActivityTracker::Announce() {
    // announced_ is reset only when OnActiveFrame opens a new activity.
    if (!active_ || announced_) return;
    announced_ = true;
    for (const ActivityListener& l : listeners_) {
        if (l.began) l.began(record_, snapshot_);
    }
}

void ActivityTracker::Finish() {
    if (!active_) return;
    active_ = false;
    // record_ is kept after Finish, so Record() still shows this activity until the next one
    // begins.
    if (!logPath_.isEmpty()) {
        try {
            AppendActivityLog(logPath_, record_);
        } catch (const AppError& e) {
            if (problem_) problem_(e.description());
        }
    }
    for (const ActivityListener& l : listeners_) {
        if (l.ended) l.ended(record_);
    }
}

}  // namespace tarnwick
