#include "commands/FileLocations.h"

#include <sys/statfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>

namespace tarnwick {

namespace {

// The magic numbers of the file systems that the kernel makes up as it is read.
constexpr std::array<unsigned long, 16> kPseudoFileSystems{
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0xcafe4a11,  // bpf
    0x6165676c,  // pstore
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x42494e4d,  // binfmt_misc
    0xf97cff8c,  // selinuxfs
    0x6e736673,  // nsfs
};

// The folders whose file systems are made up or hold devices: also when a bind mount or a
// tmpfs (as devtmpfs reports itself) hides the kind.
bool UnderSystemFolder(const QString& absolute) {
    for (const char* root : {"/proc", "/sys", "/dev"}) {
        const QString r = QString::fromLatin1(root);
        if (absolute == r || absolute.startsWith(r + QLatin1Char('/'))) return true;
    }
    return false;
}

// The path or the nearest folder above it that exists.
QString ExistingPart(const QString& path) {
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        const QString up = QFileInfo(p).path();
        if (up == p) break;
        p = up;
    }
    return p;
}

}  // namespace

bool IsOnPseudoFileSystem(const QString& path) {
    if (path.isEmpty()) return false;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (UnderSystemFolder(absolute)) return true;
    const QString existing = ExistingPart(absolute);
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (!canonical.isEmpty() && UnderSystemFolder(canonical)) return true;
    struct statfs fs {};
    if (::statfs(QFile::encodeName(existing).constData(), &fs) != 0) return false;
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xffffffffUL;
    for (unsigned long magic : kPseudoFileSystems) {
        if (type == magic) return true;
    }
    return false;
}

QString DialogStartFolder(const QString& folder) {
    if (!IsOnPseudoFileSystem(folder)) return folder;
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

QString CaptureFileProblem(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (IsOnPseudoFileSystem(path)) {
        return QCoreApplication::translate("tarnwick::FileLocations",
                                           "%1 — системная папка, видеофайлов в ней не бывает.")
            .arg(folder);
    }
    const QFileInfo dir(folder);
    if (!dir.exists())
        return QCoreApplication::translate("tarnwick::FileLocations", "Папка %1 не существует.")
            .arg(folder);
    if (!dir.isDir())
        return QCoreApplication::translate("tarnwick::FileLocations", "%1 — не папка.").arg(folder);
    if (file.exists() && !file.isFile()) {
        return QCoreApplication::translate("tarnwick::FileLocations", "%1 — не обычный файл.")
            .arg(file.absoluteFilePath());
    }
    // A capture may have to make the file: the folder itself must take new files.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        return QCoreApplication::translate("tarnwick::FileLocations",
                                           "В папку %1 нельзя записывать.")
            .arg(folder);
    }
    return {};
}

QString FileWithExtension(const QString& folder, const QString& name, const QString& extension) {
    if (name.isEmpty() || extension.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return {};
    const QDir dir(folder);
    const QString exact = name + QLatin1Char('.') + extension;
    if (QFileInfo(dir.filePath(exact)).isFile()) return dir.filePath(exact);
    // The name as typed, the extension in any case.
    const QString dotted = QLatin1Char('.') + extension;
    for (const QString& candidate : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (candidate.size() == exact.size() && candidate.startsWith(name) &&
            candidate.endsWith(dotted, Qt::CaseInsensitive)) {
            return dir.filePath(candidate);
        }
    }
    return {};
}

}  // namespace tarnwick
