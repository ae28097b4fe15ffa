/*
 * Keeps the seen and deleted marks of activities by key, as bit flags in memory and as an
 * append-only text file. Load rebuilds the flags from the file's lines. Each mark updates the
 * flags first and then appends its line, so a failed write still leaves the mark for this run.
 */
#include "review/JournalState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarnwick::review {

namespace {

constexpr std::string_view kSeenWord = "seen\t";
constexpr std::string_view kDeletedWord = "deleted\t";

}  // namespace

QString JournalState::DefaultPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("Tarnwick/journal-state.tsv"));
}

JournalState::JournalState(QString path) : path_(std::move(path)) {}

std::string JournalState::KeyOf(const activitylog::ActivityLine& line) {
    std::string key = activitylog::FormatLogTime(line.start);
    key += '\t';
    key += activitylog::FormatLogTime(line.end);
    key += '\t';
    // An activity without a recording gets a dash field, so its key still has three tab-separated
    // fields.
    key += line.recording.empty() ? std::string("-") : line.recording;
    return key;
}

QString JournalState::Load() {
    // Cleared first so that loading twice does not mix states; a missing file leaves them empty.
    flags_.clear();
    QFile file(path_);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        return QCoreApplication::translate("tarnwick::review::JournalState",
                                           "Не удалось прочитать %1: %2")
            .arg(path_, file.errorString());
    }
    while (!file.atEnd()) {
        QByteArray raw = file.readLine();
        while (raw.endsWith('\n') || raw.endsWith('\r')) raw.chop(1);
        const std::string_view line(raw.constData(), static_cast<std::size_t>(raw.size()));
        if (line.substr(0, kSeenWord.size()) == kSeenWord) {
            flags_[std::string(line.substr(kSeenWord.size()))] |= kSeen;
        } else if (line.substr(0, kDeletedWord.size()) == kDeletedWord) {
            // A deleted line also counts as seen, as in MarkDeleted; lines with any other start
            // are skipped.
            flags_[std::string(line.substr(kDeletedWord.size()))] |= kDeleted | kSeen;
        }
    }
    return {};
}

QString JournalState::Append(const std::string& text) {
    if (text.empty()) return {};
    // The folder is made on each append, as the data location may not exist yet at the first mark.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.flush()) {
        return QCoreApplication::translate("tarnwick::review::JournalState",
                                           "Не удалось записать %1: %2")
            .arg(path_, file.errorString());
    }
    return {};
}

QString JournalState::MarkSeen(const std::string& key) {
    return MarkSeen(std::vector<std::string>{key});
}

QString JournalState::MarkSeen(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) {
        unsigned& flags = flags_[key];
        // Keys already seen, including repeats earlier in the same vector, write nothing; when
        // none are new the text stays empty and Append does not touch the file.
        if (flags & kSeen) continue;
        flags |= kSeen;
        text.append(kSeenWord).append(key).append("\n");
    }
    return Append(text);
}

QString JournalState::MarkDeleted(const std::string& key) {
    flags_[key] |= kDeleted | kSeen;
    return Append(std::string(kDeletedWord) + key + "\n");
}

}  // namespace tarnwick::review
