// The files of "CaptureType" 1: every activity recording goes into a new file beside the capture
// file, named after it with the activity's local start time, and never replaces another file.
#pragma once

#include <QString>

#include "engine/Plane.h"

namespace tarnwick {

// The name for an activity that starts at `start` (local time), for the capture file
// `captureFile`: for /videos/MONITOR.AVI at 14:30:05 on 15 December 2026
// /videos/MONITOR-20261215-143005.avi; `attempt` 2, 3, ... appends "-2", "-3", ...
QString ActivityFileName(const QString& captureFile, DateTime start, int attempt = 1);

// Creates the activity's file exclusively (never opening one that exists, also when another
// process creates it at the same moment), trying "-2", "-3", ... while the name is taken.
// Returns the path of the new, empty file. Throws AppError naming the file and the reason.
QString CreateActivityFile(const QString& captureFile, DateTime start);

}  // namespace tarnwick
