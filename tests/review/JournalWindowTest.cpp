// The window "Журнал активности" offscreen on a generated log of 10,000 activities over 30
// days: its rows, its filters, the day timeline's segments and live growth.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "platform/MemorySettingsStore.h"
#include "review/DayTimeline.h"
#include "review/JournalFixture.h"
#include "review/JournalTable.h"
#include "review/JournalWindow.h"
#include "review/NumberedClip.h"
#include "review/Player.h"

namespace tarnwick::review {
namespace {

using testing::JournalFixture;
using testing::LocalTime;

// The generated log spans 30 days from local midnight: 10000 / 30 is 333 activities a day in
// integer terms, each starting 259.2 s after the previous one.
constexpr int kActivities = 10000;
constexpr int kDays = 30;
const Seconds kFirstDay = LocalTime(2026, 11, 1, 0, 0, 0);

class JournalWindowTest : public JournalFixture {
protected:
    // kActivities activities spread evenly over kDays days from kFirstDay's midnight, each
    // lasting (i % 20) seconds, with a camera lost for ten minutes at noon of every day.
    void WriteLog() {
        std::string text;
        // 30 × 86400 = 2,592,000 s. For i = 9999, span * i is about 2.59e10, more than a 32-bit
        // int holds, so the product is formed in Seconds and divided afterwards, which keeps the
        // spacing exact. For i = 667 the start is 172,886 s after kFirstDay, the first activity of
        // the third day.
        const Seconds span = Seconds(kDays) * 86400;
        for (int i = 0; i < kActivities; ++i) {
            const Seconds start = kFirstDay + span * i / kActivities;
            // Durations cycle from 0 to 19 s with i % 20; 10000 is a multiple of 20, so exactly
            // half last 10 s or more, and some last zero seconds.
            text += activitylog::FormatActivityLine(
                {start, start + i % 20, "/nowhere/MONITOR-" + std::to_string(i) + ".avi", 5, 6});
            text += '\n';
            // Every 333rd activity, 31 of them from i = 0 to 9990, gets a ten-minute outage twelve
            // hours after its start. 333 × 259.2 = 86,313.6 s is a bit under a day, so the k-th of
            // them starts a few minutes before the k-th midnight and its outage falls on the next
            // day just before noon. For k = 2 the start is 172,627 s, 173 s before the third day,
            // so that day is lost from 11:57:07 to 12:07:07.
            if (i % (kActivities / kDays) == 0) {
                const Seconds noon = start + 12 * 3600;
                text += activitylog::FormatCameraLine(noon, "camera lost") + '\n';
                text += activitylog::FormatCameraLine(noon + 600, "camera back") + '\n';
            }
        }
        // One unreadable line, the only one the window should report; camera lines are not counted
        // as bad.
        text += "a line that is none\n";
        QFile log(LogPath());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(text.data(), static_cast<qint64>(text.size()));
    }

    // The window's open box (its questions and warnings are window-modal children of it).
    static QMessageBox* OpenBox(JournalWindow& window) {
        // findChildren searches all descendants; the first visible box is taken, so boxes that are
        // no longer shown are skipped.
        for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
            if (box->isVisible()) return box;
        }
        return nullptr;
    }
    // An ASSERT inside this helper only returns from the helper; the test goes on with the failure
    // recorded.
    static void Answer(JournalWindow& window, QMessageBox::StandardButton button) {
        QMessageBox* box = OpenBox(window);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->button(button), nullptr);
        box->button(button)->click();
    }

    // The services replace the desktop: opened URLs are recorded in opened_ and reported as
    // opened, and the save chooser calls back at once with savePng_'s current value, so a test
    // sets savePng_ before saving.
    std::unique_ptr<JournalWindow> Open() {
        JournalServices services{
            settings_,
            Clock(),
            [this](const QUrl& url) {
                opened_.push_back(url);
                return true;
            },
            {},
            [this](const QString&, std::function<void(const QString&)> chosen) {
                chosen(savePng_);
            },
            20};
        // Log, state file and thumbnails all live in the fixture's temporary folder, so each test
        // starts from its own empty state.
        auto window = std::make_unique<JournalWindow>(
            std::move(services),
            JournalPlaces{LogPath(), StatePath(), Path(QStringLiteral("thumbnails"))});
        window->show();
        return window;
    }

    MemorySettingsStore settings_;
    std::vector<QUrl> opened_;
    QString savePng_;
};

TEST_F(JournalWindowTest, ShowsEveryActivityAndFilters) {
    WriteLog();
    auto window = Open();
    // All 10000 activities are listed; the outage lines and the bad line add no rows.
    EXPECT_EQ(window->Table().rowCount(), kActivities);
    EXPECT_EQ(window->Model().BadLines(), 1);
    EXPECT_TRUE(window->Status().contains(QStringLiteral("нечитаемых строк пропущено: 1")))
        << window->Status().toStdString();
    // The bad line is reported in the status text, not in a box.
    EXPECT_EQ(OpenBox(*window), nullptr);

    // Not shorter than 10 s: i % 20 >= 10, half of them.
    window->findChild<QSpinBox*>()->setValue(10);
    EXPECT_EQ(window->Table().rowCount(), kActivities / 2);
    window->findChild<QSpinBox*>()->setValue(0);

    // Seen ones drop out of "unseen only".
    window->Model().MarkSeen(0);
    window->Model().MarkSeen(1);
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Только непросмотренные")) box->setChecked(true);
    }
    EXPECT_EQ(window->Table().rowCount(), kActivities - 2);
    // After MarkAllSeen the filter is applied again explicitly, and with unseen only nothing
    // remains.
    window->MarkAllSeen();
    window->ApplyFilter();
    EXPECT_EQ(window->Table().rowCount(), 0);

    // One day: the list's date range against the activities of that day.
    JournalFilter day;
    // from equal to to is one whole day. Activities 667 to 999 start on the third day (667 × 259.2
    // s is just past two days' 172,800 s, and 1000 × 259.2 is exactly three days), so exactly 333,
    // inside the tolerance of 2.
    day.from = day.to = QDate(2026, 11, 3);
    window->Table().SetFilter(day);
    EXPECT_EQ(window->Table().rowCount(), static_cast<int>(window->Model().Filtered(day).size()));
    EXPECT_NEAR(window->Table().rowCount(), kActivities / kDays, 2);
}

// The headings of a selected row's columns are drawn in bold; none may be cut.
TEST_F(JournalWindowTest, EveryHeadingFitsItsColumn) {
    auto window = Open();
    // An empty journal is enough here, since the headings depend on the columns and not the rows;
    // a failure names the heading whose section is narrower than its hint.
    const QHeaderView* header = window->findChild<QTableView*>()->horizontalHeader();
    ASSERT_GT(header->count(), 0);
    for (int c = 0; c < header->count(); ++c) {
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
            << header->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    }
}

TEST_F(JournalWindowTest, TimelineHasTheDaysSegmentsAndHourCounts) {
    WriteLog();
    auto window = Open();
    // Sized so the strip has real width, because the segment checks below compare x against
    // timeline.width().
    window->resize(1200, 800);
    const QDate day(2026, 11, 3);
    window->ShowDay(day);
    DayTimeline& timeline = window->Timeline();
    JournalFilter filter;
    filter.from = filter.to = day;
    const std::size_t ofTheDay = window->Model().Filtered(filter).size();
    int activities = 0;
    int camera = 0;
    // A non-negative index points into Activities; camera periods carry a negative one.
    for (const DayTimeline::Segment& s : timeline.Segments()) {
        (s.index >= 0 ? activities : camera) += 1;
        // Each segment is at least 2 px wide, even for the day's zero-length activities such as i
        // = 680.
        EXPECT_GE(s.x1 - s.x0, 2);
        EXPECT_LE(s.x0, timeline.width());
    }
    // An activity of the evening before that runs past midnight is on the strip as well.
    EXPECT_GE(activities, static_cast<int>(ofTheDay));
    EXPECT_LE(activities, static_cast<int>(ofTheDay) + 1);
    // Only the outage laid out for i = 666 falls on this day, from 11:57:07.
    EXPECT_EQ(camera, 1) << "the ten minutes lost at noon";
    int counted = 0;
    for (const int n : timeline.HourCounts()) counted += n;
    // The hour counts add up to exactly the day's filtered count, so they go by the day's starts
    // alone.
    EXPECT_EQ(counted, static_cast<int>(ofTheDay));

    // Zoomed to an hour: only that hour's activities.
    timeline.SetZoomHour(12);
    int inHour = 0;
    for (const DayTimeline::Segment& s : timeline.Segments()) {
        if (s.index < 0) continue;
        ++inHour;
        const Seconds start = window->Model().Activities()[s.index].line.start;
        // A start up to 20 s before 12:00 is allowed, because durations are under 20 s and such an
        // activity can still reach into the hour; the same overlap is why the hour count below has
        // a tolerance of 1.
        EXPECT_GE(start + 20, QDateTime(day, QTime(12, 0)).toSecsSinceEpoch());
        EXPECT_LT(start, QDateTime(day, QTime(13, 0)).toSecsSinceEpoch());
    }
    EXPECT_NEAR(inHour, timeline.HourCounts()[12], 1);

    // A click on a segment selects its activity, in the list too.
    const DayTimeline::Segment first = timeline.Segments().front();
    // Clicks one pixel inside the front segment's left edge, halfway down the strip.
    QTest::mouseClick(&timeline, Qt::LeftButton, {}, QPoint(first.x0 + 1, timeline.height() / 2));
    EXPECT_EQ(window->Current(), first.index);
    EXPECT_EQ(window->Table().ActivityAt(window->List().currentIndex().row()), first.index);
    EXPECT_TRUE(window->Model().Activities()[first.index].seen);
}

TEST_F(JournalWindowTest, ANewActivityAppearsWhileItIsOpen) {
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, QString());
    auto window = Open();
    // There is no Follow call here: the window watches its log by itself, and the test waits up to
    // 20 s for the second row.
    ASSERT_EQ(window->Table().rowCount(), 1);
    Log(LocalTime(2026, 12, 15, 2, 0, 0), 5, QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Table().rowCount() == 2; }, 20000));
}

TEST_F(JournalWindowTest, DeleteAsksFirstAndKeepsTheLine) {
    const QString recording = MakeFile(QStringLiteral("MONITOR-20261215-010000.avi"));
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, recording);
    auto window = Open();
    // Select makes row 0 the current activity, the one DeleteCurrent acts on.
    window->Select(0);
    window->DeleteCurrent();
    QMessageBox* question = OpenBox(*window);
    ASSERT_NE(question, nullptr);
    // The question is window-modal and parented to the journal window, which is what lets OpenBox
    // find it.
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    EXPECT_EQ(question->parentWidget(), window.get()) << "over the journal, not the main window";
    // Answering No leaves the file; the same question is then asked again and answered Yes.
    Answer(*window, QMessageBox::No);
    EXPECT_TRUE(QFile::exists(recording));
    window->DeleteCurrent();
    Answer(*window, QMessageBox::Yes);
    EXPECT_FALSE(QFile::exists(recording));
    EXPECT_EQ(window->Model().Activities()[0].file, FileState::Deleted);
    // The row stays after deletion, now marked Deleted.
    EXPECT_EQ(window->Table().rowCount(), 1);
    EXPECT_EQ(OpenBox(*window), nullptr) << "no error box";
}

// The journal is clicked from inside the detector's loop: an open question must not stop it.
TEST_F(JournalWindowTest, TheDeleteQuestionLeavesTheCallersLoopRunning) {
    const QString recording = MakeFile(QStringLiteral("MONITOR-20261215-010000.avi"));
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, recording);
    auto window = Open();
    window->Select(0);
    int ticks = 0;
    QTimer detector;  // stands in for the detector's loop
    QObject::connect(&detector, &QTimer::timeout, [&] { ++ticks; });
    detector.start(5);
    window->DeleteCurrent();  // returns before the answer
    ASSERT_NE(OpenBox(*window), nullptr);
    const int before = ticks;
    // qWaitFor runs the event loop; three more 5 ms ticks while the box is up show that nothing
    // blocks it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= before + 3; }, 20000));
    EXPECT_NE(OpenBox(*window), nullptr) << "still asking";
    EXPECT_TRUE(QFile::exists(recording));
    Answer(*window, QMessageBox::Yes);
    EXPECT_FALSE(QFile::exists(recording));
}

// The answer comes late: the file may meanwhile be written into again, or be gone.
TEST_F(JournalWindowTest, TheDeleteAnswerLooksAgainAtTheFile) {
    const QString recording = MakeFile(QStringLiteral("MONITOR-20261215-010000.avi"));
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, recording);
    auto window = Open();
    window->Select(0);
    window->DeleteCurrent();
    {
        QFile file(recording);  // a detector starts writing into it
        // The mtime is set to 1 s before now_ while the question waits; the handle closes at the
        // end of the block, so only the fresh mtime marks the file as being written.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(now_ - 1),
                                     QFileDevice::FileModificationTime));
    }
    // Yes makes the journal check the file again, not rely on its state when the question was
    // asked: it keeps the file, marks the row Writing and shows a warning.
    Answer(*window, QMessageBox::Yes);
    EXPECT_TRUE(QFile::exists(recording)) << "a file being written is never deleted";
    EXPECT_EQ(window->Model().Activities()[0].file, FileState::Writing);
    // The warning is a new window-modal box over the journal, found as the visible one.
    QMessageBox* warning = OpenBox(*window);
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->text().contains(QStringLiteral("идёт запись")));
    EXPECT_EQ(warning->windowModality(), Qt::WindowModal);
}

// Without a dialog given, the window's own: it returns at once and opens the log chosen later.
TEST_F(JournalWindowTest, OpenLogAsksWithoutWaiting) {
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, QString());
    const QString other = Path(QStringLiteral("door.log"));
    QFile::copy(LogPath(), other);
    auto window = Open();
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // The window's own file dialog is shown window-modal, and the click returns before any
        // choice is made; the model keeps its log until the dialog is accepted.
        if (button->text() == QStringLiteral("Открыть журнал...")) button->click();
    }
    QFileDialog* dialog = nullptr;
    for (QFileDialog* d : window->findChildren<QFileDialog*>()) {
        if (d->isVisible()) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(window->Model().LogPath(), LogPath());
    dialog->selectFile(other);
    // accept is called through QDialog, where it is a public slot; because it is virtual, the file
    // dialog's own accept runs and the window opens the chosen copy.
    static_cast<QDialog*>(dialog)->accept();  // as its Open button does
    EXPECT_EQ(window->Model().LogPath(), other);
}

TEST_F(JournalWindowTest, TheShownRecordingFollowsItsFileOnceItIsWritten) {
    const QString recording = MakeFile(QStringLiteral("MONITOR-20261215-010000.avi"));
    // Changed a moment ago: a detector may still be writing it.
    {
        QFile file(recording);
        // Changed 2 s before now_, an age that IsBeingWritten counts as being written, so the row
        // opens as Writing and the delete button is disabled.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(now_ - 2),
                                     QFileDevice::FileModificationTime));
    }
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, recording);
    auto window = Open();
    window->Select(0);
    ASSERT_EQ(window->Model().Activities()[0].file, FileState::Writing);
    QPushButton* del = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Удалить…")) del = button;
    }
    ASSERT_NE(del, nullptr);
    EXPECT_FALSE(del->isEnabled());

    now_ += 60;  // quiet since: the journal's next look finds it finished
    // The clock lambda reads now_, so after the move the file is 62 s old when the journal next
    // looks, and the test expects it to be Present then.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->Model().Activities()[0].file == FileState::Present; }, 20000));
    EXPECT_TRUE(del->isEnabled()) << "the finished recording stays undeletable until chosen again";
    // The player keeps the same recording loaded once the file is finished.
    EXPECT_EQ(window->Playback().Path(), recording);
}

TEST_F(JournalWindowTest, ADamagedRecordingsStripIsUnreadableWithTheReason) {
    // 4000 bytes that are not a video, under a recording's name; MakeFile dates them long ago, so
    // their age does not mark them as being written.
    const QString bad =
        MakeFile(QStringLiteral("MONITOR-20261215-010000.avi"), QByteArray(4000, '\x33'));
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, bad);
    auto window = Open();
    JournalTable& table = window->Table();
    const QModelIndex strip = table.index(0, JournalTable::Frames);
    // Asking for the decoration starts reading the strip; the display text changes only once that
    // reading has failed, so the test polls it for up to 30 s.
    table.data(strip, Qt::DecorationRole);  // as the view asks when it paints the row
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return table.data(strip, Qt::DisplayRole).toString() == QStringLiteral("не читается");
        },
        30000));
    // The tooltip carries the failure's reason and must differ from the path.
    const QString reason = table.data(strip, Qt::ToolTipRole).toString();
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_NE(reason, bad) << "the reason, not the file's name";
}

TEST_F(JournalWindowTest, ARecordingDeletedMeanwhileIsShownAsGone) {
    const QString recording = MakeFile(QStringLiteral("MONITOR-20261215-010000.avi"));
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, recording);
    auto window = Open();
    ASSERT_EQ(window->Model().Activities()[0].file, FileState::Present);
    // The file disappears after the window has already read it as Present.
    ASSERT_TRUE(QFile::remove(recording));  // as the disk guard does
    const QModelIndex strip = window->Table().index(0, JournalTable::Frames);
    // Asking for the strip makes the table look at the file again, and the row turns Missing.
    window->Table().data(strip, Qt::DecorationRole);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->Model().Activities()[0].file == FileState::Missing; }, 30000));
    EXPECT_EQ(window->Table().data(strip, Qt::DisplayRole).toString(), QStringLiteral("файла нет"));
}

TEST_F(JournalWindowTest, PlaysStepsSavesAFrameAndHandsTheFileToTheDesktop) {
    // NumberedClip gives 40 frames at 10 a second, frame N grey N × 6, or an empty path if ffmpeg
    // failed.
    const QString clip = testing::NumberedClip(dir_);
    ASSERT_FALSE(clip.isEmpty());
    // Dated a day back so that its age does not mark the clip as being written.
    QFile(clip).setFileTime(QDateTime::fromSecsSinceEpoch(now_ - 86400),
                            QFileDevice::FileModificationTime);
    // The activity lasts 4 s, the clip's length.
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 4, clip);
    auto window = Open();
    window->Select(0);
    Player& player = window->Playback();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.Index() == 0; }, 30000));
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // The step-forward button is found by its tooltip; the player then moves to frame 1.
        if (button->toolTip() == QStringLiteral("Кадр вперёд")) button->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.Index() == 1; }, 30000));

    // Set before SaveFrame because the chooser hands over savePng_'s value at the moment it is
    // called.
    savePng_ = Path(QStringLiteral("frame.png"));
    window->SaveFrame();
    QImage saved(savePng_, "PNG");
    ASSERT_FALSE(saved.isNull());
    // NumberOf reads the centre pixel and rounds to the nearest step: frame 1 is grey 6, and (6 +
    // 3) / 6 = 1.
    EXPECT_EQ(testing::NumberOf(saved), 1);

    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Открыть в проигрывателе") ||
            button->text() == QStringLiteral("Открыть папку")) {
            button->click();
        }
    }
    // The desktop opener received the clip itself and then its folder.
    EXPECT_EQ(opened_, (std::vector<QUrl>{QUrl::fromLocalFile(clip),
                                          QUrl::fromLocalFile(QFileInfo(clip).absolutePath())}));
    EXPECT_EQ(OpenBox(*window), nullptr);
}

TEST_F(JournalWindowTest, SpacePlaysFromTheListAndIsLeftToTheFocusedBoxElsewhere) {
    const QString clip = testing::NumberedClip(dir_);
    ASSERT_FALSE(clip.isEmpty());
    QFile(clip).setFileTime(QDateTime::fromSecsSinceEpoch(now_ - 86400),
                            QFileDevice::FileModificationTime);
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 4, clip);
    auto window = Open();
    window->activateWindow();
    // Activated and waited for so that the key clicks below reach a focused widget in an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->Select(0);
    Player& player = window->Playback();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.Index() == 0; }, 30000));

    QCheckBox* unseen = nullptr;
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Только непросмотренные")) unseen = box;
    }
    ASSERT_NE(unseen, nullptr);
    unseen->setFocus();
    // Space on the focused check box toggles it and does not start playback.
    QTest::keyClick(unseen, Qt::Key_Space);
    EXPECT_TRUE(unseen->isChecked()) << "Space did not reach the focused box";
    EXPECT_FALSE(player.Playing());
    unseen->setChecked(false);

    window->List().setFocus();
    // With the list focused, Space starts playback; it is paused again before the end.
    QTest::keyClick(&window->List(), Qt::Key_Space);
    EXPECT_TRUE(player.Playing());
    player.Pause();
    EXPECT_EQ(OpenBox(*window), nullptr);
}

TEST_F(JournalWindowTest, RemembersItsGeometryInItsOwnSection) {
    {
        auto window = Open();
        window->setGeometry(100, 120, 900, 650);
        // Closing stores the geometry; the checks below read it from the settings store under the
        // journal's section.
        window->close();
    }
    EXPECT_FALSE(
        settings_.GetSetting(kAppTitle, kJournalSection, QStringLiteral("Geometry"), QString())
            .isEmpty());
    // The main window's section gets no geometry, so the journal does not overwrite it.
    EXPECT_TRUE(settings_
                    .GetSetting(kAppTitle, QStringLiteral("Motion Monitor"),
                                QStringLiteral("Geometry"), QString())
                    .isEmpty());
    auto again = Open();
    // A fresh window restores the stored size; the position is not checked.
    EXPECT_EQ(again->size(), QSize(900, 650));
}

}  // namespace
}  // namespace tarnwick::review
