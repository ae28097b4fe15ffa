// The per-frame CSV of tarnwick-detect: one header line, then one row of integers per frame.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tarnwick::detect {

inline constexpr const char* kCsvHeader =
    "frame,time,LumaMin,LumaMax,LumaDelta,EdgeLevelNow,LumaLevelNow,EdgeAreaPercent,"
    "EdgeSizePercent,EdgeMinX,EdgeMinY,EdgeMaxX,EdgeMaxY,LumaAreaPercent,LumaSizePercent,"
    "LumaMinX,LumaMinY,LumaMaxX,LumaMaxY,ReactionCount,AttentionOn";

inline constexpr std::size_t kCsvColumns = 21;

// One row, in the order of the header.
using CsvRow = std::array<std::int64_t, kCsvColumns>;

class CsvWriter {
public:
    // path "-" writes to standard output. Throws AppError (naming the file) when it cannot open.
    explicit CsvWriter(const std::string& path);
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    // Throws AppError naming the file when the row cannot be written.
    void Write(const CsvRow& row);
    // Flushes and closes; throws AppError when the data could not be written.
    void Close();
    const std::string& path() const { return path_; }

private:
    void Fail(const char* what, int error);
    std::string path_;
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
};

}  // namespace tarnwick::detect
