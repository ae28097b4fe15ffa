/*
 * Reads an activity log incrementally, each ReadNew call continuing where the previous one stopped
 * and passing each complete line's parsed activity or camera event, with its line number, to the
 * sink's callbacks. Between calls the reader keeps the offset just past the last complete line,
 * the bytes of an unfinished last line, and the file's device and inode. It starts over from the
 * top when the file vanishes, is replaced, or becomes shorter than what was read. Lines longer
 * than kMaxLineBytes are not held but counted as bad, as are lines ParseLogLine rejects.
 */
#include "activitylog/ActivityLogReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/Translate.h"

namespace tarnwick::activitylog {

namespace {

// Closes the descriptor on every return path of ReadNew; copying is deleted so it is closed only
// once.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

LogReader::LogReader(std::string path) : path_(std::move(path)) {}

void LogReader::Reset() {
    offset_ = 0;
    pending_.clear();
    overlong_ = false;
    lineNumber_ = 0;
    badLines_ = 0;
}

// Every newline counts for numbering, including empty lines and a lone "\r", which are skipped
// without being counted as bad; a sink without the matching callback drops that kind of line.
void LogReader::TakeLine(const Sink& sink) {
    ++lineNumber_;
    if (overlong_) {
        ++badLines_;
    } else if (!pending_.empty() && pending_ != "\r") {
        const ParsedLine parsed = ParseLogLine(pending_);
        if (const auto* a = std::get_if<ActivityLine>(&parsed)) {
            if (sink.activity) sink.activity(*a, lineNumber_);
        } else if (const auto* c = std::get_if<CameraLine>(&parsed)) {
            if (sink.camera) sink.camera(*c, lineNumber_);
        } else {
            ++badLines_;
        }
    }
    pending_.clear();
    overlong_ = false;
}

LogReader::Result LogReader::ReadNew(const Sink& sink) {
    error_.clear();
    // Non-blocking: a FIFO named as the log must not hang its reader in open().
    Fd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            // A vanished file after something was read is reported as Restarted so the caller
            // knows earlier lines are gone; the identity is cleared so the next file under the
            // name is not compared with the old one.
            const bool hadSome = offset_ > 0 || lineNumber_ > 0;
            Reset();
            device_ = 0;
            inode_ = 0;
            return hadSome ? Result::Restarted : Result::Missing;
        }
        error_ = std::strerror(errno);
        return Result::Failed;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error_ = std::strerror(errno);
        return Result::Failed;
    }
    // A device or a pipe could be read without end (or would block): only a file is a log.
    if (!S_ISREG(st.st_mode)) {
        error_ = S_ISDIR(st.st_mode)
                     ? std::strerror(EISDIR)
                     : TW_TRANSLATE_NOOP("tarnwick::activitylog", "это не обычный файл");
        return Result::Failed;
    }
    Result result = Result::Read;
    // Another file under the name, or one cut shorter than what was read: read it afresh.
    if ((inode_ != 0 && (st.st_ino != inode_ || st.st_dev != device_)) ||
        st.st_size < offset_ + static_cast<std::int64_t>(pending_.size())) {
        Reset();
        result = Result::Restarted;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    // Reading resumes after the kept partial line: with offset_ 100 and 20 pending bytes it starts
    // at byte 120.
    std::int64_t at = offset_ + static_cast<std::int64_t>(pending_.size());
    if (overlong_) at = offset_;  // an overlong line's read part is not held: read it again
    if (overlong_) {
        pending_.clear();
        overlong_ = false;
    }
    char buffer[64 * 1024];
    for (;;) {
        // pread reads at an explicit position, so the descriptor's own offset plays no part.
        const ssize_t got = ::pread(fd.get(), buffer, sizeof buffer, at);
        if (got < 0) {
            if (errno == EINTR) continue;
            error_ = std::strerror(errno);
            return Result::Failed;
        }
        if (got == 0) break;
        std::size_t from = 0;
        const std::size_t n = static_cast<std::size_t>(got);
        while (from < n) {
            const char* nl = static_cast<const char*>(std::memchr(buffer + from, '\n', n - from));
            const std::size_t end = nl != nullptr ? static_cast<std::size_t>(nl - buffer) : n;
            if (!overlong_) {
                // Once a line passes kMaxLineBytes its bytes are dropped and later pieces ignored
                // until its newline, where TakeLine counts it as one bad line.
                if (pending_.size() + (end - from) > kMaxLineBytes) {
                    overlong_ = true;
                    pending_.clear();
                } else {
                    pending_.append(buffer + from, end - from);
                }
            }
            // Without a newline the piece stays in pending_ and offset_ does not move, so an
            // unfinished last line is completed on a later call.
            if (nl == nullptr) break;
            TakeLine(sink);
            // offset_ moves past the newline just found: at 120 with the newline at buffer index 5
            // it becomes 126.
            offset_ = at + static_cast<std::int64_t>(end) + 1;
            from = end + 1;
        }
        at += got;
    }
    return result;
}

}  // namespace tarnwick::activitylog
