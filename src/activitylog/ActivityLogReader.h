// Reads an activity log from where it was last read to its last whole line, so that a log
// that grows (a detector appends while the journal is open) is followed by reading only what
// was added. Lines that cannot be read are counted and skipped, never a failure.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "activitylog/ActivityLogFormat.h"

namespace tarnwick::activitylog {

class LogReader {
public:
    // A line longer than this is no line of ours: it is counted as unreadable, and only this
    // much of it is ever held in memory.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    struct Sink {
        std::function<void(const ActivityLine&, std::int64_t lineNumber)> activity;
        std::function<void(const CameraLine&, std::int64_t lineNumber)> camera;
    };

    enum class Result {
        Read,       // read what was added (perhaps nothing)
        Restarted,  // the file was replaced or cut short: read again from its start
        Missing,    // there is no such file (yet): nothing read
        Failed,     // it cannot be read; Error() says why
    };

    explicit LogReader(std::string path);

    // Reads what was added since the last call and hands each whole line to `sink`. After
    // Restarted the caller drops what it had and takes the lines handed in this call. A last
    // line without its line feed is still being written: it waits for the next call.
    Result ReadNew(const Sink& sink);

    const std::string& Path() const { return path_; }
    // Why the last read failed: the system's reason, or a text of its own marked for
    // translation (context "tarnwick::activitylog") that the window showing it translates.
    const std::string& Error() const { return error_; }
    std::int64_t BadLines() const { return badLines_; }
    std::int64_t Lines() const { return lineNumber_; }
    std::int64_t Offset() const { return offset_; }

private:
    void Reset();
    void TakeLine(const Sink& sink);

    std::string path_;
    std::string error_;
    std::int64_t offset_ = 0;  // bytes consumed up to the end of the last whole line
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string pending_;  // the start of a line whose end has not been read yet
    bool overlong_ = false;
    std::int64_t lineNumber_ = 0;
    std::int64_t badLines_ = 0;
};

}  // namespace tarnwick::activitylog
