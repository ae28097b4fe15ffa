// The journal's model: what it reads of a log, the files' states, the filters, seen and
// deleted marks, and a log that grows while it is open.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "review/JournalFixture.h"
#include "review/RecordingFiles.h"
#include "review/ThumbnailCache.h"

namespace tarnwick::review {
namespace {

using testing::JournalFixture;
using testing::LocalTime;

// Each test gets a fresh temporary folder from the fixture and a Journal whose clock returns now_,
// a fixed moment, so file ages are judged against that time and not the system clock.
class JournalTest : public JournalFixture {};

TEST_F(JournalTest, ReadsActivitiesCameraPeriodsAndCountsBadLines) {
    // MakeFile writes its default four bytes and dates the file long before now_, so the activity
    // reads as Present with fileSize 4 rather than Writing.
    const QString clip = MakeFile(QStringLiteral("MONITOR-20261215-143005.avi"));
    // The last two arguments become the line's peak area and size fields; the activity spans 7 s,
    // so Duration() is end minus start, 7.
    Log(LocalTime(2026, 12, 15, 14, 30, 5), 7, clip, 12, 31);
    // Lost followed by Back five minutes later closes one camera period of 300 s, checked below as
    // to minus from.
    LogCamera(LocalTime(2026, 12, 15, 15, 0, 0), activitylog::CameraState::Lost);
    LogCamera(LocalTime(2026, 12, 15, 15, 5, 0), activitylog::CameraState::Back);
    // Frozen with no later camera line stays open, and its period's end is reported as -1.
    LogCamera(LocalTime(2026, 12, 15, 16, 0, 0), activitylog::CameraState::Frozen);
    // A recording path that was never created makes this activity Missing.
    Log(LocalTime(2026, 12, 15, 17, 0, 0), 3, Path(QStringLiteral("gone.avi")));
    // An empty recording path makes the activity NotRecorded, not Missing.
    Log(LocalTime(2026, 12, 15, 17, 1, 0), 3, QString());
    QFile log(LogPath());
    ASSERT_TRUE(log.open(QIODevice::Append));
    // Two malformed lines are appended by hand, one without fields and one with month 13; BadLines
    // counts each, and neither becomes an activity or a camera period.
    log.write("not a line\n2026-13-01 00:00:00\tcamera lost\n");
    log.close();

    JournalState state(StatePath());
    Journal journal(state, Clock());
    // Open reports failure as a non-empty message, so an empty one means the log was read.
    EXPECT_TRUE(journal.Open(LogPath()).isEmpty());
    ASSERT_EQ(journal.Activities().size(), 3u);
    EXPECT_EQ(journal.BadLines(), 2);
    const Activity& first = journal.Activities()[0];
    EXPECT_EQ(first.file, FileState::Present);
    EXPECT_EQ(first.fileSize, 4);
    EXPECT_EQ(first.Duration(), 7);
    EXPECT_EQ(first.line.peakAreaPercent, 12);
    EXPECT_EQ(journal.Activities()[1].file, FileState::Missing);
    EXPECT_EQ(journal.Activities()[2].file, FileState::NotRecorded);
    ASSERT_EQ(journal.CameraPeriods().size(), 2u);
    EXPECT_EQ(journal.CameraPeriods()[0].to - journal.CameraPeriods()[0].from, 300);
    EXPECT_EQ(journal.CameraPeriods()[1].state, activitylog::CameraState::Frozen);
    EXPECT_EQ(journal.CameraPeriods()[1].to, -1) << "still frozen";
}

// Two activities name one fixed capture file; the test expects only the later one to own it, with
// the earlier one Replaced rather than Present.
TEST_F(JournalTest, AnEarlierActivityInTheSameFileLostItsRecording) {
    const QString capture = MakeFile(QStringLiteral("MONITOR.AVI"));
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, capture);
    Log(LocalTime(2026, 12, 15, 2, 0, 0), 5, capture);
    JournalState state(StatePath());
    Journal journal(state, Clock());
    journal.Open(LogPath());
    EXPECT_EQ(journal.Activities()[0].file, FileState::Replaced);
    EXPECT_EQ(journal.Activities()[1].file, FileState::Present);
}

TEST_F(JournalTest, FiltersByDaysUnseenAndDuration) {
    // Row 0 starts one second before the 15th and ends at its midnight; the cases below show that
    // a day filter goes by start, so this row stays out of the 15th.
    Log(LocalTime(2026, 12, 14, 23, 59, 59), 1, QString());
    Log(LocalTime(2026, 12, 15, 0, 0, 0), 10, QString());
    // Row 2 starts in the last second of the 16th and is kept by a filter ending on the 16th, so
    // to includes its whole day; row 3 at midnight of the 17th is not kept.
    Log(LocalTime(2026, 12, 16, 23, 59, 59), 2, QString());
    Log(LocalTime(2026, 12, 17, 0, 0, 0), 30, QString());
    JournalState state(StatePath());
    Journal journal(state, Clock());
    journal.Open(LogPath());
    // Indices are positions in Activities, which Filtered also returns; row 1 is now seen.
    journal.MarkSeen(1);
    struct Case {
        JournalFilter filter;
        std::vector<int> rows;
    };
    // Expected rows traced from the four lines: durations are 1, 10, 2 and 30 s, so minDuration 10
    // keeps rows 1 and 3 (the minimum is inclusive); in the last case the days keep rows 1 to 3,
    // unseenOnly drops row 1, and minimum 2 keeps rows 2 and 3.
    const Case cases[] = {
        {{}, {0, 1, 2, 3}},
        {{QDate(2026, 12, 15), QDate(2026, 12, 16), false, 0}, {1, 2}},
        {{QDate(2026, 12, 15), QDate(), false, 0}, {1, 2, 3}},
        {{QDate(), QDate(), true, 0}, {0, 2, 3}},
        {{QDate(), QDate(), false, 10}, {1, 3}},
        {{QDate(2026, 12, 15), QDate(2026, 12, 17), true, 2}, {2, 3}},
    };
    // The filter is printed on failure because the row list alone does not say which case broke.
    for (const Case& c : cases) {
        EXPECT_EQ(journal.Filtered(c.filter), c.rows)
            << c.filter.from.toString().toStdString() << " " << c.filter.to.toString().toStdString()
            << " " << c.filter.unseenOnly << " " << c.filter.minDuration;
    }
}

TEST_F(JournalTest, SeenAndDeletedSurviveARestart) {
    const QString a = MakeFile(QStringLiteral("MONITOR-20261215-010000.avi"));
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, a);
    Log(LocalTime(2026, 12, 15, 2, 0, 0), 5, QString());
    Log(LocalTime(2026, 12, 15, 3, 0, 0), 5, QString());
    {
        // The first state and Journal live only inside this block, so whatever the later ones see
        // must come from the state file.
        JournalState state(StatePath());
        Journal journal(state, Clock());
        journal.Open(LogPath());
        EXPECT_TRUE(journal.MarkSeen(1).isEmpty());
        // Deleting row 0's recording also leaves it seen after the restart, as checked below.
        EXPECT_TRUE(journal.Delete(0).isEmpty());
    }
    JournalState state(StatePath());
    // Load reports failure as a non-empty message; this state is loaded before a Journal is built
    // on it.
    EXPECT_TRUE(state.Load().isEmpty());
    Journal journal(state, Clock());
    journal.Open(LogPath());
    EXPECT_EQ(journal.Activities()[0].file, FileState::Deleted);
    EXPECT_TRUE(journal.Activities()[0].seen);
    EXPECT_TRUE(journal.Activities()[1].seen);
    EXPECT_FALSE(journal.Activities()[2].seen);
    // MarkAllSeen persists too: a third state, loaded afresh from the same file, shows every row
    // seen.
    EXPECT_TRUE(journal.MarkAllSeen().isEmpty());

    JournalState again(StatePath());
    again.Load();
    Journal reopened(again, Clock());
    reopened.Open(LogPath());
    for (const Activity& act : reopened.Activities()) EXPECT_TRUE(act.seen);
}

// In one folder, the test expects deletion to take a timestamped recording together with its
// same-stem .jpg, but only the .AVI for the fixed capture name, leaving MONITOR.jpg, and never a
// same-stem file of another extension.
TEST_F(JournalTest, DeleteRemovesExactlyTheActivitysFiles) {
    const QString mine = MakeFile(QStringLiteral("v/MONITOR-20261215-010000.avi"));
    const QString mySnapshot = MakeFile(QStringLiteral("v/MONITOR-20261215-010000.jpg"));
    const QString other = MakeFile(QStringLiteral("v/MONITOR-20261215-020000.avi"));
    const QString otherSnapshot = MakeFile(QStringLiteral("v/MONITOR-20261215-020000.jpg"));
    const QString unrelated = MakeFile(QStringLiteral("v/MONITOR-20261215-010000.txt"));
    const QString capture = MakeFile(QStringLiteral("v/MONITOR.AVI"));
    const QString capturesNamesake = MakeFile(QStringLiteral("v/MONITOR.jpg"));
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, mine);
    Log(LocalTime(2026, 12, 15, 2, 0, 0), 5, other);
    Log(LocalTime(2026, 12, 15, 3, 0, 0), 5, capture);

    // Thumbnails are keyed by path, size, mtime and a frame number, so the facts are taken before
    // anything is deleted.
    ThumbnailCache cache(Path(QStringLiteral("thumbs")));
    const FileFacts mineFacts = StatFile(mine);
    const FileFacts otherFacts = StatFile(other);
    ASSERT_TRUE(cache.Store({mine, mineFacts.size, mineFacts.mtime}, 0, "jpeg"));
    ASSERT_TRUE(cache.Store({other, otherFacts.size, otherFacts.mtime}, 0, "jpeg"));

    JournalState state(StatePath());
    // The third argument is called with a recording's path when it is deleted; here it drops that
    // path's thumbnails, so row 0's entry is gone at the check below while row 1's stays.
    Journal journal(state, Clock(), [&cache](const QString& path) { cache.Remove(path); });
    journal.Open(LogPath());
    EXPECT_TRUE(journal.Delete(0).isEmpty());
    // Row 2 is the capture MONITOR.AVI; row 1 is never deleted.
    EXPECT_TRUE(journal.Delete(2).isEmpty());

    EXPECT_FALSE(QFile::exists(mine));
    EXPECT_FALSE(QFile::exists(mySnapshot));
    EXPECT_TRUE(cache.Find({mine, mineFacts.size, mineFacts.mtime}, 0).isEmpty());
    EXPECT_FALSE(QFile::exists(capture));
    for (const QString& kept : {other, otherSnapshot, unrelated, capturesNamesake}) {
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    }
    EXPECT_FALSE(cache.Find({other, otherFacts.size, otherFacts.mtime}, 0).isEmpty());
    EXPECT_EQ(journal.Activities()[0].file, FileState::Deleted);
    EXPECT_EQ(journal.Activities().size(), 3u) << "the log's line stays";
}

TEST_F(JournalTest, AFileBeingWrittenIsShownSoAndNeverDeleted) {
    const QString recording = MakeFile(QStringLiteral("MONITOR-20261215-010000.avi"));
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, recording);
    // Written by a process now (this one), though its time says an hour ago and more.
    QFile writer(recording);
    // The open append handle is what marks the file Writing: its mtime is 1800 s before now_, and
    // the IsBeingWritten test shows that 600 s of age already counts as finished.
    ASSERT_TRUE(writer.open(QIODevice::Append));
    writer.setFileTime(QDateTime::fromSecsSinceEpoch(now_ - 1800),
                       QFileDevice::FileModificationTime);
    JournalState state(StatePath());
    Journal journal(state, Clock());
    journal.Open(LogPath());
    EXPECT_EQ(journal.Activities()[0].file, FileState::Writing);
    // Delete refuses with a message instead of an empty result, and the file stays.
    const QString refused = journal.Delete(0);
    EXPECT_TRUE(refused.contains(QStringLiteral("идёт запись"))) << refused.toStdString();
    EXPECT_TRUE(QFile::exists(recording));

    // Closing the handle ends the writing; Refresh looks at the file again, finds it Present and
    // emits changed exactly once.
    writer.close();
    QSignalSpy changed(&journal, &Journal::changed);
    journal.Refresh();
    EXPECT_EQ(journal.Activities()[0].file, FileState::Present);
    EXPECT_EQ(changed.count(), 1);
}

// With no open writers, only the file's age against the given time decides: 2 s counts as being
// written, 600 s and 7200 s do not.
TEST_F(JournalTest, ARecentlyChangedFileCountsAsBeingWritten) {
    const QString recording = MakeFile(QStringLiteral("MONITOR-20261215-010000.avi"));
    const FileFacts facts = StatFile(recording);
    OpenWriters writers;
    EXPECT_TRUE(IsBeingWritten(facts, facts.mtime + 2, writers));
    EXPECT_FALSE(IsBeingWritten(facts, facts.mtime + 600, writers));
    EXPECT_FALSE(IsBeingWritten(facts, facts.mtime + 7200, writers));
}

TEST_F(JournalTest, FollowsTheLogAsItGrows) {
    Log(LocalTime(2026, 12, 15, 1, 0, 0), 5, QString());
    JournalState state(StatePath());
    Journal journal(state, Clock());
    journal.Open(LogPath());
    QSignalSpy grown(&journal, &Journal::grown);
    // Follow watches the log on its own; the next line is appended after this call, and the test
    // waits up to 10 s for grown.
    journal.Follow(20);
    Log(LocalTime(2026, 12, 15, 2, 0, 0), 5, QString());
    ASSERT_TRUE(grown.wait(10000));
    // grown's first argument is 1 here, which is both the new activity's index and the number of
    // new ones.
    EXPECT_EQ(grown.first().first().toInt(), 1);
    EXPECT_EQ(journal.Activities().size(), 2u);
}

// A Back line adds no activity, yet Refresh emits grown once because the line closes the open Lost
// period, whose to becomes the Back time.
TEST_F(JournalTest, ACameraComingBackIsToldAsTheLogGrowing) {
    LogCamera(LocalTime(2026, 12, 15, 1, 0, 0), activitylog::CameraState::Lost);
    JournalState state(StatePath());
    Journal journal(state, Clock());
    journal.Open(LogPath());
    QSignalSpy grown(&journal, &Journal::grown);
    LogCamera(LocalTime(2026, 12, 15, 1, 2, 0), activitylog::CameraState::Back);
    journal.Refresh();
    EXPECT_EQ(grown.count(), 1) << "the timeline is drawn again with the period's end";
    ASSERT_EQ(journal.CameraPeriods().size(), 1u);
    EXPECT_EQ(journal.CameraPeriods()[0].to, LocalTime(2026, 12, 15, 1, 2, 0));
}

TEST_F(JournalTest, AMissingLogIsAnEmptyJournalThatFillsLater) {
    JournalState state(StatePath());
    Journal journal(state, Clock());
    // A log that does not exist yet is not an error: Open succeeds with no activities, and a later
    // Refresh reads the file once it appears.
    EXPECT_TRUE(journal.Open(LogPath()).isEmpty());
    EXPECT_TRUE(journal.Activities().empty());
    Log(LocalTime(2026, 12, 15, 2, 0, 0), 5, QString());
    journal.Refresh();
    EXPECT_EQ(journal.Activities().size(), 1u);
}

}  // namespace
}  // namespace tarnwick::review
