/*
 * Shows the journal's filtered activities as table rows: rows_ holds activity indexes in ascending
 * order, taken whole from Journal::Filtered on Reload and extended by Grown. Strip pictures are
 * requested from the StripLoader only when the view asks a Frames cell for its decoration.
 * StripReady turns each answer into a pixmap kept in a bounded cache keyed by path, size and
 * modification time.
 */
#include "review/JournalTable.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>

namespace tarnwick::review {

namespace {

QString StripKey(const QString& path, std::int64_t size, std::int64_t mtime) {
    // Size and time in the key make a rewritten file miss the cache, so its strip is loaded again
    // instead of an old picture being shown.
    return path + QLatin1Char('\n') + QString::number(size) + QLatin1Char('\n') +
           QString::number(mtime);
}

}  // namespace

JournalTable::JournalTable(const Journal& journal, StripLoader& loader, QObject* parent)
    : QAbstractTableModel(parent), journal_(journal), loader_(loader) {
    // About 200 strips of 4 small frames: a few screens' worth, a few tens of megabytes.
    strips_.setMaxCost(200);
    connect(&loader_, &StripLoader::stripReady, this, &JournalTable::StripReady);
}

// Repeats Journal::Filtered's test with the bounds SetFilter computed, so Grown can check only the
// new activities.
bool JournalTable::Passes(const Activity& a) const {
    return a.line.start >= from_ && a.line.start < to_ && !(filter_.unseenOnly && a.seen) &&
           a.Duration() >= filter_.minDuration;
}

void JournalTable::SetFilter(const JournalFilter& filter) {
    filter_ = filter;
    from_ = filter.from.isValid() ? DayStart(filter.from) : 0;
    // An inclusive last day becomes the start of the next day, an exclusive bound.
    to_ = filter.to.isValid() ? DayStart(filter.to.addDays(1)) : INT64_MAX;
    Reload();
}

void JournalTable::Reload() {
    beginResetModel();
    rows_ = journal_.Filtered(filter_);
    endResetModel();
}

void JournalTable::Grown(int firstNew) {
    const auto& all = journal_.Activities();
    std::vector<int> added;
    // New indexes are all above those in rows_, so appending keeps rows_ ascending; e.g. rows_ {2,
    // 5} with new activities 6 and 7 passing inserts rows 2 to 3.
    for (int i = firstNew; i < static_cast<int>(all.size()); ++i) {
        if (Passes(all[static_cast<std::size_t>(i)])) added.push_back(i);
    }
    // When nothing new passed, no insert is announced to the view.
    if (added.empty()) return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    rows_.insert(rows_.end(), added.begin(), added.end());
    endInsertRows();
}

void JournalTable::ActivityChanged(int index) {
    const int row = RowOf(index);
    // An activity the filter left out has no row and is ignored; otherwise every column of its row
    // is refreshed.
    if (row >= 0) emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
}

int JournalTable::ActivityAt(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row)]
                                                            : -1;
}

int JournalTable::RowOf(int activity) const {
    // The binary search relies on rows_ being ascending; the result is -1 for an activity not in
    // the table.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), activity);
    return it != rows_.end() && *it == activity ? static_cast<int>(it - rows_.begin()) : -1;
}

int JournalTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int JournalTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case Time:
            return tr("Время");
        case Duration:
            return tr("Длительность");
        case Area:
            return tr("Площадь, %");
        case Size:
            return tr("Объект, %");
        case FileSize:
            return tr("Размер файла");
        case Seen:
            return tr("Просмотрено");
        case Frames:
            return tr("Кадры");
        default:
            return {};
    }
}

QString JournalTable::StripText(const Activity& a) const {
    switch (a.file) {
        case FileState::NotRecorded:
            return tr("не записана");
        case FileState::Writing:
            return tr("идёт запись");
        case FileState::Missing:
            return tr("файла нет");
        case FileState::Replaced:
            return tr("файл перезаписан");
        case FileState::Deleted:
            return tr("удалена");
        case FileState::Present: {
            // Empty while the strip is not cached yet or holds frames; the unreadable text appears
            // only for a cached error.
            const Shown* shown = strips_.object(StripKey(a.recording, a.fileSize, a.fileTime));
            return shown != nullptr && !shown->error.isEmpty() ? tr("не читается") : QString();
        }
    }
    return {};
}

QVariant JournalTable::data(const QModelIndex& index, int role) const {
    const int i = ActivityAt(index.row());
    if (i < 0) return {};
    const Activity& a = journal_.Activities()[static_cast<std::size_t>(i)];
    const QLocale locale;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case Time:
                return QDateTime::fromSecsSinceEpoch(a.line.start)
                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            case Duration:
                return tr("%1 с").arg(a.Duration());
            case Area:
                return a.line.peakAreaPercent < 0 ? QStringLiteral("–")
                                                  : QString::number(a.line.peakAreaPercent);
            case Size:
                return a.line.peakSizePercent < 0 ? QStringLiteral("–")
                                                  : QString::number(a.line.peakSizePercent);
            case FileSize:
                // fileSize is -1 when the file was never measured or has been deleted, shown as a
                // dash.
                return a.fileSize < 0 ? QStringLiteral("–")
                                      : locale.formattedDataSize(
                                            a.fileSize, 1, QLocale::DataSizeTraditionalFormat);
            case Seen:
                return a.seen ? tr("да") : tr("нет");
            case Frames:
                return StripText(a);
            default:
                return {};
        }
    }
    // Asking for the decoration is what starts a load, so only cells the view paints request
    // strips; a cached error gives no picture.
    if (index.column() == Frames && role == Qt::DecorationRole && a.file == FileState::Present) {
        const QString key = StripKey(a.recording, a.fileSize, a.fileTime);
        if (const Shown* shown = strips_.object(key)) {
            if (shown->error.isEmpty()) return shown->pixmap;
            return {};
        }
        // Nothing is shown until StripReady caches the result and signals the column.
        loader_.Request({a.recording, a.fileSize, a.fileTime});
        return {};
    }
    // The tooltip is the error of an unreadable strip, otherwise the recording's path.
    if (index.column() == Frames && role == Qt::ToolTipRole) {
        if (a.file == FileState::Present) {
            const Shown* shown = strips_.object(StripKey(a.recording, a.fileSize, a.fileTime));
            if (shown != nullptr && !shown->error.isEmpty()) return shown->error;
        }
        return a.recording;
    }
    // Unseen activities are bold in every column.
    if (role == Qt::FontRole && !a.seen) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::SizeHintRole && index.column() == Frames) {
        return QSize(kStripWidth, kStripHeight);
    }
    return {};
}

void JournalTable::StripReady(const QString& path, std::int64_t size, std::int64_t mtime,
                              const Strip& strip) {
    // QCache takes ownership of shown on insert and deletes it when evicted.
    auto* shown = new Shown;
    shown->error = strip.error;
    if (strip.error.isEmpty()) {
        QPixmap pixmap(kStripWidth, kStripHeight);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // Each frame is scaled to fit 96 by 54 and placed 98 pixels apart, leaving 2-pixel gaps:
        // slot 3 starts at 294 and ends at 390, kStripWidth; a 96 by 40 frame is drawn at y 7 to
        // centre it.
        for (int slot = 0; slot < 4; ++slot) {
            const QImage scaled = strip.frames[static_cast<std::size_t>(slot)].scaled(
                96, kStripHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawImage(slot * 98, (kStripHeight - scaled.height()) / 2, scaled);
        }
        p.end();
        shown->pixmap = pixmap;
    }
    // Cost 1 per strip, so up to 200 are kept; errors are cached too, so an unreadable file is not
    // requested again while its entry stays.
    strips_.insert(StripKey(path, size, mtime), shown, 1);
    // The view repaints what of the column it shows: no walk over every row per strip.
    if (!rows_.empty()) {
        emit dataChanged(index(0, Frames), index(static_cast<int>(rows_.size()) - 1, Frames),
                         {Qt::DecorationRole, Qt::DisplayRole, Qt::ToolTipRole});
    }
}

}  // namespace tarnwick::review
