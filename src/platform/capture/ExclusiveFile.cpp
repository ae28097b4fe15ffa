/*
 * Creates a new file under the first free numbered name, trying the names in order; a taken name
 * moves on to the next, and any other failure ends the search with an AppError.
 */
#include "platform/capture/ExclusiveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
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
        // Example: stem "rec" and extension ".avi" give "rec.avi" for n = 1 and "rec-3.avi" for n
        // = 3.
        if (n > 1) name.append("-").append(std::to_string(n));
        name += extension;
        std::string path = (folder / name).string();
        // O_EXCL makes the check and the creation one step, so a file made by another writer
        // between tries comes back as EEXIST instead of being opened or truncated.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return CreatedFile{fd, path};
        // errno is kept at once, before later calls can change it.
        const int error = errno;
        if (error == EEXIST) continue;
        throw AppError(
            IDS_CAP_CANTOPEN, "capture",
            QCoreApplication::translate("tarnwick::ExclusiveFile", "не удалось создать %1: %2")
                .arg(QString::fromStdString(path), QString::fromUtf8(std::strerror(error)))
                .toStdString());
    }
    throw AppError(IDS_CAP_CANTOPEN, "capture",
                   QCoreApplication::translate(
                       "tarnwick::ExclusiveFile",
                       "не удалось создать файл с именем %1 в %2: заняты все номера до %3")
                       .arg(QString::fromStdString(stem + extension), QString::fromStdString(dir),
                            QString::number(kMostSuffixes))
                       .toStdString());
}

}  // namespace tarnwick
