// The activity log's format: one line per activity or camera event, fields separated by tabs.
// Its one writer and its one reader, shared by the monitor, tarnwick-detect and the journal.
// Plain C++: texts are UTF-8, times are seconds since the epoch shown in local time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/AppError.h"

namespace tarnwick::activitylog {

using Seconds = std::int64_t;

// An activity line: start and end ("YYYY-MM-DD HH:MM:SS", local time), duration in seconds,
// the recording ("-" when none), peak area (percent of the watch box) and peak object size
// (percent of the frame width), -1 when none was taken. Fields after the sixth are ignored on
// reading, so that a later writer may add some.
struct ActivityLine {
    Seconds start = 0;
    Seconds end = 0;
    std::string recording;  // empty when the activity was not recorded
    int peakAreaPercent = -1;
    int peakSizePercent = -1;
};

enum class CameraState { Lost, Frozen, Back };

// A camera line: the time and the state ("2026-12-15 14:30:05\tcamera lost").
struct CameraLine {
    Seconds at = 0;
    CameraState state = CameraState::Lost;
};

// The state's text as the log has it ("camera lost", "camera frozen", "camera back").
const char* CameraStateText(CameraState state);

// The lines, without their line feed. A recording whose name holds a tab or a line break
// cannot be one field of one line: the writer refuses it (AppendActivityLine throws).
std::string FormatActivityLine(const ActivityLine& line);
std::string FormatCameraLine(Seconds at, std::string_view state);

// The time as the log writes it, and back; nullopt for anything but a valid local time in
// exactly that form.
std::string FormatLogTime(Seconds time);
std::optional<Seconds> ParseLogTime(std::string_view text);

// One line read: an activity, a camera event, or std::monostate for a line that is neither
// (bad fields, a time that is no time, an unknown camera state). A trailing carriage return
// is taken off first.
using ParsedLine = std::variant<std::monostate, ActivityLine, CameraLine>;
ParsedLine ParseLogLine(std::string_view line);

// Why the log could not be written (source "Recording"). Its text is marked for translation
// (context "tarnwick::activitylog") and holds %1, %2: the window that shows it translates Text()
// and fills in Arguments() in turn. description() is the text as written, filled in.
class LogWriteError : public AppError {
public:
    LogWriteError(const char* text, std::vector<std::string> arguments);

    const char* Text() const { return text_; }
    const std::vector<std::string>& Arguments() const { return arguments_; }

private:
    const char* text_;
    std::vector<std::string> arguments_;
};

// Appends `line` and a line feed to the log at `path` with one write on a file opened for
// appending (lines of several detectors sharing a log never interleave), creating the file and
// its folder when they are missing. Throws LogWriteError naming the file.
void AppendLogLine(const std::string& path, std::string_view line);
void AppendActivityLine(const std::string& path, const ActivityLine& line);
void AppendCameraLine(const std::string& path, Seconds at, std::string_view state);

// The snapshot beside a recording: the recording's path with ".jpg" for its extension.
std::string SnapshotPathOf(const std::string& recording);

}  // namespace tarnwick::activitylog
