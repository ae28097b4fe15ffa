// The per-user settings store kept in an INI file through QSettings.
//
// - One file holds the values of one application (the program passes kAppTitle as `app`
//   everywhere; the file is chosen at construction, so `app` does not select a file).
// - One INI group per section; section and key names may contain blanks. A "/" in a
//   section or key name is QSettings' group separator and nests groups.
// - Every value is a text. A value that a hand-edited file gives as a comma list (an
//   unquoted "0,5") is read back as the text with its commas.
// - Reads never fail: a missing, unreadable or malformed file gives the named default for
//   every key that it does not hold.
// - A batch (SettingsBatch) holds its values back and writes them all in one write when it
//   commits: the file has either every value of a save or none. Outside a batch every
//   SaveSetting is a write of its own.
// - Every write is committed to disk at once: QSettings writes a staging copy beside the real
//   file, which must read back with every value before it is synced and renamed over the real
//   file, so neither a crash nor a full disk ever leaves a half-written file. The file is created
//   with mode 0600 and its mode is checked and put back to 0600 after every write. The folder is
//   created with mode 0700 when missing.
// - A file that QSettings cannot fully parse (hand-broken, binary, not INI) is rewritten by
//   the next write with the entries that could be read; its former content is first kept
//   beside it as "<file>.bad" (mode 0600), so nothing the user wrote is lost unseen.
// - A write that fails (the folder or file cannot be created or written) throws AppError
//   number kErrSettingsWrite, source "Settings", naming the file.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <ctime>
#include <map>
#include <vector>

#include "platform/SettingsStore.h"

namespace tarnwick {

class IniSettingsStore : public SettingsStore {
    Q_DECLARE_TR_FUNCTIONS(tarnwick::IniSettingsStore)

public:
    // The user's file: $XDG_CONFIG_HOME/Tarnwick/Tarnwick.ini (~/.config/... by default).
    IniSettingsStore();
    // Any file, for tests and tools.
    explicit IniSettingsStore(QString filePath);

    static QString DefaultFilePath();
    const QString& filePath() const { return filePath_; }

    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& defaultValue) const override;
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override;

protected:
    void BeginBatch() override { ++batchDepth_; }
    void CommitBatch() override;
    void AbandonBatch() override;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    // One write of the given values: a new file renamed over the old one.
    void Write(const std::vector<Entry>& entries);
    void PrepareFolder() const;
    QString UniqueTemplate() const;
    // The values of an INI file as QSettings reads it from disk.
    std::map<QString, QString> ReadBack(const QString& path) const;
    void EnforceFileMode() const;
    void MoveTimeForward(const timespec& before) const;
    void KeepMalformedCopy() const;
    [[noreturn]] void ThrowWriteError(const QString& reason) const;

    QString filePath_;
    // Set when a read found the file malformed; the next write keeps a copy first.
    mutable bool malformedSeen_ = false;
    // The values saved in the open batch, in order, and how deep the batches nest.
    std::vector<Entry> pending_;
    int batchDepth_ = 0;
};

}  // namespace tarnwick
