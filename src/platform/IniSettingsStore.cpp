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
#include <QTemporaryFile>
#include <QUuid>
#include <QVariant>
#include <map>
#include <utility>

#include "core/AppError.h"

namespace tarnwick {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// A value as GetSetting gives it: an unquoted text with commas comes back from QSettings as
// a list.
QString TextOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    return value.toString();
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
    // The open batch's latest value for the key, if it has one.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
        if (it->section == section && it->key == key) return it->value;
    }
    QSettings settings(filePath_, QSettings::IniFormat);
    settings.beginGroup(section);
    const QVariant value = settings.value(key);
    if (settings.status() == QSettings::FormatError) malformedSeen_ = true;
    if (!value.isValid()) return defaultValue;
    return TextOf(value);
}

void IniSettingsStore::SaveSetting(const QString& /*app*/, const QString& section,
                                   const QString& key, const QString& value) {
    if (batchDepth_ > 0) {
        pending_.push_back({section, key, value});
        return;
    }
    Write({{section, key, value}});
}

void IniSettingsStore::CommitBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    std::vector<Entry> entries;
    entries.swap(pending_);
    if (!entries.empty()) Write(entries);
}

void IniSettingsStore::AbandonBatch() {
    if (batchDepth_ == 0) return;
    pending_.clear();
    --batchDepth_;
}

void IniSettingsStore::Write(const std::vector<Entry>& entries) {
    PrepareFolder();
    // What the file must hold afterwards: everything that it holds now, as QSettings reads it,
    // with the new values over it.
    std::map<QString, QString> expected;
    QByteArray original;
    struct stat before {};
    const bool existed = ::stat(QFile::encodeName(filePath_).constData(), &before) == 0;
    if (QFileInfo::exists(filePath_)) {
        QFile file(filePath_);
        if (!file.open(QIODevice::ReadOnly)) ThrowWriteError(tr("нет доступа к файлу"));
        original = file.readAll();
        QSettings current(filePath_, QSettings::IniFormat);
        for (const QString& key : current.allKeys()) expected[key] = TextOf(current.value(key));
        if (current.status() == QSettings::FormatError) malformedSeen_ = true;
    }
    for (const Entry& entry : entries) expected[entry.section + u'/' + entry.key] = entry.value;
    if (malformedSeen_) {
        // QSettings rewrites a file that it could not fully parse with the entries it
        // understood: keep the user's file beside it first.
        KeepMalformedCopy();
        malformedSeen_ = false;
    }

    // QSettings writes a new file and renames it over the old one, but it does not check its
    // writes: on a full disk it would put a cut-off file in place of the user's. So it writes a
    // staging copy, which must read back whole before it replaces the file.
    QTemporaryFile staging(UniqueTemplate());
    if (!staging.open()) ThrowWriteError(tr("не удалось создать временный файл"));
    if (staging.write(original) != original.size() || !staging.flush()) {
        ThrowWriteError(tr("файл не записан"));
    }
    staging.close();
    {
        QSettings settings(staging.fileName(), QSettings::IniFormat);
        for (const Entry& entry : entries) {
            settings.beginGroup(entry.section);
            settings.setValue(entry.key, entry.value);
            settings.endGroup();
        }
        settings.sync();
        if (settings.status() == QSettings::AccessError) {
            ThrowWriteError(tr("нет доступа к файлу"));
        }
    }
    if (ReadBack(staging.fileName()) != expected) {
        ThrowWriteError(tr("файл записан не полностью (нет места на диске?)"));
    }
    const QByteArray stagedPath = QFile::encodeName(staging.fileName());
    const int fd = ::open(stagedPath.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced ||
        ::rename(stagedPath.constData(), QFile::encodeName(filePath_).constData()) != 0) {
        ThrowWriteError(tr("файл не записан"));
    }
    const int folder = ::open(QFile::encodeName(QFileInfo(filePath_).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    if (existed) MoveTimeForward(before.st_mtim);
    EnforceFileMode();
}

void IniSettingsStore::MoveTimeForward(const timespec& before) const {
    // QSettings keeps what it has read of a file and reads it again only when the file's size
    // or its modification time, to the millisecond, has changed. A new value as long as the
    // old one, written within the millisecond of the file it replaces, would be read back as
    // the old value: so the new file is always at least a millisecond younger.
    constexpr long kMs = 1000000;
    const QByteArray path = QFile::encodeName(filePath_);
    struct stat after {};
    if (::stat(path.constData(), &after) != 0) return;
    const auto ms = [](const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / kMs;
    };
    if (ms(after.st_mtim) > ms(before)) return;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    const long long next = ms(before) + 1;
    times[1].tv_sec = static_cast<time_t>(next / 1000);
    times[1].tv_nsec = static_cast<long>(next % 1000) * kMs;
    // A file whose time cannot be set is still written; at worst a read in the same
    // millisecond sees the earlier value.
    ::utimensat(AT_FDCWD, path.constData(), times, 0);
}

QString IniSettingsStore::UniqueTemplate() const {
    // QSettings keeps the files it has read in a cache keyed by their names: a staging or
    // check file never reuses a name.
    return filePath_ + u'.' + QUuid::createUuid().toString(QUuid::Id128) +
           QStringLiteral(".XXXXXX");
}

std::map<QString, QString> IniSettingsStore::ReadBack(const QString& path) const {
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = written.readAll();
    QTemporaryFile check(UniqueTemplate());
    if (!check.open() || check.write(bytes) != bytes.size() || !check.flush()) {
        ThrowWriteError(tr("не удалось проверить записанный файл"));
    }
    check.close();
    QSettings settings(check.fileName(), QSettings::IniFormat);
    std::map<QString, QString> values;
    for (const QString& key : settings.allKeys()) values[key] = TextOf(settings.value(key));
    return values;
}

void IniSettingsStore::KeepMalformedCopy() const {
    const QString copy = filePath_ + QStringLiteral(".bad");
    QFile::remove(copy);
    if (!QFile::copy(filePath_, copy)) {
        ThrowWriteError(tr("не удалось сохранить копию неразборчивого файла"));
    }
    ::chmod(QFile::encodeName(copy).constData(), kFileMode);
}

void IniSettingsStore::PrepareFolder() const {
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            ThrowWriteError(tr("не удалось создать папку"));
        }
        ::chmod(QFile::encodeName(folder).constData(), kFolderMode);
    }
}

void IniSettingsStore::EnforceFileMode() const {
    const QByteArray path = QFile::encodeName(filePath_);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        ThrowWriteError(tr("файл не найден после записи"));
    }
    if ((st.st_mode & 07777) != kFileMode && ::chmod(path.constData(), kFileMode) != 0) {
        ThrowWriteError(tr("не удалось закрыть файл для других пользователей"));
    }
}

void IniSettingsStore::ThrowWriteError(const QString& reason) const {
    throw AppError(kErrSettingsWrite, "Settings",
                   tr("Не удалось записать настройки в файл \"%1\": %2")
                       .arg(QDir::toNativeSeparators(filePath_), reason)
                       .toStdString());
}

}  // namespace tarnwick
