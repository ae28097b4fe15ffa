#include "platform/IniSettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>
#include <cerrno>
#include <utility>

#include "core/AppError.h"

namespace tarnwick {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

ino_t FileInode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_ino;
}

}  // namespace

IniSettingsStore::IniSettingsStore() : filePath_(DefaultFilePath()) {}

IniSettingsStore::IniSettingsStore(QString filePath) : filePath_(std::move(filePath)) {}

QString IniSettingsStore::DefaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           kAppTitle + u'/' + kAppTitle + QStringLiteral(".ini");
}

QString IniSettingsStore::GetSetting(const QString& /*app*/, const QString& section,
                                     const QString& key, const QString& defaultValue) const {
    QSettings settings(filePath_, QSettings::IniFormat);
    settings.beginGroup(section);
    const QVariant value = settings.value(key);
    if (settings.status() == QSettings::FormatError) malformedSeen_ = true;
    if (!value.isValid()) return defaultValue;
    // An unquoted text with commas in a hand-edited file comes back as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    return value.toString();
}

void IniSettingsStore::SaveSetting(const QString& /*app*/, const QString& section,
                                   const QString& key, const QString& value) {
    PrepareFile();
    QSettings settings(filePath_, QSettings::IniFormat);
    settings.allKeys();
    if (settings.status() == QSettings::FormatError) malformedSeen_ = true;
    if (malformedSeen_) {
        // QSettings rewrites a file that it could not fully parse with the entries it
        // understood: keep the user's file beside it first.
        KeepMalformedCopy();
        malformedSeen_ = false;
    }
    const ino_t before = FileInode(filePath_);
    settings.beginGroup(section);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
    switch (settings.status()) {
        case QSettings::NoError:
            break;
        case QSettings::AccessError:
            ThrowWriteError(QStringLiteral("нет доступа к файлу"));
        default:
            // QSettings keeps the first error it met, here the one from reading the file,
            // which hides a failed write. A written file is always a new file renamed over
            // the old one, so an unchanged inode means that nothing was written.
            if (FileInode(filePath_) == before) {
                ThrowWriteError(QStringLiteral("файл не записан"));
            }
            break;
    }
    EnforceFileMode();
}

void IniSettingsStore::KeepMalformedCopy() const {
    const QString copy = filePath_ + QStringLiteral(".bad");
    QFile::remove(copy);
    if (!QFile::copy(filePath_, copy)) {
        ThrowWriteError(QStringLiteral("не удалось сохранить копию неразборчивого файла"));
    }
    ::chmod(QFile::encodeName(copy).constData(), kFileMode);
}

void IniSettingsStore::PrepareFile() const {
    const QFileInfo info(filePath_);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            ThrowWriteError(QStringLiteral("не удалось создать папку"));
        }
        ::chmod(QFile::encodeName(folder).constData(), kFolderMode);
    }
    if (!info.exists()) {
        // Create the file empty and private before QSettings writes it: the temporary file
        // of each later write takes over the mode of the existing file.
        const int fd = ::open(QFile::encodeName(filePath_).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno != EEXIST) {
            ThrowWriteError(QStringLiteral("не удалось создать файл"));
        }
    }
}

void IniSettingsStore::EnforceFileMode() const {
    const QByteArray path = QFile::encodeName(filePath_);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        ThrowWriteError(QStringLiteral("файл не найден после записи"));
    }
    if ((st.st_mode & 07777) != kFileMode && ::chmod(path.constData(), kFileMode) != 0) {
        ThrowWriteError(QStringLiteral("не удалось закрыть файл для других пользователей"));
    }
}

void IniSettingsStore::ThrowWriteError(const QString& reason) const {
    throw AppError(kErrSettingsWrite, "Settings",
                   QStringLiteral("Не удалось записать настройки в файл \"%1\": %2")
                       .arg(QDir::toNativeSeparators(filePath_), reason)
                       .toStdString());
}

}  // namespace tarnwick
