// What the journal remembers of each activity beyond the log: seen, and deleted from the
// journal. Kept in a file of its own in the data folder (the log itself is never rewritten, as
// the detectors append to it meanwhile). One line per change, appended:
//     seen<TAB>start<TAB>end<TAB>recording       or  deleted<TAB>start<TAB>end<TAB>recording
// with the activity's first, second and fourth fields as its log line has them; later lines
// add to earlier ones.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "activitylog/ActivityLogFormat.h"

namespace tarnwick::review {

class JournalState {
public:
    // The default file: $XDG_DATA_HOME/Tarnwick/journal-state.tsv.
    static QString DefaultPath();

    explicit JournalState(QString path);

    // Reads the file; a missing file is an empty state. Lines it cannot read are skipped.
    // Returns an error text when the file is there but cannot be read.
    QString Load();

    static std::string KeyOf(const activitylog::ActivityLine& line);

    bool Seen(const std::string& key) const { return Flags(key) & kSeen; }
    bool Deleted(const std::string& key) const { return Flags(key) & kDeleted; }

    // Record the change and append it to the file; an error text when it cannot be written
    // (the change is kept for this run nevertheless).
    QString MarkSeen(const std::string& key);
    QString MarkSeen(const std::vector<std::string>& keys);
    QString MarkDeleted(const std::string& key);

    const QString& Path() const { return path_; }

private:
    static constexpr unsigned kSeen = 1;
    static constexpr unsigned kDeleted = 2;
    unsigned Flags(const std::string& key) const {
        const auto it = flags_.find(key);
        return it == flags_.end() ? 0 : it->second;
    }
    QString Append(const std::string& text);

    QString path_;
    std::unordered_map<std::string, unsigned> flags_;
};

}  // namespace tarnwick::review
