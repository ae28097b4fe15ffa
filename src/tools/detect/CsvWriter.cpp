#include "tools/detect/CsvWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/AppError.h"

namespace tarnwick::detect {

CsvWriter::CsvWriter(const std::string& path) : path_(path) {
    if (path == "-") {
        // Lines go straight to the descriptor: whatever stdio holds must be out first.
        std::fflush(stdout);
        fd_ = STDOUT_FILENO;
        path_ = "standard output";
    } else {
        ownsFile_ = true;
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) Fail("cannot create", errno);
    }
    // Only a file of our own is cut back: standard output may be shared with other writers.
    struct stat info {};
    canTruncate_ = ownsFile_ && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    std::string header = kCsvHeader;
    header += '\n';
    try {
        WriteLine(header);
    } catch (...) {
        // No writer is made, so no destructor closes the file: it is let go here. The file
        // stays, as after any failed write, with its whole lines: none.
        if (ownsFile_) ::close(fd_);
        fd_ = -1;
        throw;
    }
}

CsvWriter::~CsvWriter() {
    if (ownsFile_ && fd_ >= 0) ::close(fd_);
}

void CsvWriter::Write(const CsvRow& row) {
    char line[kCsvColumns * 21 + 2];
    char* out = line;
    char* const end = line + sizeof(line);
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i != 0) *out++ = ',';
        out = std::to_chars(out, end, row[i]).ptr;
    }
    *out++ = '\n';
    WriteLine(std::string_view(line, static_cast<std::size_t>(out - line)));
}

void CsvWriter::WriteLine(std::string_view line) {
    if (failed_) Fail("cannot write", EIO);
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        const int error = n < 0 ? errno : EIO;
        if (error == EINTR) continue;
        failed_ = true;
        // A full disk takes what fits and refuses the rest: the part of the line that went
        // out is taken back, so the file ends with the last whole line.
        if (canTruncate_ && done > 0 && ::ftruncate(fd_, wholeEnd_) == 0)
            ::lseek(fd_, wholeEnd_, SEEK_SET);
        Fail("cannot write", error);
    }
    wholeEnd_ += static_cast<std::int64_t>(line.size());
}

void CsvWriter::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (ownsFile_ && ::close(fd) != 0 && errno != EINTR) Fail("cannot write", errno);
}

void CsvWriter::Fail(const char* what, int error) {
    throw AppError(
        error, "tarnwick-detect",
        (ownsFile_ ? "CSV file " : "CSV on ") + path_ + ": " + what + ": " + std::strerror(error));
}

}  // namespace tarnwick::detect
