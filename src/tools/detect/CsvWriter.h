// The per-frame CSV of tarnwick-detect: one header line, then one row of integers per frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::detect {

inline constexpr const char* kCsvHeader =
    "frame,time,LumaMin,LumaMax,LumaDelta,EdgeLevelNow,LumaLevelNow,EdgeAreaPercent,"
    "EdgeSizePercent,EdgeMinX,EdgeMinY,EdgeMaxX,EdgeMaxY,LumaAreaPercent,LumaSizePercent,"
    "LumaMinX,LumaMinY,LumaMaxX,LumaMaxY,ReactionCount,AttentionOn";

inline constexpr std::size_t kCsvColumns = 21;

// One row, in the order of the header.
using CsvRow = std::array<std::int64_t, kCsvColumns>;

// Every line goes out in write(2) calls of its own as soon as it is made, so a run that is
// killed loses at most the line it was writing. A file never ends inside a line: when a line
// cannot be written whole (a full disk, a file size limit), the file is cut back to the end of
// the last whole line. Standard output and other streams cannot be cut back; there the first
// failure ends the writing.
class CsvWriter {
public:
    // path "-" writes to standard output. Throws AppError (naming the file) when it cannot open.
    explicit CsvWriter(const std::string& path);
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    // Throws AppError naming the file when the row cannot be written.
    void Write(const CsvRow& row);
    // Closes; throws AppError when the data could not be written.
    void Close();
    const std::string& path() const { return path_; }

private:
    void WriteLine(std::string_view line);
    [[noreturn]] void Fail(const char* what, int error);
    std::string path_;
    int fd_ = -1;
    bool ownsFile_ = false;
    // A regular file of our own, which can be cut back to its last whole line.
    bool canTruncate_ = false;
    // A write failed: nothing more is written.
    bool failed_ = false;
    // Where the last whole line ends.
    std::int64_t wholeEnd_ = 0;
};

}  // namespace tarnwick::detect
