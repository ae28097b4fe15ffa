// Where the file commands may read and write: the kernel's pseudo file systems (/proc, /sys,
// /dev and their kind) hold no regular files, and a file dialog opened in one may hang reading
// a file that never ends.
#pragma once

#include <QString>

namespace tarnwick {

// True when `path`, or the nearest folder above it that exists, lies on a pseudo file system.
bool IsOnPseudoFileSystem(const QString& path);

// The folder a file dialog starts in: `folder` itself, or the user's videos folder when it
// lies on a pseudo file system.
QString DialogStartFolder(const QString& folder);

// Why `path` cannot be the capture file (empty when it can): its folder is missing, not a
// folder, not writable, or on a pseudo file system, or the path names something other than a
// regular file.
QString CaptureFileProblem(const QString& path);

// The existing file of the folder named `name` followed by "." and `extension` in any case
// ("pal1" finds "pal1.pal" for "Pal"): the exact spelling first, then the first other spelling
// in name order. Empty when there is none, or when `name` has a suffix of its own.
QString FileWithExtension(const QString& folder, const QString& name, const QString& extension);

}  // namespace tarnwick
