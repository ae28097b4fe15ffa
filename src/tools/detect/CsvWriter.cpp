#include "tools/detect/CsvWriter.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/AppError.h"

namespace tarnwick::detect {

CsvWriter::CsvWriter(const std::string& path) : path_(path) {
    if (path == "-") {
        file_ = stdout;
        path_ = "standard output";
    } else {
        ownsFile_ = true;
        file_ = std::fopen(path.c_str(), "w");
        if (file_ == nullptr) Fail("cannot create", errno);
    }
    // Line-buffered: every row reaches the file whole as it is written, so a run that is
    // killed loses at most the row it was writing.
    std::setvbuf(file_, nullptr, _IOLBF, BUFSIZ);
    if (std::fputs(kCsvHeader, file_) < 0 || std::fputc('\n', file_) == EOF)
        Fail("cannot write", errno);
}

CsvWriter::~CsvWriter() {
    if (ownsFile_ && file_ != nullptr) std::fclose(file_);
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
    std::size_t length = static_cast<std::size_t>(out - line);
    if (std::fwrite(line, 1, length, file_) != length || std::ferror(file_))
        Fail("cannot write", errno ? errno : EIO);
}

void CsvWriter::Close() {
    if (file_ == nullptr) return;
    std::FILE* file = file_;
    file_ = nullptr;
    int error = 0;
    if (std::fflush(file) != 0 || std::ferror(file)) error = errno ? errno : EIO;
    if (ownsFile_ && std::fclose(file) != 0 && error == 0) error = errno;
    if (error != 0) Fail("cannot write", error);
}

void CsvWriter::Fail(const char* what, int error) {
    throw AppError(
        error, "tarnwick-detect",
        (ownsFile_ ? "CSV file " : "CSV on ") + path_ + ": " + what + ": " + std::strerror(error));
}

}  // namespace tarnwick::detect
