// Facts about a recording's file that the journal needs before it shows or deletes it.
#pragma once

#include <QString>
#include <cstdint>

namespace tarnwick::review {

struct FileFacts {
    bool exists = false;
    std::int64_t size = -1;
    std::int64_t mtime = 0;  // seconds since the epoch
};

FileFacts StatFile(const QString& path);

// Whether a process has the file open for writing: a detector recording into it. Seen in
// /proc for this user's processes; a file changed within the last `quietSeconds` counts as
// being written too (a detector running under another user, whose /proc entries are closed).
bool IsBeingWritten(const QString& path, const FileFacts& facts, std::int64_t now,
                    std::int64_t quietSeconds = 10);

// Whether `fileName` is a recording made one per activity: "<stem>-YYYYMMDD-HHMMSS[-N].<ext>".
// Only beside those is a snapshot of the same name ours (a capture file's namesake picture
// may be the user's).
bool IsOneActivityRecording(const QString& fileName);

}  // namespace tarnwick::review
