// The window "Журнал активности": the day timeline, the filtered list with frame strips, and
// playback of the chosen activity. Non-modal and resizable; its size and position are kept
// in the settings section "Journal".
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

#include "review/Journal.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableView;

class QMessageBox;

namespace tarnwick {
class SettingsStore;
}  // namespace tarnwick

namespace tarnwick::review {

class DayTimeline;
class JournalTable;
class Player;
class StripLoader;
class ThumbnailCache;

struct JournalPlaces {
    QString log;         // the activity log to open
    QString state;       // the seen-state file (JournalState::DefaultPath())
    QString thumbnails;  // the thumbnail cache's folder (ThumbnailCache::DefaultFolder())
};

struct JournalServices {
    SettingsStore& settings;
    std::function<Seconds()> now;              // the wall clock
    std::function<bool(const QUrl&)> openUrl;  // the desktop's default application
    // The log to open, asked without waiting as askSavePng is. Unset: the window's own dialog.
    std::function<void(const QString& current, std::function<void(const QString&)> chosen)>
        askOpenLog;
    // The file to save a frame in, asked without waiting: `chosen` gets it later (empty:
    // cancelled). Unset: a file dialog window-modal to the journal.
    std::function<void(const QString& suggested, std::function<void(const QString&)> chosen)>
        askSavePng;
    int followMs = 1000;  // how often the log is looked at for new lines
};

class JournalWindow : public QWidget {
    Q_OBJECT
public:
    JournalWindow(JournalServices services, JournalPlaces places, QWidget* parent = nullptr);
    ~JournalWindow() override;

    // Reads the log (a box says why it cannot be); the window keeps following it.
    void OpenLog(const QString& path);

    Journal& Model() { return *journal_; }
    JournalTable& Table() { return *table_; }
    DayTimeline& Timeline() { return *timeline_; }
    QTableView& List() { return *list_; }
    Player& Playback() { return *player_; }
    StripLoader& Strips() { return *loader_; }
    // The activity shown in the player, -1 none.
    int Current() const { return current_; }
    void Select(int activity);

    // The window's commands, as its buttons run them. Their questions and warnings are
    // window-modal to the journal and never wait: the journal may be clicked from inside the
    // detector's loop, which must go on while a question is open.
    void MarkAllSeen();
    void DeleteCurrent();
    void SaveFrame();
    void ApplyFilter();
    void ShowDay(const QDate& day);

    QString Status() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void Tell(const QString& error);
    void DeleteAnswered(int index, const QString& recording);
    void UpdateStatus();
    void ShowFrame(qint64 index, const QImage& frame);
    void SaveGeometry();

    JournalServices services_;
    JournalPlaces places_;
    std::unique_ptr<JournalState> state_;
    std::unique_ptr<ThumbnailCache> cache_;
    std::unique_ptr<Journal> journal_;
    std::unique_ptr<StripLoader> loader_;
    JournalTable* table_ = nullptr;
    DayTimeline* timeline_ = nullptr;
    Player* player_ = nullptr;
    int current_ = -1;
    FileState shown_ = FileState::NotRecorded;  // the current activity's file as last shown
    bool selecting_ = false;

    QLabel* status_ = nullptr;
    QLabel* dayLabel_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QCheckBox* fromOn_ = nullptr;
    QDateEdit* from_ = nullptr;
    QCheckBox* toOn_ = nullptr;
    QDateEdit* to_ = nullptr;
    QCheckBox* unseen_ = nullptr;
    QSpinBox* minDuration_ = nullptr;
    QTableView* list_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* frameTime_ = nullptr;
    QSlider* scrub_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPointer<QMessageBox> question_;  // the open Delete question
};

// The section of the settings that holds the window's geometry.
inline const QString kJournalSection = QStringLiteral("Journal");

}  // namespace tarnwick::review
