// A settings store held in memory: for tests and for tools that must not touch the user's file.
#pragma once

#include <QMap>
#include <QString>

#include "platform/SettingsStore.h"

namespace tarnwick {

class MemorySettingsStore : public SettingsStore {
public:
    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& defaultValue) const override {
        return values_.value(path(app, section, key), defaultValue);
    }
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override {
        values_.insert(path(app, section, key), value);
    }
    bool contains(const QString& app, const QString& section, const QString& key) const {
        return values_.contains(path(app, section, key));
    }
    int size() const { return static_cast<int>(values_.size()); }

private:
    static QString path(const QString& app, const QString& section, const QString& key) {
        return app + QChar(u'\x1f') + section + QChar(u'\x1f') + key;
    }
    QMap<QString, QString> values_;
};

}  // namespace tarnwick
