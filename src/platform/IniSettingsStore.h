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
// - Every write is committed to disk at once through QSettings, which writes a temporary
//   file beside the real one and renames it over it (QSaveFile), so a crash never leaves a
//   half-written file. The file is created with mode 0600 and its mode is checked and put
//   back to 0600 after every write. The folder is created with mode 0700 when missing.
// - A file that QSettings cannot fully parse (hand-broken, binary, not INI) is rewritten by
//   the next write with the entries that could be read; its former content is first kept
//   beside it as "<file>.bad" (mode 0600), so nothing the user wrote is lost unseen.
// - A write that fails (the folder or file cannot be created or written) throws AppError
//   number kErrSettingsWrite, source "Settings", naming the file.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/SettingsStore.h"

namespace tarnwick {

inline constexpr std::int32_t kErrSettingsWrite = 532;

class IniSettingsStore : public SettingsStore {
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

private:
    void PrepareFile() const;
    void EnforceFileMode() const;
    void KeepMalformedCopy() const;
    [[noreturn]] void ThrowWriteError(const QString& reason) const;

    QString filePath_;
    // Set when a read found the file malformed; the next write keeps a copy first.
    mutable bool malformedSeen_ = false;
};

}  // namespace tarnwick
