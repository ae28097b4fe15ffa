/*
 * Gathers what the journal needs to know about a recording's file on disk: its stat facts, whether
 * some process still writes it, and whether its name follows the one-per-activity pattern. The
 * writer check walks /proc over every process whose descriptors it can read, and keeps the device
 * and inode of each regular file opened write-only or read-write. OpenWriters runs that walk at
 * most once until Forget. IsBeingWritten decides from the modification time first, and consults
 * OpenWriters only for files last changed between quietSeconds and an hour ago.
 */
#include "review/RecordingFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <cstring>
#include <string>

namespace tarnwick::review {

FileFacts StatFile(const QString& path) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // A stat failure, or anything that is not a regular file such as a directory, gives the
    // default facts: exists false and size -1.
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    // Only whole seconds of the modification time are kept.
    return FileFacts{true, static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec),
                     static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

namespace {

// The flags of descriptor `fd` of process `pid` as /proc/<pid>/fdinfo shows them (octal).
bool OpenForWriting(const std::string& pid, const char* fd) {
    const std::string info = "/proc/" + pid + "/fdinfo/" + fd;
    const int f = ::open(info.c_str(), O_RDONLY | O_CLOEXEC);
    if (f < 0) return false;
    char text[256];
    // At most 255 bytes are read and terminated; a "flags:" field beyond them is not found, and
    // the descriptor counts as not writing.
    const ssize_t got = ::read(f, text, sizeof text - 1);
    ::close(f);
    if (got <= 0) return false;
    text[got] = '\0';
    const char* flags = std::strstr(text, "flags:");
    if (flags == nullptr) return false;
    // Skips the six characters of "flags:"; strtol passes over the blanks after them and reads the
    // value in base 8.
    const long value = std::strtol(flags + 6, nullptr, 8);
    // Only the access-mode bits decide; a descriptor opened read-only gives false.
    return (value & O_ACCMODE) == O_WRONLY || (value & O_ACCMODE) == O_RDWR;
}

std::set<std::pair<std::uint64_t, std::uint64_t>> WritersInProc() {
    std::set<std::pair<std::uint64_t, std::uint64_t>> files;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return files;
    while (const dirent* p = ::readdir(proc)) {
        // Only entries starting with a digit are processes; names such as self are skipped.
        if (p->d_name[0] < '0' || p->d_name[0] > '9') continue;
        const std::string pid = p->d_name;
        const std::string fds = "/proc/" + pid + "/fd";
        DIR* dir = ::opendir(fds.c_str());
        if (dir == nullptr) continue;  // another user's process, or gone
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            struct stat st {};
            // stat follows the fd link to the open file, so the device and inode are the file's
            // own and match what StatFile reports for its path.
            if (::stat((fds + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                OpenForWriting(pid, e->d_name)) {
                files.emplace(static_cast<std::uint64_t>(st.st_dev),
                              static_cast<std::uint64_t>(st.st_ino));
            }
        }
        ::closedir(dir);
    }
    ::closedir(proc);
    return files;
}

}  // namespace

bool OpenWriters::Has(const FileFacts& facts) {
    // Only the first call walks /proc; later calls search the kept set until Forget clears it.
    if (!files_) files_ = WritersInProc();
    return files_->count({facts.device, facts.inode}) > 0;
}

bool IsBeingWritten(const FileFacts& facts, std::int64_t now, OpenWriters& writers,
                    std::int64_t quietSeconds) {
    if (!facts.exists) return false;
    // Example with quietSeconds 10: a file changed 5 s ago counts as written without walking
    // /proc, one changed 4000 s ago counts as finished, and one changed 600 s ago is decided by
    // the writers set.
    if (now - facts.mtime < quietSeconds) return true;
    // A recording under way writes every frame; one untouched for an hour is not.
    if (now - facts.mtime > 3600) return false;
    return writers.Has(facts);
}

bool IsOneActivityRecording(const QString& fileName) {
    // The whole name must match: a stem of one character or more, a dash, eight digits, a dash,
    // six digits, an optional dash and number, then an extension with no dot or slash. The
    // expression is built once, on the first call.
    static const QRegularExpression kName(QStringLiteral("^.+-\\d{8}-\\d{6}(-\\d+)?\\.[^./]+$"));
    return kName.match(fileName).hasMatch();
}

}  // namespace tarnwick::review
