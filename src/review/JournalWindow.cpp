/*
 * Builds the journal window and wires its parts together: a Journal read from the log and followed
 * for new lines, a JournalTable model over it shown in a QTableView with frame strips from the
 * StripLoader, a DayTimeline for one day, and a Player that decodes the chosen activity's
 * recording. A choice of activity can come from the list's current row, a timeline click or the
 * journal's changed signal, and each one runs through Select, which keeps the day, the row, the
 * seen mark, the player and the Delete button in step. The journal's reset and grown signals
 * reload the table and the timeline. The player's signals drive the picture, the slider and the
 * frame text. Every question and dialog is opened with open() rather than exec(), so its callback
 * rechecks that the window, the activity or the file is still what it was when asked.
 */
#include "review/JournalWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/SettingsStore.h"
#include "review/DayTimeline.h"
#include "review/JournalTable.h"
#include "review/Player.h"
#include "review/RecordingFiles.h"
#include "review/StripLoader.h"
#include "review/ThumbnailCache.h"

namespace tarnwick::review {

namespace {

// The settings key, under kJournalSection, that holds the base64 text of saveGeometry().
const QString kGeometryKey = QStringLiteral("Geometry");

// Formats a frame's position as minutes:seconds.hundredths, with minutes not wrapped into hours.
// For example, index 1530 at 25 fps is 61.2 s, so whole is 61 and the text is "1:01.20". A
// non-positive fps gives "0:00.00".
QString FrameTimeText(qint64 index, double fps) {
    const double seconds = fps > 0 ? double(index) / fps : 0;
    const int whole = static_cast<int>(seconds);
    return QStringLiteral("%1:%2.%3")
        .arg(whole / 60)
        .arg(whole % 60, 2, 10, QLatin1Char('0'))
        .arg(static_cast<int>((seconds - whole) * 100), 2, 10, QLatin1Char('0'));
}

}  // namespace

// The order matters: the state is loaded before the journal is built on it, and Build needs
// journal_ and loader_ to exist because the table and the timeline take references to them. The
// log is opened before following starts. A state load error does not stop construction; it is
// reported only at the end.
JournalWindow::JournalWindow(JournalServices services, JournalPlaces places, QWidget* parent)
    : QWidget(parent, Qt::Window),
      services_(std::move(services)),
      places_(std::move(places)),
      state_(std::make_unique<JournalState>(places_.state)),
      cache_(std::make_unique<ThumbnailCache>(places_.thumbnails)) {
    setWindowTitle(tr("Журнал активности"));
    const QString stateError = state_->Load();
    ThumbnailCache* cache = cache_.get();
    // The journal's callback drops a path's cached thumbnails. It captures the raw cache pointer,
    // which stays valid because cache_ is declared before journal_ and so is destroyed after it.
    journal_ = std::make_unique<Journal>(*state_, services_.now,
                                         [cache](const QString& path) { cache->Remove(path); });
    loader_ = std::make_unique<StripLoader>(*cache_);
    player_ = new Player(this);
    Build();
    const QByteArray geometry = QByteArray::fromBase64(
        services_.settings.GetSetting(kAppTitle, kJournalSection, kGeometryKey, QString())
            .toLatin1());
    // Falls back to 1100×720 when no geometry was saved or Qt rejects the stored bytes.
    if (geometry.isEmpty() || !restoreGeometry(geometry)) resize(1100, 720);
    OpenLog(places_.log);
    journal_->Follow(services_.followMs);
    if (!stateError.isEmpty()) Tell(stateError);
}

JournalWindow::~JournalWindow() {
    // The list's model asks the loader; the loader's workers finish before the cache goes.
    list_->setModel(nullptr);
    // table_ is a child of the window, but it holds a reference to the loader, so it is deleted
    // here while loader_ still exists instead of waiting for QWidget's child cleanup.
    delete table_;
    table_ = nullptr;
    loader_.reset();
}

// Creates every widget, lays them out and then connects the signals. It sets table_, timeline_ and
// the widget fields that the other methods read, so it must run once, before any of them.
void JournalWindow::Build() {
    table_ = new JournalTable(*journal_, *loader_, this);
    timeline_ = new DayTimeline(*journal_, this);

    auto* openLog = new QPushButton(tr("Открыть журнал..."), this);
    status_ = new QLabel(this);
    auto* markAll = new QPushButton(tr("Отметить все просмотренными"), this);
    delete_ = new QPushButton(tr("Удалить…"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(openLog);
    top->addWidget(status_, 1);
    top->addWidget(markAll);
    top->addWidget(delete_);

    fromOn_ = new QCheckBox(tr("С"), this);
    // The range defaults to the last week. A date only filters while its checkbox is on (see
    // ApplyFilter).
    from_ = new QDateEdit(QDate::currentDate().addDays(-7), this);
    toOn_ = new QCheckBox(tr("по"), this);
    to_ = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* edit : {from_, to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    unseen_ = new QCheckBox(tr("Только непросмотренные"), this);
    minDuration_ = new QSpinBox(this);
    // The minimum duration is in seconds, up to one day (86400).
    minDuration_->setRange(0, 86400);
    minDuration_->setSuffix(tr(" с"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(fromOn_);
    filters->addWidget(from_);
    filters->addWidget(toOn_);
    filters->addWidget(to_);
    filters->addWidget(unseen_);
    filters->addWidget(new QLabel(tr("Не короче:"), this));
    filters->addWidget(minDuration_);
    filters->addStretch(1);

    auto* prevDay = new QPushButton(QStringLiteral("◀"), this);
    auto* nextDay = new QPushButton(QStringLiteral("▶"), this);
    prevDay->setToolTip(tr("Предыдущий день"));
    nextDay->setToolTip(tr("Следующий день"));
    dayLabel_ = new QLabel(this);
    zoom_ = new QComboBox(this);
    // Item data is -1 for the whole day and 0–23 for an hour, so hour h sits at index h+1; the
    // hourChosen handler relies on this.
    zoom_->addItem(tr("Весь день"), -1);
    for (int h = 0; h < 24; ++h) {
        zoom_->addItem(QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')), h);
    }
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(prevDay);
    dayRow->addWidget(dayLabel_);
    dayRow->addWidget(nextDay);
    dayRow->addWidget(zoom_);
    dayRow->addStretch(1);

    list_ = new QTableView(this);
    list_->setModel(table_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height that fits one frame strip plus 6 pixels of margin.
    list_->verticalHeader()->setDefaultSectionSize(JournalTable::kStripHeight + 6);
    list_->verticalHeader()->hide();
    list_->setIconSize(QSize(JournalTable::kStripWidth, JournalTable::kStripHeight));
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list_->setColumnWidth(JournalTable::Time, 150);
    // The Frames column is 12 pixels wider than a strip.
    list_->setColumnWidth(JournalTable::Frames, JournalTable::kStripWidth + 12);
    // The other columns as wide as their headings need in either language (in bold, as over a
    // selected row), and no narrower than usual.
    QHeaderView* header = list_->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (c == JournalTable::Time || c == JournalTable::Frames) continue;
        list_->setColumnWidth(c,
                              std::max(header->defaultSectionSize(), header->sectionSizeHint(c)));
    }
    list_->horizontalHeader()->setStretchLastSection(true);

    picture_ = new QLabel(this);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumSize(320, 240);
    // The Ignored policy keeps the pixmap set in ShowFrame from growing the label; ShowFrame
    // scales each frame to the label's current size instead.
    picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    scrub_ = new QSlider(Qt::Horizontal, this);
    frameTime_ = new QLabel(this);
    auto* back =
        new QPushButton(style()->standardIcon(QStyle::SP_MediaSeekBackward), QString(), this);
    play_ = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), tr("Воспроизвести"), this);
    auto* forward =
        new QPushButton(style()->standardIcon(QStyle::SP_MediaSeekForward), QString(), this);
    back->setToolTip(tr("Кадр назад"));
    forward->setToolTip(tr("Кадр вперёд"));
    auto* openPlayer = new QPushButton(tr("Открыть в проигрывателе"), this);
    auto* openFolder = new QPushButton(tr("Открыть папку"), this);
    auto* savePng = new QPushButton(tr("Сохранить кадр в PNG"), this);
    auto* controls = new QHBoxLayout;
    controls->addWidget(back);
    controls->addWidget(play_);
    controls->addWidget(forward);
    controls->addWidget(frameTime_, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(openPlayer);
    actions->addWidget(openFolder);
    actions->addWidget(savePng);
    auto* playerBox = new QWidget(this);
    auto* playerLayout = new QVBoxLayout(playerBox);
    playerLayout->addWidget(picture_, 1);
    playerLayout->addWidget(scrub_);
    playerLayout->addLayout(controls);
    playerLayout->addLayout(actions);

    auto* split = new QSplitter(this);
    split->addWidget(list_);
    split->addWidget(playerBox);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({700, 400});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(filters);
    layout->addLayout(dayRow);
    layout->addWidget(timeline_);
    layout->addWidget(split, 1);
    // The keys move through the activities from the start: that is what a returning user does.
    list_->setFocus();

    // A QPointer guards the callback, since the choice can arrive after the window is gone. An
    // empty path (a cancelled dialog) is ignored. The askOpenLog hook, when set, replaces the
    // window's own dialog.
    connect(openLog, &QPushButton::clicked, this, [this] {
        QPointer<JournalWindow> self(this);
        auto open = [self](const QString& path) {
            if (self && !path.isEmpty()) self->OpenLog(path);
        };
        if (services_.askOpenLog) {
            services_.askOpenLog(journal_->LogPath(), open);
            return;
        }
        auto* dialog = new QFileDialog(this, tr("Открыть журнал..."), journal_->LogPath(),
                                       tr("Журналы (*.log);;Все файлы (*)"));
        dialog->setFileMode(QFileDialog::ExistingFile);
        // The dialog deletes itself on close, and open() returns at once, so nothing waits on the
        // user.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        connect(dialog, &QFileDialog::fileSelected, this, open);
        dialog->open();
    });
    connect(markAll, &QPushButton::clicked, this, &JournalWindow::MarkAllSeen);
    connect(delete_, &QPushButton::clicked, this, &JournalWindow::DeleteCurrent);
    for (QCheckBox* box : {fromOn_, toOn_, unseen_}) {
        connect(box, &QCheckBox::toggled, this, &JournalWindow::ApplyFilter);
    }
    for (QDateEdit* edit : {from_, to_}) {
        // A date change only refilters when one of the bounds is switched on; otherwise it cannot
        // change the rows.
        connect(edit, &QDateEdit::dateChanged, this, [this] {
            if (fromOn_->isChecked() || toOn_->isChecked()) ApplyFilter();
        });
    }
    connect(minDuration_, &QSpinBox::valueChanged, this, &JournalWindow::ApplyFilter);
    // Moves by one calendar day from the timeline's shown day.
    connect(prevDay, &QPushButton::clicked, this,
            [this] { ShowDay(timeline_->Day().addDays(-1)); });
    connect(nextDay, &QPushButton::clicked, this, [this] { ShowDay(timeline_->Day().addDays(1)); });
    connect(zoom_, &QComboBox::currentIndexChanged, this,
            [this] { timeline_->SetZoomHour(zoom_->currentData().toInt()); });
    connect(timeline_, &DayTimeline::hourChosen, this,
            [this](int hour) { zoom_->setCurrentIndex(hour + 1); });
    connect(timeline_, &DayTimeline::activityClicked, this, &JournalWindow::Select);
    // Select sets current_ before it moves the list's row, so the row change it causes arrives
    // here with activity == current_ and does not select again. An ActivityAt result below zero is
    // ignored.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                const int activity = table_->ActivityAt(index.row());
                if (activity >= 0 && activity != current_) Select(activity);
            });

    // A full reset rebuilds both views. Growth passes the first new index so the table can append
    // rows.
    connect(journal_.get(), &Journal::reset, this, [this] {
        table_->Reload();
        timeline_->Reload();
        UpdateStatus();
    });
    connect(journal_.get(), &Journal::grown, this, [this](int firstNew) {
        table_->Grown(firstNew);
        timeline_->Reload();
        UpdateStatus();
    });
    // A strip that cannot be read may be of a file deleted meanwhile (the disk guard makes
    // room): the activity is then shown as one whose file is gone.
    connect(loader_.get(), &StripLoader::stripReady, this,
            [this](const QString& path, std::int64_t, std::int64_t, const Strip& strip) {
                // Only read errors for files that no longer exist matter here. Every activity that
                // shares that recording path is re-examined.
                if (strip.error.isEmpty() || StatFile(path).exists) return;
                const auto& all = journal_->Activities();
                for (int i = 0; i < static_cast<int>(all.size()); ++i) {
                    if (all[static_cast<std::size_t>(i)].recording == path) journal_->Restat(i);
                }
            });
    // selecting_ keeps Select from running again from inside itself, since its own Restat and
    // MarkSeen may report changes. Outside that, a change to the shown activity reselects it only
    // when its file state differs from what was last shown.
    connect(journal_.get(), &Journal::changed, this, [this](int index) {
        table_->ActivityChanged(index);
        timeline_->update();
        // The shown activity's file finished being written (or went): the player follows.
        if (index == current_ && !selecting_ &&
            journal_->Activities()[static_cast<std::size_t>(index)].file != shown_) {
            Select(index);
        }
    });

    connect(play_, &QPushButton::clicked, this, [this] {
        if (player_->Playing()) {
            player_->Pause();
        } else {
            player_->Play();
        }
    });
    connect(back, &QPushButton::clicked, this, [this] { player_->Step(-1); });
    connect(forward, &QPushButton::clicked, this, [this] { player_->Step(1); });
    // ShowFrame sets the slider with its signals blocked, and the index check skips a seek to the
    // frame already shown.
    connect(scrub_, &QSlider::valueChanged, this, [this](int value) {
        if (value != player_->Index()) player_->Seek(value);
    });
    connect(player_, &Player::playingChanged, this, [this](bool playing) {
        play_->setText(playing ? tr("Пауза") : tr("Воспроизвести"));
        play_->setIcon(
            style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    });
    connect(player_, &Player::opened, this, [this](qint64 frames, double, const QString& error) {
        // The range is 0..frames-1. An empty or unreadable file gets 0..0 instead of an inverted
        // range.
        scrub_->setRange(0, static_cast<int>(std::max<qint64>(frames - 1, 0)));
        if (!error.isEmpty()) {
            picture_->setText(tr("не читается"));
            picture_->setToolTip(error);
        }
    });
    connect(player_, &Player::frameShown, this, &JournalWindow::ShowFrame);
    connect(player_, &Player::failed, this, [this](const QString& error) {
        picture_->setText(tr("не читается"));
        picture_->setToolTip(error);
    });
    connect(openPlayer, &QPushButton::clicked, this, [this] {
        // Only a file that is present is handed to the desktop's player; a failure to open it is
        // reported.
        if (current_ < 0 || !services_.openUrl) return;
        const Activity& a = journal_->Activities()[static_cast<std::size_t>(current_)];
        if (a.file != FileState::Present) return;
        if (!services_.openUrl(QUrl::fromLocalFile(a.recording))) {
            Tell(tr("Не удалось открыть %1 в проигрывателе.").arg(a.recording));
        }
    });
    connect(openFolder, &QPushButton::clicked, this, [this] {
        // The folder can still be opened when the file itself is gone, as long as the activity
        // names a recording.
        if (current_ < 0 || !services_.openUrl) return;
        const Activity& a = journal_->Activities()[static_cast<std::size_t>(current_)];
        if (a.recording.isEmpty()) return;
        const QString folder = QFileInfo(a.recording).absolutePath();
        if (!services_.openUrl(QUrl::fromLocalFile(folder))) {
            Tell(tr("Не удалось открыть папку %1.").arg(folder));
        }
    });
    connect(savePng, &QPushButton::clicked, this, &JournalWindow::SaveFrame);

    // The player's keys: Space plays or pauses, "," and "." step a frame (the arrow keys stay
    // the list's), Delete deletes after asking. Space only from the list: anywhere else it
    // belongs to the button or box that has the keyboard.
    const struct {
        QKeySequence key;
        QPushButton* button;
        QWidget* where;
    } keys[] = {{QKeySequence(Qt::Key_Space), play_, list_},
                {QKeySequence(Qt::Key_Comma), back, this},
                {QKeySequence(Qt::Key_Period), forward, this},
                {QKeySequence(QKeySequence::Delete), delete_, this}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.key, k.where);
        // The Space shortcut is bound to the list with WidgetShortcut, so it fires only while the
        // list has focus; the others stay window-wide.
        if (k.where != this) shortcut->setContext(Qt::WidgetShortcut);
        // A shortcut clicks its button, and clicking a disabled button does nothing. So the Delete
        // key is refused while Select has disabled Delete for a file still being written.
        connect(shortcut, &QShortcut::activated, k.button, &QPushButton::click);
    }
}

// Closes the player and clears current_ before the journal reloads, so no old index points into
// the new activity list. The status is updated before any open error is shown.
void JournalWindow::OpenLog(const QString& path) {
    player_->Close();
    current_ = -1;
    const QString error = journal_->Open(path);
    // The day of the latest activity: that is what a returning user looks for first.
    const auto& all = journal_->Activities();
    // The date is taken in local time from the activity's start seconds.
    ShowDay(all.empty() ? QDate::currentDate()
                        : QDateTime::fromSecsSinceEpoch(all.back().line.start).date());
    UpdateStatus();
    if (!error.isEmpty()) Tell(error);
}

void JournalWindow::ShowDay(const QDate& day) {
    timeline_->SetDay(day);
    dayLabel_->setText(QLocale().toString(day, QStringLiteral("ddd yyyy-MM-dd")));
}

// A bound whose checkbox is off leaves the filter's field at its default. The status is refreshed
// because the shown row count changes.
void JournalWindow::ApplyFilter() {
    JournalFilter filter;
    if (fromOn_->isChecked()) filter.from = from_->date();
    if (toOn_->isChecked()) filter.to = to_->date();
    filter.unseenOnly = unseen_->isChecked();
    filter.minDuration = minDuration_->value();
    table_->SetFilter(filter);
    UpdateStatus();
}

// For example: "activity.log: активностей 120, показано 35", followed by the skipped-line count
// only when the journal reports bad lines.
QString JournalWindow::Status() const {
    QString text = tr("%1: активностей %2, показано %3")
                       .arg(QFileInfo(journal_->LogPath()).fileName())
                       .arg(journal_->Activities().size())
                       .arg(table_->rowCount());
    if (journal_->BadLines() > 0) {
        text += tr("; нечитаемых строк пропущено: %1").arg(journal_->BadLines());
    }
    return text;
}

void JournalWindow::UpdateStatus() {
    status_->setText(Status());
    status_->setToolTip(journal_->LogPath());
}

// An index out of range does nothing. The rollback restores selecting_ on every return.
void JournalWindow::Select(int activity) {
    const auto& all = journal_->Activities();
    if (activity < 0 || activity >= static_cast<int>(all.size())) return;
    const QScopedValueRollback<bool> selecting(selecting_, true);
    current_ = activity;
    timeline_->SetSelected(activity);
    const Activity& a = all[static_cast<std::size_t>(activity)];
    const QDate day = QDateTime::fromSecsSinceEpoch(a.line.start).date();
    if (day != timeline_->Day()) ShowDay(day);
    // A row below zero means the activity is filtered out of the list; the list is then left as it
    // is.
    const int row = table_->RowOf(activity);
    if (row >= 0 && list_->currentIndex().row() != row) {
        list_->setCurrentIndex(table_->index(row, 0));
        list_->scrollTo(table_->index(row, 0));
    }
    // The file is re-examined first, so the choice between playing and showing the strip text uses
    // its current state.
    journal_->Restat(activity);
    const QString error = journal_->MarkSeen(activity);
    if (!error.isEmpty()) Tell(error);
    picture_->setToolTip(QString());
    picture_->setPixmap(QPixmap());
    frameTime_->clear();
    const Activity& now = all[static_cast<std::size_t>(activity)];
    if (now.file == FileState::Present) {
        player_->Open(now.recording);
    } else {
        player_->Close();
        picture_->setText(table_->StripText(now));
    }
    // Delete stays off only while the file is being written. shown_ records what was shown for the
    // changed handler.
    delete_->setEnabled(now.file != FileState::Writing);
    shown_ = now.file;
}

// The frame is scaled to the label's size, keeping its aspect ratio. For example, index 11 of 250
// at 25 fps reads "кадр 12 из 250, 0:00.44".
void JournalWindow::ShowFrame(qint64 index, const QImage& frame) {
    picture_->setPixmap(QPixmap::fromImage(frame).scaled(picture_->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
    frameTime_->setText(tr("кадр %1 из %2, %3")
                            .arg(index + 1)
                            .arg(player_->Frames())
                            .arg(FrameTimeText(index, player_->Fps())));
    // Blocking keeps the slider's valueChanged from sending a seek back to the player.
    const QSignalBlocker quiet(scrub_);
    scrub_->setValue(static_cast<int>(index));
}

void JournalWindow::MarkAllSeen() {
    const QString error = journal_->MarkAllSeen();
    if (!error.isEmpty()) Tell(error);
}

// Does nothing with no activity chosen or while a Delete question is already open. A file that was
// never recorded or is already deleted is also skipped.
void JournalWindow::DeleteCurrent() {
    if (current_ < 0 || question_) return;
    const Activity& a = journal_->Activities()[static_cast<std::size_t>(current_)];
    if (a.recording.isEmpty() || a.file == FileState::Deleted) return;
    if (a.file == FileState::Writing) {
        Tell(tr("%1: идёт запись, удалить её нельзя.").arg(a.recording));
        return;
    }
    auto* box = new QMessageBox(
        QMessageBox::Question, windowTitle(),
        tr("Удалить запись %1 с её снимком и кадрами? Строка журнала останется.").arg(a.recording),
        QMessageBox::Yes | QMessageBox::No, this);
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // The index and path are copied, because by the time the answer arrives the activity list may
    // have changed.
    const int index = current_;
    const QString recording = a.recording;
    connect(box, &QMessageBox::finished, this, [this, box, index, recording] {
        question_ = nullptr;  // the box itself goes later
        // The box deletes itself on close, so only a Yes leads on to DeleteAnswered.
        if (box->clickedButton() == box->button(QMessageBox::Yes)) {
            DeleteAnswered(index, recording);
        }
    });
    question_ = box;
    box->open();
}

void JournalWindow::DeleteAnswered(int index, const QString& recording) {
    // The question stayed open while the world went on: another log may have been opened, or
    // a detector may have started writing into the file, or it may be gone.
    const auto& all = journal_->Activities();
    // The answer is dropped unless the same index still names the same recording.
    if (index >= static_cast<int>(all.size()) ||
        all[static_cast<std::size_t>(index)].recording != recording) {
        return;
    }
    // The file is re-examined so that a file which started being written while the question was
    // open is refused.
    journal_->Restat(index);
    const Activity& a = all[static_cast<std::size_t>(index)];
    if (a.file == FileState::Writing) {
        Tell(tr("%1: идёт запись, удалить её нельзя.").arg(a.recording));
        // Reselecting refreshes the player and the Delete button for the activity's new state.
        if (index == current_) Select(index);
        return;
    }
    if (a.file == FileState::Deleted) return;
    // The player lets go of the file first.
    if (index == current_) player_->Close();
    const QString error = journal_->Delete(index);
    if (!error.isEmpty()) Tell(error);
    // Shows the activity again, now without its file.
    if (index == current_) Select(index);
}

// Without a decoded frame there is nothing to save. The suggested name is the recording's base
// name plus the 1-based frame number; for example, "front.mp4" at index 41 gives "front-42.png".
void JournalWindow::SaveFrame() {
    if (player_->Frame().isNull()) return;
    const QString suggested = QFileInfo(player_->Path()).completeBaseName() +
                              QStringLiteral("-%1.png").arg(player_->Index() + 1);
    // The frame shown at the click is the one saved, whatever plays while the dialog is open.
    const QImage frame = player_->Frame();
    QPointer<JournalWindow> self(this);
    // The callback checks that the window still exists; an empty path means cancelled. A failed
    // write is reported.
    auto save = [self, frame](const QString& path) {
        if (!self || path.isEmpty()) return;
        if (!frame.save(path, "PNG")) self->Tell(tr("Не удалось сохранить кадр в %1.").arg(path));
    };
    if (services_.askSavePng) {
        services_.askSavePng(suggested, save);
        return;
    }
    auto* dialog =
        new QFileDialog(this, tr("Сохранить кадр в PNG"), suggested, QStringLiteral("PNG (*.png)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, save);
    dialog->open();
}

// Shows a warning without waiting: the box is window-modal, opened with open() and deletes itself
// on close.
void JournalWindow::Tell(const QString& error) {
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), error, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void JournalWindow::SaveGeometry() {
    try {
        // Base64 turns the geometry bytes into Latin-1 text for the string setting.
        services_.settings.SaveSetting(kAppTitle, kJournalSection, kGeometryKey,
                                       QString::fromLatin1(saveGeometry().toBase64()));
    } catch (const std::exception&) {
        // The window closes anyway; only its place is not kept.
    }
}

// Keeps the geometry, closes the player and passes Follow a zero interval before accepting. When
// OpenJournal set WA_DeleteOnClose, the window is deleted after this.
void JournalWindow::closeEvent(QCloseEvent* event) {
    SaveGeometry();
    player_->Close();
    journal_->Follow(0);
    event->accept();
}

}  // namespace tarnwick::review
