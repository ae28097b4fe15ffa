// One activity from its first frame to its last, the same for the program and tarnwick-detect:
// its peaks, its snapshot, its line in the activity log, and the listeners told when it begins
// and ends. The callers keep their own recording; they tell the tracker which file it went to.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/MotionEngine.h"
#include "monitor/ActivityLog.h"
#include "platform/capture/DibFormat.h"

namespace tarnwick {

// Told when an activity begins (its record holds the start; the recording and its snapshot
// when they are made by then) and when it ends (the whole record).
struct ActivityListener {
    std::function<void(const ActivityRecord& record, const QString& snapshot)> began;
    std::function<void(const ActivityRecord& record)> ended;
};

class ActivityTracker {
public:
    // `logPath`: the activity log (empty: none is written). `problem` receives every failure
    // (the log, the snapshot) as a message naming the file; the detector goes on.
    ActivityTracker(QString logPath, std::function<void(const std::string&)> problem);

    void AddListener(ActivityListener listener) { listeners_.push_back(std::move(listener)); }

    // The detector starts with frames of `format`: the snapshot's buffer is made, no activity.
    void Start(const DibFormat& format);

    // After the decision on each frame with activity on (`frame` a bitmap of the format given
    // to Start, or with `topDownStride` above 0 its rows top-down that many bytes apart; `now`
    // the frame's local time): keeps the peaks and the time of the last active frame, and on
    // the frame at which an activity begins a copy of the frame for its snapshot (as a
    // bitmap, in a buffer made at Start); true on that frame. The caller ends the activity (Finish)
    // once its recording is finished, and tells the listeners of its beginning (Announce) once the
    // recording is made, or is not.
    bool OnActiveFrame(const MotionEngine& engine, const std::uint8_t* frame, DateTime now,
                       std::ptrdiff_t topDownStride = 0);

    // The recording of the running activity was created at `path`; with `snapshot` the
    // snapshot is written beside it (once per activity).
    void RecordingCreated(const QString& path, bool snapshot);
    // The recording has ended: `path` is the file that holds it, empty when none was kept (its
    // snapshot then goes too).
    void RecordingFinished(const QString& path);
    // Tells the listeners that the activity has begun (once per activity).
    void Announce();
    // Ends the activity as of its last active frame: its line goes to the log and the
    // listeners are told. Nothing when no activity is on.
    void Finish();

    bool Active() const { return active_; }
    const ActivityRecord& Record() const { return record_; }
    const QString& Snapshot() const { return snapshot_; }
    const QString& LogPath() const { return logPath_; }

private:
    QString logPath_;
    std::function<void(const std::string&)> problem_;
    std::vector<ActivityListener> listeners_;
    DibFormat format_;
    std::vector<std::uint8_t> first_;  // the activity's first frame
    bool haveFirst_ = false;
    bool active_ = false;
    bool announced_ = false;
    ActivityRecord record_;
    QString snapshot_;
};

}  // namespace tarnwick
