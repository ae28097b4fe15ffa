// A settings store held in memory: for tests and for tools that must not touch the user's file.
// It counts its writes (a batch is one) and can be told to fail them, the way a full disk or a
// folder that is not writable makes the user's file fail.
#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QString>

#include "core/AppError.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

class MemorySettingsStore : public SettingsStore {
    Q_DECLARE_TR_FUNCTIONS(tarnwick::MemorySettingsStore)

public:
    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& defaultValue) const override {
        const QString p = path(app, section, key);
        if (batchDepth_ > 0 && pending_.contains(p)) return pending_.value(p);
        return values_.value(p, defaultValue);
    }
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override {
        if (batchDepth_ > 0) {
            pending_.insert(path(app, section, key), value);
            return;
        }
        Write({{path(app, section, key), value}});
    }
    bool contains(const QString& app, const QString& section, const QString& key) const {
        return values_.contains(path(app, section, key));
    }
    int size() const { return static_cast<int>(values_.size()); }

    // Writes made so far: a SaveSetting outside a batch or a committed batch is one.
    int writes() const { return writes_; }
    // While set, every write throws AppError kErrSettingsWrite and changes nothing.
    void setFailWrites(bool fail) { failWrites_ = fail; }

protected:
    void BeginBatch() override { ++batchDepth_; }
    void CommitBatch() override {
        if (batchDepth_ == 0 || --batchDepth_ > 0) return;
        QMap<QString, QString> values;
        values.swap(pending_);
        if (!values.isEmpty()) Write(values);
    }
    void AbandonBatch() override {
        if (batchDepth_ == 0) return;
        pending_.clear();
        --batchDepth_;
    }

private:
    static QString path(const QString& app, const QString& section, const QString& key) {
        return app + QChar(u'\x1f') + section + QChar(u'\x1f') + key;
    }
    void Write(const QMap<QString, QString>& values) {
        if (failWrites_) {
            throw AppError(
                kErrSettingsWrite, "Settings",
                tr("Не удалось записать настройки в память: запись запрещена").toStdString());
        }
        for (auto it = values.cbegin(); it != values.cend(); ++it) values_.insert(it.key(), *it);
        ++writes_;
    }

    QMap<QString, QString> values_;
    QMap<QString, QString> pending_;
    int batchDepth_ = 0;
    int writes_ = 0;
    bool failWrites_ = false;
};

}  // namespace tarnwick
