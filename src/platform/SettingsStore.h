// The per-user settings store: text values addressed by application, section and key.
// A read names its default, returned when the key is absent. Nothing deletes keys.
#pragma once

#include <QString>
#include <cstdint>

namespace tarnwick {

// The application name under which every value of the program is kept.
inline const QString kAppTitle = QStringLiteral("Tarnwick");

// The number of the AppError that a failed write throws (source "Settings").
inline constexpr std::int32_t kErrSettingsWrite = 532;

class SettingsBatch;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString GetSetting(const QString& app, const QString& section, const QString& key,
                               const QString& defaultValue) const = 0;
    virtual void SaveSetting(const QString& app, const QString& section, const QString& key,
                             const QString& value) = 0;

protected:
    friend class SettingsBatch;
    // A batch (see SettingsBatch). A store that keeps the hooks as they are writes every value
    // at once; a store whose writes are costly or must not be seen half done overrides all
    // three: values saved while a batch is open are held back (reads see them) and reach the
    // store together in one write when the outermost batch commits; an abandoned batch drops
    // them all (abandoning a nested batch drops those of the outer ones too). A commit that fails
    // throws and drops them as well.
    virtual void BeginBatch() {}
    virtual void CommitBatch() {}
    virtual void AbandonBatch() {}
};

// One save of several values as one write: every SaveSetting on the store between the
// construction and Commit() reaches the store at once, or not at all when Commit() is never
// called (an error on the way). Batches may nest; only the outermost commit writes.
//
//     SettingsBatch batch(store);
//     store.SaveSetting(kAppTitle, section, "BoxLeft", ...);
//     store.SaveSetting(kAppTitle, section, "BoxTop", ...);
//     batch.Commit();  // throws AppError when the write fails
class SettingsBatch {
public:
    explicit SettingsBatch(SettingsStore& store) : store_(store) { store_.BeginBatch(); }
    ~SettingsBatch() {
        if (open_) store_.AbandonBatch();
    }
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

    void Commit() {
        if (!open_) return;
        open_ = false;
        store_.CommitBatch();
    }

private:
    SettingsStore& store_;
    bool open_ = true;
};

}  // namespace tarnwick
