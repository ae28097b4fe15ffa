#include "platform/capture/ExclusiveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/AppError.h"
#include "platform/capture/CaptureRecords.h"

namespace tarnwick {

CreatedFile CreateExclusiveFile(const std::string& dir, const std::string& stem,
                                const std::string& extension) {
    const std::filesystem::path folder(dir);
    // Far more than any folder holds under one name; it only bounds a folder that refuses
    // every name in the same way.
    constexpr int kMostSuffixes = 100000;
    for (int n = 1; n <= kMostSuffixes; ++n) {
        std::string name = stem;
        if (n > 1) name.append("-").append(std::to_string(n));
        name += extension;
        std::string path = (folder / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return CreatedFile{fd, path};
        const int error = errno;
        if (error == EEXIST) continue;
        throw AppError(IDS_CAP_CANTOPEN, "capture",
                       "cannot create " + path + ": " + std::strerror(error));
    }
    throw AppError(IDS_CAP_CANTOPEN, "capture",
                   "cannot create a file named " + stem + extension + " in " + dir +
                       ": every suffix up to " + std::to_string(kMostSuffixes) + " is taken");
}

}  // namespace tarnwick
