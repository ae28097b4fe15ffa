// Facts about a recording's file that the journal needs before it shows or deletes it.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

namespace tarnwick::review {

struct FileFacts {
    bool exists = false;
    std::int64_t size = -1;
    std::int64_t mtime = 0;  // seconds since the epoch
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

FileFacts StatFile(const QString& path);

// The files this user's processes hold open for writing, as /proc shows them: looked through
// once when first asked (a look costs a walk over every process's descriptors), then kept.
class OpenWriters {
public:
    bool Has(const FileFacts& facts);
    void Forget() { files_.reset(); }

private:
    std::optional<std::set<std::pair<std::uint64_t, std::uint64_t>>> files_;
};

// Whether a detector is recording into the file: it is open for writing in one of this user's
// processes, or it changed within the last `quietSeconds` (a detector running under another
// user, whose /proc entries are closed to us).
bool IsBeingWritten(const FileFacts& facts, std::int64_t now, OpenWriters& writers,
                    std::int64_t quietSeconds = 10);

// Whether `fileName` is a recording made one per activity: "<stem>-YYYYMMDD-HHMMSS[-N].<ext>".
// Only beside those is a snapshot of the same name ours (a capture file's namesake picture
// may be the user's).
bool IsOneActivityRecording(const QString& fileName);

}  // namespace tarnwick::review
