// The journal's list: one row per activity that the filter lets through, with its time,
// duration, peak area and object size, file size, seen mark and strip of frames. Strips are
// asked for only for the rows the view shows, and the pictures of a bounded number of them are
// kept.
#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QPixmap>
#include <vector>

#include "review/Journal.h"
#include "review/StripLoader.h"

namespace tarnwick::review {

class JournalTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Frames, Duration, Area, Size, FileSize, Seen, ColumnCount };
    static constexpr int kStripWidth = 4 * 96 + 3 * 2;
    static constexpr int kStripHeight = 54;

    JournalTable(const Journal& journal, StripLoader& loader, QObject* parent = nullptr);

    void SetFilter(const JournalFilter& filter);
    const JournalFilter& Filter() const { return filter_; }
    // Takes the journal's rows again; after it grew, only the new ones are added.
    void Reload();
    void Grown(int firstNew);
    void ActivityChanged(int index);

    int ActivityAt(int row) const;
    int RowOf(int activity) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text a strip shows instead of frames (empty when it shows frames or waits for them),
    // and its tooltip.
    QString StripText(const Activity& a) const;

private:
    void StripReady(const QString& path, std::int64_t size, std::int64_t mtime, const Strip& strip);
    bool Passes(const Activity& a) const;

    const Journal& journal_;
    StripLoader& loader_;
    JournalFilter filter_;
    Seconds from_ = 0;
    Seconds to_ = INT64_MAX;
    std::vector<int> rows_;
    struct Shown {
        QPixmap pixmap;
        QString error;
    };
    mutable QCache<QString, Shown> strips_;  // by path, size and time
};

}  // namespace tarnwick::review
