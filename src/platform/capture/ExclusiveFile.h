// New files that never replace another: a recording made for one activity is created with
// O_EXCL, so two writers (threads or processes) that pick the same name each get a file of
// their own, the second under the next free suffix.
#pragma once

#include <string>

namespace tarnwick {

// An open, newly created, empty file: its descriptor (the caller owns it) and its path.
struct CreatedFile {
    int fd = -1;
    std::string path;
};

// Creates "<dir>/<stem><extension>" for writing; when that name is taken,
// "<stem>-2<extension>", "<stem>-3<extension>", ... Throws AppError naming the path and the
// reason when a file cannot be created (no such folder, no permission, disk full).
CreatedFile CreateExclusiveFile(const std::string& dir, const std::string& stem,
                                const std::string& extension);

}  // namespace tarnwick
