// Free disk space for the capture-file commands: the space available to the user on the file
// system that holds a path, in bytes, KBytes or MBytes, as decimal text.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tarnwick {

// Free bytes available to the user on the file system of `path` (nothing when the query
// fails). The program's query is StatvfsFreeBytes; tests hand in their own.
using FreeBytesQuery = std::function<std::optional<std::uint64_t>(const QString& path)>;

// statvfs on the nearest existing folder of `path` (the path itself, or the folder that would
// hold it; the current folder when the path is empty): available blocks times fragment size.
std::optional<std::uint64_t> StatvfsFreeBytes(const QString& path);

// Free bytes available to the user, as decimal text; "0" when the query fails.
QString DiskFreeBytes(const QString& path, const FreeBytesQuery& query = StatvfsFreeBytes);
// Whole KBytes (1024 bytes) of DiskFreeBytes, the fraction cut off.
QString DiskFreeKBytes(const QString& path, const FreeBytesQuery& query = StatvfsFreeBytes);
// Whole MBytes: DiskFreeKBytes / 1024, the fraction cut off.
QString DiskFreeMBytes(const QString& path, const FreeBytesQuery& query = StatvfsFreeBytes);

// The free-space query with 64-bit counts exists on every system this program runs on.
bool HasDiskFreeSpaceEx();

}  // namespace tarnwick
