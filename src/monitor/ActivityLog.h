// What is kept of each activity besides its recording: one line in the activity log, and a
// JPEG snapshot of the activity's first frame beside a recording made in a file of its own.
#pragma once

#include <QString>
#include <cstdint>

#include "engine/Plane.h"
#include "platform/capture/DibFormat.h"

namespace tarnwick {

struct ActivityRecord {
    DateTime start = 0;  // local wall-clock time of the activity's first frame
    DateTime end = 0;    // and of its last
    QString recording;   // the file it was recorded into; empty when it was not recorded
    // The largest changed area (percent of the watch box) and object size (percent of the
    // frame width) of the activity, brightness or contour, whichever was larger; -1 none taken.
    int peakAreaPercent = -1;
    int peakSizePercent = -1;
};

// The log line (without its line feed) in the format of activitylog/ActivityLogFormat.h, which
// the journal reads back.
QString ActivityLogLine(const ActivityRecord& record);

// Appends the record's line to the log at `path`, creating the file and its folder when they
// are missing. The line is written with one write on a file opened for appending, so lines of
// several detectors sharing a log never interleave. Throws AppError naming the file.
void AppendActivityLog(const QString& path, const ActivityRecord& record);

// A line about the camera among the activities' lines: the time and the state, separated by a
// tab ("2026-12-15 14:30:05\tcamera lost"). Appended as AppendActivityLog does; throws AppError
// naming the file.
void AppendCameraLog(const QString& path, DateTime at, const QString& state);

// The snapshot's name for a recording: the recording's path with ".jpg" for its extension.
QString SnapshotPath(const QString& recording);

// Writes the frame (a bottom-up DIB of `format`) as a JPEG to `path`, which must not exist yet
// (a snapshot never replaces a file). Throws AppError naming the file.
void WriteSnapshot(const QString& path, const std::uint8_t* dib, const DibFormat& format);

}  // namespace tarnwick
